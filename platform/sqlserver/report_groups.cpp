/*
 * Turns a flat query result into a grouped report for one of three fixed shapes. layoutOf picks a
 * Layout that maps each output column to an input position and a Role. groupReportRows checks the
 * input width, builds the output columns and groups rows by key text, sorting them when the shape
 * asks. It then writes, for each group, a heading row (groupid 0), its lines (1) and, where the
 * layout has totals, a subtotal (2), followed by one grand total (4). Role decides whether a
 * column is summed, derived from two inputs or zeroed when amounts are hidden. builtinProcedures
 * registers SYS_M and SYS_MX, which feed the @sqltext query through runReport.
 */
#include "platform/sqlserver/report_groups.h"

#include <QDateTime>

#include <algorithm>
#include <optional>
#include <vector>

namespace tovix::sql {

namespace {

// What a result column holds.
enum class Role {
    // Written as 0 on heading rows, 1 on lines, 2 on subtotals and 4 on the grand total.
    GroupId,
    Kind,      // the input's kind number
    KindText,  // its name
    Plain,     // the input column as it is
    HeadKey,   // as Plain; the heading shows the group key here
    HeadName,  // as Plain; the heading shows the group name here
    Sum,       // summed in subtotals and the grand total
    Amount,    // summed, and 0.00 without the amount right
    Price,     // NULL in totals, 0.00 without the amount right
    Rest,      // input `from` minus input `minus`, summed
    // Like Rest, but also zeroed when amounts are hidden.
    RestAmount,
    Key,       // the group key
    Name,      // the group name
};

struct OutColumn {
    const char *name;
    Role role;
    // GroupId reads no input and keeps -1.
    int from = -1;  // input position (0-based)
    int minus = -1; // Rest: the position subtracted
};

struct Layout {
    // Used only in the column-count error message.
    const char *procedure;
    // The query must have exactly this many columns.
    int inputs;
    std::vector<OutColumn> columns;
    bool totals;    // subtotals and a grand total
    bool keyOrder;  // groups by key, lines by date and number (else as the query gives them)
    // Input positions of the group key and name, and of the date and number used to order lines
    // when keyOrder is set.
    int keyAt, nameAt, dateAt, noAt;
};

// Tables are built once as statics. Quotations, and any shape the switch does not match, get the
// quotations layout.
const Layout &layoutOf(ReportShape shape)
{
    // Input 0 is read twice: once as the number (T) and once as its text (class).
    static const Layout movements{
        "SYS_M", 18,
        {{"groupid", Role::GroupId}, {"class", Role::KindText, 0}, {"T", Role::Kind, 0},
         {"BDATE", Role::Plain, 1}, {"NOID", Role::HeadKey, 2}, {"GYS_NOID", Role::Plain, 3},
         {"BM_NAME", Role::Plain, 4}, {"WL_ID", Role::Plain, 5}, {"WL_NAME", Role::HeadName, 6},
         {"SL", Role::Sum, 7}, {"DJ", Role::Price, 8}, {"DJ_BASE", Role::Price, 9},
         {"DW_NAME", Role::Plain, 10}, {"SL_BASE", Role::Sum, 11}, {"DW_BASE", Role::Plain, 12},
         {"MONEY", Role::Amount, 13}, {"MONEY_SEND", Role::Amount, 14}, {"ZK", Role::Sum, 15},
         {"OID", Role::Key, 16}, {"ONAME", Role::Name, 17}},
        true, false, 16, 17, 1, 2};
    // Rest columns subtract one input from another: SL_NOSEND is input 7 minus input 10.
    static const Layout orders{
        "SYS_M", 15,
        {{"groupid", Role::GroupId}, {"BDATE", Role::Plain, 0}, {"NOID", Role::HeadKey, 1},
         {"BM_NAME", Role::Plain, 2}, {"WL_ID", Role::Plain, 3}, {"WL_NAME", Role::HeadName, 4},
         {"DW_NAME", Role::Plain, 5}, {"DW_BASE", Role::Plain, 6}, {"SL", Role::Sum, 7},
         {"BASE_SL", Role::Sum, 8}, {"MONEY", Role::Amount, 9}, {"SL_SEND", Role::Sum, 10},
         {"BASE_SL_SEND", Role::Sum, 11}, {"MONEY_SEND", Role::Amount, 12},
         {"SL_NOSEND", Role::Rest, 7, 10}, {"BASE_SL_NOSEND", Role::Rest, 8, 11},
         {"MONEY_NOSEND", Role::RestAmount, 9, 12}, {"OID", Role::Key, 13}, {"ONAME", Role::Name, 14}},
        true, false, 13, 14, 0, 1};
    // No totals here, but groups and lines are sorted.
    static const Layout quotations{
        "SYS_MX", 14,
        {{"groupid", Role::GroupId}, {"BDATE", Role::Plain, 0}, {"NOID", Role::HeadKey, 1},
         {"KH_GYS_ID", Role::Plain, 2}, {"KG_NAME", Role::Plain, 3}, {"YW_ID", Role::Plain, 4},
         {"YW_NAME", Role::Plain, 5}, {"WL_ID", Role::Plain, 6}, {"TM", Role::Plain, 7},
         {"WL_NAME", Role::HeadName, 8}, {"WL_GG", Role::Plain, 9}, {"DW_NAME", Role::Plain, 10},
         {"DJ", Role::Plain, 11}, {"OID", Role::Key, 12}, {"ONAME", Role::Name, 13}},
        false, true, 12, 13, 0, 1};
    switch (shape) {
    case ReportShape::Movements:
        return movements;
    case ReportShape::Orders:
        return orders;
    case ReportShape::Quotations:
        break;
    }
    return quotations;
}

bool numeric(Role r)
{
    // Numeric roles are typed Decimal and converted through number() on lines.
    return r == Role::Sum || r == Role::Amount || r == Role::Price || r == Role::Rest || r == Role::RestAmount;
}
// amountOrPrice lists the roles zeroed when showAmounts is false. summed leaves out Price, so
// Price stays NULL in totals.
bool amountOrPrice(Role r) { return r == Role::Amount || r == Role::Price || r == Role::RestAmount; }
bool summed(Role r) { return r == Role::Sum || r == Role::Amount || r == Role::Rest || r == Role::RestAmount; }

QString kindText(const QVariant &kind)
{
    // NULL gives a null QString; values that are not listed codes, including non-numeric text,
    // come back as trimmed text.
    if (kind.isNull())
        return QString();
    bool ok = false;
    const qlonglong k = kind.toLongLong(&ok);
    if (ok) {
        switch (k) {
        case 10: return QStringLiteral("销售出货");
        case 11: return QStringLiteral("现款销售");
        case 12: return QStringLiteral("销售退货");
        case 0: return QStringLiteral("采购收货");
        case 1: return QStringLiteral("现款采购");
        case 2: return QStringLiteral("采购退货");
        default: break;
        }
    }
    return kind.toString().trimmed();
}

std::optional<double> number(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().toDouble();
    return v.toDouble();
}

// Keys compare as the database's text does: without case, trailing blanks ignored.
QString keyText(const QVariant &v)
{
    QString s = v.isNull() ? QString() : v.toString();
    qsizetype n = s.size();
    // Only spaces are trimmed, and only at the end, before case folding: "Ab  " and "aB" give the
    // same key.
    while (n > 0 && s.at(n - 1) == u' ')
        --n;
    s.truncate(n);
    return s.toCaseFolded();
}

int compareValues(const QVariant &a, const QVariant &b)
{
    // NULL sorts before any value and equals another NULL: null against a non-null gives 0 - 1 =
    // -1.
    if (a.isNull() || b.isNull())
        return int(!a.isNull()) - int(!b.isNull());
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime)
        return a.toDateTime() < b.toDateTime() ? -1 : (b.toDateTime() < a.toDateTime() ? 1 : 0);
    const auto x = number(a), y = number(b);
    // Numbers compare numerically only when neither side is a QString. Otherwise keyText is
    // compared, so the strings "10" and "9" order as text, with "10" first.
    const bool numbers = a.typeId() != QMetaType::QString && b.typeId() != QMetaType::QString;
    if (numbers && x && y)
        return *x < *y ? -1 : (*y < *x ? 1 : 0);
    return keyText(a).compare(keyText(b));
}

// Running sums of one group (or of all lines): SQL's SUM, NULL until a value comes.
struct Sums {
    // One slot per output column; a slot stays nullopt until a non-null value arrives, so a sum
    // over only NULLs stays NULL, as in SQL.
    std::vector<std::optional<double>> values;
    explicit Sums(size_t n) : values(n) {}
    void add(size_t c, const QVariant &v)
    {
        if (const auto x = number(v))
            values[c] = values[c].value_or(0) + *x;
    }
};

} // namespace

