#pragma once
// GridIndicator: the indicator column: the current row's mark or the record numbers.
#include "platform/widgets/grid/db_grid.h"

#include <QHeaderView>

namespace tovix::widgets {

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

} // namespace tovix::widgets
