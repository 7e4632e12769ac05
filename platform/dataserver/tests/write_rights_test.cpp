// The rights the server keeps: the rule table read case by case, the rights
// read from the database's rows and the own-password statement.
#include "platform/dataserver/write_rights.h"

#include <gtest/gtest.h>
#include <map>

using namespace tovix::dataserver;
using Kind = tovix::sql::WriteAccess::Kind;

namespace {

SessionRights holding(std::initializer_list<HeldRight> held)
{
    SessionRights r;
    r.held = held;
    return r;
}

struct RuleCase {
    const char *name;
    Kind kind;
    const char *table;
    const char *column;
    SessionRights rights;
    bool allowed;
    bool whole = false; // the statement writes every row of the table
};

const RuleCase kRuleCases[] = {
    {"documents are the programs' business", Kind::Insert, "D8102", "", {}, true},
    {"a user needs the user module's add", Kind::Insert, "SYS_USER", "", {}, false},
    {"the user module's add", Kind::Insert, "sys_user", "", holding({{911, ModuleRight::New}}), true},
    {"its read is not enough", Kind::Update, "sys_user", "T", holding({{911, ModuleRight::Read}}), false},
    {"the user module's modify", Kind::Update, "sys_user", "T", holding({{911, ModuleRight::Modify}}), true},
    {"a user deleted with its rights", Kind::Delete, "sys_USER_LIST", "", holding({{911, ModuleRight::Delete}}), true},
    {"a role's rights by the user module", Kind::Insert, "sys_USER_SP_LIST", "", holding({{911, ModuleRight::Modify}}), false},
    {"members by the role module", Kind::Insert, "sys_USER_SPA", "", holding({{912, ModuleRight::Modify}}), true},
    {"a new role adds no members", Kind::Insert, "sys_USER_SPA", "", holding({{912, ModuleRight::New}}), false},
    {"warehouse rights by the warehouse card", Kind::Insert, "sys_USER_CK", "", holding({{107, ModuleRight::Modify}}), true},
    {"warehouse rights by another register", Kind::Insert, "sys_USER_CK", "", holding({{108, ModuleRight::Modify}}), false},
    {"the menu order by the settings", Kind::Update, "sys_MODUL", "XH", holding({{901, ModuleRight::Read}}), true},
    {"the numbering not by the settings", Kind::Update, "sys_MODUL", "AUID_FIRST", holding({{901, ModuleRight::Read}}), false},
    {"the numbering by the module table", Kind::Update, "sys_MODUL", "AUID_CLASS", holding({{902, ModuleRight::Read}}), true},
    {"modules only by ADMIN", Kind::Insert, "sys_MODUL", "", holding({{902, ModuleRight::Read}}), false},
    {"the backup folder", Kind::Update, "sys_co", "BACKPATH", {}, false},
    {"the backup folder by the settings", Kind::Update, "sys_co", "BACKPATH", holding({{901, ModuleRight::Read}}), true},
    {"the backup reminder by the settings", Kind::Update, "sys_co", "backday", holding({{901, ModuleRight::Read}}), true},
    {"the backup folder not by the month-end", Kind::Update, "sys_co", "BACKPATH", holding({{242, ModuleRight::Read}}), false},
    {"the menu order not by the month-end", Kind::Update, "sys_MODUL", "XH", holding({{242, ModuleRight::Read}}), false},
    {"the settings add no module", Kind::Insert, "sys_MODUL", "", holding({{901, ModuleRight::Read}}), false},
    {"the settings delete no module", Kind::Delete, "sys_MODUL", "", holding({{901, ModuleRight::Read}}), false},
    {"the backup reminder by the backup module", Kind::Update, "sys_co", "BACKDAY", holding({{931, ModuleRight::Read}}), true},
    {"the company's name", Kind::Update, "sys_co", "co", {}, true},
    {"the stock period", Kind::Update, "sys_co", "CK_END_DATE", {}, false},
    {"the stock period by the month end", Kind::Update, "sys_co", "CK_END_DATE", holding({{242, ModuleRight::Read}}), true},
    {"the stock period by the settings", Kind::Update, "sys_co", "ck_end_date", holding({{901, ModuleRight::Read}}), true},
    {"the stock period by the import", Kind::Update, "sys_co", "CK_END_DATE", holding({{932, ModuleRight::Read}}), true},
    {"the stock period not by the backup", Kind::Update, "sys_co", "CK_END_DATE", holding({{931, ModuleRight::Read}}), false},
    {"the parameters: their rows decide", Kind::Update, "sys_co", "param", {}, true},
    {"the settings row kept", Kind::Delete, "sys_co", "", holding({{901, ModuleRight::Read}, {242, ModuleRight::Read}}), false},
    {"the stock switches", Kind::Update, "d1999", "t", holding({{242, ModuleRight::Read}}), false},
    {"the stock switches by the settings", Kind::Update, "D1999", "t", holding({{901, ModuleRight::Read}}), true},
    {"a switch added", Kind::Insert, "d1999", "", {}, false},
    {"a switch removed", Kind::Delete, "d1999", "", {}, false},
    {"the cost recompute", Kind::Execute, "SYS_CBKS", "", holding({{901, ModuleRight::Read}}), false},
    {"the cost recompute by the month end", Kind::Execute, "sys_cbks", "", holding({{242, ModuleRight::Read}}), true},
    {"a report's procedure", Kind::Execute, "SYS_ZM", "", {}, true},
    {"a document head deleted", Kind::Delete, "D8102", "", holding({{201, ModuleRight::Delete}}), false},
    {"by one of its table's modules", Kind::Delete, "D8102", "", holding({{203, ModuleRight::Delete}}), true},
    {"not by that module's modify", Kind::Delete, "D8102", "", holding({{202, ModuleRight::Modify}}), false},
    {"a document head changed", Kind::Update, "D8102", "BDATE", {}, true},
    {"a document line deleted", Kind::Delete, "D8102A", "", {}, true},
    {"every document head", Kind::Delete, "D8102", "", holding({{202, ModuleRight::Delete}}), false, true},
    {"every document head by the initialisation", Kind::Delete, "D8102", "", holding({{932, ModuleRight::Read}}), true, true},
    {"every document line by the carry-forward", Kind::Delete, "d8102a", "", holding({{933, ModuleRight::Read}}), true, true},
    {"every item's stock", Kind::Update, "D1801", "KC", {}, false, true},
    {"one item's stock", Kind::Update, "D1801", "KC", {}, true},
    {"every member", Kind::Delete, "D702", "", {}, false, true},
    {"every unit", Kind::Delete, "D1003", "", {}, true, true},
    {"a POS bill: its rows decide", Kind::Delete, "D712", "", {}, true},
    {"every POS bill", Kind::Delete, "D712", "", holding({{719, ModuleRight::Delete}}), false, true},
    {"a daily-close document", Kind::Delete, "D713", "", holding({{719, ModuleRight::Delete}}), false},
    {"a daily-close document by its list", Kind::Delete, "D713", "", holding({{718, ModuleRight::Delete}}), true},
    {"a daily close written", Kind::Insert, "D713", "", {}, true},
    {"the error log rewritten", Kind::Update, "sys_LOG_ERR", "errormessage", holding({{921, ModuleRight::Delete}, {932, ModuleRight::Read}}), false},
    {"the operation log rewritten", Kind::Update, "sys_LOG_IUD", "user_id", holding({{922, ModuleRight::Delete}}), false},
    {"the login log's user", Kind::Update, "sys_log_login", "user_id", {}, false},
    {"a log row written", Kind::Insert, "sys_LOG_ERR", "", {}, true},
    {"the log-out record", Kind::Update, "sys_log_login", "enddate", {}, true},
    {"a log purged without its module", Kind::Delete, "sys_LOG_IUD", "", holding({{921, ModuleRight::Delete}}), false},
    {"a log purged by its module", Kind::Delete, "sys_LOG_IUD", "", holding({{922, ModuleRight::Delete}}), true},
    {"warehouse rights cleared by the initialisation", Kind::Delete, "sys_USER_CK", "", holding({{932, ModuleRight::Read}}), true},
    {"warehouse rights not cleared by another tool", Kind::Delete, "sys_USER_CK", "", holding({{931, ModuleRight::Read}}), false},
    {"the logs cleared by the initialisation", Kind::Delete, "sys_log_login", "", holding({{932, ModuleRight::Read}}), true},
    {"a schema change", Kind::Schema, "D8102", "", holding({{902, ModuleRight::Read}}), false},
    {"ADMIN", Kind::Schema, "sys_USER_LIST", "", SessionRights{.admin = true, .held = {}, .ownPassword = false}, true},
    {"the own password", Kind::Update, "sys_user", "PASSWORD", SessionRights{.admin = false, .held = {}, .ownPassword = true}, true},
    {"not another column with it", Kind::Update, "sys_user", "T", SessionRights{.admin = false, .held = {}, .ownPassword = true}, false},
};

class WriteRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(WriteRules, AllowOnlyWithTheirRights)
{
    const RuleCase &c = GetParam();
    const tovix::sql::WriteAccess access{c.kind, QLatin1String(c.table), QLatin1String(c.column), c.whole};
    EXPECT_EQ(writeAllowed(access, c.rights), c.allowed);
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteRules, ::testing::ValuesIn(kRuleCases), [](const auto &info) {
    std::string n;
    for (const char *p = info.param.name; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

TEST(WriteRules, EveryRuledModuleIsRead)
{
    for (const WriteRule &r : writeRules())
        for (const HeldRight &h : r.rights)
            EXPECT_NE(std::find(ruledModules().begin(), ruledModules().end(), h.module), ruledModules().end())
                << r.table << " " << h.module;
}

TEST(WriteRules, HeldRightsFromTheRows)
{
    tovix::ResultSet rows;
    for (const char *c : {"MOD_ID", "READER_ALL", "READER_BM", "READER_ME", "NEW", "MODIFY", "DELETED"})
        rows.columns.push_back({QLatin1String(c), tovix::ColumnType::Text});
    for (const char *c : {"MODULE_NEW", "MODULE_MODIFY", "MODULE_DELETED"})
        rows.columns.push_back({QLatin1String(c), tovix::ColumnType::Text});
    rows.rows = {{911, "0", "1", "0", "0", "1", "0", "0", "0", "0"},
                 {931, "1", " ", " ", " ", " ", " ", " ", " ", " "},
                 {922, "0", "0", "0", " ", " ", "0", " ", " ", "0"},
                 // a right that does not apply to the module goes with its read
                 {718, "1", "0", "0", " ", " ", " ", " ", " ", " "},
                 {719, "1", "0", "0", " ", " ", "0", " ", " ", "0"},
                 {717, "0", " ", " ", " ", "1", " ", " ", "0", " "}};
    const std::set<HeldRight> expected{{911, ModuleRight::Read},   {911, ModuleRight::Modify}, {931, ModuleRight::Read},
                                       {931, ModuleRight::New},    {931, ModuleRight::Modify}, {931, ModuleRight::Delete},
                                       {718, ModuleRight::Read},   {718, ModuleRight::New},    {718, ModuleRight::Modify},
                                       {718, ModuleRight::Delete}, {719, ModuleRight::Read},   {719, ModuleRight::New},
                                       {719, ModuleRight::Modify}, {717, ModuleRight::Modify}};
    EXPECT_EQ(heldRights(rows), expected);
}

// The rules that look at the row: the period check kept in the parameters,
// the own login record, a till's unfinished upload, a bill's lines with it.
TEST(WriteRules, RowsDecide)
{
    using Values = std::map<QString, QVariant>;
    const auto change = [](Kind kind, const char *table, Values before, Values after, int depth = 0) {
        tovix::sql::RowChange c;
        c.kind = kind;
        c.table = QLatin1String(table);
        c.triggerDepth = depth;
        const auto reader = [](Values v) {
            return [v](const QString &column) {
                for (const auto &[k, x] : v)
                    if (k.compare(column, Qt::CaseInsensitive) == 0)
                        return x;
                return QVariant();
            };
        };
        c.before = reader(std::move(before));
        c.after = reader(std::move(after));
        return c;
    };
    const QString on = QStringLiteral("1,1,6,1,1,1,1,1,1,0,1,99,5,6,1,1,4,1,1,1,1,1,1,无码商品,1,1,1,1,1,0");
    const auto withPlace = [&](int place, const char *value) {
        QStringList places = on.split(QLatin1Char(','));
        places[place] = QLatin1String(value);
        return places.join(QLatin1Char(','));
    };
    const QString off = withPlace(20, "0"), other = withPlace(0, "0");
    SessionRights cashier = holding({});
    cashier.userId = QStringLiteral("001");
    SessionRights settings = holding({{901, ModuleRight::Read}});
    SessionRights bills = holding({{719, ModuleRight::Delete}});
    SessionRights init = holding({{932, ModuleRight::Read}});
    const struct {
        const char *name;
        tovix::sql::RowChange change;
        SessionRights rights;
        bool allowed;
    } cases[] = {
        {"another parameter", change(Kind::Update, "sys_co", {{"param", on}}, {{"param", other}}), cashier, true},
        {"the period check off", change(Kind::Update, "SYS_CO", {{"param", on}}, {{"param", off}}), cashier, false},
        {"the period check cut off", change(Kind::Update, "sys_co", {{"param", on}}, {{"param", "1,1"}}), cashier, true},
        {"the period check moved", change(Kind::Update, "sys_co", {{"param", on}}, {{"param", "," + off}}), cashier, true},
        {"the period check by the settings", change(Kind::Update, "sys_co", {{"param", on}}, {{"param", off}}), settings, true},
        {"the own log-out", change(Kind::Update, "sys_log_login", {{"user_id", "001 "}}, {}), cashier, true},
        {"another's log-out", change(Kind::Update, "sys_log_login", {{"user_id", "ADMIN"}}, {}), cashier, false},
        {"a log-out without a user", change(Kind::Update, "sys_log_login", {{"user_id", QVariant()}}, {}), cashier, false},
        {"an unfinished upload", change(Kind::Delete, "D712", {{"F", 0}, {"TJ", 1}}, {}), cashier, true},
        {"an uploaded bill", change(Kind::Delete, "D712", {{"F", 1}, {"TJ", 1}}, {}), cashier, false},
        {"a bill saved online", change(Kind::Delete, "d712", {{"F", 1}, {"TJ", 0}}, {}), cashier, false},
        {"a bill by the POS bill list", change(Kind::Delete, "D712", {{"F", 1}, {"TJ", 0}}, {}), bills, true},
        {"a bill by the initialisation", change(Kind::Delete, "D712", {{"F", 1}, {"TJ", 0}}, {}), init, true},
        {"the lines of a deleted bill", change(Kind::Delete, "D712A", {}, {}, 1), cashier, true},
        {"a bill's line", change(Kind::Delete, "D712A", {}, {}), cashier, false},
        {"a bill's line by the POS bill list", change(Kind::Delete, "D712A", {}, {}), bills, true},
        {"a bill written", change(Kind::Insert, "D712", {}, {{"F", 1}}), cashier, true},
        {"a bill closed", change(Kind::Update, "D712", {{"T", 0}}, {{"T", 1}}), cashier, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(rowAllowed(c.change, c.rights), c.allowed) << c.name;
    for (const char *t : {"sys_co", "sys_log_login", "D712", "D712A"})
        EXPECT_TRUE(rowRuledTables().contains(QLatin1String(t), Qt::CaseInsensitive)) << t;
}

TEST(WriteRules, OwnPasswordStatement)
{
    const struct {
        const char *sql;
        const char *user;
        bool own;
    } cases[] = {
        {"UPDATE SYS_USER SET SYS_USER.PASSWORD='ab12' WHERE (SYS_USER.USER_ID='01') and (SYS_USER.PASSWORD='cd34')", "01", true},
        {"update sys_user set password='ab12' where user_id='01'", "01", true},
        {"update sys_user set password='ab12' where user_id='01 '", "01", true},
        {"update sys_user set password='ab12' where user_id='admin'", "ADMIN", true},
        {"update sys_user set password='ab12' where user_id='02'", "01", false},
        {"update sys_user set password='ab12' where user_id='01' or user_id='02'", "01", false},
        {"update sys_user set password='ab12' where user_id='01';delete from sys_user", "01", false},
        {"update sys_user set password='x'' where user_id=''01', t=0 where user_id='02'", "01", false},
        {"update sys_user set password='ab12', t=1 where user_id='01'", "01", false},
        {"update sys_user set password='ab12' where user_id=''", "", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isOwnPasswordChange(QString::fromUtf8(c.sql), QString::fromUtf8(c.user)), c.own) << c.sql;
}

} // namespace
