/*
 * Shows a RightsTree in a tree view and rows of rights in a table, with right cells drawn as check
 * boxes. RightsTreeModel serves the tree directly: each index carries the node's position in the
 * nodes vector as its internal id, and rowOf_ gives a node's row under its parent. RightsTreeView
 * and CheckGrid turn a left click or Space on a right cell into a flip and emit a signal, unless
 * ReadOnly is set. CheckCellDelegate draws a box only for "1" and "0", so any other value leaves
 * the cell empty.
 */
#include "modules/system/users/rights_view.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace tovix::sys {

namespace {

// data indexes the cells by column minus kFirstRightColumn, so the captions after the first two
// columns have to match the cells one for one.
const char *const kTreeCaptions[] = {"菜单编号", "菜单名称", "全部", "部门", "本人", "新增", "修改",
                                     "删除",     "打印",     "导出", "成本", "审批", "改价"};
constexpr int kTreeColumns = int(std::size(kTreeCaptions));

} // namespace

// ---------------------------------------------------------------- model

RightsTreeModel::RightsTreeModel(QObject *parent) : QAbstractItemModel(parent) {}

void RightsTreeModel::setTree(RightsTree tree)
{
    beginResetModel();
    tree_ = std::move(tree);
    // A node's row is its position among its parent's children, or among the roots for a top node;
    // rowOf_ is filled before endResetModel so views querying after the reset see matching rows.
    rowOf_.assign(tree_.nodes.size(), 0);
    for (size_t r = 0; r < tree_.roots.size(); ++r)
        rowOf_[size_t(tree_.roots[r])] = int(r);
    for (const RightsNode &n : tree_.nodes)
        for (size_t r = 0; r < n.children.size(); ++r)
            rowOf_[size_t(n.children[r])] = int(r);
    endResetModel();
}

int RightsTreeModel::nodeOf(const QModelIndex &index) const
{
    // The internal id is the node's position in tree_.nodes, as set by index and indexOf.
    return index.isValid() ? int(index.internalId()) : -1;
}

QModelIndex RightsTreeModel::indexOf(int node, int column) const
{
    if (node < 0 || node >= int(tree_.nodes.size()))
        return {};
    // parent uses this to map a node back to an index; a top node's parent -1 gives an invalid
    // index, which Qt reads as the root.
    return createIndex(rowOf_[size_t(node)], column, quintptr(node));
}

bool RightsTreeModel::toggle(const QModelIndex &index)
{
    const int right = index.column() - kFirstRightColumn;
    if (!toggleRight(tree_, nodeOf(index), right))
        return false;
    emit dataChanged(index, index);
    return true;
}

QModelIndex RightsTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= kTreeColumns)
        return {};
    // An index from any column carries its node id, so the children are found the same way
    // whatever column the parent index has.
    const std::vector<int> &rows = parent.isValid() ? tree_.nodes[size_t(nodeOf(parent))].children : tree_.roots;
    if (row >= int(rows.size()))
        return {};
    return createIndex(row, column, quintptr(rows[size_t(row)]));
}

QModelIndex RightsTreeModel::parent(const QModelIndex &child) const
{
    const int n = nodeOf(child);
    if (n < 0)
        return {};
    return indexOf(tree_.nodes[size_t(n)].parent);
}

int RightsTreeModel::rowCount(const QModelIndex &parent) const
{
    // Only column 0 items have children, as Qt's tree views expect.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return int(parent.isValid() ? tree_.nodes[size_t(nodeOf(parent))].children.size() : tree_.roots.size());
}

int RightsTreeModel::columnCount(const QModelIndex &) const
{
    return kTreeColumns;
}

QVariant RightsTreeModel::data(const QModelIndex &index, int role) const
{
    const int n = nodeOf(index);
    if (n < 0 || role != Qt::DisplayRole)
        return {};
    const RightsNode &node = tree_.nodes[size_t(n)];
    if (index.column() == 0)
        return node.text;
    // Top nodes show only their numbered text in column 0; all their other columns are empty.
    if (node.top)
        return {};
    if (index.column() == 1)
        return node.name;
    // Each right column shows its cell as a single character, so the first right column shows
    // cells[0].
    return QString(QLatin1Char(node.cells[size_t(index.column() - kFirstRightColumn)]));
}

QVariant RightsTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kTreeColumns)
        return {};
    return QString::fromUtf8(kTreeCaptions[section]);
}

// ---------------------------------------------------------------- delegate

CheckCellDelegate::CheckCellDelegate(int firstColumn, QObject *parent)
    : QStyledItemDelegate(parent), firstColumn_(firstColumn)
{
}

void CheckCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.column() < firstColumn_) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem background = option;
    // The background is drawn with the item's own state and colours but without text, so the "1"
    // or "0" is replaced by the box.
    initStyleOption(&background, index);
    background.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);
    const QString value = index.data().toString();
    // A blank or any other value leaves only the background, which is how a right that does not
    // apply looks.
    if (value != QLatin1String("1") && value != QLatin1String("0"))
        return;
    QStyleOptionButton box;
    const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget);
    const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget);
    // The box is centred in the cell and narrowed to the cell's width when the column is narrower
    // than the indicator; for example a 34 pixel column and an indicator 16 wide start the box 9
    // pixels in.
    box.rect = QRect(option.rect.x() + qMax(0, (option.rect.width() - w) / 2),
                     option.rect.y() + qMax(0, (option.rect.height() - h) / 2), qMin(w, option.rect.width()), h);
    box.state = QStyle::State_Enabled | (value == QLatin1String("1") ? QStyle::State_On : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
}

