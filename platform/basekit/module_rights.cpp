#include "platform/basekit/module_rights.h"

#include "platform/basekit/sql_literal.h"
#include "platform/basekit/utils.h"

namespace tovix::basekit {

const std::array<const char *, RightCount> kRightColumns = {
    "READER_ALL", "READER_BM", "READER_ME", "NEW", "MODIFY", "DELETED",
    "PRINTED",    "EXCEL",     "OT1",       "OT2", "OT3",
};

RightDefaults allRightsApply()
{
    RightDefaults d;
    d.fill('0');
    return d;
}

ModuleRights::ModuleRights(const RightDefaults &defaults)
{
    for (size_t i = 0; i < flags.size(); ++i)
        flags[i] = defaults[i] == ' ' ? ' ' : '0';
}

bool ModuleRights::queryOnly() const
{
    const bool writeApplies = applies(New) || applies(Modify) || applies(Delete);
    const bool mayWrite = granted(New) || granted(Modify) || granted(Delete);
    return writeApplies && !mayWrite;
}

QString ModuleRights::text() const
{
    QString s;
    for (char c : flags)
        s += QLatin1Char(c);
    return s;
}

ModuleRights ModuleRights::fromText(const QString &t)
{
    ModuleRights r;
    for (int i = 0; i < RightCount && i < t.size(); ++i)
        r.flags[size_t(i)] = t.at(i) == u'1' ? '1' : t.at(i) == u' ' ? ' ' : '0';
    return r;
}

namespace {

std::array<int, RightCount> rightColumnsOf(const tovix::ResultSet &rs)
{
    std::array<int, RightCount> cols{};
    for (int r = 0; r < RightCount; ++r)
        cols[size_t(r)] = rs.columnIndex(QLatin1String(kRightColumns[size_t(r)]));
    return cols;
}

int modIdOf(const tovix::ResultSet &rs, int row)
{
    const int c = rs.columnIndex(QStringLiteral("MOD_ID"));
    if (c < 0)
        return -1;
    const QVariant &v = rs.rows[size_t(row)][size_t(c)];
    bool ok = false;
    const int id = v.toString().trimmed().toInt(&ok);
    return !v.isNull() && ok ? id : -1;
}

} // namespace

RightDefaults readRightDefaults(const tovix::ResultSet &rs, int row)
{
    RightDefaults d = allRightsApply();
    if (row < 0 || row >= int(rs.rows.size()))
        return d;
    const auto cols = rightColumnsOf(rs);
    for (int r = 0; r < RightCount; ++r) {
        const int c = cols[size_t(r)];
        if (c >= 0) {
            const QVariant &v = rs.rows[size_t(row)][size_t(c)];
            if (!v.isNull() && v.toString() == QLatin1String(" "))
                d[size_t(r)] = ' ';
        }
    }
    return d;
}

std::map<int, ModuleRights> mergeRights(const std::map<int, RightDefaults> &defaults, const tovix::ResultSet &rightRows)
{
    std::map<int, ModuleRights> out;
    for (const auto &[modId, d] : defaults)
        out.emplace(modId, ModuleRights(d));
    const auto cols = rightColumnsOf(rightRows);
    for (int i = 0; i < int(rightRows.rows.size()); ++i) {
        auto it = out.find(modIdOf(rightRows, i));
        if (it == out.end())
            continue;
        ModuleRights &r = it->second;
        r.stored = true;
        for (int k = 0; k < RightCount; ++k) {
            if (cols[size_t(k)] < 0 || r.flags[size_t(k)] == ' ')
                continue;
            // "1" grants; NULL, "0" and anything else do not.
            const QVariant &v = rightRows.rows[size_t(i)][size_t(cols[size_t(k)])];
            if (!v.isNull() && v.toString().trimmed() == QLatin1String("1"))
                r.flags[size_t(k)] = '1';
        }
    }
    return out;
}

void putRights(Trecord &record, const ModuleRights &rights)
{
    record.str[1] = boltos(rights.queryOnly());
    record.str[5] = boltos(rights.granted(SeeCost));
    const Right switches[8] = {New, Modify, Delete, Print, Export, Approve, SeeCost, ChangePrice};
    for (size_t i = 0; i < 8; ++i)
        record.qsrecord.qs[i] = rights.allows(switches[i]);
    record.qsrecord.text = rights.text();
}

std::optional<ModuleRights> carriedRights(const Trecord &record)
{
    const QString &t = record.qsrecord.text;
    if (t.size() != RightCount)
        return std::nullopt;
    for (QChar c : t)
        if (c != u'0' && c != u'1' && c != u' ')
            return std::nullopt;
    return ModuleRights::fromText(t);
}

namespace {
QString rightColumnList(const QString &prefix)
{
    QString s;
    for (const char *c : kRightColumns)
        s += QStringLiteral(", ") + prefix + QLatin1String(c);
    return s;
}
} // namespace

QString rightDefaultsSql(std::optional<int> module)
{
    QString s = QStringLiteral("select MOD_ID") + rightColumnList({}) + QStringLiteral(" from sys_MODUL");
    if (module)
        s += QStringLiteral(" where MOD_ID=") + sqlInt(*module);
    return s;
}

QString rightRowsSql(const QString &userId, std::optional<int> module)
{
    QString s = QStringLiteral("select MOD_ID") + rightColumnList({}) +
                QStringLiteral(" from sys_USER_LIST where USER_ID=") + QuotedStr(userId);
    if (module)
        s += QStringLiteral(" and MOD_ID=") + sqlInt(*module);
    s += QStringLiteral(" union all select L.MOD_ID") + rightColumnList(QStringLiteral("L.")) +
         QStringLiteral(" from sys_USER_SP_LIST L inner join sys_USER_SPA A on L.SP_ID = A.SP_ID where A.USER_ID=") +
         QuotedStr(userId);
    if (module)
        s += QStringLiteral(" and L.MOD_ID=") + sqlInt(*module);
    return s;
}

} // namespace tovix::basekit
