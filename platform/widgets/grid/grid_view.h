#pragma once
// GridView: the table view of the grid: keys, navigation, empty rows below the data.
#include "platform/widgets/grid/db_grid.h"

#include <QTableView>

namespace tovix::widgets {

class GridView : public QTableView {
    Q_OBJECT
public:
    explicit GridView(TDBGridEh *grid);
    // Moves the cursor as the arrow and page keys do.
    void navigate(int key);
    using QTableView::moveCursor;

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Without a current row (its rows laid out anew), the data's row becomes current.
    void keepCurrentRow();
    TDBGridEh *grid_;
};

} // namespace tovix::widgets
