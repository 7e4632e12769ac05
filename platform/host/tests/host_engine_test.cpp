// The host's login and menu through Basekit's data calls and the in-process
// data server, on a database made from the schema files.
#include "platform/basekit/data/dataop.h"
#include "platform/dataserver/inprocess.h"
#include "platform/basekit/u_glo.h"
#include "platform/basekit/utils.h"
#include "platform/host/host_session.h"
#include "platform/sqlserver/engine.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tovix::host;

TEST(HostOnTheDatabase, LoginMenuAndLoginLog)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("shop.db");
    {
        tovix::sql::OpenOptions o;
        o.create = true;
        auto db = tovix::sql::Database::open(path, o);
        db->loadSchema(tovix::sql::findSchemaFiles(TOVIX_SOURCE_DIR));
        const QString pw = tovix::basekit::GetMD5("secret");
        auto s = db->newSession();
        const auto r = s->run(
            "INSERT INTO sys_user (USER_ID, USER_NAME, BM_ID, POS_QS, POS, password) VALUES ('05','李店长','03','1',1,'" +
            pw + "');"
            "INSERT INTO sys_user (USER_ID, USER_NAME, BM_ID, POS_QS, POS, T, password) VALUES ('06','停用','03','1',1,0,'" +
            pw + "');"
            "INSERT INTO d1007 (CK_ID, CK_NAME) VALUES ('01','总店'); INSERT INTO sys_USER_CK VALUES ('05','01',1);"
            "INSERT INTO sys_USER_LIST (USER_ID, MOD_ID, READER_ALL, READER_BM, READER_ME, NEW, MODIFY, DELETED, "
            "PRINTED, EXCEL, OT1, OT2, OT3) SELECT '05', MOD_ID, READER_ALL, READER_BM, READER_ME, NEW, MODIFY, "
            "DELETED, PRINTED, EXCEL, OT1, OT2, OT3 FROM sys_MODUL WHERE MAIN_ID IN (1, 9)");
        ASSERT_TRUE(r.ok) << r.error.toStdString();
    }

    tovix::basekit::resetGlobals();
    HostSettings settings;
    settings.databasePath = path;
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

        tovix::sql::ResultSet log;
        ASSERT_NE(tovix::basekit::opensql(log, "923", "select user_id, enddate from sys_log_login"), 0);
        ASSERT_EQ(log.rows.size(), 1u);
        EXPECT_EQ(log.rows[0][0].toString(), "05");
        EXPECT_TRUE(log.rows[0][1].isNull());
    }
    {
        // After the log-out the row carries its end.
        auto db = tovix::sql::Database::open(path);
        const auto r = db->newSession()->run("select enddate from sys_log_login");
        ASSERT_TRUE(r.ok && r.rows && r.rows->rows.size() == 1);
        EXPECT_FALSE(r.rows->rows[0][0].isNull());
    }
    tovix::basekit::resetDataConnections();
    tovix::basekit::setTDmServer(nullptr);
    tovix::basekit::resetGlobals();
}
