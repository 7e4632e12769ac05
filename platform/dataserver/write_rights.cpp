/*
 * Decides whether a SQL write from a session other than ADMIN may run, by matching it against a
 * fixed table of rules keyed by table, statement kind, an optional column and a whole-table flag,
 * each naming module rights of which any one suffices. writeAllowed judges a statement before it
 * runs. Rules with a row condition let the statement through there, and rowAllowed then judges
 * each changed row, so tables with such rules are enforced only when both checks run. The
 * session's rights come from running heldRightsSql for the user and passing its result to
 * heldRights, limited to the modules the rules name. isOwnPasswordChange and isAdministrator are
 * plain text tests on a batch and on a user code.
 */
#include "platform/dataserver/write_rights.h"

#include "platform/sqltext/sql_literal.h"

#include <QRegularExpression>
#include <optional>
#include <vector>

namespace tovix::dataserver {

namespace {

using Kind = sql::WriteAccess::Kind;
using enum ModuleRight;

// The modules and the forms that write the tables: 911 users, 912 roles,
// 902 module table, 901 system settings, 921-923 the logs, 931 backup,
// 932 system initialisation, 933 carry-forward, 107 warehouses (its rights
// dialog), 242 month end, 718 and 719 the POS documents, and the modules of
// the documents whose heads they delete.
constexpr HeldRight kUserNew[] = {{911, New}};
// Each list is a set of alternatives: holdsAny grants the write when the session holds any one
// entry, so adding an entry widens access and never narrows it.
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
// Updating a warehouse right carries no 932 entry, unlike the insert and delete lists, so the
// initialisation's import right alone cannot update these rows.
constexpr HeldRight kWarehousesUpdate[] = {{911, Modify}, {107, Modify}};
constexpr HeldRight kWarehousesDelete[] = {{911, New},    {911, Modify}, {911, Delete},
                                           {107, New},    {107, Modify}, {932, Read}};
// The module table edits the numbering; the settings dialog shows and hides entries.
constexpr HeldRight kModuleTable[] = {{902, Read}};
// kMenuOrder backs the sys_MODUL rule for column XH; every other sys_MODUL update falls to
// kModuleTable.
constexpr HeldRight kMenuOrder[] = {{901, Read}, {902, Read}};
constexpr HeldRight kBackupSettings[] = {{901, Read}, {931, Read}};
constexpr HeldRight kErrorLogPurge[] = {{921, Delete}, {932, Read}};
constexpr HeldRight kOperationLogPurge[] = {{922, Delete}, {932, Read}};
constexpr HeldRight kLoginLogPurge[] = {{923, Delete}, {932, Read}};
// The stock period: the month end closes and reopens it, the settings write
// the period check (place 20 of param), the initialisation's import opens it.
constexpr HeldRight kPeriod[] = {{242, Read}, {901, Read}, {932, Read}};
// kPeriodCheck is kPeriod without the 932 entry: the param column's rule uses it, while
// CK_END_DATE takes kPeriod.
constexpr HeldRight kPeriodCheck[] = {{242, Read}, {901, Read}};
constexpr HeldRight kSettings[] = {{901, Read}};
constexpr HeldRight kMonthEnd[] = {{242, Read}};
// The approval step: the approve right of a module of an approvable kind; the
// posting a save, edit or delete sends (or the approval runs): a write or the
// approve right of one of them.
constexpr HeldRight kApprove[] = {{202, Approve}, {203, Approve}, {204, Approve}, {212, Approve},
                                  {213, Approve}, {214, Approve}, {217, Approve}, {218, Approve},
                                  {219, Approve}, {231, Approve}, {232, Approve}, {233, Approve}};
// The same twelve modules as kApprove, each with New, Modify and Delete, followed by their Approve
// entries, so any approver may also run SYS_STOCK_POST.
constexpr HeldRight kPosting[] = {
    {202, New}, {202, Modify}, {202, Delete}, {203, New}, {203, Modify}, {203, Delete}, {204, New}, {204, Modify},
    {204, Delete}, {212, New}, {212, Modify}, {212, Delete}, {213, New}, {213, Modify}, {213, Delete}, {214, New},
    {214, Modify}, {214, Delete}, {217, New}, {217, Modify}, {217, Delete}, {218, New}, {218, Modify}, {218, Delete},
    {219, New}, {219, Modify}, {219, Delete}, {231, New}, {231, Modify}, {231, Delete}, {232, New}, {232, Modify},
    {232, Delete}, {233, New}, {233, Modify}, {233, Delete}, {202, Approve}, {203, Approve}, {204, Approve},
    {212, Approve}, {213, Approve}, {214, Approve}, {217, Approve}, {218, Approve}, {219, Approve}, {231, Approve},
    {232, Approve}, {233, Approve}};
// Every row of a document, bill, item, partner, member or stock table: the
// initialisation tools.
constexpr HeldRight kInitTools[] = {{932, Read}, {933, Read}};
// A document head goes with the delete right of a module whose documents
// live in its table.
constexpr HeldRight kQuotationDelete[] = {{197, Delete}};
constexpr HeldRight kSalesOrderDelete[] = {{201, Delete}};
constexpr HeldRight kSaleDelete[] = {{202, Delete}, {203, Delete}};
constexpr HeldRight kSaleReturnDelete[] = {{204, Delete}};
constexpr HeldRight kPurchaseOrderDelete[] = {{211, Delete}};
constexpr HeldRight kPurchaseDelete[] = {{212, Delete}, {213, Delete}};
constexpr HeldRight kPurchaseReturnDelete[] = {{214, Delete}};
constexpr HeldRight kIssueDelete[] = {{217, Delete}};
constexpr HeldRight kIssueReturnDelete[] = {{218, Delete}};
constexpr HeldRight kStockInDelete[] = {{219, Delete}};
constexpr HeldRight kAssemblyDelete[] = {{221, Delete}};
constexpr HeldRight kSplitDelete[] = {{222, Delete}};
constexpr HeldRight kCountDelete[] = {{231, Delete}};
constexpr HeldRight kScrapDelete[] = {{232, Delete}};
constexpr HeldRight kTransferDelete[] = {{233, Delete}};
constexpr HeldRight kCountEntryDelete[] = {{235, Delete}};
constexpr HeldRight kReceiptDelete[] = {{631, Delete}};
constexpr HeldRight kPaymentDelete[] = {{641, Delete}};
constexpr HeldRight kPosBillDelete[] = {{719, Delete}};
constexpr HeldRight kDailyCloseDelete[] = {{718, Delete}};
// An empty list: holdsAny over it is always false, so a rule using it passes only for admin
// sessions, or through its row condition where it has one.
constexpr std::span<const HeldRight> kAdminOnly{};

// sys_co.param's place 20: the period check, as the database's rules read it
// (the text split at commas, a missing place "1").
QString periodCheckPlace(const QVariant &param)
{
    // split always yields at least one element, so a null or empty param gives a single empty
    // place and falls to the default.
    const QStringList places = param.toString().split(QLatin1Char(','));
    // Place 20 is the twenty-first field: "a,b" has 2 places and reads as "1"; a text with 21 or
    // more fields yields field 20, trimmed.
    return places.size() > 20 ? places.at(20).trimmed() : QStringLiteral("1");
}

// Row condition of the sys_co param rule: it passes when place 20 reads the same before and after,
// so changing other places of param needs no right. A change there, such as "0" to "1", or a short
// text (read as "1") to one whose place 20 is "0", falls back to kPeriodCheck.
bool periodCheckKept(const sql::RowChange &c, const SessionRights &)
{
    return periodCheckPlace(c.before(QStringLiteral("param"))) == periodCheckPlace(c.after(QStringLiteral("param")));
}

// The log-out's update of the session's own login record.
bool ownLoginRecord(const sql::RowChange &c, const SessionRights &rights)
{
    // Taken from the row before the update, so rewriting user_id to one's own code does not make
    // another user's record pass.
    const QString user = c.before(QStringLiteral("user_id")).toString().trimmed();
    // A blank user_id never matches, even for a session whose userId is blank too; codes compare
    // trimmed and without case.
    return !user.isEmpty() && user.compare(rights.userId.trimmed(), Qt::CaseInsensitive) == 0;
}

// A till's offline upload replaces the bills of its own that an upload left
// unfinished (F 0, TJ 1), which no close or list counts yet.
bool unfinishedUpload(const sql::RowChange &c, const SessionRights &)
{
    // toInt on a null gives 0, so the isNull test stops a row with no F from counting as
    // unfinished; a null TJ already fails the TJ == 1 test.
    return c.before(QStringLiteral("F")).toInt() == 0 && c.before(QStringLiteral("TJ")).toInt() == 1 &&
           !c.before(QStringLiteral("F")).isNull();
}

// A document's lines go with their head, by the database's rule on the head.
bool linesOfDeletedHead(const sql::RowChange &c, const SessionRights &)
{
    // Passes only for a delete made at a trigger depth above zero, that is, by the database's rule
    // on the head; a direct delete of the lines, at depth 0, falls back to the rule's rights.
    return c.triggerDepth > 0;
}

// The logs: only ADMIN changes a row; only their purges are kept besides.
// Every login, the till's records and the server's own rows write them.
constexpr WriteRule kRules[] = {
    {.table = "sys_user", .kind = Kind::Insert, .rights = kUserNew},
    {.table = "sys_user", .kind = Kind::Update, .rights = kUserModify},
    {.table = "sys_user", .kind = Kind::Delete, .rights = kUserDelete},
    {.table = "sys_USER_LIST", .kind = Kind::Insert, .rights = kUserRightsInsert},
    {.table = "sys_USER_LIST", .kind = Kind::Update, .rights = kUserModify},
    {.table = "sys_USER_LIST", .kind = Kind::Delete, .rights = kUserRightsDelete},
    {.table = "sys_USER_SP", .kind = Kind::Insert, .rights = kRoleNew},
    {.table = "sys_USER_SP", .kind = Kind::Update, .rights = kRoleModify},
    {.table = "sys_USER_SP", .kind = Kind::Delete, .rights = kRoleDelete},
    {.table = "sys_USER_SP_LIST", .kind = Kind::Insert, .rights = kRoleRightsInsert},
    {.table = "sys_USER_SP_LIST", .kind = Kind::Update, .rights = kRoleModify},
    {.table = "sys_USER_SP_LIST", .kind = Kind::Delete, .rights = kRoleRightsDelete},
    {.table = "sys_USER_SPA", .kind = Kind::Insert, .rights = kMembersInsert},
    {.table = "sys_USER_SPA", .kind = Kind::Update, .rights = kMembersUpdate},
    {.table = "sys_USER_SPA", .kind = Kind::Delete, .rights = kMembersDelete},
    {.table = "sys_USER_CK", .kind = Kind::Insert, .rights = kWarehousesInsert},
    {.table = "sys_USER_CK", .kind = Kind::Update, .rights = kWarehousesUpdate},
    {.table = "sys_USER_CK", .kind = Kind::Delete, .rights = kWarehousesDelete},
    {.table = "sys_MODUL", .kind = Kind::Insert, .rights = kAdminOnly},
    {.table = "sys_MODUL", .kind = Kind::Update, .column = "XH", .rights = kMenuOrder},
    {.table = "sys_MODUL", .kind = Kind::Update, .rights = kModuleTable},
    {.table = "sys_MODUL", .kind = Kind::Delete, .rights = kAdminOnly},
    // sys_co: the backup folder and reminder (a new row carries them too),
    // the stock period and its check; the row itself stays.
    {.table = "sys_co", .kind = Kind::Insert, .rights = kBackupSettings},
    {.table = "sys_co", .kind = Kind::Update, .column = "BACKPATH", .rights = kBackupSettings},
    {.table = "sys_co", .kind = Kind::Update, .column = "backday", .rights = kBackupSettings},
    {.table = "sys_co", .kind = Kind::Update, .column = "CK_END_DATE", .rights = kPeriod},
    {.table = "sys_co", .kind = Kind::Update, .column = "param", .rights = kPeriodCheck, .row = periodCheckKept},
    {.table = "sys_co", .kind = Kind::Delete, .rights = kAdminOnly},
    // How the tills' sales move stock, and the other switches.
    {.table = "d1999", .kind = Kind::Insert, .rights = kSettings},
    {.table = "d1999", .kind = Kind::Update, .rights = kSettings},
    {.table = "d1999", .kind = Kind::Delete, .rights = kSettings},
    {.table = "SYS_CBKS", .kind = Kind::Execute, .rights = kMonthEnd},
    {.table = "SYS_APPROVE", .kind = Kind::Execute, .rights = kApprove},
    {.table = "SYS_STOCK_POST", .kind = Kind::Execute, .rights = kPosting},
    {.table = "sys_LOG_ERR", .kind = Kind::Update, .rights = kAdminOnly},
    {.table = "sys_LOG_ERR", .kind = Kind::Delete, .rights = kErrorLogPurge},
    {.table = "sys_LOG_IUD", .kind = Kind::Update, .rights = kAdminOnly},
    {.table = "sys_LOG_IUD", .kind = Kind::Delete, .rights = kOperationLogPurge},
    {.table = "sys_log_login", .kind = Kind::Update, .column = "enddate", .rights = kAdminOnly, .row = ownLoginRecord},
    {.table = "sys_log_login", .kind = Kind::Update, .column = "guid", .rights = kAdminOnly, .row = ownLoginRecord},
    {.table = "sys_log_login", .kind = Kind::Update, .rights = kAdminOnly},
    {.table = "sys_log_login", .kind = Kind::Delete, .rights = kLoginLogPurge},
    // Document heads.
    {.table = "D8100", .kind = Kind::Delete, .rights = kQuotationDelete},
    {.table = "D8101", .kind = Kind::Delete, .rights = kSalesOrderDelete},
    {.table = "D8102", .kind = Kind::Delete, .rights = kSaleDelete},
    {.table = "D8103", .kind = Kind::Delete, .rights = kSaleReturnDelete},
    {.table = "D8201", .kind = Kind::Delete, .rights = kPurchaseOrderDelete},
    {.table = "D8202", .kind = Kind::Delete, .rights = kPurchaseDelete},
    {.table = "D8203", .kind = Kind::Delete, .rights = kPurchaseReturnDelete},
    {.table = "D8401", .kind = Kind::Delete, .rights = kIssueDelete},
    {.table = "D8402", .kind = Kind::Delete, .rights = kIssueReturnDelete},
    {.table = "D8403", .kind = Kind::Delete, .rights = kStockInDelete},
    {.table = "D8304", .kind = Kind::Delete, .rights = kAssemblyDelete},
    {.table = "D8305", .kind = Kind::Delete, .rights = kSplitDelete},
    {.table = "D8301", .kind = Kind::Delete, .rights = kCountDelete},
    {.table = "D8302", .kind = Kind::Delete, .rights = kScrapDelete},
    {.table = "D8303", .kind = Kind::Delete, .rights = kTransferDelete},
    {.table = "D8300", .kind = Kind::Delete, .rights = kCountEntryDelete},
    {.table = "D631", .kind = Kind::Delete, .rights = kReceiptDelete},
    {.table = "D641", .kind = Kind::Delete, .rights = kPaymentDelete},
    // POS bills and their lines, the daily-close documents.
    {.table = "D712", .kind = Kind::Delete, .rights = kPosBillDelete, .row = unfinishedUpload},
    {.table = "D712A", .kind = Kind::Delete, .rights = kPosBillDelete, .row = linesOfDeletedHead},
    {.table = "D713", .kind = Kind::Delete, .rights = kDailyCloseDelete},
    {.table = "D713A", .kind = Kind::Delete, .rights = kDailyCloseDelete, .row = linesOfDeletedHead},
    // Every row at once: documents (heads and lines), bills, items,
    // partners, members, stock.
    {.table = "D8100", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D8100", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D8100A", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D8100A", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D8101", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D8101", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D8101A", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D8101A", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D8102", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D8102", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D8102A", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D8102A", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D8103", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D8103", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D8103A", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D8103A", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D8201", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D8201", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D8201A", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D8201A", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D8202", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D8202", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D8202A", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D8202A", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D8203", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D8203", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D8203A", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D8203A", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D8300", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D8300", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D8300A", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D8300A", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D8301", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D8301", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D8301A", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D8301A", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D8302", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D8302", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D8302A", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D8302A", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D8303", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D8303", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D8303A", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D8303A", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D8304", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D8304", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D8304A", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D8304A", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D8305", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D8305", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D8305A", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D8305A", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D8401", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D8401", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D8401A", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D8401A", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D8402", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D8402", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D8402A", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D8402A", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D8403", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D8403", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D8403A", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D8403A", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D631", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D631", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D631A", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D631A", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D641", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D641", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D641A", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D641A", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D712", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D712", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D712A", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D712A", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D713", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D713", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D713A", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D713A", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D1801", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D1801", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D1801DW", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D1801DW", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D1801DWTM", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D1801DWTM", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D1801DWSJ", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D1801DWSJ", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D1102", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D1102", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D1103", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D1103", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D702", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D702", .kind = Kind::Update, .rights = kInitTools, .whole = true},
    {.table = "D1802", .kind = Kind::Delete, .rights = kInitTools, .whole = true},
    {.table = "D1802", .kind = Kind::Update, .rights = kInitTools, .whole = true},
};

// The modules the rules read, each once.
const std::vector<int> &ruledModuleList()
{
    // Built on the first call and kept for the program's life; a function-local static is
    // initialised only once, even when first calls race.
    static const std::vector<int> modules = [] {
        // A std::set both drops repeats and sorts, so the list comes out ascending and 911, which
        // many lists name, appears once.
        std::set<int> m;
        for (const WriteRule &r : kRules)
            for (const HeldRight &h : r.rights)
                m.insert(h.module);
        return std::vector<int>(m.begin(), m.end());
    }();
    return modules;
}

// Names match without regard to case, so the rule table's "sys_co" matches a statement's "SYS_CO".
bool same(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// A quoted text of the statement as the database reads it.
QString unquoted(const QString &literal)
{
    // Drops the first and last character, the quotes, then undoes SQL's doubling: "'a''b'" becomes
    // "a'b". The only caller passes a capture the pattern already bounds with quotes, so the text
    // has at least two characters.
    return literal.mid(1, literal.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
}

} // namespace

// The array has static storage, so the span stays valid for the program's life.
std::span<const WriteRule> writeRules()
{
    return kRules;
}

// Backed by the static vector, so the span stays valid; the modules come sorted ascending, each
// once.
std::span<const int> ruledModules()
{
    return ruledModuleList();
}

namespace {

// Any one held entry suffices; an empty list, as kAdminOnly, never does.
bool holdsAny(std::span<const HeldRight> needed, const SessionRights &rights)
{
    for (const HeldRight &h : needed)
        if (rights.holds(h.module, h.right))
            return true;
    return false;
}

// The rule for the change: for a write of every row a rule of such writes,
// else the rule of the column, else the table's rule for the kind.
const WriteRule *ruleFor(const sql::WriteAccess &access)
{
    const WriteRule *rule = nullptr;
    int rank = 0;
    for (const WriteRule &r : kRules) {
        // Rules of another kind or table are skipped, and whole-table rules apply only to
        // whole-table writes; a whole-table write on a table with no such rule still falls to its
        // column or table rule.
        if (r.kind != access.kind || !same(access.table, r.table) || (r.whole && !access.whole))
            continue;
        // Ranks: a whole-table rule 3, a column rule whose column matches 2, a table rule with no
        // column 1, a column rule for another column 0, which never beats the starting rank and so
        // is never chosen. E.g. an update of sys_MODUL.XH takes kMenuOrder (2) over kModuleTable
        // (1), while an update of a sys_co column with no rule of its own matches nothing.
        const int own = r.whole ? 3 : r.column ? (same(access.column, r.column) ? 2 : 0) : 1;
        // Strictly greater: among rules of equal rank the first in kRules wins.
        if (own > rank) {
            rule = &r;
            rank = own;
        }
    }
    // Null when no rule has the kind and table, or only column rules for other columns do.
    return rule;
}

} // namespace

bool writeAllowed(const sql::WriteAccess &access, const SessionRights &rights)
{
    // Admin passes before any other test, schema changes included.
    if (rights.admin)
        return true;
    // A schema change is refused to every other session, whatever the rules say.
    if (access.kind == Kind::Schema)
        return false;
    const WriteRule *rule = ruleFor(access);
    // No matching rule: the write is allowed, since only the tables, kinds and columns listed in
    // kRules are restricted; an insert into D8102, for one, passes here.
    if (!rule)
        return true;
    // Reached only after ruleFor found the sys_user update rule; with the session's ownPassword
    // flag, an update of the password column passes without 911 Modify, while other sys_user
    // columns still need it.
    if (rights.ownPassword && access.kind == Kind::Update && same(access.table, "sys_user") && same(access.column, "password"))
        return true;
    // A rule with a row condition lets the statement through even without its rights; rowAllowed
    // must then judge each changed row, and those rules are enforced only there.
    return holdsAny(rule->rights, rights) || rule->row;
}

// Each table that has a row rule, once, in the spelling of its first rule; rowAllowed allows every
// row of any other table.
QStringList rowRuledTables()
{
    QStringList tables;
    for (const WriteRule &r : kRules)
        if (r.row && !tables.contains(QLatin1String(r.table), Qt::CaseInsensitive))
            tables << QLatin1String(r.table);
    return tables;
}

// A row-level check that goes with writeAllowed: admin passes, and so does any table and kind with
// no row rule.
bool rowAllowed(const sql::RowChange &change, const SessionRights &rights)
{
    if (rights.admin)
        return true;
    // Matches table and kind only; a row rule's column is not compared here.
    const auto ofRow = [&](const WriteRule &r) { return r.kind == change.kind && same(change.table, r.table); };
    // Every row rule of the table and kind is tried, whatever its column, so a sys_log_login
    // update meets both the enddate and the guid rule, each testing ownLoginRecord. The first rule
    // whose condition fails and whose rights are not held refuses the row.
    for (const WriteRule &r : kRules) {
        if (!r.row || !ofRow(r) || r.row(change, rights))
            continue;
        // Without the condition: the rule's rights, or those of the table's
        // writes of every row (who may empty the table may delete a row of it).
        bool held = holdsAny(r.rights, rights);
        // E.g. deleting a D712 bill that is not an unfinished upload passes with 719 Delete, or
        // with 932 or 933 Read through the whole-table D712 delete rule; a sys_log_login update of
        // another user's record has neither and is refused.
        for (const WriteRule &other : kRules)
            held = held || (other.whole && ofRow(other) && holdsAny(other.rights, rights));
        if (!held)
            return false;
    }
    // Every row rule of the table either passed its condition or was covered by rights.
    return true;
}

// Builds one query returning the user's own rights and those of every role they belong to, one row
// per grant, limited to the ruled modules. UNION ALL keeps repeats, which heldRights folds into a
// set. The left join adds the module's own NEW, MODIFY and DELETED columns, null where sys_MODUL
// has no row for it.
QString heldRightsSql(const QString &userId)
{
    QStringList modules;
    for (int m : ruledModuleList())
        modules << QString::number(m);
    // The ascending module list, as "107,197,201,202,…", is built from integers only.
    const QString in = modules.join(QLatin1Char(','));
    // The user code enters the text only as a quoted SQL literal, once for each query branch
    // through %1.
    const QString user = sqltext::QuotedStr(userId);
    return QStringLiteral("SELECT R.*, M.NEW AS MODULE_NEW, M.MODIFY AS MODULE_MODIFY, M.DELETED AS MODULE_DELETED FROM ("
                          "SELECT MOD_ID, READER_ALL, READER_BM, READER_ME, NEW, MODIFY, DELETED, OT2 FROM sys_USER_LIST "
                          "WHERE USER_ID=%1 AND MOD_ID IN (%2) "
                          "UNION ALL SELECT L.MOD_ID, L.READER_ALL, L.READER_BM, L.READER_ME, L.NEW, L.MODIFY, L.DELETED, L.OT2 "
                          "FROM sys_USER_SP_LIST L INNER JOIN sys_USER_SPA A ON L.SP_ID=A.SP_ID "
                          "WHERE A.USER_ID=%1 AND L.MOD_ID IN (%2)) R LEFT JOIN sys_MODUL M ON M.MOD_ID=R.MOD_ID")
        .arg(user, in);
}

std::set<HeldRight> heldRights(const tovix::ResultSet &rows)
{
    std::set<HeldRight> held;
    // A column the result lacks and a null cell both read as absent; the column index is looked up
    // on every call.
    const auto cell = [&](size_t row, const char *column) -> std::optional<QString> {
        const int c = rows.columnIndex(QLatin1String(column));
        if (c < 0 || rows.rows[row][size_t(c)].isNull())
            return std::nullopt;
        return rows.rows[row][size_t(c)].toString();
    };
    // Only the text "1", after trimming, grants; "0", any other text, a blank or a null do not.
    const auto granted = [&](size_t row, const char *column) { return cell(row, column).value_or(QString()).trimmed() == QLatin1String("1"); };
    // The module's own column a blank: the right does not apply to it.
    const auto notApplying = [&](size_t row, const char *column) {
        const std::optional<QString> v = cell(row, column);
        // Only a non-null blank counts, so a null, as from a module with no sys_MODUL row, leaves
        // the read right granting nothing more.
        return v && v->trimmed().isEmpty();
    };
    const int modColumn = rows.columnIndex(QStringLiteral("MOD_ID"));
    // Without a MOD_ID column the loop never runs and the set stays empty.
    for (size_t i = 0; i < rows.rows.size() && modColumn >= 0; ++i) {
        bool ok = false;
        const int module = rows.rows[i][size_t(modColumn)].toString().trimmed().toInt(&ok);
        // A row whose MOD_ID does not parse as an integer is skipped; surrounding blanks are
        // trimmed first.
        if (!ok)
            continue;
        // Any one of the three read columns gives the read right.
        const bool read = granted(i, "READER_ALL") || granted(i, "READER_BM") || granted(i, "READER_ME");
        if (read)
            held.insert({module, Read});
        // E.g. READER_ME "1", NEW "0" and MODULE_NEW "" give Read and New; the same row with
        // MODULE_NEW null gives Read only, and NEW "1" gives New even without read.
        if (granted(i, "NEW") || (read && notApplying(i, "MODULE_NEW")))
            held.insert({module, New});
        if (granted(i, "MODIFY") || (read && notApplying(i, "MODULE_MODIFY")))
            held.insert({module, Modify});
        if (granted(i, "DELETED") || (read && notApplying(i, "MODULE_DELETED")))
            held.insert({module, Delete});
        // Approve depends on OT2 alone, with or without the read right.
        if (granted(i, "OT2")) // the approve right, the tenth
            held.insert({module, Approve});
    }
    // Repeats from a user's own grant and a role's grant of the same right collapse in the set.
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
    // The pattern is anchored at both ends and allows one trailing semicolon, so a batch with any
    // further statement, another SET column or a where clause on another column does not match.
    const QRegularExpressionMatch m = statement.match(batch);
    if (!m.hasMatch())
        return false;
    // The database compares codes without case and trailing blanks.
    const auto code = [](QString s) {
        // Only trailing blanks are dropped; a leading blank stays and must match.
        while (s.endsWith(QLatin1Char(' ')))
            s.chop(1);
        return s.toUpper();
    };
    // Capture 1 is the user_id literal with its quotes. E.g. user_id='ab ' against userId "AB":
    // unquoted gives "ab ", and code turns both into "AB", so it matches. A blank userId never
    // matches, whatever the batch says.
    return !userId.trimmed().isEmpty() && code(unquoted(m.captured(1))) == code(userId);
}

bool isAdministrator(const QString &userId)
{
    // Trimmed and compared without case: " admin " matches, "ADMIN2" does not.
    return userId.trimmed().compare(QLatin1String("ADMIN"), Qt::CaseInsensitive) == 0;
}

} // namespace tovix::dataserver
