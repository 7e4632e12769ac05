#pragma once
// GridTitle: the title row, with multi-level titles and sort marks.
#include "platform/widgets/grid/db_grid.h"

#include <QHeaderView>

namespace tovix::widgets {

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

} // namespace tovix::widgets
