#include "modules/base/item_amounts.h"

namespace tovix::base {

QString negativeAmountRefusal(const QString &caption, double value)
{
    if (value >= 0)
        return {};
    return caption + QStringLiteral("不能小于0");
}

} // namespace tovix::base
