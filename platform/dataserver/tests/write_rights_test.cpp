// The rights the server keeps: the rule table read case by case, the rights
// read from the database's rows and the own-password statement.
#include "platform/dataserver/write_rights.h"

#include <gtest/gtest.h>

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
    {"the other settings", Kind::Update, "sys_co", "CK_END_DATE", {}, true},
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
    const tovix::sql::WriteAccess access{c.kind, QLatin1String(c.table), QLatin1String(c.column)};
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
    rows.rows = {{911, "0", "1", "0", "0", "1", "0"}, {931, "1", " ", " ", " ", " ", " "}, {922, "0", "0", "0", " ", " ", "0"}};
    const std::set<HeldRight> expected{{911, ModuleRight::Read}, {911, ModuleRight::Modify}, {931, ModuleRight::Read}};
    EXPECT_EQ(heldRights(rows), expected);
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
