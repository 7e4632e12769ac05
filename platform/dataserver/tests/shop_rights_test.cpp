// The operations that can ruin a shop, sent over TCP by a cashier's login (a
// new user's rights, no role): refused with SQL Server's error 229 and nothing
// of the batch written; with the right the programs ask for they run. The
// till's own flows run without any right.
#include "platform/dataserver/client.h"
#include "platform/dataserver/inprocess.h"
#include "platform/dataserver/tcp_server.h"
#include "platform/dataserver/tests/answer_text.h"
#include "tests/support/schema_database/schema_database.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tovix::dataserver;

namespace {

QString md5(const QString &s)
{
    return QString::fromLatin1(QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Md5).toHex());
}

// A closed online bill B1 with a line, an unfinished upload B2 of till 01
// with a line, a sale S1, a daily close, an item with its stock, a member,
// a row in each log (the cashier's login record with guid g001).
const char *const kShop =
    "INSERT INTO D1007 (CK_ID, CK_NAME) VALUES ('01', '总店');"
    "INSERT INTO D1003 (DW_ID, DW_NAME) VALUES ('01', '个');"
    "INSERT INTO D1801 (WL_ID, WL_NAME, CHECK_KC, KC, DJ, MONEY) VALUES ('W1', '商品', 0, 10, 2, 20);"
    "INSERT INTO D1801DW (WL_ID, DW_ID, ABASE, T) VALUES ('W1', '01', 1, 1);"
    "INSERT INTO D1802 (WL_ID, CK_ID, KC) VALUES ('W1', '01', 10);"
    "INSERT INTO D702 (VIPID, VIPNAME) VALUES ('V1', '会员');"
    "INSERT INTO D712 (NOID, CK_ID, ZD_ID, BDATE, USER_ID, S1, T, F, TJ) VALUES ('B1', '01', '01', GETDATE(), '001', 5, 1, 1, 0);"
    "INSERT INTO D712A (NOID, WL_ID, CK_ID, SL, DJ, MONEY) VALUES ('B1', 'W1', '01', 1, 5, 5);"
    "INSERT INTO D712 (NOID, CK_ID, ZD_ID, BDATE, USER_ID, S1, T, F, TJ) VALUES ('B2', '01', '01', GETDATE(), '001', 5, 0, 0, 1);"
    "INSERT INTO D712A (NOID, WL_ID, CK_ID, SL, DJ, MONEY) VALUES ('B2', 'W1', '01', 1, 5, 5);"
    "INSERT INTO D8102 (NOID, CK_ID, BDATE, USER_ID) VALUES ('S1', '01', GETDATE(), '001');"
    "INSERT INTO D713 (NOID, CK_ID, BDATE, USER_ID) VALUES ('10000-01', '01', GETDATE(), '001');"
    "INSERT INTO sys_LOG_ERR (errid, user_id, errormessage) VALUES ('E', '001', 'x');"
    "INSERT INTO sys_LOG_IUD (eid, user_id) VALUES ('Add', '001');"
    "INSERT INTO sys_log_login (user_id, begindate, computer, guid) VALUES ('001', GETDATE(), 'POS:1', 'g001');"
    "INSERT INTO sys_log_login (user_id, begindate, computer, guid) VALUES ('ADMIN', GETDATE(), 'PC', 'g002');";

class ShopRightsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("shop.db"));
        tovix::testing::copySchemaDatabase(
            path, QStringLiteral("INSERT INTO sys_user (USER_ID, USER_NAME, BM_ID, POS_QS, POS, T, PASSWORD) VALUES "
                                 "('001', '收银', '00', '111111111111111111', 1, 1, '%1'), ('ADMIN', '管理员', '00', '0', 0, 1, '%2')")
                      .arg(md5(QStringLiteral("abc")), md5(QStringLiteral("adm"))));
        auto db = tovix::sql::Database::open(path);
        ServiceOptions options;
        options.userCheckSeconds = 0; // a right granted counts from the next call
        server = std::make_unique<InProcessServer>(std::move(db), options);
        ASSERT_TRUE(server->started());
        TcpServerOptions t;
        t.bindAddress = QStringLiteral("127.0.0.1");
        t.port = 0;
        tcp = std::make_unique<TcpServer>(*server->service(), t);
        QString error;
        ASSERT_TRUE(tcp->start(&error)) << error.toStdString();
        for (auto [channel, user, password] : {std::tuple{&cashier, "001", "abc"}, std::tuple{&admin, "ADMIN", "adm"}}) {
            *channel = std::make_unique<TcpChannel>();
            (*channel)->setEndpoint(QStringLiteral("127.0.0.1"), tcp->port());
            Request q;
            q.type = MessageType::Login;
            q.user = QLatin1String(user);
            q.digest = md5(QLatin1String(password)).toUpper();
            q.adapter = QStringLiteral("AA-BB");
            q.computer = QStringLiteral("POS:1");
            ASSERT_TRUE((*channel)->call(q).authenticated) << user;
        }
    }
    void TearDown() override
    {
        if (tcp)
            tcp->stop();
    }
    Response exec(Channel &channel, const QString &sql, const QString &module = QStringLiteral("719"))
    {
        Request q;
        q.type = MessageType::Exec;
        q.moduleId = module;
        q.operation = QStringLiteral("Edit");
        q.key = QStringLiteral("K1");
        q.sql = sql;
        return channel.call(q);
    }
    void asAdmin(const QString &sql)
    {
        const Response r = exec(*admin, sql);
        ASSERT_TRUE(r.ok()) << sql.toStdString() << " -> " << r.text.toStdString();
    }
    QString text(const QString &sql)
    {
        Request q;
        q.type = MessageType::Query;
        q.sql = sql;
        return tovix::dataserver::testing::answerText(admin->call(q));
    }
    // The cashier's own right row of a module, the given columns granted.
    static QString grant(int module, const char *columns)
    {
        const QString list = QLatin1String(columns);
        QStringList granted;
        for (int i = 0; i <= list.count(QLatin1Char(',')); ++i)
            granted << QStringLiteral("'1'");
        return QStringLiteral("INSERT INTO sys_USER_LIST (USER_ID, MOD_ID, %1) VALUES ('001', %2, %3)")
            .arg(list, QString::number(module), granted.join(QLatin1Char(',')));
    }

    QTemporaryDir dir;
    std::unique_ptr<InProcessServer> server;
    std::unique_ptr<TcpServer> tcp;
    std::unique_ptr<TcpChannel> cashier, admin;
};

const char *const kEverything =
    "SELECT (SELECT COUNT(*) FROM D712) AS bills, (SELECT COUNT(*) FROM D712A) AS lines, (SELECT COUNT(*) FROM D8102) AS sales, "
    "(SELECT COUNT(*) FROM D713) AS closes, (SELECT COUNT(*) FROM D702) AS members, (SELECT KC FROM D1801 WHERE WL_ID='W1') AS kc, "
    "(SELECT CK_END_DATE FROM sys_co) AS period, (SELECT param FROM sys_co) AS param, (SELECT t FROM d1999 WHERE mtype=7190) AS d1999, "
    "(SELECT errormessage FROM sys_LOG_ERR WHERE errid='E') AS err, (SELECT MAX(user_id) FROM sys_LOG_IUD WHERE eid='Add') AS iud, "
    "(SELECT COUNT(*) FROM sys_LOG_IUD) AS logged, (SELECT COUNT(*) FROM sys_log_login WHERE enddate IS NULL) AS open_logins, "
    "(SELECT MAX(user_id) FROM sys_log_login WHERE guid='g001') AS login_user, "
    "(SELECT SUM(ISNULL(T, 0)) FROM D8102) AS approved";

