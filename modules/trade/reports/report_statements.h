#pragma once
// The statements of the summary reports (271 sales, 261 purchases) and of the
// detail reports (272 sales, 262 purchases, 198 quotations), built from the
// dialog's options as plain functions, and the detail grids' row decisions.
#include "platform/core/result_set.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace tovix::trade {

// A preset button of a summary dialog.
struct SummaryPreset {
    const char *button; // object name
    int tag;
    const char *caption;
    const char *column;      // sys_GROUP column "A".."P"
    const char *description; // "按 [客户]"
};

// What one side (sales or purchases) of the summary report holds.
struct SummarySide {
    bool sales;
    int module;   // 271, 261: the order set
    int fixedSet; // 270, 260: the goods-movement set
    const char *caption;
    const char *heading;
    const char *sourceMovements, *sourceOrders;
    std::vector<const char *> kinds; // cash, receipt/delivery, return[, POS]
    const char *kindsMessage;
    const char *movementsText; // "   ●数据来源->实际收退:"
    std::vector<const char *> kindTexts; // "现款销售/", ...
    const char *ordersText;
    const char *partnerTable; // D1102 or D1103
    const char *partnerLabel;
    int partnerCheckParam;
    std::vector<SummaryPreset> presets;
    QStringList warehousePresets; // enabled for goods movements only
    // AfterOpen: "0.00" on these (sales), or duplicates hidden on these (purchases).
    QStringList formatted, hiddenDuplicates;
};

const SummarySide &salesSummary();
const SummarySide &purchaseSummary();

// One row of sys_GROUP.
struct GroupRow {
    QString name, sql, groupClass;
    bool show = false;
    int width = 80;
    std::array<bool, 16> presets{}; // A..P
    // Whether the row takes part in the column "A".."P" or "group_show".
    bool marks(const QString &column) const;
};

// The rows of a set ("SELECT group_name, ... FROM sys_GROUP WHERE (group_id = n) ORDER BY orderby").
QString groupRowsSql(int set);
std::vector<GroupRow> groupRowsFrom(const tovix::ResultSet &rows);

struct SummaryOptions {
    bool movements = true;              // BSCHK1 (else orders, BSCHK2)
    std::array<bool, 4> kinds{true, true, true, true};  // cash, delivery/receipt, return, POS
    std::array<bool, 4> states{true, true, true, true}; // done, open, not suspended, suspended
    QDate from, to;
    int reportType = 1; // RB1 day, RB2 month, RB3 year, RB4 none
    QString partner, item, warehouse, salesman;
    bool costVisible = false;        // UserParam6 "1"
    bool userWarehousesOnly = false; // G_CHKCK
    QString userId;
    // The statement as first written: every document and daily-close line
    // looked up in the item, unit and class tables itself. The same rows,
    // slower.
    bool itemsPerLine = false;
};

// The result of a builder: the statement and its description, or the refusal
// the dialog shows (nothing built).
struct ReportStatement {
    QString sql, caption, refusal;
    bool ok() const { return refusal.isEmpty(); }
};

// The statement of a summary for the sys_GROUP column ("A".."P", "group_show")
// over the rows of the source's set, in their order; description "按 [客户]".
ReportStatement buildSummary(const SummarySide &side, const SummaryOptions &options, const std::vector<GroupRow> &rows,
                             const QString &column, const QString &description);

// --- detail reports

enum class DetailKind { Sales, Purchases, Quotations };

struct DetailGrouping {
    const char *button;
    int tag;
    const char *caption;
};

struct DetailSide {
    DetailKind kind;
    int module; // 272, 262, 198
    const char *caption;
    const char *heading;
    const char *partnerTable;
    std::vector<DetailGrouping> groupings;
    const char *bodySlot14;
    const char *printPrefix; // UserParam1 during print; the source mark appended
};

const DetailSide &salesDetail();
const DetailSide &purchaseDetail();
const DetailSide &quotationDetail();

struct DetailOptions {
    bool movements = true;
    std::array<bool, 3> kinds{true, true, true}; // cash, delivery/receipt, return
    std::array<bool, 4> states{true, true, true, true};
    QDate from, to;
    bool baseUnits = false; // RB2
    QString partner, item, warehouse, salesman;
    bool costVisible = false;
    bool userWarehousesOnly = false;
    QString userId;
};

// The call of SYS_M (SYS_MX) for the grouping button's Tag; the caption is
// the button's.
ReportStatement buildDetailCall(const DetailSide &side, const DetailOptions &options, int tag,
                                const QString &buttonCaption);

// How a row of a detail grid is drawn, by its groupid and quantity.
enum class DetailRowStyle { Line, NegativeLine, Heading, Subtotal, GrandTotal };
DetailRowStyle detailRowStyle(int groupId, double quantity, bool negativeInRed);

// Where Tab goes from row `current` (0-based) over the rows' groupids: the
// next heading after it, the first row from the last one; -1 stays (no
// further heading and not at the end).
int nextHeadingRow(const std::vector<int> &groupIds, int current);

} // namespace tovix::trade
