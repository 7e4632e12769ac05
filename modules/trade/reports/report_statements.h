#pragma once
// The sides of the purchase and sales reports over the report family: the
// summaries (271 sales, 261 purchases) with their goods-movement and order
// sources, and the details (272 sales, 262 purchases, 198 quotations) with
// their calls of SYS_M and SYS_MX, built from the dialog's options as plain
// functions.
#include "modules/documents/reports/report_descriptors.h"

#include <QString>
#include <vector>

namespace tovix::trade {

using reports::DetailGrouping;
using reports::DetailOptions;
using reports::DetailRowStyle;
using reports::detailRowStyle;
using reports::GroupRow;
using reports::groupRowsFrom;
using reports::groupRowsSql;
using reports::nextHeadingRow;
using reports::ReportStatement;
using reports::SummaryPreset;

// What one side (sales or purchases) of the summary report holds beside
// what the family's forms read (`report`).
struct SummarySide {
    bool sales;
    int module; // 271, 261: its own set is the orders'
    const char *partnerTable; // D1102 or D1103
    const char *kindsMessage;
    const char *movementsText;           // "   ●数据来源->实际收退:"
    std::vector<const char *> kindTexts; // "现款销售/", ...
    const char *ordersText;
    reports::SummaryDescriptor report;
};

const SummarySide &salesSummary();
const SummarySide &purchaseSummary();

struct SummaryOptions : reports::SummaryOptions {
    // The statement as first written: every document and daily-close line
    // looked up in the item, unit and class tables itself. The same rows,
    // slower.
    bool itemsPerLine = false;
};

// The statement of a summary for the sys_GROUP column ("A".."P", "group_show")
// over the rows of the source's set, in their order; description "按 [客户]".
ReportStatement buildSummary(const SummarySide &side, const SummaryOptions &options, const std::vector<GroupRow> &rows,
                             const QString &column, const QString &description);

// --- detail reports

enum class DetailKind { Sales, Purchases, Quotations };

struct DetailSide {
    DetailKind kind;
    int module; // 272, 262, 198
    const char *partnerTable;
    reports::DetailDescriptor report;
};

const DetailSide &salesDetail();
const DetailSide &purchaseDetail();
const DetailSide &quotationDetail();

// The call of SYS_M (SYS_MX) for the grouping button's Tag; the caption is
// the button's.
ReportStatement buildDetailCall(const DetailSide &side, const DetailOptions &options, int tag,
                                const QString &buttonCaption);

} // namespace tovix::trade
