// The host's login and menu through Basekit's data calls and the in-process
// data server, on the schema's own module rows.
#include "platform/basekit/data/dataop.h"
#include "platform/basekit/u_glo.h"
#include "platform/basekit/utils.h"
#include "backoffice/host_session.h"
#include "tests/support/form_testing/test_database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tovix::host;

TEST(HostOnTheDatabase, LoginMenuAndLoginLog)
{
    tovix::basekit::resetGlobals();
    tovix::testing::TestDatabase db;
    const QString pw = tovix::basekit::GetMD5("secret");
    db.run("INSERT INTO sys_user (USER_ID, USER_NAME, BM_ID, POS_QS, POS, password) VALUES ('05','李店长','03','1',1,'" +
           pw + "');"
           "INSERT INTO sys_user (USER_ID, USER_NAME, BM_ID, POS_QS, POS, T, password) VALUES ('06','停用','03','1',1,0,'" +
           pw + "');"
           "INSERT INTO d1007 (CK_ID, CK_NAME) VALUES ('01','总店'); INSERT INTO sys_USER_CK VALUES ('05','01',1);"
           "INSERT INTO sys_USER_LIST (USER_ID, MOD_ID, READER_ALL, READER_BM, READER_ME, NEW, MODIFY, DELETED, "
           "PRINTED, EXCEL, OT1, OT2, OT3) SELECT '05', MOD_ID, READER_ALL, READER_BM, READER_ME, NEW, MODIFY, "
           "DELETED, PRINTED, EXCEL, OT1, OT2, OT3 FROM sys_MODUL WHERE MAIN_ID = 1;"
           // the system modules default to nothing granted: their read right given
           "INSERT INTO sys_USER_LIST (USER_ID, MOD_ID, READER_ALL) SELECT '05', MOD_ID, '1' FROM sys_MODUL WHERE MAIN_ID = 9");

    HostSettings settings;
    settings.databasePath = db.path();
    auto data = makeBasekitData();
    ASSERT_TRUE(data);
    {
        HostSession session(*data, settings);
        EXPECT_EQ(session.login("05", "wrong").status, LoginStatus::Refused);
        EXPECT_EQ(session.login("06", "secret").status, LoginStatus::Refused);
        const LoginCheck ok = session.login("05", "secret");
        ASSERT_EQ(ok.status, LoginStatus::Accepted) << ok.message.toStdString();
        const auto &g = tovix::basekit::U_glo();
        EXPECT_EQ(g.G_UserName, "李店长");
        EXPECT_EQ(g.G_ckid, "01");
        EXPECT_TRUE(g.G_CKCOUNT_C);
        EXPECT_EQ(g.G_QtyFormat, "0.00");

        // Base data and system administration, in the seed's order.
        ASSERT_EQ(session.menu().size(), 2u);
        EXPECT_EQ(session.menu()[0].row.modId, 1);
        EXPECT_EQ(session.menu()[1].row.modId, 9);
        ASSERT_FALSE(session.menu()[0].children.empty());
        EXPECT_EQ(session.menu()[0].children[0].row.modId, 101);

        tovix::ResultSet log;
        ASSERT_NE(tovix::basekit::opensql(log, "923", "select user_id, enddate from sys_log_login"), 0);
        ASSERT_EQ(log.rows.size(), 1u);
        EXPECT_EQ(log.rows[0][0].toString(), "05");
        EXPECT_TRUE(log.rows[0][1].isNull());
    }
    // After the log-out the row carries its end.
    const auto ended = db.rows("select enddate from sys_log_login");
    ASSERT_EQ(ended.rows.size(), 1u);
    EXPECT_FALSE(ended.rows[0][0].isNull());
    tovix::basekit::resetGlobals();
}

// A database file that is not there: the login says which file and how a
// new database is made, as every program does.
TEST(HostOnTheDatabase, MissingDatabaseFileIsNamedWithTheWayToMakeOne)
{
    tovix::basekit::resetGlobals();
    QTemporaryDir dir;
    HostSettings settings;
    settings.databasePath = dir.filePath("shop.db");
    auto data = makeBasekitData();
    ASSERT_TRUE(data);
    HostSession session(*data, settings);
    const LoginCheck refused = session.login("05", "secret");
    EXPECT_NE(refused.status, LoginStatus::Accepted);
    EXPECT_TRUE(refused.message.contains("数据库文件 " + settings.databasePath + " 不存在")) << refused.message.toStdString();
    EXPECT_TRUE(refused.message.contains("tovix-sql --db " + settings.databasePath + " --init"))
        << refused.message.toStdString();
    tovix::basekit::resetGlobals();
}
