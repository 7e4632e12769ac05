#pragma once
// The rights the server keeps: which user may change the security and audit
// tables (users, roles, module, warehouse and till rights, the module table,
// the backup settings, the logs), the settings row, the month end, the POS
// bills, the document heads, the tables a bulk write can empty, and the
// schema. One table of rules; every other right is kept by the programs.
#include "platform/core/result_set.h"
#include "platform/sqlserver/engine.h"

#include <QString>
#include <QStringList>
#include <set>
#include <span>
#include <utility>

namespace tovix::dataserver {

// What a rule asks of a module: a read right (any of the three), a write
// right, or the approve right.
enum class ModuleRight { Read, New, Modify, Delete, Approve };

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
    QString userId = {};             // the session's user, for the rules on the user's own rows
    bool holds(int module, ModuleRight right) const { return admin || held.count({module, right}) > 0; }
};

// Without the rule's rights, may this row change all the same?
using RowCondition = bool (*)(const sql::RowChange &change, const SessionRights &rights);

struct WriteRule {
    const char *table;
    sql::WriteAccess::Kind kind;
    const char *column = nullptr; // Update: the one column the rule is for; nullptr: every other column
    std::span<const HeldRight> rights = {}; // any of them allows the change; none: ADMIN only
    // The rule is for a write of every row (no WHERE, TRUNCATE) and goes
    // before the table's other rules for such a write.
    bool whole = false;
    // Without the rights, the rows this holds for may change (asked row by row).
    RowCondition row = nullptr;
};

// The rules, one row per table and kind of change (and column).
std::span<const WriteRule> writeRules();

// May a session with these rights make this change? A change no rule names
// is allowed; a schema change of the database's own objects is ADMIN's. A
// rule with a row condition allows the statement and leaves the rows to
// rowAllowed.
bool writeAllowed(const sql::WriteAccess &access, const SessionRights &rights);

// The tables whose rows rowAllowed decides (the rules with a row condition).
QStringList rowRuledTables();
// May this row change? Each rule with a row condition for its table and
// kind: the rights of one of the table's rules for that kind, or the condition.
bool rowAllowed(const sql::RowChange &change, const SessionRights &rights);

// The modules whose rights the rules read.
std::span<const int> ruledModules();
// SQL: MOD_ID and the right columns of the user's rows and the user's roles'
// rows of those modules, and the module's own NEW, MODIFY and DELETED.
QString heldRightsSql(const QString &userId);
// A right granted ("1"), or a write right that does not apply to the module
// (its own column a blank) held with the module's read right, as the
// programs count it.
std::set<HeldRight> heldRights(const tovix::ResultSet &rows);

// The statement the password dialogs send (the user editor's and the till's)
// for this user's own row: one UPDATE of sys_user's password by its USER_ID,
// the old password as a further condition or not, and nothing else.
bool isOwnPasswordChange(const QString &batch, const QString &userId);

bool isAdministrator(const QString &userId);

} // namespace tovix::dataserver