// ---------------------------------------------------------------- tree view

RightsTreeView::RightsTreeView(QWidget *parent) : QTreeView(parent), model_(new RightsTreeModel(this))
{
    setModel(model_);
    setItemDelegate(new CheckCellDelegate(RightsTreeModel::kFirstRightColumn, this));
    // With editing off, a cell changes only through flip, under toggleRight's rules.
    setEditTriggers(NoEditTriggers);
    // One cell is current, so the keys can reach a right.
    setSelectionBehavior(SelectItems);
    setUniformRowHeights(true);
    header()->setStretchLastSection(false);
    // Header clicks are off, so a click on a title neither sorts nor selects.
    header()->setSectionsClickable(false);
    setColumnWidth(0, 120);
    setColumnWidth(1, 110);
    for (int c = RightsTreeModel::kFirstRightColumn; c < model_->columnCount(); ++c)
        setColumnWidth(c, 34);
}

void RightsTreeView::setTree(RightsTree tree)
{
    model_->setTree(std::move(tree));
    // A model reset leaves every branch collapsed, so the tree is expanded again after each new
    // tree.
    expandAll();
}

void RightsTreeView::flip(const QModelIndex &at)
{
    // The signal fires only when toggleRight really changed a cell, never for a blank, a top node
    // or the text columns.
    if (!ReadOnly && at.column() >= RightsTreeModel::kFirstRightColumn && model_->toggle(at))
        emit rightToggled();
}

void RightsTreeView::mousePressEvent(QMouseEvent *e)
{
    // The base handler runs first so the clicked cell becomes current; a click on empty space
    // gives an invalid index with column -1, which flip ignores.
    QTreeView::mousePressEvent(e);
    if (e->button() == Qt::LeftButton)
        flip(indexAt(e->position().toPoint()));
}

void RightsTreeView::keyPressEvent(QKeyEvent *e)
{
    const QModelIndex at = currentIndex();
    if (at.isValid() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))) {
        // Right and Left move the current cell across columns instead of expanding or collapsing;
        // a step past either end falls through to QTreeView.
        const int step = e->key() == Qt::Key_Right ? 1 : e->key() == Qt::Key_Left ? -1 : 0;
        // Left on the first column stays the tree's (collapse, to the parent).
        if (step != 0 && at.column() + step >= 0 && at.column() + step < model_->columnCount() &&
            !(step < 0 && at.column() == 0)) {
            setCurrentIndex(at.sibling(at.row(), at.column() + step));
            e->accept();
            return;
        }
        // Space flips the current right; Space with a modifier, and any other key, goes to
        // QTreeView.
        if (e->key() == Qt::Key_Space) {
            flip(at);
            e->accept();
            return;
        }
    }
    QTreeView::keyPressEvent(e);
}

// ---------------------------------------------------------------- grid

CheckGrid::CheckGrid(const QStringList &headers, int firstCheckColumn, QWidget *parent)
    : QTableWidget(0, int(headers.size()), parent), firstCheckColumn_(firstCheckColumn)
{
    setHorizontalHeaderLabels(headers);
    // Columns from firstCheckColumn on are drawn as boxes, earlier ones as plain text.
    setItemDelegate(new CheckCellDelegate(firstCheckColumn, this));
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(21);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
}

void CheckGrid::setRows(const std::vector<QStringList> &rows)
{
    // clearContents removes the items but keeps the row count; the new count then adds or drops
    // rows, and every cell is set, a short row's missing values becoming empty text through
    // QStringList::value.
    clearContents();
    setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < columnCount(); ++c)
            setCell(r, c, rows[size_t(r)].value(c));
}

QString CheckGrid::cell(int row, int column) const
{
    const QTableWidgetItem *i = item(row, column);
    return i ? i->text() : QString();
}

void CheckGrid::setCell(int row, int column, const QString &text)
{
    // An existing item is reused; a missing one is created with the text.
    if (QTableWidgetItem *i = item(row, column))
        i->setText(text);
    else
        setItem(row, column, new QTableWidgetItem(text));
}

void CheckGrid::mousePressEvent(QMouseEvent *e)
{
    QTableWidget::mousePressEvent(e);
    if (e->button() == Qt::LeftButton)
        flip(indexAt(e->position().toPoint()));
}

void CheckGrid::keyPressEvent(QKeyEvent *e)
{
    // Unlike the tree view, Space with Shift still flips here; only Control and Alt are excluded.
    if (e->key() == Qt::Key_Space && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
        currentIndex().isValid()) {
        flip(currentIndex());
        e->accept();
        return;
    }
    QTableWidget::keyPressEvent(e);
}

void CheckGrid::flip(const QModelIndex &at)
{
    // The same rules as the tree: ReadOnly, an invalid index or a text column stop it, and only
    // "1" and "0" toggle, so a blank stays blank.
    if (ReadOnly || !at.isValid() || at.column() < firstCheckColumn_)
        return;
    const QString v = cell(at.row(), at.column());
    if (v != QLatin1String("1") && v != QLatin1String("0"))
        return;
    setCell(at.row(), at.column(), v == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1"));
    // Emitted only after a real change.
    emit cellToggled();
}

} // namespace tovix::sys
