#pragma once
// The stock in/out reports (classes, summary, movements) and the item's
// movement detail: each report's descriptor, the SYS_ZM calls and condition
// texts of the options, the calculated prices, the column choice and the Tab
// rule, without a window.
#include "modules/documents/reports/procedure_descriptor.h"
#include "modules/stock/common/item_detail_logic.h"
#include "platform/basekit/forms/body_params.h"
#include "platform/basekit/forms/column_description.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace tovix::stock {

// How the warehouse range shows in the condition text.
enum class WarehouseCaption {
    BothGiven,       // both edits non-empty
    NarrowedRange,   // the first non-empty and the second not "ZZZZZZ"
};

struct InOutDescriptor {
    int code = 0;
    const char *caption = "";
    const char *dialogCaption = "";
    bool lineMode = false;        // "@param=1," before @BDATE
    const char *itemFrom = "@wl_id1"; // the item parameters' spelling
    const char *itemTo = "@wl_id2";
    bool costFlag = false;        // ",@param2=" and the cost flag appended
    WarehouseCaption warehouseCaption = WarehouseCaption::BothGiven;
    const char *ysCaption = "";
    bool showAllDate = false;     // the box "只显示有业务的类别(栏目)"
    bool locateAsSummary = false; // the options action captioned "汇总"
    bool reenablesSort = false;   // the refresh enables the sort action again
    bool inParts = false;         // the rows load in parts (a month of every item runs to a million)
    tovix::basekit::BodyParams body = {};
    int frozenCols = 0;
    std::vector<tovix::basekit::ColumnDescription> columns = {};
};

const InOutDescriptor &classesReport();  // 252
const InOutDescriptor &summaryReport();  // 253
const InOutDescriptor &movementReport(); // 254

// What the options dialog holds.
struct InOutOptions {
    QDate from = {}, to = {};
    QString item = {};
    QString ck1 = {}, ck2 = QStringLiteral("ZZZZZZ");
    bool onlyMoved = true; // YS
    bool checkCk = false;  // G_CHKCK
    QString userId = {};
    QString itemCaption = QStringLiteral("商品编号:");
};

// The options' date range (" ●帐目日期:MM-DD 至 MM-DD (N天)"), or its refusal.
tovix::reports::ReportDates inOutDates(const InOutOptions &o);
// "EXEC SYS_ZM …" of the options (dates in order), every value quoted.
QString inOutQuery(const InOutDescriptor &d, const InOutOptions &o);
// " ●帐目日期:MM-DD 至 MM-DD (N天)", the item, the warehouse range.
QString inOutCondition(const InOutDescriptor &d, const InOutOptions &o);
// The query with ",@param2=1|0" where the report sends the cost flag.
QString withCostFlag(const InOutDescriptor &d, const QString &query, bool costVisible);

// 253's averages: empty unless both operands are non-zero, not rounded.
std::optional<double> averagePrice(double money, double qty);
// 254's unit prices: the same, rounded through "0.0000".
std::optional<double> unitPrice(double money, double qty);
// 252: a movement column shows when its sum is above 0, else only when the
// box "只显示有业务的类别(栏目)" was left unticked.
bool movementColumnShown(double footerSum, bool showAllDate);
// 252's movement columns, in grid order.
const QStringList &movementFields();

// 254's Tab over the rows' item ids: the family's Tab over groups of rows.
using TabStep = tovix::reports::GroupStep;
TabStep nextItemGroup(const QStringList &itemIds, int current, bool atEnd);

} // namespace tovix::stock
