#include "platform/basekit/u_glo.h"
#include "platform/basekit/utils.h"
#include "backoffice/host_session.h"
#include "backoffice/tests/host_test_data.h"

#include <gtest/gtest.h>

using namespace tovix::host;
using tovix::host::testing::TestHostData;

namespace {

class HostSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tovix::basekit::resetGlobals();
        const QString pw = tovix::basekit::GetMD5("secret");
        db.run("INSERT INTO sys_user (USER_ID, USER_NAME, BM_ID, POS_QS, T, password) VALUES "
               " ('05','李店长','03','1',1,'" + pw + "'), ('06','停用','03','1',0,'" + pw + "');"
               "DELETE FROM sys_co;"
               "INSERT INTO sys_co (co, param, PriceLen, AmountLen, QtyLen, ck_qs) VALUES ('岚拓','1,1,6',2,2,0,1);"
               "INSERT INTO d1007 (CK_ID, CK_NAME) VALUES ('01','总店'), ('02','分店');"
               "INSERT INTO sys_USER_CK (USER_ID, CK_ID, W) VALUES ('05','02',1);"
               "DELETE FROM sys_MODUL;"
               "INSERT INTO sys_MODUL (MOD_ID, MAIN_ID, XH, CHS_NAME, T, READER_ALL, READER_BM, READER_ME, NEW, "
               " MODIFY, DELETED, PRINTED, EXCEL, OT1, OT2, OT3) VALUES "
               " (1,0,1,'基础资料','1',' ',' ',' ',' ',' ',' ',' ',' ',' ',' ',' '),"
               " (101,1,1,'商品基本资料','1','1','0','0','1','1','1','1','1','1',' ','1'),"
               " (103,1,2,'计量单位资料','1','1','0','0','1','1','1','1','1',' ',' ',' '),"
               " (2,0,2,'销售管理','1',' ',' ',' ',' ',' ',' ',' ',' ',' ',' ',' '),"
               " (201,2,1,'销售订单','1','1','0','0','1','1','1','1','1','1',' ','1');"
               "INSERT INTO sys_USER_LIST (USER_ID, MOD_ID, READER_ALL, READER_BM, READER_ME, NEW, MODIFY, DELETED, "
               " PRINTED, EXCEL, OT1, OT2, OT3) VALUES ('05',103,'1','0','0','0','0','0','1','0',' ',' ',' ');"
               "INSERT INTO sys_USER_SPA (SP_ID, USER_ID) VALUES ('SALES','05');"
               "INSERT INTO sys_USER_SP_LIST (SP_ID, MOD_ID, READER_ALL, READER_BM, READER_ME, NEW, MODIFY, DELETED, "
               " PRINTED, EXCEL, OT1, OT2, OT3) VALUES ('SALES',201,'1','0','0','1','1','0','1','1','1',' ','0');");
    }
    void TearDown() override { tovix::basekit::resetGlobals(); }

    tovix::testing::TestDatabase db;
    TestHostData data{db};
};

} // namespace

TEST_F(HostSessionTest, RefusesWrongPasswordAndDisabledUserAlike)
{
    struct Case {
        QString user, password;
    } cases[] = {{"05", "wrong"}, {"06", "secret"}, {"99", "secret"}, {"05", "SECRET"}};
    for (const Case &c : cases) {
        HostSession s(data, data.settings());
        const LoginCheck r = s.login(c.user, c.password);
        EXPECT_EQ(r.status, LoginStatus::Refused) << c.user.toStdString();
        EXPECT_EQ(r.message, "用户或密码错误,请重新输入!");
        EXPECT_FALSE(s.loggedIn());
        EXPECT_TRUE(tovix::basekit::U_glo().G_UserId.isEmpty());
        EXPECT_FALSE(tovix::basekit::U_glo().floginflag);
    }
    EXPECT_TRUE(db.rows("SELECT * FROM sys_log_login").rows.empty());
}

TEST_F(HostSessionTest, AcceptedLoginFillsGlobalsMenuAndLoginLog)
{
    {
        HostSession s(data, data.settings());
        const LoginCheck r = s.login(" 05 ", "secret");
        ASSERT_EQ(r.status, LoginStatus::Accepted) << r.message.toStdString();
        const auto &g = tovix::basekit::U_glo();
        EXPECT_EQ(g.G_UserId, "05");
        EXPECT_EQ(g.G_UserName, "李店长");
        EXPECT_EQ(g.G_Pwd, tovix::basekit::GetMD5("secret"));
        EXPECT_TRUE(g.G_CHKCK);
        EXPECT_EQ(g.G_ckid, "02");
        EXPECT_EQ(g.G_CkName, "分店");
        EXPECT_EQ(g.G_QtyFormat, "0");
        EXPECT_TRUE(g.floginflag);

        // 101 has no rights row; 103 by the user's own row, 201 by the role.
        ASSERT_EQ(s.menu().size(), 2u);
        EXPECT_EQ(s.menu()[0].row.name, "基础资料");
        ASSERT_EQ(s.menu()[0].children.size(), 1u);
        EXPECT_EQ(s.menu()[0].children[0].row.modId, 103);
        EXPECT_EQ(s.menu()[1].children[0].row.modId, 201);
        EXPECT_EQ(s.menu()[1].children[0].rights.text(), "100110111 0");

        const ResultSet log = db.rows("SELECT user_id, begindate, enddate, guid FROM sys_log_login");
        ASSERT_EQ(log.rows.size(), 1u);
        EXPECT_EQ(log.rows[0][0].toString(), "05");
        EXPECT_FALSE(log.rows[0][1].isNull());
        EXPECT_TRUE(log.rows[0][2].isNull());
        EXPECT_FALSE(log.rows[0][3].toString().isEmpty());
    } // the session ends: log-out
    const ResultSet log = db.rows("SELECT enddate FROM sys_log_login");
    ASSERT_EQ(log.rows.size(), 1u);
    EXPECT_FALSE(log.rows[0][0].isNull());
    EXPECT_FALSE(tovix::basekit::U_glo().floginflag);
    EXPECT_TRUE(tovix::basekit::U_glo().G_UserId.isEmpty());
}

TEST_F(HostSessionTest, ConnectionFailuresAreReported)
{
    {
        HostSession s(data, data.settings());
        EXPECT_EQ(s.login("", "secret").message, "请输入用户号");
    }
    {
        data.loginResult = 0;
        HostSession s(data, data.settings());
        const LoginCheck r = s.login("05", "secret");
        EXPECT_EQ(r.status, LoginStatus::ConnectionFailed);
        EXPECT_EQ(r.message, "连接服务器失败!");
    }
    {
        data.loginResult = 1;
        data.connectOk = false;
        HostSession s(data, data.settings());
        EXPECT_EQ(s.login("05", "secret").status, LoginStatus::ConnectionFailed);
        EXPECT_FALSE(s.loggedIn());
    }
}
