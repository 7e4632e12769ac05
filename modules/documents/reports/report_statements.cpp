/*
 * Builds the family's report statements from a dialog's options. reportDates turns two dates into
 * an SQL condition, procedure bounds and a caption, or a refusal. The filter helpers describe the
 * partner, item, warehouse, salesman, terminal and cashier entries, and filterTerms narrows them
 * to the columns a source names. buildSummary checks the dates first, then asks the chosen source
 * builder for its frame, then joins the grouped select, group by and optional order by. The detail
 * helpers choose a row's style from its group id and find the next heading row for Tab.
 */
#include "modules/documents/reports/report_descriptors.h"

#include "platform/basekit/forms/filter_logic.h"
#include "platform/basekit/forms/lookup_kinds.h"
#include "platform/basekit/sql_literal.h"

namespace tovix::reports {

ReportDates reportDates(const QString &column, const QDate &from, const QDate &to, const DateTitle &title)
{
    ReportDates out;
    // A reversed range is refused before any bound is built, so condition, bounds and caption stay
    // empty and callers must test ok() first.
    if (from > to) {
        out.refusal = QStringLiteral("开始日期不能大于结束日期!");
        return out;
    }
    out.condition = tovix::basekit::dateRangeCondition(column, from, to, QStringLiteral("and"));
    out.from = tovix::basekit::sqlDate(from);
    out.toExclusive = tovix::basekit::dayEndBound(to);
    // Example: 2024-03-01 to 2024-03-31 with the default title gives " ●开单日期:03-01 至 03-31", and
    // the day count below makes it " ●开单日期:03-01 至 03-31 (31天)" as the tests expect.
    const QString format = title.wholeDates ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("MM-dd");
    out.caption = QStringLiteral(" ●") + QString::fromUtf8(title.title) + from.toString(format) +
                  QStringLiteral(" 至 ") + to.toString(format);
    // Whole dates carry no day count, so the caption ends at the to-date.
    if (!title.wholeDates)
        out.caption += u' ' + tovix::basekit::dayCountText(from, to);
    return out;
}

using tovix::basekit::FilterEntry;
using tovix::basekit::FilterEntryKind;

// The entry keeps the address of partners, so the record description passed in must outlive the
// entry.
FilterEntry partnerFilter(const char *caption, const tovix::basekit::RecordDescription &partners)
{
    return {.kind = FilterEntryKind::Lookup,
            .field = {.column = "KH_GYS_ID", .object = "KH_ID", .caption = caption, .lookup = &partners,
                      .nameLabel = "KH_NAME", .storedLength = 10}};
}

// the item code: its lookup fills the name, nothing checks it on leaving
FilterEntry itemFilter()
{
    // A Picked entry carries no lookup pointer, unlike the Lookup entries of the partner,
    // warehouse and salesman.
    return {.kind = FilterEntryKind::Picked,
            .field = {.column = "WL_ID", .object = "wl_id", .caption = "商    品", .nameLabel = "WL_NAME",
                      .storedLength = 20}};
}

FilterEntry warehouseFilter()
{
    return {.kind = FilterEntryKind::Lookup,
            .field = {.column = "CK_ID", .object = "CK_ID", .caption = "仓    库",
                      .lookup = &tovix::basekit::records::readableWarehouses(), .nameLabel = "CK_NAME",
                      .storedLength = 4}};
}

FilterEntry salesmanFilter(const char *caption)
{
    return {.kind = FilterEntryKind::Lookup,
            .field = {.column = "YW_ID", .object = "YW_ID", .caption = caption,
                      .lookup = &tovix::basekit::records::staff(), .nameLabel = "YW_NAME", .storedLength = 4}};
}

// the terminal and the cashier: their lookups fill the names
FilterEntry terminalFilter(const char *caption)
{
    return {.kind = FilterEntryKind::Picked,
            .field = {.column = "ZD_ID", .object = "ZD_ID", .caption = caption, .nameLabel = "ZD_NAME",
                      .storedLength = 6}};
}

FilterEntry cashierFilter(const char *caption)
{
    return {.kind = FilterEntryKind::Picked,
            .field = {.column = "USER_ID", .object = "USER_ID", .caption = caption, .nameLabel = "USER_NAME",
                      .storedLength = 10}};
}

// Each key matches an entry's object name exactly, including itemFilter's lower-case "wl_id",
// which is how each value reaches its entry.
tovix::basekit::FilterInput filterInput(const ReportFilterValues &v)
{
    return {.texts = {{QStringLiteral("KH_ID"), v.partner},
                      {QStringLiteral("wl_id"), v.item},
                      {QStringLiteral("CK_ID"), v.warehouse},
                      {QStringLiteral("YW_ID"), v.salesman},
                      {QStringLiteral("ZD_ID"), v.terminal},
                      {QStringLiteral("USER_ID"), v.cashier}}};
}

QString filterTerms(const tovix::basekit::FilterDescription &filter, const FilterColumns &columns,
                    const ReportFilterValues &values)
{
    // the entries the source names a column for, matched by "="; the dates
    // are the statement's own
    tovix::basekit::FilterDescription narrowing;
    // Each entry whose object matches a source column is copied with that column and forced to
    // equality. An entry matching two columns is added twice, and entries the source does not name
    // drop out.
    for (const FilterEntry &e : filter.entries)
        for (const FilterColumn &c : columns)
            if (qstrcmp(e.field.object, c.object) == 0) {
                FilterEntry entry = e;
                entry.column = c.column;
                entry.match = tovix::basekit::FilterMatch::Equal;
                narrowing.entries.push_back(entry);
            }
    const QString condition = tovix::basekit::filterCondition(narrowing, filterInput(values)).condition;
    // With no value set or no matching entry the condition is empty and nothing is appended.
    // Otherwise the leading " and " lets callers append it to a where clause.
    return condition.isEmpty() ? QString() : QStringLiteral(" and ") + condition;
}

ReportStatement refusedDates(const ReportDates &dates)
{
    // Only a refused range names BDATE as the focus; from valid dates the result is ok and empty.
    return {.refusal = dates.refusal, .refusedObject = dates.refusal.isEmpty() ? QString() : QStringLiteral("BDATE")};
}

ReportStatement buildSummary(const SummaryOptions &o, const std::vector<GroupRow> &rows, const QString &column,
                             const QString &description, const SourceBuilder &source, const QString &dateColumn,
                             const std::vector<DateBucket> &dateBuckets, const QStringList &sortFields)
{
    // The dates are checked before the source builder runs, so a reversed range is refused with
    // the from-date focused whatever the source would say.
    const ReportDates dates = reportDates(dateColumn, o.from, o.to);
    if (!dates.ok())
        return refusedDates(dates);
    ReportStatement out;
    std::vector<OwnBucket> own;
    for (const DateBucket &b : dateBuckets)
        own.push_back({b.type, QString::fromUtf8(b.select), QString::fromUtf8(b.groupBy)});
    const GroupedSelect grouped = groupedSelect(rows, column, o.reportType, dateColumn, own);
    // Without a source builder the frame is empty, and the SQL is only the grouped select and its
    // group by.
    const SourceStatement s = source ? source(o, rows, column) : SourceStatement{};
    if (!s.refusal.isEmpty()) {
        out.refusal = s.refusal;
        return out;
    }
    QString orderBy;
    if (!sortFields.isEmpty()) {
        // Only sort fields that are among the grouped columns are kept. summarySortFields joins
        // them with ';', which is turned into ',' for SQL.
        const QString by = summarySortFields(sortFields, groupedColumns(rows, column, o.reportType, own));
        if (!by.isEmpty())
            orderBy = QStringLiteral("\r\norder by ") + QString(by).replace(u';', u',');
    }
    // The order is fixed: the source's prefix, the grouped select, the source's from, a line
    // break, the group by, the order by, then the source's suffix.
    out.sql = s.before + grouped.select + s.from + QStringLiteral("\r\n") + grouped.groupBy + orderBy + s.after;
    out.caption = QStringLiteral("●") + description + s.caption + dates.caption +
                  QStringLiteral("   ●单位:以<主单位>进行汇总");
    return out;
}

ReportStatement buildSummary(const SummaryDescriptor &d, const SummaryOptions &o, const std::vector<GroupRow> &rows,
                             const QString &column, const QString &description)
{
    // The first source is used when movements is set or there are fewer than two sources,
    // otherwise the second. With no sources at all the index 0 is not below the size, so the empty
    // builder is passed.
    const size_t source = o.movements || d.sources.size() < 2 ? 0 : 1;
    const SourceBuilder none;
    // Sort fields reach the statement only when the descriptor loads in parts; otherwise
    // SummaryReport::GetData sorts the loaded result.
    return buildSummary(o, rows, column, description, source < d.sources.size() ? d.sources[source].statement : none,
                        QString::fromLatin1(d.dateColumn), d.dateBuckets, d.inParts ? d.sortFields : QStringList());
}

QString summarySortFields(const QStringList &sortable, const QStringList &fields)
{
    QStringList out;
    // The result follows the order of fields, not sortable. Example: sortable {"B","A"} and fields
    // {"A","C","B"} give "A;B".
    for (const QString &f : fields)
        if (sortable.contains(f))
            out << f;
    return out.join(u';');
}

ReportStatement buildDetailCall(const DetailDescriptor &d, const DetailOptions &o, int tag,
                                const QString &buttonCaption)
{
    // The column is empty because only the order check matters here; the procedure's own builder
    // makes the condition.
    if (const ReportDates dates = reportDates(QString(), o.from, o.to); !dates.ok())
        return refusedDates(dates);
    // A descriptor without a statement builder yields an empty statement that still counts as ok.
    return d.statement ? d.statement(o, tag, buttonCaption) : ReportStatement{};
}

DetailRowStyle detailRowStyle(int groupId, double quantity, bool negativeInRed)
{
    // Group 0 is a heading, 1 a line (red only when negativeInRed and the quantity is below zero),
    // and 4 the grand total. Any other id above 1 is a subtotal, and any id below 0 is a plain
    // line.
    switch (groupId) {
    case 0:
        return DetailRowStyle::Heading;
    case 1:
        return negativeInRed && quantity < 0 ? DetailRowStyle::NegativeLine : DetailRowStyle::Line;
    case 4:
        return DetailRowStyle::GrandTotal;
    default:
        return groupId > 1 ? DetailRowStyle::Subtotal : DetailRowStyle::Line;
    }
}

// True for every group id above 1, that is subtotals and totals, and false for headings and lines.
bool emptyOnRow(int groupId) { return groupId > 1; }

// Returns -1 with no rows. From the last row or beyond it wraps to 0. Otherwise it scans forward
// for group 0 and stops on the last row when none is found. Example: ids {0,1,1,1,4} from 0 scans
// rows 1 to 3, stops at 4 and returns 4; from 4 it returns 0.
int nextHeadingRow(const std::vector<int> &groupIds, int current)
{
    const int n = int(groupIds.size());
    if (n == 0)
        return -1;
    if (current >= n - 1)
        return 0;
    int r = current + 1;
    // Because of the bound r < n-1, the last row is returned even when it is not a heading, so Tab
    // always lands somewhere.
    while (r < n - 1 && groupIds[size_t(r)] != 0)
        ++r;
    return r;
}

} // namespace tovix::reports
