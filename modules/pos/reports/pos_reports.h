#pragma once
// The POS sales reports as sides of the report family: the summary over the
// till's sales view V_D712 with the grouping set 722, and the detail of the
// uploaded bills' lines through SYS_M, each a descriptor with its statement.
#include "modules/documents/reports/report_descriptors.h"

namespace tovix::pos {

// "包括未日结的数据": the first source's box of both reports.
inline constexpr const char *kOpenBillsBox = "包括未日结的数据";
// A summary without any grouping column.
inline constexpr const char *kNoGroupingText = "请至少选择一个日期类型或分组项目!";

const tovix::reports::SummaryDescriptor &posSummary();
const tovix::reports::DetailDescriptor &posDetail();

// The summary's FROM part over V_D712 for the options (the rights join, the
// filters in the order terminal, cashier, item, salesman, warehouse, the
// closed bills unless the box is ticked, the period), or its refusal when
// the column marks no grouping row and no date bucket is chosen.
tovix::reports::SourceStatement posSummarySource(const tovix::reports::SummaryOptions &options,
                                                 const std::vector<tovix::reports::GroupRow> &rows,
                                                 const QString &column);

// The detail's call of SYS_M for a grouping button's tag (1 warehouse,
// 2 terminal, 3 salesman, 4 item, 5 cashier, 6 member); empty for another
// tag. The inner query is quoted once more as the text of @sqltext.
tovix::reports::ReportStatement posDetailCall(const tovix::reports::DetailOptions &options, int tag,
                                              const QString &buttonCaption);

} // namespace tovix::pos
