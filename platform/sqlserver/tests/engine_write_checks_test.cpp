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

// Refuses what writes every row of D1007 (no WHERE, TRUNCATE) and running
// the procedure P_MARK; allows the rest.
bool wholeAndProcedureCheck(const WriteAccess &a)
{
    if (a.kind == WriteAccess::Kind::Execute)
        return a.table.compare(QLatin1String("P_MARK"), Qt::CaseInsensitive) != 0;
    return !(a.whole && a.table.compare(QLatin1String("D1007"), Qt::CaseInsensitive) == 0);
}

struct WriteCase {
    const char *name;
    const char *sql;
    const char *error; // nullptr: the call runs
    std::vector<const char *> setup = {}; // run without a check
    WriteCheck check = fixtureCheck;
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
    // every row of a table, and procedures, by what the check says of them
    {"WholeDeleteRefused", MARK "DELETE FROM D1007", "拒绝了对对象 'D1007' 的 DELETE 权限。", {}, wholeAndProcedureCheck},
    {"WholeTruncateRefused", MARK "TRUNCATE TABLE D1007", "拒绝了对对象 'D1007' 的 DELETE 权限。", {},
     wholeAndProcedureCheck},
    {"WholeUpdateRefused", MARK "UPDATE D1007 SET PYM = 'x'", "拒绝了对对象 'D1007' 的 UPDATE 权限。", {},
     wholeAndProcedureCheck},
    {"WholeDeleteFromItselfRefused", MARK "DELETE D1007 FROM D1007", "拒绝了对对象 'D1007' 的 DELETE 权限。", {},
     wholeAndProcedureCheck},
    {"WholeUpdateInProcedureRefused", MARK "EXEC P_ALL", "拒绝了对对象 'D1007' 的 UPDATE 权限。",
     {"CREATE PROCEDURE P_ALL AS UPDATE D1007 SET OID = OID"}, wholeAndProcedureCheck},
    {"DeleteWithWhereAllowed", MARK "DELETE FROM D1007 WHERE CK_ID = '02'", nullptr, {}, wholeAndProcedureCheck},
    {"UpdateWithWhereAllowed", MARK "UPDATE D1007 SET PYM = 'x' WHERE CK_ID <> ''", nullptr, {},
     wholeAndProcedureCheck},
    {"DeleteByJoinAllowed", MARK "DELETE D1007 FROM D1007 INNER JOIN D701 ON D701.CK_ID = D1007.CK_ID", nullptr, {},
     wholeAndProcedureCheck},
    {"UpdateByJoinAllowed", MARK "UPDATE D1007 SET PYM = 'x' FROM D1007 INNER JOIN D701 ON D701.CK_ID = D1007.CK_ID",
     nullptr, {}, wholeAndProcedureCheck},
    {"WholeDeleteOfOtherTableAllowed", MARK "DELETE FROM D701", nullptr, {}, wholeAndProcedureCheck},
    {"ProcedureRunRefused", MARK "EXEC P_MARK", "拒绝了对对象 'P_MARK' 的 EXECUTE 权限。",
     {"CREATE PROCEDURE P_MARK AS SELECT 1 AS a"}, wholeAndProcedureCheck},
    {"ProcedureInTextRefused", MARK "EXEC('EXEC P_MARK')", "拒绝了对对象 'P_MARK' 的 EXECUTE 权限。",
     {"CREATE PROCEDURE P_MARK AS SELECT 1 AS a"}, wholeAndProcedureCheck},
    {"OtherProcedureAllowed", MARK "EXEC P_OTHER", nullptr, {"CREATE PROCEDURE P_OTHER AS SELECT 1 AS a"},
     wholeAndProcedureCheck},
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
    const Rows warehouses = f.rows("SELECT CK_ID, PYM FROM D1007 ORDER BY CK_ID");
    CallOptions options;
    options.mayWrite = c.check;
    const CallResult r = f.session->run(QString::fromUtf8(c.sql), options);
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
    EXPECT_EQ(f.rows("SELECT CK_ID, PYM FROM D1007 ORDER BY CK_ID"), warehouses);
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
    CallOptions checked;
    checked.mayWrite = fixtureCheck;
    CallResult r = f.session->run(QString::fromUtf8(grant), checked);
    EXPECT_EQ(r.errorNumber, 229) << r.error.toStdString();

    const char *terminal = "INSERT INTO D701 VALUES ('91', 'n', '01')";
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(f.session->run(QString::fromUtf8(terminal), checked).ok);
        ASSERT_TRUE(f.run("DELETE FROM D701 WHERE ZD_ID = '91'").ok);
    }
    auto other = f.db->newSession();
    ASSERT_TRUE(other->run(QString::fromUtf8(kTrigger)).ok);
    // prepared again by an unchecked call first
    ASSERT_TRUE(f.run(terminal).ok);
    ASSERT_TRUE(f.run("DELETE FROM D701 WHERE ZD_ID = '91'; DELETE FROM sys_USER_CK WHERE USER_ID = 'U'").ok);
    r = f.session->run(QString::fromUtf8(terminal), checked);
    EXPECT_EQ(r.error.toStdString(), "拒绝了对对象 'sys_USER_CK' 的 INSERT 权限。");
    EXPECT_EQ(r.errorNumber, 229);
    EXPECT_EQ(f.rows("SELECT COUNT(*) FROM D701 WHERE ZD_ID = '91'"), Rows{{"0"}});
    // An unchecked call still runs it.
    EXPECT_TRUE(f.run(terminal).ok);
}

