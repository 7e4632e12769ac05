// tovix-sql end to end: the program itself, run on a database it creates.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ToolRun {
    int code = -1;
    QString out, err;
};

ToolRun tool(const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(QStringLiteral(TOVIX_SQL_PROGRAM), args);
    if (!p.waitForStarted(10000))
        return {};
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

class ToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        db_ = dir_.filePath("pos.db");
        const ToolRun r = tool({"--db", db_, "--init", "--admin-password", "123456"});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        ASSERT_EQ(r.out, "Y\n");
    }
    QTemporaryDir dir_;
    QString db_;
};

TEST_F(ToolTest, InitCreatesTheSchemaAndRefusesToOverwrite)
{
    EXPECT_TRUE(QFile::exists(db_));
    const ToolRun again = tool({"--db", db_, "--init", "--admin-password", "123456"});
    EXPECT_EQ(again.code, 2);
    EXPECT_TRUE(again.err.contains(db_)) << again.err.toStdString();
    const ToolRun forced = tool({"--db", db_, "--init", "--force", "--admin-password", "654321"});
    EXPECT_EQ(forced.code, 0) << forced.err.toStdString();
    // The administrator exists with the digest of the given password.
    const ToolRun admin = tool({"--db", db_, "-Q", "select user_id from sys_user where password='c33367701511b4f6020ec61ded352059'"});
    EXPECT_EQ(admin.code, 0) << admin.err.toStdString();
    EXPECT_EQ(admin.out, "user_id\nADMIN\n");
    // An empty password from the prompt is refused and no file is left behind.
    const QString other = dir_.filePath("other.db");
    const ToolRun empty = tool({"--db", other, "--init"}, "\n");
    EXPECT_EQ(empty.code, 2);
    EXPECT_FALSE(QFile::exists(other));
}

TEST_F(ToolTest, QueryPrintsHeaderTabSeparatedRowsAndNulls)
{
    const ToolRun w = tool({"--db", db_, "-Q",
                        "insert into D1007 (CK_ID, CK_NAME, CK_GL, OID, PYM) values ('01','总店',NULL,'Z','ZD')"});
    ASSERT_EQ(w.code, 0) << w.err.toStdString();
    EXPECT_EQ(w.out, "Y\n");
    const ToolRun r = tool({"--db", db_, "-Q", "select CK_ID, CK_NAME, CK_GL from D1007 where ck_id='01'"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QString::fromUtf8("CK_ID\tCK_NAME\tCK_GL\n01\t总店\tNULL\n"));
    const ToolRun d = tool({"--db", db_, "-Q", "select convert(datetime,'2024-3-1 8:05') as D"});
    EXPECT_EQ(d.out, "D\n2024-03-01 08:05:00.000\n") << d.err.toStdString();
}

TEST_F(ToolTest, FailingBatchPrintsTheErrorAndExitsOne)
{
    const ToolRun r = tool({"--db", db_, "-Q", "select 1/0"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.contains(QStringLiteral("遇到以零作除数错误"))) << r.err.toStdString();
    const ToolRun missing = tool({"--db", dir_.filePath("none.db"), "-Q", "select 1"});
    EXPECT_EQ(missing.code, 2);
}

TEST_F(ToolTest, ScriptRunsEachGoBatchAndReportsFailures)
{
    const QString script = dir_.filePath("update.sql");
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("insert into D1007 (CK_ID, CK_NAME, OID, PYM) values ('01','总店','Z','ZD')\r\nGO\r\n"
            "insert into D1007 (CK_ID, CK_NAME, OID, PYM) values ('01','重复','Z','CF')\n  go  \n"
            "insert into D1007 (CK_ID, CK_NAME, OID, PYM) values ('02','分店','Z','FD')\ngo\n"
            "select count(*) as n from D1007\n");
    f.close();
    const ToolRun r = tool({"--db", db_, "-i", script});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "Y\nY\nn\n2\n");
    EXPECT_TRUE(r.err.contains("PK_D1007")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("第 2 批"))) << r.err.toStdString();
}

} // namespace
