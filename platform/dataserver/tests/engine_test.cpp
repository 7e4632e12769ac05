// The server's own statements (login row, operation and error logs, document
// numbers) run on the real engine over a database made from the schema files.
#include "platform/core/clock.h"
#include "platform/dataserver/inprocess.h"
#include "platform/dataserver/tcp_server.h"
#include "platform/dataserver/tests/answer_text.h"
#include "platform/sqltext/sql_literal.h"
#include "tests/support/schema_database/schema_database.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace tovix::dataserver;

namespace {

QString md5(const QString &s)
{
    return QString::fromLatin1(QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Md5).toHex());
}

class EngineServerTest : public ::testing::Test {
protected:
    // document numbers carry the server's date
    tovix::ScopedClock pinned{std::make_shared<tovix::FixedClock>(QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)))};
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("e.db"));
        tovix::testing::copySchemaDatabase(
            path, QStringLiteral("INSERT INTO sys_user (USER_ID, USER_NAME, POS_QS, POS, T, PASSWORD) "
                                 "VALUES ('001', '张三', '111111111111111111', 1, 1, '%1');"
                                 "INSERT INTO sys_user (USER_ID, USER_NAME, BM_ID, T, PASSWORD) "
                                 "VALUES ('ADMIN', '管理员', '00', 1, '%2'), ('002', '李四', '00', 1, '')")
                      .arg(md5(QStringLiteral("abc")), md5(QStringLiteral("adm"))));
        auto db = tovix::sql::Database::open(path);
        ServiceOptions options;
        options.userCheckSeconds = 0; // a right granted counts from the next call
        server = std::make_unique<InProcessServer>(std::move(db), options);
        ASSERT_TRUE(server->started());
        channel = server->connect();
        admin = server->connect();
        Request q;
        q.type = MessageType::Login;
        q.user = QStringLiteral("ADMIN");
        q.digest = md5(QStringLiteral("adm")).toUpper();
        ASSERT_TRUE(admin->call(q).authenticated);
    }
    // A batch of the administrator's, which must run.
    void asAdmin(const QString &sql)
    {
        Request q;
        q.type = MessageType::Exec;
        q.moduleId = QStringLiteral("911");
        q.sql = sql;
        const Response r = admin->call(q);
        ASSERT_TRUE(r.ok()) << sql.toStdString() << " -> " << r.text.toStdString();
    }
    QString text(const QString &sql)
    {
        Request q;
        q.type = MessageType::Query;
        q.sql = sql;
        return tovix::dataserver::testing::answerText(admin->call(q));
    }
    Response call(MessageType type, const QString &sql = {}, const QString &op = {}, const QString &mod = QStringLiteral("202"))
    {
        Request q;
        q.type = type;
        q.moduleId = mod;
        q.sql = sql;
        q.operation = op;
        q.key = QStringLiteral("K1");
        return channel->call(q);
    }
    Response login(const QString &password)
    {
        Request q;
        q.type = MessageType::Login;
        q.user = QStringLiteral("001");
        q.digest = md5(password).toUpper();
        q.adapter = QStringLiteral("AA-BB");
        q.computer = QStringLiteral("POS:1");
        return channel->call(q);
    }

    QTemporaryDir dir;
    std::unique_ptr<InProcessServer> server;
    std::unique_ptr<Channel> channel;
    std::unique_ptr<Channel> admin;
};

