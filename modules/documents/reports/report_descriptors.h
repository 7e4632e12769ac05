#pragma once
// What tells one report of the family from another, as data: the options a
// dialog gathers, the summary's descriptor (its sources with their
// statements, grouping sets, presets and filters) and the detail's (its
// sources with their template grids, groupings and call), and the plain
// decisions of both forms.
#include "modules/documents/reports/grouping.h"
#include "modules/documents/reports/report_statement.h"
#include "platform/basekit/forms/column_description.h"
#include "platform/basekit/forms/filter_description.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

namespace tovix::reports {

// What the filter edits hold and the user's rights, as both dialogs give them.
struct ReportFilterValues {
    QString partner{}, item{}, warehouse{}, salesman{};
    bool costVisible = false;        // UserParam6 "1"
    bool userWarehousesOnly = false; // G_CHKCK
    QString userId{};
    QString terminal{}, cashier{};
};

// The filter entries of the family's dialogs, each by its object: the
// partner (KH_ID, the partners' record naming its lookup), the item (wl_id),
// the warehouse (CK_ID, the warehouses the user may read), the salesman
// (YW_ID), the terminal (ZD_ID) and the cashier (USER_ID). A descriptor's
// filter lists those it offers, in their order on the dialog.
tovix::basekit::FilterEntry partnerFilter(const char *caption, const tovix::basekit::RecordDescription &partners);
tovix::basekit::FilterEntry itemFilter();
tovix::basekit::FilterEntry warehouseFilter();
tovix::basekit::FilterEntry salesmanFilter(const char *caption = "业 务 员");
tovix::basekit::FilterEntry terminalFilter(const char *caption);
tovix::basekit::FilterEntry cashierFilter(const char *caption);

// The column a source narrows by for a filter entry, by the entry's object
// ({"KH_ID", "D1102.KH_GYS_ID"}). An entry a source names no column for
// does not narrow it.
struct FilterColumn {
    const char *object;
    const char *column;
};
using FilterColumns = std::vector<FilterColumn>;

// What the filter edits hold, by the entries' objects.
tovix::basekit::FilterInput filterInput(const ReportFilterValues &values);

// The terms of the values given over the source's columns, built by the
// kit's filterCondition from the filter's entries in their order, each after
// " and " (" and (D1102.KH_GYS_ID='K1') and (d1801.wl_id='A1')"); "" none.
QString filterTerms(const tovix::basekit::FilterDescription &filter, const FilterColumns &columns,
                    const ReportFilterValues &values);

// ---------------------------------------------------------------- summaries

struct SummaryOptions : ReportFilterValues {
    bool movements = true;                               // the first source (BSCHK1), else the second
    std::array<bool, 4> kinds{true, true, true, true};   // the first source's boxes (BSCHK1_n)
    std::array<bool, 4> states{true, true, true, true};  // the second source's boxes (BSCHK2_n)
    QDate from, to;
    int reportType = 1; // RB1 day, RB2 month, RB3 year, RB4 none; a descriptor's own bucket its type
};

// A preset button of a summary dialog.
struct SummaryPreset {
    const char *button; // object name
    int tag;
    const char *caption;
    const char *column;      // sys_GROUP column "A".."P"
    const char *description; // "按 [客户]"
};

// What a source puts around the grouped select list: the statements before
// it, its FROM part, the statements after the group-by, its part of the
// description ("   ●数据来源->实际收退:现款销售/"), or its refusal.
struct SourceStatement {
    QString before{}, from{}, after{}, caption{}, refusal{};
};

// A source's statement for the options over the rows of its set, of which
// the report reads those the column marks.
using SourceBuilder =
    std::function<SourceStatement(const SummaryOptions &, const std::vector<GroupRow> &rows, const QString &column)>;

// A source the dialog offers (a radio when there are two).
struct SummarySource {
    const char *caption = "";        // "按【实际出货】"
    int groupSet = 0;                // the sys_GROUP set; 0 the module's own
    std::vector<const char *> boxes{}; // its check boxes, ticked at first
    SourceBuilder statement{};
    FilterColumns filterColumns{}; // what its statement narrows by
};

// The section titles of the summary dialog (source none with one source).
struct SummarySections {
    const char *source = "1、数据来源";
    const char *dates = "2、日期/报表类型";
    const char *filters = "3、筛选条件";
    const char *presets = "4、按系统定义常用方式汇总";
    const char *custom = "5、按自定义方式汇总";
};

// A date bucket of a summary's own: its report type, the radio it adds
// (none where it takes the place of the family's bucket of that type under
// the family's radio) with its caption, and its select and group-by parts
// ("%1" the date column).
struct DateBucket {
    int type = 0;
    const char *radio = nullptr;
    const char *caption = "";
    const char *select = "";
    const char *groupBy = "";
};

struct SummaryDescriptor {
    const char *caption = "";
    const char *heading = "";
    std::vector<SummarySource> sources{}; // one or two
    SummarySections sections{};
    tovix::basekit::FilterDescription filter{}; // the entries; the dates are the statement's
    std::vector<SummaryPreset> presets{};
    QStringList firstSourceOnly{}; // buttons enabled for the first source only
    // AfterOpen: "0.00" on these, duplicates hidden on these.
    QStringList formatted{}, hiddenDuplicates{};
    const char *dateColumn = "BDATE";
    // The report's own date buckets, their radios before the family's, and
    // the report type checked at first.
    std::vector<DateBucket> dateBuckets{};
    int firstReportType = 1;
    // After a load the rows are sorted by those of their fields named here,
    // in the fields' order (none: as the statement gives them).
    QStringList sortFields{};
    // The rows load in parts (presets over items run to a million rows): the
    // statement then sorts them by sortFields itself, as each part comes.
    bool inParts = false;
};

// The sort of a summary's rows: those of fields that sortable names, in
// the fields' order, joined with ";".
QString summarySortFields(const QStringList &sortable, const QStringList &fields);

// The statement of a summary for the sys_GROUP column ("A".."P",
// "group_show") over the rows of the source's set, in their order;
// description "按 [客户]". The first overload takes the source's builder and
// the fields to sort by in the statement (those among its columns, in their
// order); the second sorts by the descriptor's sort fields when it loads in
// parts.
ReportStatement buildSummary(const SummaryOptions &options, const std::vector<GroupRow> &rows, const QString &column,
                             const QString &description, const SourceBuilder &source,
                             const QString &dateColumn = QStringLiteral("BDATE"),
                             const std::vector<DateBucket> &dateBuckets = {}, const QStringList &sortFields = {});
ReportStatement buildSummary(const SummaryDescriptor &descriptor, const SummaryOptions &options,
                             const std::vector<GroupRow> &rows, const QString &column, const QString &description);

// ---------------------------------------------------------------- details

struct DetailOptions : ReportFilterValues {
    bool movements = true;                       // the first source
    std::array<bool, 3> kinds{true, true, true}; // the first source's boxes
    std::array<bool, 4> states{true, true, true, true};
    QDate from, to;
    bool baseUnits = false; // RB2
    int reportType = 1;     // a builder's report type: 1 day, 2 month, 3 year, 4 none
};

struct DetailGrouping {
    const char *button;
    int tag;
    const char *caption;
};

// A source of a detail: its radio and boxes, the template grid its rows are
// shown in, and the columns of the document's unit and of the base unit.
struct DetailSource {
    const char *caption = "";
    std::vector<const char *> boxes{};
    std::vector<tovix::basekit::ColumnDescription> columns{};
    QStringList documentUnits{}, baseUnits{};
    FilterColumns filterColumns{}; // what its call narrows by
};

// The section titles of the detail dialog.
struct DetailSections {
    const char *source = "1、数据来源：";
    const char *dates = "2、日期范围：";
    const char *units = "3、单位显示：";
    const char *filters = "4、筛选条件";
    const char *groupings = "5、按系统定义常用方式查询明细";
    const char *oneUnit = "3、系统未使用多单位 "; // the unit title with one unit per item
};

// The call of a detail for the grouping button's Tag; the caption is the
// button's. An empty statement does nothing.
using DetailBuilder = std::function<ReportStatement(const DetailOptions &, int tag, const QString &buttonCaption)>;

struct DetailDescriptor {
    const char *caption = "";
    const char *heading = "";
    std::vector<DetailSource> sources{};   // two, or none
    std::vector<tovix::basekit::ColumnDescription> columns{}; // the grid without sources
    DetailSections sections{};
    bool recentDays = true; // "每次打开将时段默认为最近 n 天" (DAY), else from the first of the month
    bool unitChoice = true; // the unit radios shown
    tovix::basekit::FilterDescription filter{}; // the entries; the dates are the call's
    std::vector<DetailGrouping> groupings{};
    QStringList firstSourceOnly{};
    const char *numericFields = ""; // the grid's further numeric fields
    // The print layout key (UserParam1 during a print) with the source mark
    // appended; none: printed as the base prints.
    const char *printPrefix = nullptr;
    bool negativeInRed = true;
    // The cost right from the call record, else UserParam6 as it is.
    bool costOfRecord = true;
    DetailBuilder statement{};
    // The grid without sources: the columns of the document's unit and of the
    // base unit (shown by the unit choice), and the columns drawn empty on
    // the rows of groupid above 1 (where a sum means nothing).
    QStringList documentUnits{}, baseUnits{};
    QStringList emptyOnTotals{};
    // What the call without sources narrows by.
    FilterColumns filterColumns{};
    // The check boxes of the report without sources (BSCHK1_n, ticked at
    // first), read into the options' kinds.
    std::vector<const char *> boxes{};
};

// The call for the options: the dates checked, then the descriptor's builder.
ReportStatement buildDetailCall(const DetailDescriptor &descriptor, const DetailOptions &options, int tag,
                                const QString &buttonCaption);

// How a row of a detail grid is drawn, by its groupid and quantity.
enum class DetailRowStyle { Line, NegativeLine, Heading, Subtotal, GrandTotal };
DetailRowStyle detailRowStyle(int groupId, double quantity, bool negativeInRed);
// Whether a column of emptyOnTotals is drawn empty on a row of groupId.
bool emptyOnRow(int groupId);

// Where Tab goes from row `current` (0-based) over the rows' groupids: the
// next heading after it, the first row from the last one; -1 stays (no
// further heading and not at the end).
int nextHeadingRow(const std::vector<int> &groupIds, int current);

} // namespace tovix::reports
