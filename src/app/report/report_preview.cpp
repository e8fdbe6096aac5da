#include "report/report_preview.hpp"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "config/file_io.hpp"
#include "dialogs.hpp"
#include "window_placement.hpp"

namespace vertanum::app {
namespace {

// Pixels of a page's band at zoom 1: layout units are pixels of a 96 dpi screen.
constexpr double kScreenPageWidth = kReportBandWidth;
constexpr int kZoomPercents[] = {50, 75, 100, 125, 150, 200};

}  // namespace

QString WithFilterExtension(const QString& path, const QString& filter) {
    static const QRegularExpression pattern("\\*(\\.[^ ;)]+)");
    const QRegularExpressionMatch match = pattern.match(filter);
    if (!match.hasMatch() || match.captured(1) == ".*") return path;
    const QString extension = match.captured(1);
    if (path.endsWith(extension, Qt::CaseInsensitive)) return path;
    QString name = path;
    while (name.endsWith('.')) name.chop(1);
    return name + extension;
}

QString PrintDocumentName() {
    QString name = kReportTitle;
    while (name.endsWith('.')) name.chop(1);
    return name;
}

TfrmPreview::TfrmPreview(ReportDocument document, QWidget* parent)
    : QDialog(parent, Qt::Window), document_(std::move(document)) {
    setObjectName("frmPreview");
    setWindowTitle(QString(kReportTitle));
    resize(860, 700);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tool_bar_ = new QToolBar(this);
    layout->addWidget(tool_bar_);
    tool_bar_->addAction("Печать", this, &TfrmPreview::Print)->setObjectName("actPrint");
    tool_bar_->addAction("Открыть", this, &TfrmPreview::Open)->setObjectName("actOpen");
    tool_bar_->addAction("Сохранить", this, &TfrmPreview::SaveAs)->setObjectName("actSave");
    tool_bar_->addSeparator();
    zoom_box_ = new QComboBox(tool_bar_);
    zoom_box_->setObjectName("cbxZoom");
    for (int percent : kZoomPercents) zoom_box_->addItem(QString("%1%").arg(percent), percent);
    zoom_box_->setCurrentIndex(2);
    connect(zoom_box_, &QComboBox::activated, this,
            [this](int index) { SetZoom(zoom_box_->itemData(index).toInt() / 100.0); });
    tool_bar_->addWidget(zoom_box_);
    tool_bar_->addSeparator();
    find_ = new QLineEdit(tool_bar_);
    find_->setObjectName("edtFind");
    find_->setPlaceholderText("Найти");
    find_->setMaximumWidth(200);
    tool_bar_->addWidget(find_);
    auto find = [this] {
        if (!FindNext(find_->text())) status_->setText("Текст не найден");
    };
    connect(find_, &QLineEdit::returnPressed, this, find);
    tool_bar_->addAction("Найти далее", this, find)->setObjectName("actFind");
    tool_bar_->addSeparator();
    tool_bar_->addAction("Закрыть", this, &QDialog::accept)->setObjectName("actClose");
    status_ = new QLabel(this);
    tool_bar_->addWidget(status_);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("sbxPages");
    scroll_->setAlignment(Qt::AlignHCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    sheet_ = new QWidget;
    sheet_layout_ = new QVBoxLayout(sheet_);
    sheet_layout_->setSpacing(12);
    scroll_->setWidget(sheet_);
    scroll_->setWidgetResizable(true);
    layout->addWidget(scroll_, 1);

    pages_ = LayOutReport(document_);
    Render();
}

void TfrmPreview::SetZoom(double zoom) {
    zoom_ = std::clamp(zoom, 0.25, 4.0);
    Render();
}

namespace {

// The paper around the band at `zoom`: the page's margins in pixels of the preview.
struct PageGeometry {
    explicit PageGeometry(double zoom)
        : width(kScreenPageWidth * zoom),
          height(width * kReportPageHeight / kReportBandWidth),
          side(kReportSideMargin * width / (210.0 - 2 * kReportSideMargin)),
          top(kReportTopMargin * width / (210.0 - 2 * kReportSideMargin)),
          scale(width / kReportBandWidth) {}
    double width, height, side, top, scale;
    QRectF OnPaper(const QRectF& box) const {
        return QRectF(side + box.left() * scale, top + box.top() * scale, box.width() * scale,
                      box.height() * scale);
    }
};

}  // namespace

QImage TfrmPreview::PageImage(std::size_t page) const {
    const PageGeometry g(zoom_);
    // Drawn at the screen's own pixels, so that a scaled screen shows sharp letters, not a page
    // drawn small and stretched.
    const double ratio = std::max(1.0, devicePixelRatioF());
    const QSize size(static_cast<int>(g.width + 2 * g.side),
                     static_cast<int>(g.height + 2 * g.top));
    QImage image(size * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (static_cast<int>(page) == found_page_ && found_item_ >= 0) {
        painter.fillRect(g.OnPaper(pages_[page].items[static_cast<std::size_t>(found_item_)].box),
                         QColor(255, 230, 120));
    }
    PaintReportPage(painter, pages_[page], QRectF(g.side, g.top, g.width, g.height));
    painter.end();
    return image;
}

void TfrmPreview::Render() {
    for (QLabel* label : page_labels_) delete label;
    page_labels_.clear();
    for (std::size_t n = 0; n < pages_.size(); ++n) {
        auto* label = new QLabel(sheet_);
        label->setPixmap(QPixmap::fromImage(PageImage(n)));
        label->setAlignment(Qt::AlignHCenter);
        sheet_layout_->addWidget(label);
        page_labels_.push_back(label);
    }
    status_->setText(QString("Листов: %1").arg(pages_.size()));
}

QRect TfrmPreview::FoundBoxOnLabel() const {
    if (found_page_ < 0 || found_item_ < 0) return {};
    const QLabel* label = page_labels_[static_cast<std::size_t>(found_page_)];
    const QRectF box = PageGeometry(zoom_).OnPaper(pages_[static_cast<std::size_t>(found_page_)]
                                                       .items[static_cast<std::size_t>(found_item_)]
                                                       .box);
    // The picture is centred in its label.
    const double left = (label->width() - label->pixmap().deviceIndependentSize().width()) / 2.0;
    return box.translated(left, 0).toAlignedRect();
}

QRect TfrmPreview::FoundItemOnScreen() const {
    const QRect box = FoundBoxOnLabel();
    if (box.isNull()) return {};
    const QLabel* label = page_labels_[static_cast<std::size_t>(found_page_)];
    return QRect(label->mapTo(scroll_->viewport(), box.topLeft()), box.size());
}

bool TfrmPreview::FindNext(const QString& text) {
    if (text.isEmpty()) return false;
    const int pages = static_cast<int>(pages_.size());
    int page = found_page_ < 0 ? 0 : found_page_;
    int item = found_page_ < 0 ? 0 : found_item_ + 1;
    // Once round every page, starting after the last text found.
    for (int step = 0; step <= pages; ++step, ++page, item = 0) {
        if (page >= pages) page = 0;
        const auto& items = pages_[static_cast<std::size_t>(page)].items;
        for (; item < static_cast<int>(items.size()); ++item) {
            if (!items[static_cast<std::size_t>(item)].text.contains(text, Qt::CaseInsensitive)) {
                continue;
            }
            // Only the pages whose mark changes are drawn again.
            const int previous = found_page_;
            found_page_ = page;
            found_item_ = item;
            for (int n : {previous, page}) {
                if (n >= 0) {
                    page_labels_[static_cast<std::size_t>(n)]->setPixmap(
                        QPixmap::fromImage(PageImage(static_cast<std::size_t>(n))));
                }
            }
            status_->setText(QString("Лист %1 из %2").arg(page + 1).arg(pages));
            // The pages must stand where they will be drawn before the view can move to one.
            sheet_->resize(sheet_->sizeHint().expandedTo(scroll_->viewport()->size()));
            sheet_layout_->activate();
            const QRect box = FoundBoxOnLabel();
            const QLabel* label = page_labels_[static_cast<std::size_t>(page)];
            const QPoint centre = label->mapTo(sheet_, box.center());
            scroll_->ensureVisible(centre.x(), centre.y(), box.width() / 2 + 10,
                                   std::max(box.height(), scroll_->viewport()->height() / 3));
            return true;
        }
    }
    return false;
}

void TfrmPreview::Print() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(ReportPageLayout());
    printer.setDocName(PrintDocumentName());
    QPrintDialog dialog(&printer, this);
    FitIntoScreen(dialog, this);
    if (dialog.exec() != QDialog::Accepted) return;
    if (!PrintReport(pages_, printer)) {
        QMessageBox::critical(this, windowTitle(), "Не удалось напечатать отчет.");
    }
}

namespace {

// Qt's file dialog as the program shows it everywhere: inside the screen, its details Russian,
// starting where `start` says with `filter` chosen.
QString AskFileName(QWidget* parent, const QString& caption, const QString& filters,
                    QFileDialog::AcceptMode mode, const FileSuggestion& start,
                    QString* chosen_filter = nullptr) {
    QFileDialog dialog(parent, caption, QString(), filters);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    ShowFileDetailsInRussian(dialog);
    PrepareFileDialog(dialog, start, parent);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    if (chosen_filter) *chosen_filter = dialog.selectedNameFilter();
    return dialog.selectedFiles().first();
}

}  // namespace

// The formats of the export, the one most asked for first: it is the dialog's choice at first.
const char* const kExportFilters =
    "Документ PDF (*.pdf);;Подготовленный отчет (*.vrp);;Документ RTF (*.rtf);;Текст (*.txt)";

FileSuggestion TfrmPreview::ExportStart() const {
    FileSuggestion start = export_suggestion_;
    if (!start.name.empty()) start.name += ".pdf";
    return start;
}

void TfrmPreview::SaveAs() {
    QString filter;
    QString path = AskFileName(this, "Сохранить отчет", kExportFilters, QFileDialog::AcceptSave,
                               ExportStart(), &filter);
    if (path.isEmpty()) return;
    path = WithFilterExtension(path, filter);
    QString why;
    if (!ExportTo(path, filter, &why)) QMessageBox::critical(this, windowTitle(), why);
}

bool TfrmPreview::ExportTo(const QString& path, const QString& filter, QString* why) {
    if (!protected_file_.isEmpty() &&
        config::NameSameFile(path.toStdString(), protected_file_.toStdString())) {
        *why = "Файл\n" + path + "\n— открытый документ; отчет в него не записан.";
        return false;
    }
    QString reason;
    const ReportOutput output{path, protected_file_, &reason};
    bool ok = false;
    if (filter.contains("*.pdf")) {
        ok = ExportReportPdf(document_, output);
    } else if (filter.contains("*.rtf")) {
        ok = ExportReportRtf(document_, output);
    } else if (filter.contains("*.txt")) {
        ok = ExportReportText(document_, output);
    } else {
        ok = SavePreparedReport(document_, output);
    }
    if (!ok) *why = "Не удалось записать файл\n" + path + (reason.isEmpty() ? "" : "\n" + reason);
    return ok;
}

void TfrmPreview::Open() {
    const QString path = AskFileName(this, "Открыть отчет", "Подготовленный отчет (*.vrp)",
                                     QFileDialog::AcceptOpen, {export_suggestion_.folder, {}});
    if (path.isEmpty()) return;
    if (!LoadPrepared(path)) {
        QMessageBox::critical(this, windowTitle(),
                              "Файл не является подготовленным отчетом\n" + path);
    }
}

bool TfrmPreview::LoadPrepared(const QString& path) {
    ReportDocument loaded;
    if (!LoadPreparedReport(path, loaded)) return false;
    document_ = std::move(loaded);
    pages_ = LayOutReport(document_);
    found_page_ = found_item_ = -1;
    Render();
    return true;
}

}  // namespace vertanum::app
