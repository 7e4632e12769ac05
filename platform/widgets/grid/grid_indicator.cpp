#include "platform/widgets/grid/grid_indicator.h"

#include "platform/widgets/grid/grid_rules.h"

#include <QPainter>

namespace tovix::widgets {

GridIndicator::GridIndicator(TDBGridEh *grid) : QHeaderView(Qt::Vertical, grid), grid_(grid)
{
    setSectionsClickable(false);
}

QSize GridIndicator::sizeHint() const
{
    return QSize(grid_->indicatorWidth(), QHeaderView::sizeHint().height());
}

void GridIndicator::paintEvent(QPaintEvent *e)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), grid_->fixedColor());
    p.end();
    QHeaderView::paintEvent(e);
    if (!grid_->FullGrid() || !grid_->GridLines())
        return;
    // Lines of the empty rows below the data.
    QPainter lp(viewport());
    lp.setPen(palette().color(QPalette::Mid));
    const int rows = count();
    int y = rows > 0 ? sectionViewportPosition(rows - 1) + sectionSize(rows - 1) : 0;
    const int h = grid_->RowHeight();
    for (; y + h <= viewport()->height() + h; y += h)
        lp.drawLine(0, y + h - 1, viewport()->width(), y + h - 1);
}

void GridIndicator::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->save();
    painter->fillRect(rect, grid_->fixedColor());
    painter->setPen(palette().color(QPalette::Mid));
    if (grid_->GridLines()) {
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        painter->drawLine(rect.topRight(), rect.bottomRight());
    }
    const int w = rect.width();
    if (grid_->ShowSerialNo()) {
        const QString text = grid_rules::serialNoText(logicalIndex + 1);
        if (!text.isEmpty()) {
            const QFontMetrics fm(painter->font());
            const int x = rect.left() + grid_rules::serialNoX(w, fm.horizontalAdvance(text));
            const int y = rect.bottom() - fm.height() - 2;
            painter->setPen(QColor(0, 0, 255));
            painter->drawText(QPoint(x, y + fm.ascent()), text);
        }
    }
    if (grid_->row() == logicalIndex) {
        // Current-row mark in the indicator's last 11 pixels.
        const int cx = rect.right() - 8, cy = rect.center().y();
        const QPoint tri[3] = {{cx, cy - 4}, {cx + 4, cy}, {cx, cy + 4}};
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::black);
        painter->drawPolygon(tri, 3);
    }
    painter->restore();
}

} // namespace tovix::widgets