// The row check: asked for each row of the tables it names, with the row's
// values before and after and whether a trigger changes it; a refused row
// fails the call with msg 229 and nothing of it stays.
struct RowCase {
    const char *name;
    const char *sql;
    const char *error; // nullptr: the call runs
};

std::ostream &operator<<(std::ostream &os, const RowCase &c) { return os << c.name; }

// Warehouse 01 may not change or go; a new one may not be named "bad"; a
// terminal's row may change only through a trigger.
bool fixtureRowCheck(const RowChange &c)
{
    using Kind = WriteAccess::Kind;
    if (c.table.compare(QLatin1String("D701"), Qt::CaseInsensitive) == 0)
        return c.kind == Kind::Insert || c.triggerDepth > 0;
    if (c.kind == Kind::Insert)
        return c.after(QStringLiteral("ck_name")).toString() != QLatin1String("bad") && c.before(QStringLiteral("CK_ID")).isNull();
    return c.before(QStringLiteral("CK_ID")).toString() != QLatin1String("01");
}

const char *const kMoveTerminals = "CREATE TRIGGER TR_D1007_MOVE AFTER UPDATE OF CK_ID ON D1007 BEGIN "
                                   "UPDATE D701 SET CK_ID = NEW.CK_ID WHERE CK_ID = OLD.CK_ID; END";

const RowCase kRowCases[] = {
    {"OtherRowsChange", MARK "UPDATE D1007 SET PYM = 'y' WHERE CK_ID = '02'", nullptr},
    {"UpdateOfRefusedRow", MARK "UPDATE D1007 SET PYM = 'y'", "拒绝了对对象 'D1007' 的 UPDATE 权限。"},
    {"DeleteOfRefusedRow", MARK "DELETE FROM D1007 WHERE CK_ID IN ('02', '01')", "拒绝了对对象 'D1007' 的 DELETE 权限。"},
    {"InsertOfRefusedValue", MARK "INSERT INTO D1007 (CK_ID, CK_NAME) VALUES ('78', 'bad')",
     "拒绝了对对象 'D1007' 的 INSERT 权限。"},
    {"RefusedRowStopsTheBatch",
     MARK "UPDATE D1007 SET PYM = 'y' WHERE CK_ID = '01'; UPDATE D1007 SET PYM = 'z' WHERE CK_ID = '02'",
     "拒绝了对对象 'D1007' 的 UPDATE 权限。"},
    {"RefusedRowInText", MARK "EXEC('DELETE FROM D1007 WHERE CK_ID = ''01''')", "拒绝了对对象 'D1007' 的 DELETE 权限。"},
    {"TriggerRowAllowed", MARK "INSERT INTO D701 VALUES ('7', 'n', '02'); UPDATE D1007 SET CK_ID = '03' WHERE CK_ID = '02'",
     nullptr},
    {"OwnRowOfTriggerTableRefused", MARK "UPDATE D701 SET ZD_NAME = 'x' WHERE ZD_ID = '105'",
     "拒绝了对对象 'D701' 的 UPDATE 权限。"},
};

class RowChecks : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowChecks, RefusedRowLeavesNothing)
{
    const RowCase &c = GetParam();
    Fixture f;
    ASSERT_TRUE(f.run(kMoveTerminals).ok);
    const Rows warehouses = f.rows("SELECT CK_ID, PYM FROM D1007 ORDER BY CK_ID");
    const Rows terminals = f.rows("SELECT ZD_ID, ZD_NAME, CK_ID FROM D701 ORDER BY ZD_ID");
    CallOptions options;
    options.rowTables = {QStringLiteral("d1007"), QStringLiteral("D701")};
    options.mayWriteRow = fixtureRowCheck;
    const CallResult r = f.session->run(QString::fromUtf8(c.sql), options);
    if (!c.error) {
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(f.rows("SELECT CK_NAME FROM D1007 WHERE CK_ID = '77'"), Rows{{"w"}});
        return;
    }
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.error.toStdString(), c.error);
    EXPECT_EQ(r.errorNumber, 229);
    EXPECT_EQ(f.rows("SELECT COUNT(*) FROM D1007 WHERE CK_ID = '77'"), Rows{{"0"}}) << "nothing of the call stays";
    EXPECT_EQ(f.rows("SELECT CK_ID, PYM FROM D1007 ORDER BY CK_ID"), warehouses);
    EXPECT_EQ(f.rows("SELECT ZD_ID, ZD_NAME, CK_ID FROM D701 ORDER BY ZD_ID"), terminals);
    // the session's next call is not stopped by the refusal
    EXPECT_TRUE(f.session->run(QStringLiteral("UPDATE D1007 SET PYM = 'n' WHERE CK_ID = '02'"), options).ok);
}

INSTANTIATE_TEST_SUITE_P(Cases, RowChecks, ::testing::ValuesIn(kRowCases),
                         [](const ::testing::TestParamInfo<RowCase> &info) { return std::string(info.param.name); });

// Only the tables named are asked about.
TEST(RowChecks, TablesNotNamedAreNotAsked)
{
    Fixture f;
    CallOptions options;
    options.rowTables = {QStringLiteral("SYS_USER")};
    int asked = 0;
    options.mayWriteRow = [&](const RowChange &) { return ++asked, false; };
    EXPECT_TRUE(f.session->run(QStringLiteral("UPDATE D1007 SET PYM = 'q'"), options).ok);
    EXPECT_EQ(asked, 0);
    const CallResult r = f.session->run(QStringLiteral("UPDATE SYS_USER SET USER_NAME = 'q'"), options);
    EXPECT_EQ(r.errorNumber, 229) << r.error.toStdString();
    EXPECT_EQ(asked, 1) << "the first refused row stops the rows being asked";
}

} // namespace
