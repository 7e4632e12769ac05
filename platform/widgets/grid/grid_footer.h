#pragma once
// GridFooter: the footer rows under the columns.
#include "platform/widgets/grid/db_grid.h"

#include <QWidget>

namespace tovix::widgets {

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
