/*
 * Checks that quantity, price and amount literals take their decimals from the global formats. The
 * amount is rounded to 3 under "0" and padded to 18 characters, and the globals are reset before
 * and after.
 */
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/u_glo.h"

#include <gtest/gtest.h>

using namespace tovix::basekit;

namespace {

TEST(SqlLiteral, NumbersFollowTheGlobalFormats)
{
    resetGlobals();
    U_glo().G_QtyFormat = "0.000";
    U_glo().G_PriceFormat = "0.0000";
    U_glo().G_AmountFormat = "0";
    EXPECT_EQ(sqlQty(2.5).trimmed(), "2.500");
    EXPECT_EQ(sqlPrice(2.5).trimmed(), "2.5000");
    EXPECT_EQ(sqlAmount(2.5).trimmed(), "3");
    EXPECT_EQ(sqlAmount(2.5).size(), 18);
    resetGlobals();
}

} // namespace
