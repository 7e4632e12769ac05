// The call's write check: every change a statement makes, its triggers,
// procedures and EXEC(text) included, is asked before it runs; a refused one
// fails the call with msg 229 and leaves nothing of it.
#include "platform/sqlserver/tests/engine_fixture.h"

using namespace tovix::sql;
using namespace tovix::sql::enginetest;

namespace {

// Refuses every change of sys_USER_CK, the password of SYS_USER and schema
// changes; allows the rest.
bool fixtureCheck(const WriteAccess &a)
{
    if (a.kind == WriteAccess::Kind::Schema)
        return false;
    if (a.table.compare(QLatin1String("sys_USER_CK"), Qt::CaseInsensitive) == 0)
        return false;
    return !(a.kind == WriteAccess::Kind::Update && a.table.compare(QLatin1String("SYS_USER"), Qt::CaseInsensitive) == 0 &&
             a.column.compare(QLatin1String("PASSWORD"), Qt::CaseInsensitive) == 0);
}

CallOptions checked()
{
    CallOptions o;
    o.mayWrite = fixtureCheck;
    return o;
}

struct WriteCase {
    const char *name;
    const char *sql;
    const char *error; // nullptr: the call runs
    std::vector<const char *> setup = {}; // run without a check
};

std::ostream &operator<<(std::ostream &os, const WriteCase &c) { return os << c.name; }

#define MARK "INSERT INTO D1007 (CK_ID, CK_NAME) VALUES ('77', 'w');"
const char *const kGrant = "CREATE PROCEDURE P_GRANT AS INSERT INTO sys_USER_CK VALUES ('U', '01', 1)";
const char *const kTrigger = "CREATE TRIGGER TR_D701_GRANT AFTER INSERT ON D701 BEGIN "
                             "INSERT INTO sys_USER_CK VALUES ('U', NEW.CK_ID, 1); END";

const WriteCase kCases[] = {
    {"InsertRefused", MARK "INSERT INTO sys_USER_CK VALUES ('U', '01', 1)", "拒绝了对对象 'sys_USER_CK' 的 INSERT 权限。"},
    {"DeleteRefused", MARK "DELETE FROM sys_user_ck", "拒绝了对对象 'sys_USER_CK' 的 DELETE 权限。"},
    {"TruncateRefused", MARK "TRUNCATE TABLE sys_USER_CK", "拒绝了对对象 'sys_USER_CK' 的 DELETE 权限。"},
    {"ColumnRefused", MARK "UPDATE SYS_USER SET USER_NAME = 'x', PASSWORD = '' WHERE USER_ID = 'ADMIN'",
     "拒绝了对对象 'SYS_USER' 的 UPDATE 权限。"},
    {"OtherColumnAllowed", MARK "UPDATE SYS_USER SET USER_NAME = 'x' WHERE USER_ID = 'ADMIN'", nullptr},
    {"ProcedureRefused", MARK "EXEC P_GRANT", "拒绝了对对象 'sys_USER_CK' 的 INSERT 权限。", {kGrant}},
    {"TextRefused", MARK "EXEC('INSERT INTO sys_' + 'USER_CK VALUES (''U'', ''01'', 1)')",
     "拒绝了对对象 'sys_USER_CK' 的 INSERT 权限。"},
    {"TriggerRefused", MARK "INSERT INTO D701 VALUES ('9', 'n', '01')", "拒绝了对对象 'sys_USER_CK' 的 INSERT 权限。",
     {kTrigger}},
    {"SchemaChangeRefused", MARK "DROP TABLE sys_USER_CK", "拒绝了对对象 'sys_USER_CK' 的 ALTER 权限。"},
    {"TemporaryTableAllowed", MARK "CREATE TABLE #t (a int) INSERT INTO #t VALUES (1) DROP TABLE #t", nullptr},
    {"TemporaryIdentityTableAllowed",
     MARK "CREATE TABLE #t (r int IDENTITY(1,1) NOT NULL, a int) INSERT INTO #t (a) VALUES (1) "
          "CREATE INDEX IX_t ON #t (a) DROP TABLE #t",
     nullptr},
};

class WriteChecks : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteChecks, RefusedCallLeavesNothing)
{
    const WriteCase &c = GetParam();
    Fixture f;
    for (const char *s : c.setup) {
        const CallResult r = f.run(s);
        ASSERT_TRUE(r.ok) << s << " -> " << r.error.toStdString();
    }
    const Rows before = f.rows("SELECT USER_ID, CK_ID FROM sys_USER_CK ORDER BY USER_ID, CK_ID");
    const CallResult r = f.session->run(QString::fromUtf8(c.sql), checked());
    if (!c.error) {
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(f.rows("SELECT CK_NAME FROM D1007 WHERE CK_ID = '77'"), Rows{{"w"}});
        return;
    }
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.error.toStdString(), c.error);
    EXPECT_EQ(r.errorNumber, 229);
    EXPECT_EQ(f.rows("SELECT COUNT(*) FROM D1007 WHERE CK_ID = '77'"), Rows{{"0"}}) << "nothing of the call stays";
    EXPECT_EQ(f.rows("SELECT USER_ID, CK_ID FROM sys_USER_CK ORDER BY USER_ID, CK_ID"), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteChecks, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<WriteCase> &info) { return std::string(info.param.name); });

// A statement kept from an unchecked call is checked again when a checked
// call runs it, and so is one SQLite prepared again, unchecked, after another
// session added a trigger.
TEST(WriteChecks, KeptStatementsAreCheckedOnEveryCall)
{
    Fixture f;
    const char *grant = "INSERT INTO sys_USER_CK VALUES ('K', '01', 1)";
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(f.run(grant).ok);
        ASSERT_TRUE(f.run("DELETE FROM sys_USER_CK WHERE USER_ID = 'K'").ok);
    }
    CallResult r = f.session->run(QString::fromUtf8(grant), checked());
    EXPECT_EQ(r.errorNumber, 229) << r.error.toStdString();

    const char *terminal = "INSERT INTO D701 VALUES ('91', 'n', '01')";
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(f.session->run(QString::fromUtf8(terminal), checked()).ok);
        ASSERT_TRUE(f.run("DELETE FROM D701 WHERE ZD_ID = '91'").ok);
    }
    auto other = f.db->newSession();
    ASSERT_TRUE(other->run(QString::fromUtf8(kTrigger)).ok);
    // prepared again by an unchecked call first
    ASSERT_TRUE(f.run(terminal).ok);
    ASSERT_TRUE(f.run("DELETE FROM D701 WHERE ZD_ID = '91'; DELETE FROM sys_USER_CK WHERE USER_ID = 'U'").ok);
    r = f.session->run(QString::fromUtf8(terminal), checked());
    EXPECT_EQ(r.error.toStdString(), "拒绝了对对象 'sys_USER_CK' 的 INSERT 权限。");
    EXPECT_EQ(r.errorNumber, 229);
    EXPECT_EQ(f.rows("SELECT COUNT(*) FROM D701 WHERE ZD_ID = '91'"), Rows{{"0"}});
    // An unchecked call still runs it.
    EXPECT_TRUE(f.run(terminal).ok);
}

} // namespace
