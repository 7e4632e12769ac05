#pragma once
// The rights the server keeps: which user may change the security and audit
// tables (users, roles, module, warehouse and till rights, the module table,
// the backup settings, the logs) and the schema. One table of rules; every
// other right is kept by the programs.
#include "platform/core/result_set.h"
#include "platform/sqlserver/engine.h"

#include <QString>
#include <set>
#include <span>
#include <utility>

namespace tovix::dataserver {

// What a rule asks of a module: a read right (any of the three), or a write right.
enum class ModuleRight { Read, New, Modify, Delete };

struct HeldRight {
    int module = 0;
    ModuleRight right = ModuleRight::Read;
    auto operator<=>(const HeldRight &) const = default;
};

// The rights of a session's user that the rules read.
struct SessionRights {
    bool admin = false;              // the user ADMIN holds every right
    std::set<HeldRight> held;        // granted to the user or to one of the user's roles
    bool ownPassword = false;        // the call is the password dialogs' statement on the user's own row
    bool holds(int module, ModuleRight right) const { return admin || held.count({module, right}) > 0; }
};

struct WriteRule {
    const char *table;
    sql::WriteAccess::Kind kind;
    const char *column; // Update: the one column the rule is for; nullptr: every other column
    std::span<const HeldRight> rights; // any of them allows the change; none: ADMIN only
};

// The rules, one row per table and kind of change (and column).
std::span<const WriteRule> writeRules();

// May a session with these rights make this change? A change no rule names
// is allowed; a schema change of the database's own objects is ADMIN's.
bool writeAllowed(const sql::WriteAccess &access, const SessionRights &rights);

// The modules whose rights the rules read.
std::span<const int> ruledModules();
// SQL: MOD_ID and the right columns of the user's rows and the user's roles'
// rows of those modules.
QString heldRightsSql(const QString &userId);
std::set<HeldRight> heldRights(const tovix::ResultSet &rows);

// The statement the password dialogs send (the user editor's and the till's)
// for this user's own row: one UPDATE of sys_user's password by its USER_ID,
// the old password as a further condition or not, and nothing else.
bool isOwnPasswordChange(const QString &batch, const QString &userId);

bool isAdministrator(const QString &userId);

} // namespace tovix::dataserver