// Each rule: refused without the right (error 229, the table and the
// change named, nothing written, no operation log row), run with it.
TEST_F(ShopRightsTest, EachRuinousOperationNeedsItsRight)
{
    const struct {
        const char *name;
        QString sql;
        QString grant; // empty: only ADMIN
        const char *refusal;
    } cases[] = {
        {"clear all documents, without the log statement",
         "DELETE FROM[D8102];DELETE FROM[D712];DELETE FROM[D713];update d1801 set kc = 0, dj = 0, money = 0;",
         grant(932, "READER_ALL"), "拒绝了对对象 'D8102' 的 DELETE 权限。"},
        {"a closed POS bill deleted", "delete from d712 Where (noid='B1')", grant(719, "READER_ALL, DELETED"),
         "拒绝了对对象 'D712' 的 DELETE 权限。"},
        {"a POS bill's line deleted", "delete from d712a Where noid='B1'", grant(719, "READER_ALL, DELETED"),
         "拒绝了对对象 'D712A' 的 DELETE 权限。"},
        {"a month reopened", "UPDATE sys_CO  SET CK_END_DATE = (SELECT DATEADD(m, - 1, DATEADD(mm, DATEDIFF(mm, 0, "
                             "(select CK_END_DATE from sys_CO)), 0))) ",
         grant(242, "READER_ALL"), "拒绝了对对象 'sys_co' 的 UPDATE 权限。"},
        {"the period check off", "update sys_co set param='1,1,6,1,1,1,1,1,1,0,1,99,5,6,1,1,4,1,1,1,0,1,1,无码商品,1,1,1,1,1,0'",
         grant(901, "READER_ALL"), "拒绝了对对象 'sys_co' 的 UPDATE 权限。"},
        {"how the tills' sales move stock", "update d1999 set t=1 where mtype=7190;", grant(901, "READER_ALL"),
         "拒绝了对对象 'd1999' 的 UPDATE 权限。"},
        {"the cost recompute", "EXEC SYS_CBKS", grant(242, "READER_ALL"), "拒绝了对对象 'SYS_CBKS' 的 EXECUTE 权限。"},
        {"a sale approved", "UPDATE D8102 SET T=0 WHERE NOID='S1'; EXEC SYS_APPROVE 'D8102', 'S1', '001', 1",
         grant(202, "READER_ALL, OT2"), "拒绝了对对象 'SYS_APPROVE' 的 EXECUTE 权限。"},
        {"the error log rewritten", "update sys_LOG_ERR set errormessage='改'", QString(),
         "拒绝了对对象 'sys_LOG_ERR' 的 UPDATE 权限。"},
        {"the operation log rewritten", "update sys_log_iud set user_id='ADMIN' where eid='Add'", QString(),
         "拒绝了对对象 'sys_LOG_IUD' 的 UPDATE 权限。"},
        {"another's login record", "update sys_log_login set enddate=getdate() where guid='g002'", QString(),
         "拒绝了对对象 'sys_log_login' 的 UPDATE 权限。"},
        {"the own login record's user", "update sys_log_login set user_id='ADMIN' where guid='g001'", QString(),
         "拒绝了对对象 'sys_log_login' 的 UPDATE 权限。"},
        {"the settings row deleted", "DELETE FROM sys_co", QString(), "拒绝了对对象 'sys_co' 的 DELETE 权限。"},
        {"a sale deleted by the cash sale's right", "delete from D8102 Where NOID='S1'", grant(203, "READER_ALL, DELETED"),
         "拒绝了对对象 'D8102' 的 DELETE 权限。"},
        {"a daily close deleted by its list", "delete from d713 Where (noid='10000-01')", grant(718, "READER_ALL"),
         "拒绝了对对象 'D713' 的 DELETE 权限。"},
        {"every member", "delete from D702;", grant(932, "READER_ALL"), "拒绝了对对象 'D702' 的 DELETE 权限。"},
        {"every item's stock", "update d1801 set kc=0", grant(933, "READER_ALL"), "拒绝了对对象 'D1801' 的 UPDATE 权限。"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        asAdmin(QStringLiteral("DELETE FROM sys_USER_LIST WHERE USER_ID='001'; DELETE FROM D712; DELETE FROM D8102; "
                               "DELETE FROM D713; DELETE FROM D702; DELETE FROM D1802; DELETE FROM D1801DW; DELETE FROM D1801; "
                               "DELETE FROM D1003; DELETE FROM D1007; DELETE FROM sys_LOG_ERR; DELETE FROM sys_LOG_IUD; "
                               "DELETE FROM sys_log_login; UPDATE d1999 SET t=0 WHERE mtype=7190; "
                               "UPDATE sys_co SET param='1,1,6,1,1,1,1,1,1,0,1,99,5,6,1,1,4,1,1,1,1,1,1,无码商品,1,1,1,1,1,0', "
                               "CK_END_DATE='2024-03-01'; IF NOT EXISTS (SELECT 1 FROM sys_co) INSERT INTO sys_co (param) VALUES ('');") +
                QString::fromUtf8(kShop));
        const QString before = text(QString::fromUtf8(kEverything));
        Response r = exec(*cashier, c.sql);
        EXPECT_EQ(r.status, Status::Failed);
        EXPECT_EQ(r.text.toStdString(), c.refusal);
        EXPECT_EQ(r.errorNumber, 229);
        EXPECT_EQ(text(QString::fromUtf8(kEverything)), before) << "nothing of the batch is written";
        if (c.grant.isEmpty()) {
            r = exec(*admin, c.sql);
        } else {
            asAdmin(c.grant);
            r = exec(*cashier, c.sql);
        }
        EXPECT_TRUE(r.ok()) << r.text.toStdString();
        EXPECT_NE(text(QString::fromUtf8(kEverything)), before);
    }
}

// What the till and the back office send in their own flows runs for a
// cashier without any module right: a bill saved online (its stock taken at
// once under d1999 row 7190), the offline upload replacing its unfinished
// bills, the bills closed by the upload, the log-out, the daily close's
// writes, a member's balance, another parameter of the settings row.
TEST_F(ShopRightsTest, TheTillsOwnFlowsNeedNoRight)
{
    asAdmin(QString::fromUtf8(kShop) + QStringLiteral("UPDATE d1999 SET t=1 WHERE mtype=7190;"));
    const struct {
        const char *name;
        QString sql;
    } flows[] = {
        {"a bill saved online",
         "INSERT INTO D712 (NOID, CK_ID, ZD_ID, CLASSID, VIPID, YW_ID, BDATE, USER_ID, NOTE, S1, S2, S3, S4, S5, S6, S7) "
         "VALUES ('B3', '01', '01', '1', NULL, NULL, GETDATE(), '001', '', 5, 0, 0, 0, 0, 5, 0);"
         "INSERT INTO D712A (NOID, XH, WL_ID, ADW, CK_ID, SL, ODJ, DJ, MONEY, ZK, NOTE, VIPF, I) "
         "SELECT 'B3', 1, 'W1', ADW, '01', 2, 5, 5, 10, 1, '', 0, 0 FROM D1801DW WHERE WL_ID='W1';"},
        {"the offline upload", "delete from d712 where F=0 and tj=1 AND (ZD_ID='01');"
                               "if not exists(select noid from d712 where noid='B2')  begin INSERT INTO D712 (NOID, CK_ID, ZD_ID, "
                               "BDATE, USER_ID, S1, T, F, TJ) VALUES ('B2', '01', '01', GETDATE(), '001', 5, 0, 0, 1); end;"
                               "UPDATE D712 SET TJ=1,F=1 WHERE f=0 and (ZD_ID='01');"},
        {"the log-out", "update sys_log_login set guid=null,enddate=GETDATE() where guid='g001'"},
        {"a member's points", "update d702 set vipf=vipf+1 where vipid='V1'"},
        {"the daily close's writes", "INSERT INTO D713 (NOID, CK_ID, BDATE, USER_ID) VALUES ('10001-01', '01', GETDATE(), '001');"
                                     "update d1802 set kc = kc - 1 where ck_id='01' and wl_id='W1';"
                                     "UPDATE D712 SET T=1 WHERE (T=0) and (f=1) and (d712.zd_id='01');"},
        {"another parameter", "update sys_co set param='0,1,6,1,1,1,1,1,1,0,1,99,5,6,1,1,4,1,1,1,1,1,1,无码商品,1,1,1,1,1,0'"},
        {"a sale edited", "UPDATE D8102 SET BDATE=GETDATE(), USER_ID='001' WHERE NOID='S1'"},
    };
    for (const auto &f : flows) {
        SCOPED_TRACE(f.name);
        const Response r = exec(*cashier, f.sql);
        EXPECT_TRUE(r.ok()) << r.text.toStdString();
    }
    EXPECT_EQ(text(QStringLiteral("SELECT NOID, F, TJ FROM D712 ORDER BY NOID")), QStringLiteral("B1,true,false;B2,true,true;B3,true,false"));
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM D712A WHERE NOID='B2'")), QStringLiteral("0")) << "its lines went with it";
    EXPECT_EQ(text(QStringLiteral("SELECT KC FROM D1802 WHERE WL_ID='W1'")), QStringLiteral("7")) << "10, the bill's 2, the close's 1";
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM sys_log_login WHERE guid='g001'")), QStringLiteral("0"));
}

} // namespace