int reportInputColumns(ReportShape shape) { return layoutOf(shape).inputs; }

tovix::ResultSet groupReportRows(const tovix::ResultSet &query, ReportShape shape, bool showAmounts)
{
    const Layout &lay = layoutOf(shape);
    // Any other column count throws before any output is built.
    if (int(query.columns.size()) != lay.inputs)
        throw SqlError(QString::fromLatin1(lay.procedure) + QStringLiteral(": 查询的列数与参数不符"));

    tovix::ResultSet out;
    const size_t width = lay.columns.size();
    for (const OutColumn &c : lay.columns) {
        tovix::Column col;
        col.name = QString::fromLatin1(c.name);
        // Heading roles are typed Text because heading rows put key and name strings there. Every
        // other column with an input copies that input's type, size and scale.
        if (c.role == Role::GroupId || c.role == Role::Kind)
            col.type = ColumnType::Integer;
        else if (numeric(c.role))
            col.type = ColumnType::Decimal;
        else if (c.role == Role::KindText || c.role == Role::HeadKey || c.role == Role::HeadName)
            col.type = ColumnType::Text;
        else if (c.from >= 0)
            col = {col.name, query.columns[size_t(c.from)].type, query.columns[size_t(c.from)].size,
                   query.columns[size_t(c.from)].scale};
        out.columns.push_back(col);
    }

    // The groups, in the order of their first line, or of their keys.
    struct Group {
        QVariant key, name;
        std::vector<size_t> lines;
    };
    std::vector<Group> groups;
    {
        // Groups are found by keyText, in order of their first line; key and name come from that
        // first line. Keys "A ", "b", "a" make two groups: rows 0 and 2, then row 1.
        std::map<QString, size_t> index;
        for (size_t r = 0; r < query.rows.size(); ++r) {
            const QVariant key = query.rows[r][size_t(lay.keyAt)];
            const auto [it, fresh] = index.emplace(keyText(key), groups.size());
            if (fresh)
                groups.push_back({key, query.rows[r][size_t(lay.nameAt)], {}});
            groups[it->second].lines.push_back(r);
        }
    }
    if (lay.keyOrder) {
        // stable_sort keeps first-seen order for equal keys; lines are then ordered by date, then
        // by number.
        std::stable_sort(groups.begin(), groups.end(),
                         [](const Group &a, const Group &b) { return compareValues(a.key, b.key) < 0; });
        for (Group &g : groups)
            std::stable_sort(g.lines.begin(), g.lines.end(), [&](size_t a, size_t b) {
                const auto ra = query.rows[a], rb = query.rows[b];
                const int d = compareValues(ra[size_t(lay.dateAt)], rb[size_t(lay.dateAt)]);
                return d != 0 ? d < 0 : compareValues(ra[size_t(lay.noAt)], rb[size_t(lay.noAt)]) < 0;
            });
    }

    // The value written into every hidden cell.
    const QVariant zero(0.0);
    auto hidden = [&](Role r) { return !showAmounts && amountOrPrice(r); };
    // Kind is truncated to an integer. Rest is NULL unless both operands are present: 5 and 2 give
    // 3.0. Heading roles become text, numeric roles go through number(), and the rest pass through
    // unchanged.
    auto lineValue = [&](const tovix::ResultRow &row, const OutColumn &c) -> QVariant {
        switch (c.role) {
        case Role::GroupId:
            return qlonglong(1);
        case Role::Kind: {
            const QVariant v = row[size_t(c.from)];
            return v.isNull() ? QVariant() : QVariant(qlonglong(number(v).value_or(0)));
        }
        case Role::KindText: {
            const QString t = kindText(row[size_t(c.from)]);
            return row[size_t(c.from)].isNull() ? QVariant() : QVariant(t);
        }
        case Role::Rest:
        case Role::RestAmount: {
            const auto a = number(row[size_t(c.from)]), b = number(row[size_t(c.minus)]);
            return a && b ? QVariant(*a - *b) : QVariant();
        }
        case Role::HeadKey:
        case Role::HeadName: {
            const QVariant v = row[size_t(c.from)];
            return v.isNull() ? QVariant() : QVariant(v.toString());
        }
        default:
            break;
        }
        const QVariant v = row[size_t(c.from)];
        if (numeric(c.role)) {
            const auto x = number(v);
            return x ? QVariant(*x) : QVariant();
        }
        return v;
    };
    // Fills only GroupId, the caption under HeadName, Key and Name (subtotals only, since the
    // grand total passes nullptr) and summed columns. Everything else stays NULL, and hidden roles
    // are forced to zero.
    auto totalRow = [&](qlonglong groupId, const QString &caption, const Sums &sums, const Group *g) {
        std::vector<QVariant> row(width);
        for (size_t c = 0; c < width; ++c) {
            const OutColumn &col = lay.columns[c];
            if (col.role == Role::GroupId)
                row[c] = groupId;
            else if (col.role == Role::HeadName)
                row[c] = caption;
            else if (g && col.role == Role::Key)
                row[c] = g->key;
            else if (g && col.role == Role::Name)
                row[c] = g->name;
            else if (summed(col.role))
                row[c] = sums.values[c] ? QVariant(*sums.values[c]) : QVariant();
            if (hidden(col.role))
                row[c] = zero;
        }
        out.rows.push_back(row);
    };

    // Collects every line across all groups for the grand total.
    Sums all(width);
    for (const Group &g : groups) {
        // The heading row holds only group id 0, key and name in their columns and heading texts;
        // numeric columns stay NULL unless hidden.
        std::vector<QVariant> head(width);
        for (size_t c = 0; c < width; ++c) {
            const OutColumn &col = lay.columns[c];
            if (col.role == Role::GroupId)
                head[c] = qlonglong(0);
            else if (col.role == Role::Key)
                head[c] = g.key;
            else if (col.role == Role::Name)
                head[c] = g.name;
            else if (col.role == Role::HeadKey)
                head[c] = g.key.isNull() ? QVariant() : QVariant(g.key.toString());
            else if (col.role == Role::HeadName)
                head[c] = g.name.isNull() ? QVariant() : QVariant(g.name.toString());
            else if (hidden(col.role))
                head[c] = zero;
        }
        out.rows.push_back(head);
        Sums sums(width);
        for (size_t r : g.lines) {
            const tovix::ResultRow in = query.rows[r];
            std::vector<QVariant> line(width);
            for (size_t c = 0; c < width; ++c) {
                const OutColumn &col = lay.columns[c];
                // Hidden cells are zero before they are summed, so their totals become 0.0 as
                // well.
                line[c] = hidden(col.role) ? zero : lineValue(in, col);
                if (summed(col.role)) {
                    sums.add(c, line[c]);
                    all.add(c, line[c]);
                }
            }
            out.rows.push_back(line);
        }
        if (lay.totals)
            totalRow(2, QStringLiteral("小计"), sums, &g);
    }
    // An empty query yields only the column list, with no grand total.
    if (lay.totals && !groups.empty())
        totalRow(4, QStringLiteral("合计"), all, nullptr);
    return out;
}