TEST_F(EngineServerTest, LoginLogsAndNumbers)
{
    EXPECT_FALSE(login(QStringLiteral("x")).authenticated);
    Response l = login(QStringLiteral("abc"));
    ASSERT_TRUE(l.ok()) << l.text.toStdString();
    ASSERT_TRUE(l.authenticated);
    const auto &rs = *l.rows;
    for (const char *name : {"user_id", "user_NAME", "POS_QS", "PARAM", "zd_id", "ZD_KEY", "serverdate"})
        EXPECT_GE(rs.columnIndex(QString::fromLatin1(name)), 0) << name;
    EXPECT_EQ(rs.rows[0][size_t(rs.columnIndex(QStringLiteral("user_NAME")))].toString(), QStringLiteral("张三"));

    EXPECT_EQ(call(MessageType::Exec, QStringLiteral("UPDATE D1008 SET BM_NAME='系统管理' WHERE BM_ID='00'"),
                   QStringLiteral("CopyAdd"))
                  .text,
              QStringLiteral("Y"));
    Response bad = call(MessageType::Exec, QStringLiteral("UPDATE nowhere SET x=1"), QStringLiteral("Edit"));
    EXPECT_EQ(bad.status, Status::Failed);
    Response logs = call(MessageType::Query, QStringLiteral("SELECT (SELECT COUNT(*) FROM sys_LOG_IUD WHERE eid='Copy') AS I, "
                                                            "(SELECT COUNT(*) FROM sys_LOG_ERR WHERE errid='Edit') AS E"));
    ASSERT_TRUE(logs.ok()) << logs.text.toStdString();
    EXPECT_EQ(logs.rows->rows[0][0].toInt(), 1);
    EXPECT_EQ(logs.rows->rows[0][1].toInt(), 1);

    Request n;
    n.type = MessageType::NextNumber;
    n.moduleId = QStringLiteral("202");
    const QString month = QStringLiteral("2403"); // the service's clock
    EXPECT_EQ(channel->call(n).text, QStringLiteral("XCH") + month + QStringLiteral("0001"));
    EXPECT_EQ(channel->call(n).text, QStringLiteral("XCH") + month + QStringLiteral("0002"));
}

