#include "about/about_dialog.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "about/version_record.hpp"
#include "resources/resource_store.hpp"
#include "window_placement.hpp"

namespace vertanum::app {

QString AboutNewsText() {
    const auto resource = resources::ResourceStore::FindEmbedded("ABOUT");
    if (!resource) return {};
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(resource->bytes.data()),
                                     static_cast<qsizetype>(resource->bytes.size()));
    text.remove('\r');
    return text;
}

TfrmAbout::TfrmAbout(QWidget* parent, std::function<void()> open_manual)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      open_manual_(std::move(open_manual)) {
    setObjectName("frmAbout");
    setWindowTitle("О программе");
    setFixedSize(513, 402);

    auto* layout = new QVBoxLayout(this);
    version_ = new QTreeWidget(this);
    version_->setObjectName("lstVersion");
    version_->setColumnCount(2);
    version_->setHeaderLabels({"Параметр", "Значение"});
    version_->setRootIsDecorated(false);
    version_->setSelectionMode(QAbstractItemView::NoSelection);
    for (const VersionEntry& entry : VersionRecord()) {
        auto* item = new QTreeWidgetItem(version_);
        item->setText(0, QString::fromStdString(entry.label));
        item->setText(1, QString::fromStdString(entry.value));
        item->setToolTip(0, QString::fromStdString(entry.key));
        item->setToolTip(1, QString::fromStdString(entry.value));
    }
    // Every entry whole: the names as wide as the longest, a long value wrapped over lines.
    version_->setWordWrap(true);
    version_->setUniformRowHeights(false);
    version_->setTextElideMode(Qt::ElideNone);
    version_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    version_->header()->setStretchLastSection(true);
    version_->resizeColumnToContents(0);
    version_->header()->resizeSection(0, std::max(140, version_->columnWidth(0) + 8));
    version_->setFixedHeight(200);
    connect(version_->header(), &QHeaderView::sectionResized, this, [this] { FitEntries(); });
    version_->viewport()->installEventFilter(this);
    layout->addWidget(version_);

    link_ = new QLabel("<a href=\"manual\">Описание программы Вертанум</a>", this);
    link_->setObjectName("lblLink");
    link_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(link_, &QLabel::linkActivated, this, [this](const QString&) {
        manual_requested_ = true;
        accept();
    });
    layout->addWidget(link_);

    news_ = new QTextEdit(this);
    news_->setObjectName("reNews");
    news_->setReadOnly(true);
    news_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    news_->setPlainText(AboutNewsText());
    layout->addWidget(news_, 1);

    close_ = new QPushButton("Закрыть", this);
    close_->setObjectName("btnClose");
    close_->setDefault(true);
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close_);
    layout->addLayout(buttons);
}

namespace {

// `text` broken into lines at spaces so that no line is wider than `width` in `metrics`; a
// single word wider than that stands on a line of its own.
QString WrapToWidth(const QString& text, const QFontMetrics& metrics, int width) {
    QStringList lines;
    QString line;
    for (const QString& word : text.split(' ', Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + ' ' + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
            lines << line;
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.isEmpty()) lines << line;
    return lines.join('\n');
}

}  // namespace

void TfrmAbout::FitEntries() {
    // Each value in as many lines as the value column needs now; the whole value stays in its
    // tooltip.
    const int width = std::max(version_->columnWidth(1),
                               version_->viewport()->width() - version_->columnWidth(0)) -
                      2 * version_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) - 8;
    if (width <= 0) return;
    const QFontMetrics metrics(version_->font());
    for (int i = 0; i < version_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = version_->topLevelItem(i);
        const QString wrapped = WrapToWidth(item->toolTip(1), metrics, width);
        if (item->text(1) != wrapped) item->setText(1, wrapped);
    }
}

bool TfrmAbout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == version_->viewport() && event->type() == QEvent::Resize) FitEntries();
    return QDialog::eventFilter(watched, event);
}

void TfrmAbout::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FitEntries();
}

void TfrmAbout::done(int result) {
    QDialog::done(result);
    // Once the dialog is gone, so that the manual comes to the front and takes the keyboard.
    if (manual_requested_ && open_manual_) {
        manual_requested_ = false;
        open_manual_();
    }
}

void ShowAboutDialog(QWidget* parent, std::function<void()> open_manual) {
    TfrmAbout dialog(parent, std::move(open_manual));
    FitIntoScreen(dialog, parent);
    dialog.exec();
}

TfrmAbout* ShowAboutWindow(QWidget* parent, std::function<void()> open_manual) {
    auto* dialog = new TfrmAbout(parent, std::move(open_manual));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(false);
    FitIntoScreen(*dialog, parent);
    dialog->show();
    return dialog;
}

}  // namespace vertanum::app
