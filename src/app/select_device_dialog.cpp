#include "select_device_dialog.hpp"

#include <QAbstractItemView>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

#include "framework/device_registry.hpp"

namespace vertanum::app {
namespace {

// Five items of the drop-down list fit below the field on a screen 768 pixels high.
constexpr int kItemHeight = 84;
constexpr int kPictureSize = 96;
constexpr int kCaptionPixels = 21;

QFont CaptionFont(const QFont& base) {
    QFont font = base;
    font.setPixelSize(kCaptionPixels);
    return font;
}

// The picture on the left, the caption wrapped beside it and centred vertically.
void PaintDeviceItem(QPainter& painter, const QRect& rect, const QIcon& icon,
                     const QString& caption, const QFont& font, const QColor& text_color) {
    const QRect picture = DevicePictureRect(rect);
    icon.paint(&painter, picture);
    const QRect text(rect.left() + kPictureSize + 16, rect.top() + 2,
                     rect.right() - rect.left() - kPictureSize - 20, rect.height() - 4);
    painter.save();
    painter.setFont(CaptionFont(font));
    painter.setPen(text_color);
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, caption);
    painter.restore();
}

class DeviceItemDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect,
                          selected ? option.palette.highlight() : option.palette.base());
        PaintDeviceItem(*painter, option.rect, index.data(Qt::DecorationRole).value<QIcon>(),
                        index.data(Qt::DisplayRole).toString(), option.font,
                        selected ? option.palette.color(QPalette::HighlightedText)
                                 : option.palette.color(QPalette::Text));
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return QSize(option.rect.width(), kItemHeight);
    }
};

}  // namespace

QRect DevicePictureRect(const QRect& item) {
    // Smaller than its own size where the item is lower, never cut.
    const int side = std::max(0, std::min(kPictureSize, item.height() - 4));
    return QRect(item.left() + 4, item.top() + (item.height() - side) / 2, side, side);
}

DeviceComboBox::DeviceComboBox(QWidget* parent) : QComboBox(parent) {
    setObjectName("cbxSelect");
    setItemDelegate(new DeviceItemDelegate(this));
    setIconSize(QSize(kPictureSize, kPictureSize));
    // Five items when dropped down. Styles that open the list as a menu over the field (Fusion
    // among them) ignore the count and fill the screen; a plain list below the field keeps it.
    setStyleSheet("QComboBox { combobox-popup: 0; }");
    setMaxVisibleItems(5);
    view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void DeviceComboBox::showPopup() {
    QComboBox::showPopup();
    QWidget* popup = view()->window();
    const QScreen* shown_on = popup->screen();
    if (!popup->isVisible() || !shown_on || count() == 0) return;
    const QRect available = shown_on->availableGeometry();
    const int item = view()->sizeHintForRow(0);
    const int lines = std::min(count(), maxVisibleItems());
    const int wanted = popup->height() - view()->viewport()->height() + lines * item;
    QRect place = popup->geometry();
    place.setHeight(std::min(wanted, available.height()));
    place.moveTop(
        std::clamp(place.top(), available.top(), available.bottom() + 1 - place.height()));
    popup->setGeometry(place);
}

void DeviceComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0) return;
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    PaintDeviceItem(painter, field, itemIcon(currentIndex()), itemText(currentIndex()), font(),
                    palette().color(QPalette::Text));
}

QPixmap TfrmSelect::DevicePicture(int image_index) {
    return QPixmap(QString(":/pictures/device_%1.png").arg(image_index));
}

TfrmSelect::TfrmSelect(const DeviceRegistry& registry, QWidget* parent, int preselected)
    : QDialog(parent) {
    setObjectName("frmSelect");
    setWindowTitle("Выберите устройство");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(708, 211);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("scbSelect");
    // The keyboard goes to the list at once: arrow keys choose without a Tab first.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setGeometry(8, 8, 692, 150);
    auto* inner = new QWidget(scroll);
    inner->setFixedSize(668, 130);
    cbx_select_ = new DeviceComboBox(inner);
    cbx_select_->setGeometry(12, 10, 641, 108);
    scroll->setWidget(inner);

    // One item per registered model, in registry order; the model used last is chosen already,
    // so that a series of the same devices takes one Enter each.
    cbx_select_->clear();
    for (int i = 0; i < registry.Count(); ++i) {
        const TDevices* model = registry.At(i);
        cbx_select_->addItem(QIcon(DevicePicture(model->ImageIndex)),
                             QString::fromStdString(model->Caption));
    }
    cbx_select_->setCurrentIndex(preselected >= 0 && preselected < registry.Count() ? preselected
                                                                                    : -1);

    ok_ = new QPushButton("OK", this);
    ok_->setObjectName("btnOk");
    ok_->setGeometry(532, 172, 80, 28);
    ok_->setDefault(true);
    ok_->setEnabled(cbx_select_->currentIndex() >= 0);
    cancel_ = new QPushButton("Отмена", this);
    cancel_->setObjectName("btnCancel");
    cancel_->setGeometry(620, 172, 80, 28);

    connect(cbx_select_, &QComboBox::currentIndexChanged, this,
            [this](int index) { ok_->setEnabled(index >= 0); });
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    cbx_select_->setFocus(Qt::OtherFocusReason);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

int TfrmSelect::SelectedPosition() const {
    return cbx_select_->currentIndex();
}

}  // namespace vertanum::app
