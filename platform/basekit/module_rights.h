#pragma once
// A user's rights on a module and the one rule that turns them into what the
// module may do. The host merges them at login and hands them to the module in
// the call record; a list opened without them reads them the same way.
#include "platform/basekit/trecord.h"
#include "platform/core/result_set.h"

#include <QString>
#include <array>
#include <map>
#include <optional>

namespace tovix::basekit {

// The eleven rights in their stored order.
enum Right : int {
    ReadAll,
    ReadDepartment,
    ReadOwn,
    New,
    Modify,
    Delete,
    Print,
    Export,
    SeeCost,
    Approve,
    ChangePrice,
    RightCount
};
// Their columns (sys_MODUL, sys_USER_LIST, sys_USER_SP_LIST).
extern const std::array<const char *, RightCount> kRightColumns;

// A module's defaults: ' ' where the right does not apply to the module,
// '0' where it applies. A default is not a grant.
using RightDefaults = std::array<char, RightCount>;
RightDefaults allRightsApply();

// One module's rights for a user: '1' granted, '0' not, ' ' the right does
// not apply to the module.
struct ModuleRights {
    std::array<char, RightCount> flags{};
    bool stored = false; // the user or one of the roles has a rights row

    ModuleRights() { flags.fill('0'); }
    explicit ModuleRights(const RightDefaults &defaults);

    bool granted(Right r) const { return flags[size_t(r)] == '1'; }
    bool applies(Right r) const { return flags[size_t(r)] != ' '; }
    // What the module may do: a granted right, or one that does not apply to
    // the module (it does not restrict it); seeing cost needs the grant.
    bool allows(Right r) const { return granted(r) || (!applies(r) && r != SeeCost); }
    // "1" when write rights apply to the module but none is granted.
    bool queryOnly() const;

    QString text() const; // the eleven characters
    // From eleven characters as text() writes them; anything but '1' and ' '
    // reads as '0'.
    static ModuleRights fromText(const QString &eleven);
};

// The defaults of a sys_MODUL row: only a single blank means "does not
// apply"; a missing or NULL column applies.
RightDefaults readRightDefaults(const tovix::ResultSet &rs, int row);

// The merge: for every module of defaults, the stored rows of the user
// (sys_USER_LIST) and of the user's roles (sys_USER_SP_LIST), each with
// MOD_ID and the eleven columns. A right is granted when any row grants it
// and it applies to the module; rows of modules not in defaults are left out.
std::map<int, ModuleRights> mergeRights(const std::map<int, RightDefaults> &defaults,
                                        const tovix::ResultSet &rightRows);

// Writes the rights into a call record: str[1] the query-only marker, str[5]
// "1" with the cost right, the switches (0 add and import, 1 modify, 2 delete,
// 3 print, 4 export, 5 approve, 6 cost, 7 change prices) as allows() says,
// and the eleven flags as the switches' text.
void putRights(Trecord &record, const ModuleRights &rights);
// The rights a call record carries (written by putRights); none when its
// text is not eleven flags.
std::optional<ModuleRights> carriedRights(const Trecord &record);

// SQL: MOD_ID and the eleven defaults of sys_MODUL; MOD_ID and the eleven
// columns of the user's rows and the user's roles' rows. A module code limits
// both to that module.
QString rightDefaultsSql(std::optional<int> module = std::nullopt);
QString rightRowsSql(const QString &userId, std::optional<int> module = std::nullopt);

} // namespace tovix::basekit
