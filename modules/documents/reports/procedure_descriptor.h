#pragma once
// The descriptor of the family's procedure reports: a report whose rows are
// one statement (a procedure call such as SYS_ZM, SYS_JX, SYS_BZC or SYS_YS)
// built from its options dialog. It holds the dialog's filter description
// and further boxes, the call's builder, the columns (fixed, or made from the
// fields the call returns), or data sources to choose from, each with its
// own call, columns and print key; the steps after loading (unit prices,
// hiding empty columns, a row's detail) and the print key; and the plain
// rules of the form (the prices, Tab over groups of rows).
#include "modules/documents/reports/report_statement.h"
#include "platform/basekit/forms/body_params.h"
#include "platform/basekit/forms/filter_description.h"

#include <QByteArray>
#include <QColor>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tovix::basekit {
class TFrm_Base_Detail;
}

namespace tovix::reports {

// What the dialog gathers: the dates and the entries' texts (by object
// name), its boxes, its number and the user's rights.
struct ProcedureOptions {
    tovix::basekit::FilterInput filter{};
    std::map<QString, bool> boxes{}; // by object name
    int number = 0;
    int source = 0;     // the data source ticked (0 the first)
    int reportType = 0; // the report type ticked: 1 day, 2 month, 3 year, 4 none; 0 none offered
    bool costVisible = false;        // UserParam6 "1"
    bool userWarehousesOnly = false; // G_CHKCK
    QString userId{};

