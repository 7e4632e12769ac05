#pragma once
// The database's report procedures SYS_M and SYS_MX: they run a caller's
// query and arrange its rows, read by position, into group headings, lines,
// subtotals and a grand total, each row marked in `groupid` (0 heading,
// 1 line, 2 subtotal, 4 grand total). Present in every database the engine
// opens (builtinProcedures()).
//
//   exec SYS_M [@PARAM=n,][@PARAM1=0,]@sqltext='<query>'
//     @PARAM 1: goods movements (18 columns), else orders (15 columns);
//     @PARAM1 0: every price and amount column is 0.00.
//   exec SYS_MX @sqltext='<query>'
//     quotations (14 columns), groups in key order, headings and lines only.
//
// The query runs in the caller's call (its #temp tables seen, statements
// after the query run too); its first row-returning statement is read.
#include "platform/core/result_set.h"
#include "platform/sqlserver/engine.h"

#include <map>
#include <string>

namespace tovix::sql {

enum class ReportShape {
    Movements,  // SYS_M @PARAM=1
    Orders,     // SYS_M, any other @PARAM
    Quotations, // SYS_MX
};

// Input columns each shape reads.
int reportInputColumns(ReportShape shape);

// The grouping on plain rows: throws SqlError "SYS_M: 查询的列数与参数不符"
// (SYS_MX for quotations) when the rows do not have the shape's columns.
// showAmounts false puts 0.00 into every price and amount column.
tovix::ResultSet groupReportRows(const tovix::ResultSet &query, ReportShape shape, bool showAmounts = true);

// The engine's own native procedures, by upper-case name.
std::map<std::string, NativeProcedure> builtinProcedures();

} // namespace tovix::sql
