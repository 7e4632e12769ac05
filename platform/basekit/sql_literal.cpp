#include "platform/basekit/sql_literal.h"

#include "platform/basekit/sys_params.h"
#include "platform/basekit/u_glo.h"

namespace tovix::basekit {

QString sqlQty(double v)
{
    return sqlFixed(v, decimalsOf(U_glo().G_QtyFormat));
}

QString sqlPrice(double v)
{
    return sqlFixed(v, decimalsOf(U_glo().G_PriceFormat));
}

QString sqlAmount(double v)
{
    return sqlFixed(v, decimalsOf(U_glo().G_AmountFormat));
}

} // namespace tovix::basekit
