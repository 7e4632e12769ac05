/*
 * Paints the column titles as stacked levels, split on '|'. Neighbouring visible columns whose
 * leading levels match are merged into one cell per level. A Run per level grows while the match
 * holds, and flush draws it when the match breaks. Each column's last level gets its own cell
 * reaching to the bottom, with a sort triangle.
 */
#include "platform/widgets/grid/grid_title.h"

#include "platform/widgets/grid/grid_rules.h"

#include <QPainter>

namespace tovix::widgets {

GridTitle::GridTitle(TDBGridEh *grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid) {}

QSize GridTitle::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    const QFontMetrics fm(grid_->titleFont());
    // The header is at least TitleHeight tall. For example, 3 levels with a 16-pixel font need 3 ×
    // 20 = 60.
    s.setHeight(std::max(grid_->TitleHeight(), grid_->titleLevelCount() * (fm.height() + 4)));
    return s;
}

void GridTitle::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), grid_->fixedColor());
    const int levels = grid_->titleLevelCount();
    const int h = viewport()->height();
    // The integer division drops pixels. Each column's own cell runs to h, so the leftover falls
    // into its last level.
    const int lh = h / levels;
    const QColor line = palette().color(QPalette::Mid);
    const bool lines = grid_->GridLines();
    const QColor textColor =
        grid_->titleColor_.isValid() ? grid_->titleColor_ : palette().color(QPalette::WindowText);
    p.setFont(grid_->titleFont());

    struct Run {
        int x = 0, right = 0;
        QString text;
        QStringList parts;
        bool open = false;
    };
    std::vector<Run> runs;
    runs.resize(size_t(levels));
    auto flush = [&](int level) {
        Run &r = runs[size_t(level)];
        if (!r.open)
            return;
        const QRect rect(r.x, level * lh, r.right - r.x, lh);
        if (lines) {
            p.setPen(line);
            p.drawLine(rect.bottomLeft(), rect.bottomRight());
            p.drawLine(rect.topRight(), rect.bottomRight());
        }
        p.setPen(textColor);
        p.drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignCenter, r.text);
        r.open = false;
    };

    // Walking visual positions, not logical ones, merges columns by where they sit after moves.
    // Hidden columns are skipped, so they don't break a run.
    for (int v = 0; v < count(); ++v) {
        const int logical = logicalIndex(v);
        if (isSectionHidden(logical))
            continue;
        TColumnEh *c = grid_->column(logical);
        const QStringList parts = grid_rules::titleLevels(c ? c->displayTitle() : QString());
        const int x = sectionViewportPosition(logical);
        const int w = sectionSize(logical);
        for (int l = 0; l < levels; ++l) {
            Run &r = runs[size_t(l)];
            // For {"A","B"} with 2 levels, level 0 joins or starts a run and level 1 flushes.
            if (l < parts.size() - 1) {
                if (r.open && grid_rules::sharesTitleCell(r.parts, parts, l)) {
                    r.right = x + w;
                    continue;
                }
                flush(l);
                // The new run starts at this column and keeps its parts for later comparisons.
                r = Run{x, x + w, parts[l], parts, true};
            } else {
                // Levels from the column's own one down are closed, so no merged cell spans across
                // that column.
                flush(l);
            }
        }
        // The column's own (last) level fills the rest of the height.
        const int top = (int(parts.size()) - 1) * lh;
        const QRect rect(x, top, w, h - top);
        // The runs were already updated above, so merged cells still measure the off-screen
        // columns correctly.
        if (rect.right() < 0 || rect.left() > viewport()->width())
            continue;
        if (lines) {
            p.setPen(line);
            p.drawLine(rect.bottomLeft(), rect.bottomRight());
            p.drawLine(rect.topRight(), rect.bottomRight());
        }
        p.setPen(textColor);
        QRect textRect = rect.adjusted(2, 0, -2, 0);
        // A positive mark draws an upward triangle and a negative one a downward triangle, and the
        // text loses 10 pixels to the triangle.
        if (c && c->sortMark() != 0) {
            textRect.adjust(0, 0, -10, 0);
            const int cx = rect.right() - 7, cy = rect.center().y();
            QPolygon tri;
            if (c->sortMark() > 0)
                tri << QPoint(cx - 4, cy + 2) << QPoint(cx + 4, cy + 2) << QPoint(cx, cy - 3);
            else
                tri << QPoint(cx - 4, cy - 2) << QPoint(cx + 4, cy - 2) << QPoint(cx, cy + 3);
            p.save();
            p.setPen(Qt::NoPen);
            p.setBrush(palette().color(QPalette::Dark));
            p.drawPolygon(tri);
            p.restore();
        }
        p.drawText(textRect, Qt::AlignCenter, parts.last());
    }
    // This closes the runs that reach the last visible column.
    for (int l = 0; l < levels; ++l)
        flush(l);
}

} // namespace tovix::widgets
