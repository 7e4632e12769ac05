/*
 * Builds the SQL select and group-by lists of a summary report from the rows of one sys_GROUP set.
 * groupRowsSql queries a set, and groupRowsFrom reads the opened data set into GroupRow values.
 * groupedSelect and groupedColumns then walk those rows with the same marks test and in the same
 * order, so the names groupedColumns gives line up with the items groupedSelect writes. Both put
 * the date bucket of the report type first. An own bucket of the same type takes the place of the
 * built-in day, month or year bucket.
 */
#include "modules/documents/reports/grouping.h"

#include <QRegularExpression>

#include "platform/basekit/sql_literal.h"
#include "platform/data/client_dataset.h"

#include <algorithm>

namespace tovix::reports {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

bool GroupRow::marks(const QString &column) const
{
    // "group_show" is matched without regard to case and answers with the user's tick; any other
    // column name must be a single letter.
    if (column.compare(QLatin1String("group_show"), Qt::CaseInsensitive) == 0)
        return show;
    if (column.size() != 1)
        return false;
    // Letter to preset index: "c" is upper-cased to 'C' and gives 2. "Q" gives 16 and a digit
    // gives a negative number, so both fall outside 0..15 and answer false.
    const int i = column.at(0).toUpper().unicode() - 'A';
    return i >= 0 && i < 16 && presets[size_t(i)];
}

// Blanks around group_class are ignored, so " s " also counts as summed.
bool GroupRow::summed() const { return groupClass.trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0; }

QString groupRowsSql(int set)
{
    return "SELECT group_name, group_sql, group_class, group_show, SHOW_WIDTH,A,B,C,D,E,F,G,H,I,J,K,L,M,N,O,P "
           "FROM sys_GROUP WHERE (group_id = " +
           tovix::basekit::sqlInt(set) + ") ORDER BY orderby";
}

std::vector<GroupRow> groupRowsFrom(const tovix::data::ClientDataSet &ds)
{
    std::vector<GroupRow> out;
    if (!ds.active())
        return out;
    // Fields are found by name, so the query's column order does not matter; a field that is
    // absent yields index -1.
    auto idx = [&](const QString &n) { return ds.findField(n) ? ds.findField(n)->index() : -1; };
    const int name = idx("group_name"), sql = idx("group_sql"), cls = idx("group_class"), show = idx("group_show"),
              width = idx("SHOW_WIDTH");
    for (int r = 0; r < ds.recordCount(); ++r) {
        GroupRow g;
        g.name = ds.textAt(r, name).trimmed();
        g.sql = ds.textAt(r, sql).trimmed();
        g.groupClass = ds.textAt(r, cls).trimmed();
        g.show = ds.valueAt(r, show).toBool();
        g.width = ds.valueAt(r, width).toInt();
        // The letter columns are looked up again for every row; a letter column missing from the
        // data set leaves that preset false.
        for (int i = 0; i < 16; ++i) {
            const int c = idx(QString(QChar(u'A' + i)));
            g.presets[size_t(i)] = c >= 0 && ds.valueAt(r, c).toBool();
        }
        out.push_back(g);
    }
    return out;
}

GroupedSelect groupedSelect(const std::vector<GroupRow> &rows, const QString &column, int reportType,
                            const QString &dateColumn, const std::vector<OwnBucket> &own)
{
    QString sel = QStringLiteral("select "), grp = QStringLiteral("group by ");
    const QString &d = dateColumn;
    // Only the first own bucket whose type equals reportType is used, with the date column put in
    // for "%1". reportType then becomes 0, so the switch below adds no second bucket.
    const auto bucket = std::find_if(own.begin(), own.end(), [&](const OwnBucket &b) { return b.type == reportType; });
    if (bucket != own.end()) {
        sel += bucket->select.arg(d);
        grp += bucket->groupBy.arg(d);
        reportType = 0;
    }
    switch (reportType) {
    case 1:
        sel += "convert(char(10)," + d + ",20) as 开单日期";
        grp += "convert(char(10)," + d + ",20)";
        break;
    case 2:
        sel += "year(" + d + ") as 年,month(" + d + ") as 月";
        grp += "year(" + d + "),month(" + d + ") ";
        break;
    case 3:
        sel += "year(" + d + ") as 年";
        grp += "year(" + d + ")";
        break;
    default:
        break;
    }
    for (const GroupRow &r : rows) {
        if (!r.marks(column))
            continue;
        // The result is compared with the bare prefix to tell whether anything is listed yet, so
        // the comma and CRLF separator never comes right after "select ".
        if (sel != QLatin1String("select "))
            sel += "," + kCrLf;
        // Summed rows enter only the select, as SUM(...); every other row enters both lists.
        // Example: type 3, a grouping row sku and a summed row qty give "select year(BDATE) as
        // 年,\r\nsku AS .. ,\r\nSUM(qty) AS .." and "group by year(BDATE),\r\nsku".
        if (r.summed()) {
            sel += "SUM(" + r.sql + ") AS " + r.name + " ";
        } else {
            sel += r.sql + " AS " + r.name + " ";
            if (grp != QLatin1String("group by "))
                grp += "," + kCrLf;
            grp += r.sql;
        }
    }
    return {sel, grp};
}

QString reportTypeCaption(int reportType)
{
    switch (reportType) {
    case 1:
        return QStringLiteral("日报表");
    case 2:
        return QStringLiteral("月报表");
    case 3:
        return QStringLiteral("年报表");
    default:
        return QStringLiteral("不计日期");
    }
}

QStringList groupedColumns(const std::vector<GroupRow> &rows, const QString &column, int reportType,
                           const std::vector<OwnBucket> &own)
{
    QStringList out;
    const auto bucket = std::find_if(own.begin(), own.end(), [&](const OwnBucket &b) { return b.type == reportType; });
    if (bucket != own.end()) {
        // the aliases of its select ("... as 开单日期,hh as 时间")
        static const QRegularExpression alias(QStringLiteral("\\bas\\s+([^\\s,]+)"),
                                              QRegularExpression::CaseInsensitiveOption);
        for (auto it = alias.globalMatch(bucket->select); it.hasNext();)
            out << it.next().captured(1);
    } else {
        switch (reportType) {
        case 1:
            out << QStringLiteral("开单日期");
            break;
        case 2:
            out << QStringLiteral("年") << QStringLiteral("月");
            break;
        case 3:
            out << QStringLiteral("年");
            break;
        default:
            break;
        }
    }
    // This is the same test and order as groupedSelect, whose alias for each row is r.name.
    for (const GroupRow &r : rows)
        if (r.marks(column))
            out << r.name;
    return out;
}

} // namespace tovix::reports
