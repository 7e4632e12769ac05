#include "platform/dataserver/write_rights.h"

#include "platform/sqltext/sql_literal.h"

#include <QRegularExpression>
#include <array>

namespace tovix::dataserver {

namespace {

using Kind = sql::WriteAccess::Kind;
using enum ModuleRight;

// The modules and the forms that write the tables: 911 users, 912 roles,
// 902 module table, 901 system settings, 921-923 the logs, 931 backup,
// 932 system initialisation, 107 warehouses (its rights dialog).
constexpr std::array kRuledModules{107, 901, 902, 911, 912, 921, 922, 923, 931, 932};

constexpr HeldRight kUserNew[] = {{911, New}};
constexpr HeldRight kUserModify[] = {{911, Modify}};
constexpr HeldRight kUserDelete[] = {{911, Delete}};
// The user editor rewrites a user's rights; deleting a user takes them along.
constexpr HeldRight kUserRightsInsert[] = {{911, New}, {911, Modify}};
constexpr HeldRight kUserRightsDelete[] = {{911, Modify}, {911, Delete}};
constexpr HeldRight kRoleNew[] = {{912, New}};
constexpr HeldRight kRoleModify[] = {{912, Modify}};
constexpr HeldRight kRoleDelete[] = {{912, Delete}};
constexpr HeldRight kRoleRightsInsert[] = {{912, New}, {912, Modify}};
constexpr HeldRight kRoleRightsDelete[] = {{912, Modify}, {912, Delete}};
// Members: the user editor (a new user's too) and the role's member dialog.
constexpr HeldRight kMembersInsert[] = {{911, New}, {911, Modify}, {912, Modify}};
constexpr HeldRight kMembersUpdate[] = {{911, Modify}, {912, Modify}};
constexpr HeldRight kMembersDelete[] = {{911, New}, {911, Modify}, {911, Delete}, {912, Modify}, {912, Delete}};
// Warehouse rights: the user editor, the warehouse card's rights dialog and
// the initialisation's import (every row cleared, then the importing user's
// on the new warehouses).
constexpr HeldRight kWarehousesInsert[] = {{911, New}, {911, Modify}, {107, New}, {107, Modify}, {932, Read}};
constexpr HeldRight kWarehousesUpdate[] = {{911, Modify}, {107, Modify}};
constexpr HeldRight kWarehousesDelete[] = {{911, New},    {911, Modify}, {911, Delete},
                                           {107, New},    {107, Modify}, {932, Read}};
// The module table edits the numbering; the settings dialog shows and hides entries.
constexpr HeldRight kModuleTable[] = {{902, Read}};
constexpr HeldRight kMenuOrder[] = {{901, Read}, {902, Read}};
constexpr HeldRight kBackupSettings[] = {{901, Read}, {931, Read}};
constexpr HeldRight kErrorLogPurge[] = {{921, Delete}, {932, Read}};
constexpr HeldRight kOperationLogPurge[] = {{922, Delete}, {932, Read}};
constexpr HeldRight kLoginLogPurge[] = {{923, Delete}, {932, Read}};
constexpr std::span<const HeldRight> kAdminOnly{};

// The logs: only their purges are kept; every login, the till's records and
// the server's own rows write them.
constexpr WriteRule kRules[] = {
    {.table = "sys_user", .kind = Kind::Insert, .column = nullptr, .rights = kUserNew},
    {.table = "sys_user", .kind = Kind::Update, .column = nullptr, .rights = kUserModify},
    {.table = "sys_user", .kind = Kind::Delete, .column = nullptr, .rights = kUserDelete},
    {.table = "sys_USER_LIST", .kind = Kind::Insert, .column = nullptr, .rights = kUserRightsInsert},
    {.table = "sys_USER_LIST", .kind = Kind::Update, .column = nullptr, .rights = kUserModify},
    {.table = "sys_USER_LIST", .kind = Kind::Delete, .column = nullptr, .rights = kUserRightsDelete},
    {.table = "sys_USER_SP", .kind = Kind::Insert, .column = nullptr, .rights = kRoleNew},
    {.table = "sys_USER_SP", .kind = Kind::Update, .column = nullptr, .rights = kRoleModify},
    {.table = "sys_USER_SP", .kind = Kind::Delete, .column = nullptr, .rights = kRoleDelete},
    {.table = "sys_USER_SP_LIST", .kind = Kind::Insert, .column = nullptr, .rights = kRoleRightsInsert},
    {.table = "sys_USER_SP_LIST", .kind = Kind::Update, .column = nullptr, .rights = kRoleModify},
    {.table = "sys_USER_SP_LIST", .kind = Kind::Delete, .column = nullptr, .rights = kRoleRightsDelete},
    {.table = "sys_USER_SPA", .kind = Kind::Insert, .column = nullptr, .rights = kMembersInsert},
    {.table = "sys_USER_SPA", .kind = Kind::Update, .column = nullptr, .rights = kMembersUpdate},
    {.table = "sys_USER_SPA", .kind = Kind::Delete, .column = nullptr, .rights = kMembersDelete},
    {.table = "sys_USER_CK", .kind = Kind::Insert, .column = nullptr, .rights = kWarehousesInsert},
    {.table = "sys_USER_CK", .kind = Kind::Update, .column = nullptr, .rights = kWarehousesUpdate},
    {.table = "sys_USER_CK", .kind = Kind::Delete, .column = nullptr, .rights = kWarehousesDelete},
    {.table = "sys_MODUL", .kind = Kind::Insert, .column = nullptr, .rights = kAdminOnly},
    {.table = "sys_MODUL", .kind = Kind::Update, .column = "XH", .rights = kMenuOrder},
    {.table = "sys_MODUL", .kind = Kind::Update, .column = nullptr, .rights = kModuleTable},
    {.table = "sys_MODUL", .kind = Kind::Delete, .column = nullptr, .rights = kAdminOnly},
    // sys_co: the backup folder and reminder; a new row carries them too.
    {.table = "sys_co", .kind = Kind::Insert, .column = nullptr, .rights = kBackupSettings},
    {.table = "sys_co", .kind = Kind::Update, .column = "BACKPATH", .rights = kBackupSettings},
    {.table = "sys_co", .kind = Kind::Update, .column = "backday", .rights = kBackupSettings},
    {.table = "sys_LOG_ERR", .kind = Kind::Delete, .column = nullptr, .rights = kErrorLogPurge},
    {.table = "sys_LOG_IUD", .kind = Kind::Delete, .column = nullptr, .rights = kOperationLogPurge},
    {.table = "sys_log_login", .kind = Kind::Delete, .column = nullptr, .rights = kLoginLogPurge},
};

bool same(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// A quoted text of the statement as the database reads it.
QString unquoted(const QString &literal)
{
    return literal.mid(1, literal.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
}

} // namespace

std::span<const WriteRule> writeRules()
{
    return kRules;
}

std::span<const int> ruledModules()
{
    return kRuledModules;
}

bool writeAllowed(const sql::WriteAccess &access, const SessionRights &rights)
{
    if (rights.admin)
        return true;
    if (access.kind == Kind::Schema)
        return false;
    const WriteRule *rule = nullptr;
    for (const WriteRule &r : kRules) {
        if (r.kind != access.kind || !same(access.table, r.table))
            continue;
        if (r.column && same(access.column, r.column)) {
            rule = &r;
            break;
        }
        if (!r.column && !rule)
            rule = &r;
    }
    if (!rule)
        return true;
    if (rights.ownPassword && access.kind == Kind::Update && same(access.table, "sys_user") && same(access.column, "password"))
        return true;
    for (const HeldRight &h : rule->rights)
        if (rights.holds(h.module, h.right))
            return true;
    return false;
}

QString heldRightsSql(const QString &userId)
{
    QStringList modules;
    for (int m : kRuledModules)
        modules << QString::number(m);
    const QString in = modules.join(QLatin1Char(','));
    const QString columns = QStringLiteral("READER_ALL, READER_BM, READER_ME, NEW, MODIFY, DELETED");
    const QString user = sqltext::QuotedStr(userId);
    return QStringLiteral("SELECT MOD_ID, %1 FROM sys_USER_LIST WHERE USER_ID=%2 AND MOD_ID IN (%3) "
                          "UNION ALL SELECT L.MOD_ID, L.READER_ALL, L.READER_BM, L.READER_ME, L.NEW, L.MODIFY, L.DELETED "
                          "FROM sys_USER_SP_LIST L INNER JOIN sys_USER_SPA A ON L.SP_ID=A.SP_ID "
                          "WHERE A.USER_ID=%2 AND L.MOD_ID IN (%3)")
        .arg(columns, user, in);
}

std::set<HeldRight> heldRights(const tovix::ResultSet &rows)
{
    std::set<HeldRight> held;
    const auto granted = [&](size_t row, const char *column) {
        const int c = rows.columnIndex(QLatin1String(column));
        return c >= 0 && rows.rows[row][size_t(c)].toString().trimmed() == QLatin1String("1");
    };
    const int modColumn = rows.columnIndex(QStringLiteral("MOD_ID"));
    for (size_t i = 0; i < rows.rows.size() && modColumn >= 0; ++i) {
        bool ok = false;
        const int module = rows.rows[i][size_t(modColumn)].toString().trimmed().toInt(&ok);
        if (!ok)
            continue;
        if (granted(i, "READER_ALL") || granted(i, "READER_BM") || granted(i, "READER_ME"))
            held.insert({module, Read});
        if (granted(i, "NEW"))
            held.insert({module, New});
        if (granted(i, "MODIFY"))
            held.insert({module, Modify});
        if (granted(i, "DELETED"))
            held.insert({module, Delete});
    }
    return held;
}

bool isOwnPasswordChange(const QString &batch, const QString &userId)
{
    // update sys_user set password='…' where user_id='…'
    // UPDATE SYS_USER SET SYS_USER.PASSWORD='…' WHERE (SYS_USER.USER_ID='…') and (SYS_USER.PASSWORD='…')
    static const QRegularExpression statement(
        QStringLiteral(R"(^\s*update\s+sys_user\s+set\s+(?:sys_user\.)?password\s*=\s*'(?:[^']|'')*'\s*)"
                       R"(where\s*\(?\s*(?:sys_user\.)?user_id\s*=\s*('(?:[^']|'')*')\s*\)?)"
                       R"((?:\s*and\s*\(?\s*(?:sys_user\.)?password\s*=\s*'(?:[^']|'')*'\s*\)?)?\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = statement.match(batch);
    if (!m.hasMatch())
        return false;
    // The database compares codes without case and trailing blanks.
    const auto code = [](QString s) {
        while (s.endsWith(QLatin1Char(' ')))
            s.chop(1);
        return s.toUpper();
    };
    return !userId.trimmed().isEmpty() && code(unquoted(m.captured(1))) == code(userId);
}

bool isAdministrator(const QString &userId)
{
    return userId.trimmed().compare(QLatin1String("ADMIN"), Qt::CaseInsensitive) == 0;
}

} // namespace tovix::dataserver
