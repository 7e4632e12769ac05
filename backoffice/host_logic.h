#pragma once
// What the back-office host decides, as plain functions over result sets:
// the answer of the login call, the login globals, the user's module rights
// (own and through roles), the menu tree and the call record of a module.
#include "platform/basekit/module_rights.h"
#include "platform/basekit/trecord.h"
#include "platform/core/result_set.h"

#include <QDate>
#include <QString>
#include <array>
#include <map>
#include <optional>
#include <vector>

namespace tovix::basekit {
struct GlobalState;
}

namespace tovix::host {

using tovix::ResultSet;

// ---------------------------------------------------------------- login

enum class LoginStatus {
    Accepted,
    Refused,          // no such valid user with that password
    ConnectionFailed, // the login call did not go through
    ServerFailed,     // the stand-alone data server did not start
};

struct LoginCheck {
    LoginStatus status = LoginStatus::Refused;
    QString message; // empty when accepted
};

// Texts the user sees.
QString refusedText();         // never says whether the code or the password was wrong
QString connectionFailedText();
QString emptyUserText();

// Reads the answer of the login call: its result (non-zero when it went
// through) and its rows (one row for a valid user with that password; a row
// with ERRID/ERRMSG when the stand-alone server failed).
LoginCheck checkLoginAnswer(int callResult, const ResultSet &rows);

// ---------------------------------------------------------------- rights

// The rights type and its merge are Basekit's: the list forms read rights by
// the same rule.
using basekit::ModuleRights;
using basekit::Right;
using basekit::RightCount;
using basekit::RightDefaults;

// One row of sys_MODUL.
struct ModuleRow {
    int modId = 0;
    int mainId = 0;
    int xh = 0;
    QString name;
    QString hint;
    QString param2, param3, param4;
    bool inUse = false;                             // T = '1'
    RightDefaults defaults = basekit::allRightsApply(); // ' ' = the right does not apply
    bool isSeparator() const { return name.trimmed() == QLatin1String("-"); }
};

std::vector<ModuleRow> readModuleRows(const ResultSet &rows);

// Basekit's mergeRights over the modules' defaults: rows of sys_USER_LIST
// for the user and rows of sys_USER_SP_LIST for the user's roles, each with
// MOD_ID and the eleven right columns. A right is granted when any row grants
// it; a right whose module default is a blank does not apply.
std::map<int, ModuleRights> mergeRights(const std::vector<ModuleRow> &modules, const ResultSet &rightRows);

// May the user open the module? When a read right applies to the module, one
// of them must be granted; a module to which no read right applies (the
// dialog modules) needs a stored rights row.
bool mayOpen(const ModuleRights &rights);

// ---------------------------------------------------------------- menu

struct MenuNode {
    ModuleRow row;
    ModuleRights rights;
    bool separator = false;
    std::vector<MenuNode> children; // empty for a module
    bool isModule() const { return !separator && children.empty(); }
};

// The menu tree: rows in use with XH above 0, children under MAIN_ID in XH
// order, top-level entries under MAIN_ID 0. A module shows when the user may
// open it; a menu shows when something below it shows; separators ("-") stay
// only between shown entries. Entries whose parent is missing, and loops,
// are left out.
std::vector<MenuNode> buildMenu(const std::vector<ModuleRow> &modules, const std::map<int, ModuleRights> &rights);

// ---------------------------------------------------------------- call record

// The record a module entry receives: module id text, the entry's
// param2..param4, the rights as Basekit's putRights writes them (query-only
// marker, cost marker, switches and their text); the debug and stand-alone
// bytes; the module code.
basekit::Trecord buildRecord(const ModuleRow &row, const ModuleRights &rights, const basekit::GlobalState &g);

// ---------------------------------------------------------------- globals

// Settings of the host that the database does not hold.
struct HostSettings {
    int net = 1;                   // 1 stand-alone, 0 networked
    QString server;                // networked: host[,port]
    int port = 8601;               // networked: data port when the server text names none
    QString databasePath;          // stand-alone: the database file
    QString dbName = "RV";
    QString businessLevel = "2";   // G_CheckYWGJ
    bool approval = false;         // approval step in use (G_SK)
    bool debug = false;
};

// What the login read from the database.
struct LoginData {
    ResultSet loginRow;       // the login call's row
    ResultSet company;        // sys_co
    ResultSet warehouses;     // d1007: CK_ID, CK_NAME in code order
    ResultSet userWarehouses; // sys_USER_CK of the user: CK_ID, W
};

// Fills the login globals the modules read.
void fillLoginGlobals(basekit::GlobalState &g, const QString &digest, const QString &adapter,
                      const LoginData &data, const HostSettings &settings);

// ---------------------------------------------------------------- SQL texts

namespace sqltext {
QString company();
QString warehouses();
QString userWarehouses(const QString &userId);
QString modules();
QString rights(const QString &userId);
QString openLoginLog(const QString &userId, const QString &computer, const QString &guid);
QString closeLoginLog(const QString &guid);
} // namespace sqltext

} // namespace tovix::host
