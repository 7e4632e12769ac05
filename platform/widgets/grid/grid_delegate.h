#pragma once
// GridDelegate: paints the cells and makes their editors (line edit, pick list, check box).
#include "platform/widgets/grid/db_grid.h"

#include <QStyledItemDelegate>

namespace tovix::widgets {

class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridDelegate(TDBGridEh *grid) : QStyledItemDelegate(grid), grid_(grid) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    // The editor ends: committed or not, and where the cursor goes.
    void finish(QWidget *editor, bool commit, QAbstractItemDelegate::EndEditHint hint);

protected:
    bool eventFilter(QObject *editor, QEvent *event) override;

private:
    TDBGridEh *grid_;
};

} // namespace tovix::widgets
