#pragma once

#include <QStyledItemDelegate>

namespace vertanum::app {

class PropertyGrid;

// How many lines a pick row's drop-down list shows: the map's wish, at most what fits on the
// screen of `box`.
int PickListLines(int wanted, const QWidget& box);

// Paints the rows of the property grid and makes the in-place editor of the row being edited: a
// drop-down for a pick row, a masked field for a mask row, a text field for a text row. Check
// rows toggle in place and need no editor.
class RowDelegate : public QStyledItemDelegate {
  public:
    explicit RowDelegate(PropertyGrid* grid);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    // The grid posts values itself, through validation.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A caption or value that its cell cuts shows whole in a tooltip; one shown whole has none.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    // The text of `index` when its cell, laid out as `option`, cuts it; empty when it fits.
    QString CutText(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    static QColor BandColor();

  protected:
    bool eventFilter(QObject* object, QEvent* event) override;

  private:
    PropertyGrid* grid_;
};

}  // namespace vertanum::app
