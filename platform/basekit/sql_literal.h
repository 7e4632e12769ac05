#pragma once
// SQL literals for the forms and the business code: the quoting helpers of
// platform/sqltext under basekit's names (withQuotedKey fills the "%S"
// templates), and the numbers whose decimals follow the login's formats.
#include "platform/sqltext/key_template.h"
#include "platform/sqltext/sql_literal.h"

namespace tovix::basekit {

using sqltext::dateText;
using sqltext::dateTimeText;
using sqltext::isSqlIdentifier;
using sqltext::likeContains;
using sqltext::likeStartsWith;
using sqltext::QuotedOrNull;
using sqltext::QuotedStr;
using sqltext::sqlDate;
using sqltext::sqlDateTime;
using sqltext::sqlFixed;
using sqltext::sqlInt;
using sqltext::sqlValue;
using sqltext::withQuotedKey;

// sqlFixed with n taken from G_QtyFormat, G_PriceFormat, G_AmountFormat.
QString sqlQty(double v);
QString sqlPrice(double v);
QString sqlAmount(double v);

} // namespace tovix::basekit
