#include "tests/support/form_testing/form_test.h"

#include <QStyle>
#include <QStyleOptionFrame>

namespace tovix::testing {

bool shownWhole(const QLineEdit *e)
{
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.lineWidth = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e);
    const QRect inside = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e) - e->textMargins();
    return e->fontMetrics().horizontalAdvance(e->text()) <= inside.width() - 4;
}

} // namespace tovix::testing
