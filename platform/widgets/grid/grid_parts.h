/*
 * Declares the inner parts of the data grid. GridModel presents a ClientDataSet to Qt's views and
 * observes it for changes. GridView, the two header views and the footer draw that model.
 * GridDelegate and TDBGridInplaceEdit handle cell editing. Each part keeps a TDBGridEh pointer to
 * read the grid's settings and columns.
 */
#pragma once
// Inner parts of the data grid: model, view, headers, delegate, cell editor, footer.
#include "platform/widgets/grid/db_grid.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace tovix::widgets {

// Acts both as the table model the views read and as an observer of the dataset, so the dataset's
// changes reach this class through dataSetEvent.
class GridModel : public QAbstractTableModel, public DataSetObserver {
    Q_OBJECT
public:
    explicit GridModel(TDBGridEh *grid);
    ~GridModel() override;

    // ds_ starts null, so the model has no dataset until this is called.
    void attach(ClientDataSet *ds);
    void columnsReset();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    void dataSetEvent(ClientDataSet &ds, const DataSetEvent &e) override;

    // Writes through the dataset at row; false (and the error reported) when refused.
    bool writeCell(int row, int col, const std::function<void(Field &)> &write);

private:
    // Sits beside rows_, which keeps the count last given to the views; the two can differ while
    // controls are disabled.
    int liveRowCount() const;

    TDBGridEh *grid_;
    ClientDataSet *ds_ = nullptr;
    int rows_ = 0; // as last told to the views: nothing changes while controls are disabled
    bool resetting_ = false;
    bool inserting_ = false;
    bool removing_ = false;
};

// Edits a cell in place for the column at index col_. button_ starts null, so any code that
// reaches the tool button must check it first.
class TDBGridInplaceEdit : public QLineEdit {
    Q_OBJECT
public:
    TDBGridInplaceEdit(QWidget *parent, TDBGridEh *grid, int col);
    TColumnEh *column() const;
    QString originalText;

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void clickButton();
    TDBGridEh *grid_;
    int col_;
    QToolButton *button_ = nullptr;
};

// The grid is passed as the QObject parent, so Qt deletes the delegate together with the grid.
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
    // QStyledItemDelegate installs itself as an event filter on the editors it creates, so this
    // sees their key and focus events before they do.
    bool eventFilter(QObject *editor, QEvent *event) override;

private:
    TDBGridEh *grid_;
};

class GridIndicator : public QHeaderView {
    Q_OBJECT
public:
    explicit GridIndicator(TDBGridEh *grid);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent *e) override;

private:
    TDBGridEh *grid_;
};

class GridTitle : public QHeaderView {
    Q_OBJECT
public:
    explicit GridTitle(TDBGridEh *grid);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    TDBGridEh *grid_;
};

// The using-declaration makes QTableView's protected moveCursor public, so code outside the view
// can ask which index a cursor action leads to.
class GridView : public QTableView {
    Q_OBJECT
public:
    explicit GridView(TDBGridEh *grid);
    // Moves the cursor as the arrow and page keys do.
    void navigate(int key);
    using QTableView::moveCursor;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    TDBGridEh *grid_;
};

// Draws itself from the grid's state, through grid_.
class GridFooter : public QWidget {
    Q_OBJECT
public:
    explicit GridFooter(TDBGridEh *grid);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    TDBGridEh *grid_;
};

} // namespace tovix::widgets