// Item numbers (module 101: category + serial) skip the numbers the items
// already carry; codes of another length or not all digits do not count.
TEST_F(EngineServerTest, ItemNumbersSkipThoseAlreadyTaken)
{
    ASSERT_TRUE(login(QStringLiteral("abc")).authenticated);
    for (const char *id : {"01000001", "01000007", "0100001X", "010000123", "0100ZZZZ", "02000050", "1000099"})
        ASSERT_TRUE(call(MessageType::Exec, QStringLiteral("INSERT INTO D1801 (WL_ID, WL_NAME) VALUES ('%1', 'x')")
                                                .arg(QLatin1String(id)))
                        .ok());
    auto next = [&](const QString &group, int digits) {
        Request n;
        n.type = MessageType::NextNumber;
        n.moduleId = QStringLiteral("101");
        n.group = group;
        n.digits = digits;
        return channel->call(n).text;
    };
    const struct {
        const char *group;
        int digits;
        const char *number;
    } cases[] = {
        {"01", 6, "01000008"}, {"01", 6, "01000009"}, {"02", 6, "02000051"},
        {"03", 6, "03000001"}, {"1", 6, "1000100"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(next(QString::fromLatin1(c.group), c.digits), QLatin1String(c.number)) << c.group << " " << c.digits;
    // A number typed after the counter moved on is skipped as well.
    ASSERT_TRUE(call(MessageType::Exec, QStringLiteral("INSERT INTO D1801 (WL_ID, WL_NAME) VALUES ('01000020', 'x')")).ok());
    EXPECT_EQ(next(QStringLiteral("01"), 6), QStringLiteral("01000021"));
    EXPECT_EQ(next(QStringLiteral("01"), 7), QStringLiteral("010000124"));
}

// NumberedExec: the number drawn and the batch in one transaction. A batch
// that fails writes nothing and leaves its number for the next call; numbers
// stay unique while other clients draw theirs alongside.
TEST_F(EngineServerTest, NumberedExecDrawsTheNumberWithItsBatch)
{
    ASSERT_TRUE(login(QStringLiteral("abc")).authenticated);
    ASSERT_TRUE(call(MessageType::Exec, QStringLiteral("INSERT INTO D1801 (WL_ID, WL_NAME) VALUES ('01000003', 'x')")).ok());
    auto numbered = [&](Channel &ch, const QString &sql) {
        Request q;
        q.type = MessageType::NumberedExec;
        q.moduleId = QStringLiteral("101");
        q.group = QStringLiteral("01");
        q.digits = 6;
        q.operation = QStringLiteral("Add");
        q.sql = sql;
        return ch.call(q);
    };
    const QString item = QStringLiteral("INSERT INTO D1801 (WL_ID, WL_NAME) VALUES (@NOID, 'n'); "
                                        "INSERT INTO D1801DW (WL_ID, DW_ID, TM) VALUES (@NOID, '01', @NOID)");
    const struct {
        const char *what;
        QString sql;
        Status status;
        const char *number;
    } cases[] = {
        {"after the taken number", item, Status::Ok, "01000004"},
        {"the next", item, Status::Ok, "01000005"},
        {"a failing batch", item + QStringLiteral("; INSERT INTO nowhere VALUES (1)"), Status::Failed, ""},
        {"its number again", item, Status::Ok, "01000006"},
    };
    for (const auto &c : cases) {
        const Response a = numbered(*channel, c.sql);
        EXPECT_EQ(a.status, c.status) << c.what << ": " << a.text.toStdString();
        if (c.status == Status::Ok) {
            EXPECT_EQ(a.text, QLatin1String(c.number)) << c.what;
        }
    }
    auto column = [&](const QString &sql) {
        const Response r = call(MessageType::Query, sql);
        EXPECT_TRUE(r.ok()) << r.text.toStdString();
        QStringList out;
        if (r.rows)
            for (const auto &row : r.rows->rows)
                out << row[0].toString();
        return out;
    };
    const QStringList made{QStringLiteral("01000004"), QStringLiteral("01000005"), QStringLiteral("01000006")};
    EXPECT_EQ(column(QStringLiteral("SELECT WL_ID FROM D1801 WHERE WL_ID > '01000003' ORDER BY WL_ID")), made);
    EXPECT_EQ(column(QStringLiteral("SELECT TM FROM D1801DW ORDER BY TM")), made);
    EXPECT_EQ(column(QStringLiteral("SELECT noid FROM sys_LOG_IUD WHERE eid='Add' ORDER BY noid")), made);
    EXPECT_EQ(column(QStringLiteral("SELECT modparam FROM sys_LOG_ERR")).size(), 1);

    // Four clients, two drawing with their batches and two plain numbers.
    std::vector<std::unique_ptr<Channel>> channels;
    for (int i = 0; i < 4; ++i) {
        channels.push_back(server->connect());
        Request l;
        l.type = MessageType::Login;
        l.user = QStringLiteral("001");
        l.digest = md5(QStringLiteral("abc")).toUpper();
        ASSERT_TRUE(channels.back()->call(l).authenticated);
    }
    std::vector<QStringList> drawn(channels.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < channels.size(); ++i)
        threads.emplace_back([&, i] {
            for (int k = 0; k < 20; ++k) {
                if (i % 2 == 0) {
                    drawn[i] << numbered(*channels[i], QStringLiteral("INSERT INTO D1801 (WL_ID) VALUES (@NOID)")).text;
                } else {
                    Request n;
                    n.type = MessageType::NextNumber;
                    n.moduleId = QStringLiteral("101");
                    n.group = QStringLiteral("01");
                    n.digits = 6;
                    drawn[i] << channels[i]->call(n).text;
                }
            }
        });
    for (auto &t : threads)
        t.join();
    QStringList all;
    for (const auto &d : drawn)
        all << d;
    all.sort();
    all.removeDuplicates();
    ASSERT_EQ(all.size(), 80);
    EXPECT_EQ(all.first(), QStringLiteral("01000007"));
    EXPECT_EQ(all.last(), QStringLiteral("01000086"));
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM D1801 WHERE WL_ID > '01000006'")), QStringList{QStringLiteral("40")});
}

// NumberedExec answers the number its batch stored, or fails and stores
// nothing: a group that a column or a literal would cut is refused (the
// length counted in GBK bytes), so is a batch that gives @NOID a value.
TEST_F(EngineServerTest, NumberedExecAnswersTheNumberItStored)
{
    ASSERT_TRUE(login(QStringLiteral("abc")).authenticated);
    const QString store = QStringLiteral("INSERT INTO sys_LOG_ERR (errid, sqltext) VALUES ('N', @NOID)");
    const struct {
        const char *name;
        QString group;
        QString sql;
        bool ok;
    } cases[] = {
        {"a plain group", QStringLiteral("01"), store, true},
        {"a NUL in the group", QStringLiteral("01") + QChar(0) + QStringLiteral("99"), store, false},
        {"a line break in the group", QStringLiteral("01\n99"), store, false},
        {"120 bytes with the serial", QString(114, QLatin1Char('A')), store, true},
        {"121 bytes with the serial", QString(115, QLatin1Char('A')), store, false},
        {"300 characters", QString(300, QLatin1Char('B')), store, false},
        {"57 Chinese characters and the serial", QString(57, QChar(0x5546)), store, true},
        {"58 Chinese characters and the serial", QString(58, QChar(0x5546)), store, false},
        {"@NOID declared again", QStringLiteral("01"), QStringLiteral("DECLARE @NOID varchar(20) = 'X'; ") + store, false},
        {"@NOID set", QStringLiteral("01"), QStringLiteral("SET @NOID = 'X'; ") + store, false},
        {"@NOID selected into", QStringLiteral("01"), QStringLiteral("DECLARE @A int; SELECT @A = 1, @noid = 'X'; ") + store, false},
        {"@NOID set by an update", QStringLiteral("01"), store + QStringLiteral("; UPDATE sys_LOG_ERR SET @NOID = 'X' WHERE 1 = 0"), false},
        {"@NOID given a procedure's return status", QStringLiteral("01"), QStringLiteral("EXEC @NOID = SYS_DW; ") + store, false},
        {"@NOID set in a block", QStringLiteral("01"), QStringLiteral("IF 1 = 1 BEGIN SET @NOID = 'X' END; ") + store, false},
        {"@NOID compared", QStringLiteral("01"), store + QStringLiteral("; UPDATE D1003 SET DW_NAME = 'm' WHERE DW_ID = 'zz' AND @NOID > ''"), true},
    };
    int stored = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Request q;
        q.type = MessageType::NumberedExec;
        q.moduleId = QStringLiteral("101");
        q.group = c.group;
        q.digits = 6;
        q.operation = QStringLiteral("Add");
        q.sql = c.sql;
        const Response a = channel->call(q);
        EXPECT_EQ(a.ok(), c.ok) << a.text.toStdString();
        const Response r = call(MessageType::Query, QStringLiteral("SELECT sqltext FROM sys_LOG_ERR WHERE errid = 'N' ORDER BY id"));
        ASSERT_TRUE(r.ok() && r.rows) << r.text.toStdString();
        if (!c.ok) {
            EXPECT_EQ(int(r.rows->rows.size()), stored);
            continue;
        }
        ASSERT_EQ(int(r.rows->rows.size()), ++stored);
        EXPECT_EQ(r.rows->rows.back()[0].toString(), a.text);
        EXPECT_TRUE(a.text.startsWith(c.group));
    }
}

// A failed call carries SQL Server's number of its error from the engine to
// the client, in-process and over TCP, for Exec, Query and NumberedExec.
TEST_F(EngineServerTest, FailuresCarrySqlServersNumber)
{
    TcpServerOptions t;
    t.bindAddress = QStringLiteral("127.0.0.1");
    TcpServer tcp(*server->service(), t);
    QString error;
    ASSERT_TRUE(tcp.start(&error)) << error.toStdString();
    TcpChannel remote;
    remote.setEndpoint(QStringLiteral("127.0.0.1"), tcp.port());
    ASSERT_TRUE(login(QStringLiteral("abc")).authenticated);
    Request in;
    in.type = MessageType::Login;
    in.user = QStringLiteral("001");
    in.digest = md5(QStringLiteral("abc")).toUpper();
    ASSERT_TRUE(remote.call(in).authenticated);

    const char *unit = "INSERT INTO D1003 (DW_ID, DW_NAME) VALUES ('01', '箱') ";
    const char *item = "INSERT INTO D1801 (WL_ID, CHECK_KC) VALUES ('W1', 0) ";
    const struct {
        const char *name;
        QString sql;
        int number;
    } cases[] = {
        {"a key taken", QString::fromUtf8(unit) + QString::fromUtf8(unit), 2627},
        {"a NULL key", QStringLiteral("INSERT INTO D1003 (DW_ID) VALUES (NULL)"), 515},
        {"too long for the column", QStringLiteral("INSERT INTO D1003 (DW_ID) VALUES ('001')"), 8152},
        {"RAISERROR", QStringLiteral("RAISERROR('单据已审核,不能作废!', 16, 1)"), 50000},
        {"a rule of the database", QString::fromUtf8(item) + QStringLiteral("INSERT INTO D1802 (WL_ID, CK_ID, KC) VALUES ('W1', '01', -1)"), 50000},
        {"no such table", QStringLiteral("SELECT * FROM D9999"), 208},
        {"a refusal of the translator", QStringLiteral("IF 1 = 1 BREAK"), 135},
        {"a refusal of the executor", QStringLiteral("COMMIT TRAN"), 3902},
    };
    for (const auto &c : cases) {
        for (Channel *ch : {channel.get(), static_cast<Channel *>(&remote)}) {
            SCOPED_TRACE(std::string(c.name) + (ch == channel.get() ? " in-process" : " over TCP"));
            for (MessageType type : {MessageType::Exec, MessageType::Query, MessageType::NumberedExec}) {
                Request q;
                q.type = type;
                q.moduleId = QStringLiteral("101");
                q.group = QStringLiteral("01");
                q.digits = 6;
                q.sql = c.sql;
                const Response a = ch->call(q);
                EXPECT_EQ(a.status, Status::Failed);
                EXPECT_EQ(a.errorNumber, c.number) << a.text.toStdString();
                EXPECT_FALSE(a.text.isEmpty());
            }
        }
    }
    tcp.stop();
}

} // namespace

