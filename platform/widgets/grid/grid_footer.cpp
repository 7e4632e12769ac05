#include "platform/widgets/grid/grid_footer.h"

#include "platform/widgets/grid/grid_view.h"

#include <QPainter>

namespace tovix::widgets {

GridFooter::GridFooter(TDBGridEh *grid) : QWidget(grid), grid_(grid) {}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int rows = grid_->FooterRowCount();
    const int h = grid_->RowHeight();
    QTableView *view = grid_->view();
    const int left = view->viewport()->geometry().left();
    p.fillRect(rect(), grid_->fixedColor());
    const QColor line = palette().color(QPalette::Mid);
    p.setClipRect(QRect(left, 0, view->viewport()->width(), height()));
    // Frozen columns last, over what scrolled under them.
    std::vector<int> order;
    for (int c = grid_->FrozenCols(); c < grid_->columnCount(); ++c)
        order.push_back(c);
    for (int c = 0; c < std::min(grid_->FrozenCols(), grid_->columnCount()); ++c)
        order.push_back(c);
    for (int r = 0; r < rows; ++r) {
        for (int c : order) {
            if (view->isColumnHidden(c))
                continue;
            QTableView *owner = grid_->frozenView_ && c < grid_->FrozenCols() ? grid_->frozenView_ : view;
            const QRect cell(left + owner->columnViewportPosition(c), r * h, view->columnWidth(c), h);
            if (cell.right() < left || cell.left() > width())
                continue;
            const CellParams fp = grid_->footerParams(c, r);
            p.fillRect(cell, fp.background);
            if (grid_->GridLines()) {
                p.setPen(line);
                p.drawLine(cell.topRight(), cell.bottomRight());
                p.drawLine(cell.bottomLeft(), cell.bottomRight());
            }
            p.setFont(fp.font);
            p.setPen(fp.fontColor);
            p.drawText(cell.adjusted(2, 0, -3, 0), int(fp.alignment), fp.text);
        }
    }
}

} // namespace tovix::widgets