    // An entry's text ("" for none), a box's tick (false for none).
    QString text(const char *object) const;
    bool ticked(const char *object) const;
};

// A check box of the dialog below the entries, or in the group above them.
struct ProcedureBox {
    const char *object = "";
    const char *caption = "";
    bool ticked = true;
    bool stored = false; // kept in the INI file for the next dialog
};

// A whole number of the dialog in a row of its own ("显示差 [60] 天到期商品").
struct ProcedureNumber {
    const char *object = nullptr; // none: no number
    const char *before = "", *after = "";
    int minimum = 0, maximum = 0, value = 0;
};

// Where the dates start when the dialog opens (to is today).
enum class FirstDates { Recent, MonthStart, YearStart };

// A lookup dialog hung on an entry of the filter; a warehouse's is not hung
// and its edit is disabled while the login holds one warehouse (G_CKCOUNT_R).
struct ProcedureLookup {
    const char *object = "";
    tovix::basekit::LookupDialog kind = tovix::basekit::LookupDialog::None;
};

// A price worked out after a load: money over quantity, empty unless both
// are non-zero; rounded to four decimals where asked.
struct UnitPrice {
    const char *field = "", *money = "", *quantity = "";
    bool rounded = false;
};
std::optional<double> unitPriceOf(double money, double quantity, bool rounded);

// A column hidden while empty: shown when its footer sum is above 0, or
// while hiding is off.
bool shownBySum(double footerSum, bool hideEmpty);

// The colour of a row's text by a field's value.
struct RowColour {
    int value = 0;
    QColor colour{};
};

// The row's detail: the form the report makes (owned by it), told of the
// last options before each look.
struct RowDetail {
    std::function<tovix::basekit::TFrm_Base_Detail *(QWidget *owner)> make{};
    std::function<void(tovix::basekit::TFrm_Base_Detail &, const ProcedureOptions &)> prepare{};
};

// Tab over the rows' group values (0-based current row): the first row of
// the next group and whether the key is consumed (else the grid moves on a
// column too); a step past the last row leaves atEnd, and the next Tab goes
// to the first row.
struct GroupStep {
    int row = 0;
    bool consumed = false;
    bool atEnd = false;
};
GroupStep nextGroupRow(const QStringList &values, int current, bool atEnd);

using ProcedureBuilder = std::function<ReportStatement(const ProcedureOptions &)>;
using ColumnsOfFields =
    std::function<std::vector<tovix::basekit::ColumnDescription>(const std::vector<QByteArray> &fields)>;

// A data source the dialog offers as a radio above the entries (BSCHK1 and
// BSCHK2, the first ticked at first): its statement, the grid's columns
// while the rows are its own, and its print key.
struct ProcedureSource {
    const char *caption = "";
    ProcedureBuilder statement{};
    std::vector<tovix::basekit::ColumnDescription> columns{}; // none: the fields the statement returns
    // The report types (RB1 "日报表" … RB4 "不计日期") shown while it is ticked.
    bool reportTypes = false;
    // The print layout key of its rows ("6320"); a report whose sources have
    // keys prints only once a statement ran. None: printed as the base prints.
    const char *printKey = nullptr;
};

struct ProcedureDescriptor {
    const char *caption = "";
    // ---- the options dialog
    const char *dialogCaption = "";
    tovix::basekit::FilterDescription filter{};
    std::vector<ProcedureLookup> lookups{};
    QStringList warehouses{};              // entries fixed while the login holds one warehouse
    std::map<QString, QString> firstTexts{}; // entries' texts when the dialog opens
    const char *sourcesCaption = nullptr;  // the group of source boxes above the entries
    std::vector<ProcedureBox> sources{};
    std::vector<ProcedureBox> boxes{};     // below the entries
    const char *storedAs = "";             // the INI section of the stored boxes
    ProcedureNumber number{};
    FirstDates firstDates = FirstDates::MonthStart;
    bool confirmOnEnter = false; // Enter and F2 confirm
    int width = 0, height = 0;   // the dialog's size (0: as laid out)
    // The statement of the options, or the refusal that keeps the dialog open.
    ProcedureBuilder statement{};
    // Two data sources to choose from, each with its statement and columns
    // (in place of `statement` and `columns`), or none.
    std::vector<ProcedureSource> dataSources{};
    // The source and report type chosen kept in the INI file (storedAs).
    bool storedChoices = false;
    // ---- the report
    // The statement is the condition of the list's own query (slot 1 of
    // body) rather than a call: the dialog is the list's filter.
    bool listCondition = false;
    bool paged = false; // the list's pages as the base has them (else one load, no page panel)
    std::vector<tovix::basekit::ColumnDescription> columns{};
    ColumnsOfFields columnsOf{}; // the columns made from the returned fields after each load
    tovix::basekit::BodyParams body{};
    int frozenCols = 0;
    const char *locateCaption = nullptr; // the options action's caption ("汇总")
    bool switchOffInherited = true;      // no filter, sort or column actions until rows came
    std::vector<const char *> hiddenActions{}; // the base's actions hidden and off for good, by object name
    bool fullGridAfterLoad = false;      // the grid's lines drawn once the first statement ran
    bool inParts = false;                // the rows load in parts
    const char *noStatementText = "您还没选择任何查询参数,请按【F3】呼出查询选项!";
    // The base's cost columns hidden without the cost right (else shown as the statement returns them).
    bool costHidden = true;
    // ---- after loading
    std::vector<UnitPrice> unitPrices{};
    // Columns shown only where their footer sum is above 0, while this box is ticked.
    QStringList hideEmpty{};
    const char *hideEmptyBox = nullptr;
    bool dropFirstRow = false;   // the first row is the call's list row (dropped, the total recounted)
    bool captionToFormParam2 = false;
    // When the sort action is enabled again once there are rows: never, after
    // a refresh, after every load.
    enum class SortAgain { Never, AfterRefresh, AfterLoad } sortAgain = SortAgain::Never;
    RowDetail detail{};
    // ---- the grid
    bool titleSort = true;
    const char *colourField = nullptr;
    std::vector<RowColour> colours{};
    // The rows come in groups marked by their groupid (where they have one):
    // headings, subtotals and totals drawn as the detail report draws them,
    // Tab to the next heading.
    bool groupRows = false;
    // Tab moves to the next group of rows of this field (round at the end), with the hint below the grid.
    const char *tabGroupField = nullptr;
    const char *hint = nullptr;
    // The print layout key (UserParam1 during a print); none: the module's.
    const char *printKey = nullptr;
};

} // namespace tovix::reports