namespace {

// BACKUP DATABASE needs the backup module's read right, the user's own or a role's.
TEST_F(EngineServerTest, BackupNeedsTheBackupModulesRight)
{
    ASSERT_TRUE(login(QStringLiteral("abc")).authenticated);
    const struct {
        const char *name;
        const char *grant;
        bool allowed;
    } cases[] = {
        {"no rights row", "", false},
        {"a row without a read right", "INSERT INTO sys_USER_LIST (USER_ID, MOD_ID, READER_ALL) VALUES ('001', 931, '0')", false},
        {"another module's right", "INSERT INTO sys_USER_LIST (USER_ID, MOD_ID, READER_ALL) VALUES ('001', 930, '1')", false},
        {"the user's right", "INSERT INTO sys_USER_LIST (USER_ID, MOD_ID, READER_ALL) VALUES ('001', 931, '1')", true},
        {"a role's right",
         "INSERT INTO sys_USER_SP (SP_ID, SP_NAME) VALUES ('R1', '备份'); "
         "INSERT INTO sys_USER_SP_LIST (SP_ID, MOD_ID, READER_ALL) VALUES ('R1', 931, '1'); "
         "INSERT INTO sys_USER_SPA VALUES ('R1', '001')",
         true},
    };
    const QString target = dir.filePath(QStringLiteral("b.bak"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        asAdmin(QStringLiteral("DELETE FROM sys_USER_LIST; DELETE FROM sys_USER_SP_LIST; DELETE FROM sys_USER_SPA; "
                               "DELETE FROM sys_USER_SP"));
        if (*c.grant)
            asAdmin(QString::fromUtf8(c.grant));
        QFile::remove(target);
        const Response r = call(MessageType::Exec, QStringLiteral("BACKUP DATABASE RV TO DISK = ") + tovix::sqltext::QuotedStr(target));
        EXPECT_EQ(r.ok(), c.allowed) << r.text.toStdString();
        EXPECT_EQ(QFile::exists(target), c.allowed);
        if (!c.allowed) {
            EXPECT_TRUE(r.text.contains(QStringLiteral("拒绝了 BACKUP DATABASE 权限"))) << r.text.toStdString();
            EXPECT_EQ(r.errorNumber, 262);
        }
    }
}

// The statements of the system module's forms, sent by a cashier without
// system rights: refused with SQL Server's permission error and nothing of
// the batch written; with the module's right they run.
TEST_F(EngineServerTest, SecurityTablesNeedTheirModulesRights)
{
    ASSERT_TRUE(login(QStringLiteral("abc")).authenticated);
    // The rights' columns, each granted.
    const auto grant = [](int module, const char *columns) {
        const QString list = QLatin1String(columns);
        QStringList granted;
        for (int i = 0; i <= list.count(QLatin1Char(',')); ++i)
            granted << QStringLiteral("'1'");
        return QStringLiteral("INSERT INTO sys_USER_LIST (USER_ID, MOD_ID, %1) VALUES ('001', %2, %3)")
            .arg(list, QString::number(module), granted.join(QLatin1Char(',')));
    };
    const struct {
        const char *name;
        QString sql;
        QString grant; // the right that lets it run
        const char *refusal;
        const char *state; // what the batch changes, read back
    } cases[] = {
        {"a new user", "INSERT INTO sys_USER (USER_ID, USER_NAME,PYM, BM_ID,POS_QS,POS) VALUES('09','x','X','00','0',0);"
                       "delete from  sys_USER_SPA where user_id='09';delete from  sys_USER_ck where user_id='09';",
         grant(911, "NEW"), "拒绝了对对象 'sys_user' 的 INSERT 权限。", "SELECT USER_ID FROM sys_user ORDER BY USER_ID"},
        {"rights of a user", "INSERT INTO sys_USER_LIST (USER_ID, MOD_ID, READER_ALL) VALUES ('001', 931, '1')",
         grant(911, "MODIFY"), "拒绝了对对象 'sys_USER_LIST' 的 INSERT 权限。", "SELECT MOD_ID, READER_ALL FROM sys_USER_LIST WHERE MOD_ID=931"},
        {"a role joined", "insert into sys_USER_SP (SP_ID, SP_NAME, SP_NOTE) VALUES('R9','r','');"
                          "insert into sys_USER_SP_LIST (sp_ID, MOD_ID, READER_ALL) VALUES ('R9',931,'1');"
                          "insert into sys_USER_SPA VALUES ('R9','001');",
         grant(912, "NEW, MODIFY"), "拒绝了对对象 'sys_USER_SP' 的 INSERT 权限。", "SELECT SP_ID FROM sys_USER_SPA"},
        {"another user disabled", "update sys_user set t =0 where user_id='002'", grant(911, "MODIFY"),
         "拒绝了对对象 'sys_user' 的 UPDATE 权限。", "SELECT T FROM sys_user WHERE USER_ID='002'"},
        {"another user's password", "update sys_user set password='0' where user_id='002'", grant(911, "MODIFY"),
         "拒绝了对对象 'sys_user' 的 UPDATE 权限。", "SELECT PASSWORD FROM sys_user WHERE USER_ID='002'"},
        {"warehouse rights", "delete from SYS_USER_CK where ck_id='01' and user_id in ('001');insert into SYS_USER_CK values('001','01',1);",
         grant(107, "MODIFY"), "拒绝了对对象 'sys_USER_CK' 的 DELETE 权限。", "SELECT USER_ID FROM sys_USER_CK"},
        {"the module table", "UPDATE sys_modul SET AUID_FIRST='ZZZ' WHERE MOD_ID=202", grant(902, "READER_ALL"),
         "拒绝了对对象 'sys_MODUL' 的 UPDATE 权限。", "SELECT AUID_FIRST FROM sys_MODUL WHERE MOD_ID=202"},
        {"the menu order", "update SYS_MODUL set xh=-202 where mod_id=202;", grant(901, "READER_ALL"),
         "拒绝了对对象 'sys_MODUL' 的 UPDATE 权限。", "SELECT XH FROM sys_MODUL WHERE MOD_ID=202"},
        {"the backup folder", "update sys_co set backday=3,backpath='/tmp/'", grant(931, "READER_ALL"),
         "拒绝了对对象 'sys_co' 的 UPDATE 权限。", "SELECT BACKPATH, backday FROM sys_co"},
        {"the operation log purged", "delete from sys_log_iud where (wdatetime>='2000-01-01')", grant(922, "DELETED"),
         "拒绝了对对象 'sys_LOG_IUD' 的 DELETE 权限。", "SELECT COUNT(*) FROM sys_LOG_IUD WHERE eid='Seed'"},
        {"the error log purged", "delete from sys_log_err where  (errdatetime>='2000-01-01')", grant(921, "DELETED"),
         "拒绝了对对象 'sys_LOG_ERR' 的 DELETE 权限。", "SELECT COUNT(*) FROM sys_LOG_ERR WHERE errid='Seed'"},
        {"the login log purged", "delete from sys_log_login where (begindate>='2000-01-01')", grant(923, "DELETED"),
         "拒绝了对对象 'sys_log_login' 的 DELETE 权限。", "SELECT COUNT(*) FROM sys_log_login WHERE user_id='Seed'"},
        {"a procedure's write", "EXEC('INSERT INTO sys_' + 'USER_LIST (USER_ID, MOD_ID, NEW) VALUES (''001'', 912, ''1'')')",
         grant(911, "NEW"), "拒绝了对对象 'sys_USER_LIST' 的 INSERT 权限。", "SELECT MOD_ID FROM sys_USER_LIST WHERE MOD_ID=912"},
        {"a table replaced", "DROP TABLE sys_USER_LIST", QString(), "拒绝了对对象 'sys_USER_LIST' 的 ALTER 权限。",
         "SELECT COUNT(*) FROM sys_USER_LIST"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        asAdmin(QStringLiteral("DELETE FROM sys_USER_LIST; DELETE FROM sys_USER_SP_LIST; DELETE FROM sys_USER_SPA; "
                               "DELETE FROM sys_USER_SP; DELETE FROM sys_USER_CK; "
                               "INSERT INTO sys_LOG_IUD (eid) VALUES ('Seed'); INSERT INTO sys_LOG_ERR (errid) VALUES ('Seed'); "
                               "INSERT INTO sys_log_login (user_id, begindate) VALUES ('Seed', GETDATE())"));
        const QString before = text(QString::fromUtf8(c.state));
        const QString logged = text(QStringLiteral("SELECT COUNT(*) FROM sys_LOG_IUD"));
        // The document save that comes first in the batch goes with it.
        const QString batch = QStringLiteral("UPDATE D1008 SET BM_NAME='改' WHERE BM_ID='00';") + c.sql;
        Response r = call(MessageType::Exec, batch, QStringLiteral("Edit"), QStringLiteral("911"));
        EXPECT_EQ(r.status, Status::Failed);
        EXPECT_EQ(r.text.toStdString(), c.refusal);
        EXPECT_EQ(r.errorNumber, 229);
        EXPECT_EQ(text(QString::fromUtf8(c.state)), before) << "nothing of the batch is written";
        EXPECT_EQ(text(QStringLiteral("SELECT BM_NAME FROM D1008 WHERE BM_ID='00'")), QStringLiteral("系统管理"));
        EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM sys_LOG_IUD")), logged);
        if (c.grant.isEmpty())
            continue;
        asAdmin(c.grant);
        r = call(MessageType::Exec, batch, QStringLiteral("Edit"), QStringLiteral("911"));
        EXPECT_TRUE(r.ok()) << r.text.toStdString();
        EXPECT_NE(text(QString::fromUtf8(c.state)), before);
        asAdmin(QStringLiteral("UPDATE D1008 SET BM_NAME='系统管理' WHERE BM_ID='00'; DELETE FROM sys_user WHERE USER_ID='09';"
                               "UPDATE sys_user SET T=1, PASSWORD='' WHERE USER_ID='002'; UPDATE sys_MODUL SET AUID_FIRST='XCH', XH=3 "
                               "WHERE MOD_ID=202"));
    }
}

// What every user may do: log in (the server's own log rows), write the
// till's login and error records, and change the own password with the
// statement of the password dialogs, on the own row only.
TEST_F(EngineServerTest, LoginsLogsAndTheOwnPasswordStayOpen)
{
    ASSERT_TRUE(login(QStringLiteral("abc")).authenticated);
    const QString abc = md5(QStringLiteral("abc")), other = md5(QStringLiteral("new"));
    const struct {
        const char *name;
        QString sql;
        bool allowed;
    } cases[] = {
        {"the login record", "insert into sys_log_login (user_id, begindate, computer, guid) values ('001', GETDATE(), 'POS:1', 'g1')", true},
        {"the log-out record", "update sys_log_login set guid=null,enddate=GETDATE() where guid='g1'", true},
        {"an error record", "INSERT INTO sys_LOG_ERR (errid, modid, user_id) VALUES ('E', 0, '001')", true},
        {"the till's password dialog",
         QStringLiteral("UPDATE SYS_USER SET SYS_USER.PASSWORD='%1' WHERE (SYS_USER.USER_ID='001') and (SYS_USER.PASSWORD='%2')").arg(other, abc),
         true},
        {"the user editor's password dialog", QStringLiteral("update sys_user set password='%1' where user_id='001'").arg(abc), true},
        {"another user's row", QStringLiteral("update sys_user set password='%1' where user_id='ADMIN'").arg(abc), false},
        {"every row", QStringLiteral("update sys_user set password='%1' where user_id='001' or 1=1").arg(abc), false},
        {"more than the password", QStringLiteral("update sys_user set password='%1' where user_id='001';update sys_user set t=0").arg(abc),
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Response r = call(MessageType::Exec, c.sql, QStringLiteral("Edit"), QStringLiteral("911"));
        EXPECT_EQ(r.ok(), c.allowed) << r.text.toStdString();
        if (!c.allowed) {
            EXPECT_EQ(r.errorNumber, 229);
        }
    }
    EXPECT_EQ(text(QStringLiteral("SELECT USER_ID, PASSWORD FROM sys_user ORDER BY USER_ID")),
              QStringLiteral("001,%1;002,;ADMIN,%2").arg(abc, md5(QStringLiteral("adm"))));
    EXPECT_TRUE(login(QStringLiteral("abc")).authenticated);
}

} // namespace