namespace {

void runReport(ProcedureContext &ctx, const ProcedureArgs &args, ReportShape shape, const char *name)
{
    // @sqltext is required; its absence throws with code 201.
    if (!args.has(QStringLiteral("sqltext")))
        throw SqlError(QStringLiteral("过程或函数 '%1' 需要参数 '@sqltext'，但未提供该参数。").arg(QLatin1String(name)),
                       201);
    const tovix::ResultSet rows = ctx.query(args.value(QStringLiteral("sqltext")).toString());
    bool showAmounts = true;
    if (args.has(QStringLiteral("param1"))) {
        const QVariant p1 = args.value(QStringLiteral("param1"));
        // Amounts are shown unless param1 is present and, trimmed, equals "0"; a NULL param1 still
        // shows them.
        showAmounts = p1.isNull() || p1.toString().trimmed() != QLatin1String("0");
    }
    ctx.setResult(groupReportRows(rows, shape, showAmounts));
}

} // namespace

std::map<std::string, NativeProcedure> builtinProcedures()
{
    std::map<std::string, NativeProcedure> m;
    m["SYS_M"] = [](ProcedureContext &ctx, const ProcedureArgs &args) {
        const QVariant param = args.value(QStringLiteral("param"));
        // Only "1" after trimming selects the movements shape; anything else, including a missing
        // or NULL param, selects orders.
        const bool movements = !param.isNull() && param.toString().trimmed() == QLatin1String("1");
        runReport(ctx, args, movements ? ReportShape::Movements : ReportShape::Orders, "SYS_M");
    };
    m["SYS_MX"] = [](ProcedureContext &ctx, const ProcedureArgs &args) {
        runReport(ctx, args, ReportShape::Quotations, "SYS_MX");
    };
    return m;
}

} // namespace tovix::sql
