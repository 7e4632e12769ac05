#pragma once
// The grouping of a summary over sys_GROUP: a set's rows read from the data
// set the dialog shows them in, and the select and group-by lists they make
// with the date bucket of the report type.
#include <QString>

#include <array>
#include <vector>

namespace tovix::data {
class ClientDataSet;
}

namespace tovix::reports {

// One row of sys_GROUP.
struct GroupRow {
    QString name, sql, groupClass;
    bool show = false;
    int width = 80;
    std::array<bool, 16> presets{}; // A..P
    // Whether the row takes part in the column "A".."P" or "group_show".
    bool marks(const QString &column) const;
    // A summed column (group_class "S"), else a grouping one.
    bool summed() const;
};

// The rows of a set ("SELECT group_name, ... FROM sys_GROUP WHERE (group_id = n) ORDER BY orderby").
QString groupRowsSql(int set);
// The rows of a set as opened (the ticks in group_show as the user left
// them), texts without surrounding blanks; none while the set is closed.
std::vector<GroupRow> groupRowsFrom(const tovix::data::ClientDataSet &rows);

// The select list ("select ...") and the group-by list ("group by ...") of
// the rows the column marks, after the date bucket of the report type (1 the
// day, 2 the month, 3 the year, else none) over the date column.
struct GroupedSelect {
    QString select, groupBy;
};
// A bucket of own (type, select and group-by with "%1" for the date column)
// takes the place of the family's of its type.
struct OwnBucket {
    int type;
    QString select, groupBy;
};
GroupedSelect groupedSelect(const std::vector<GroupRow> &rows, const QString &column, int reportType,
                            const QString &dateColumn = QStringLiteral("BDATE"), const std::vector<OwnBucket> &own = {});
// The caption of a report type of the family: "日报表", "月报表", "年报表",
// any other "不计日期".
QString reportTypeCaption(int reportType);
// The names of the columns groupedSelect's select gives, in its order.
QStringList groupedColumns(const std::vector<GroupRow> &rows, const QString &column, int reportType,
                           const std::vector<OwnBucket> &own = {});

} // namespace tovix::reports
