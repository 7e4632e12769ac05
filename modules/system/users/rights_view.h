#pragma once
// The rights tree as a model over RightsTree, shown by a tree view whose
// right cells a delegate draws as the style's check pictures, and the grids
// with check cells (roles, warehouses, members).
#include "modules/system/users/rights_logic.h"

#include <QAbstractItemModel>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTreeView>

namespace tovix::sys {

// Columns: 0 the node's text, 1 the name, 2 to 12 the eleven rights.
class RightsTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    static constexpr int kFirstRightColumn = 2;
    explicit RightsTreeModel(QObject *parent = nullptr);

    void setTree(RightsTree tree);
    const RightsTree &tree() const { return tree_; }
    // The node of an index (-1 for none).
    int nodeOf(const QModelIndex &index) const;
    QModelIndex indexOf(int node, int column = 0) const;
    // Flips the right cell at index; true when it changed.
    bool toggle(const QModelIndex &index);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    RightsTree tree_;
    std::vector<int> rowOf_; // each node's row under its parent
};

// Draws "1" as the style's ticked box and "0" as its empty box, centred, in
// the columns from firstColumn on; other values draw nothing there.
class CheckCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    CheckCellDelegate(int firstColumn, QObject *parent);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int firstColumn_;
};

// The rights tree `tre`: a click on a right cell, or Space on the current
// one, flips it unless read-only; Left and Right move between the cells.
class RightsTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit RightsTreeView(QWidget *parent = nullptr);
    RightsTreeModel *rights() const { return model_; }
    void setTree(RightsTree tree); // shown fully expanded
    bool ReadOnly = false;

signals:
    void rightToggled();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void flip(const QModelIndex &at);
    RightsTreeModel *model_;
};

// A grid of texts whose cells from firstCheckColumn on hold "1" or "0" and
// flip on a click, or Space on the current cell, unless read-only.
class CheckGrid : public QTableWidget {
    Q_OBJECT
public:
    CheckGrid(const QStringList &headers, int firstCheckColumn, QWidget *parent = nullptr);
    bool ReadOnly = false;
    void setRows(const std::vector<QStringList> &rows);
    QString cell(int row, int column) const;
    bool checked(int row, int column) const { return cell(row, column) == QLatin1String("1"); }
    void setCell(int row, int column, const QString &text);

signals:
    void cellToggled();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void flip(const QModelIndex &at);
    int firstCheckColumn_;
};

} // namespace tovix::sys
