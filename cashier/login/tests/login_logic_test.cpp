/*
 * Checks the pure login rules and the SQL they build: server and adapter text parsing, the online,
 * repair and offline verdicts, rights read from POS_QS positions, count-card packages, and the
 * login log, registration and password statements. The verdict tests feed hand-built ResultSets
 * from loginRow. The offline, log, registration and password tests run the generated SQL on a real
 * local store or a TestDatabase, so quoting and trimming are judged by what the database returns.
 * kToday is the date server rows are compared against to decide whether the clock must be set.
 */
#include "cashier/login/login_logic.h"
#include "cashier/login/password_logic.h"
#include "cashier/login/registration.h"
#include "cashier/login/tests/local_store.h"
#include "platform/basekit/utils.h"
#include "tests/support/form_testing/test_database.h"
#include "tests/support/qt_printers.h"
#include "tests/support/result_rows.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <utility>

using namespace tovix::cashier;
using tovix::ColumnType;
using tovix::ResultSet;
using tovix::testing::makeLocalStore;
using tovix::testing::rowsOf;
using tovix::testing::runOn;

namespace {

// The login row as the data server gives it, with changes.
ResultSet loginRow(std::vector<std::pair<QString, QVariant>> changes = {})
{
    std::vector<std::pair<QString, QVariant>> fields{
        {"user_id", "01"},        {"user_NAME", "张三"},     {"POS_QS", "111111111111111111"},
        {"PARAM", "1,1,6"},       {"CI", "9001"},           {"CU", "9002"},
        {"CM", "10=90"},          {"zd_id", "101"},         {"zd_name", "1号收银机"},
        {"ck_id", "01"},          {"ck_name", "总店"},       {"db", true},
        {"ZD_T", false},          {"ZD_KEY", "001A2B3C4D5E-"},
        {"serverdate", QDateTime(QDate(2026, 12, 13), QTime(9, 30))},
    };
    for (const auto &[name, value] : changes)
        for (auto &f : fields)
            if (f.first == name)
                f.second = value;
    ResultSet rs;
    std::vector<QVariant> row;
    for (const auto &[name, value] : fields) {
        rs.columns.push_back({name, ColumnType::Text});
        row.push_back(value);
    }
    rs.rows.push_back(row);
    return rs;
}

// This is the same day as the default serverdate, so only rows whose serverdate is changed ask for
// the clock to be set.
const QDate kToday(2026, 12, 13);

} // namespace

TEST(ServerText, HostPortAndStandAlone)
{
    struct Case {
        const char *text;
        bool standAlone;
        const char *host;
        int port;
    };
    const Case cases[] = {
        {"192.168.0.5,9000", false, "192.168.0.5", 9000},
        {"192.168.0.5,80", false, "192.168.0.5", 8601},
        {",80", false, "", 8601},
        {"x,1", true, "127.0.0.1", 8601},
        {"192.168.0.5,1", true, "127.0.0.1", 8601},
        {"server", false, "server", 8601},
        {" server , 9100 ", false, "server", 9100},
        {"server,abc", false, "server", 8601},
        {"server,70000", false, "server", 8601},
        {"server,9000,5", false, "server", 9000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const ServerChoice s = readServerText(c.text, 8601);
        EXPECT_EQ(s.standAlone, c.standAlone);
        EXPECT_EQ(s.host, c.host);
        EXPECT_EQ(s.port, c.port);
    }
}

TEST(AdapterText, EmptyQuotesAndLength)
{
    const QString long39 = QString(39, QLatin1Char('A'));
    // Empty adapter text becomes TOVIX and single quotes are stripped. A 39-character value is cut
    // to 29 characters, while the 26-character text holding two addresses passes unchanged.
    const std::pair<QString, QString> cases[] = {
        {"", "TOVIX"},
        {"00'1A2B'3C4D5E-", "001A2B3C4D5E-"},
        {long39, QString(29, QLatin1Char('A'))},
        {"001A2B3C4D5E-001A2B3C4D5F-", "001A2B3C4D5E-001A2B3C4D5F-"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(loginAdapterText(in), out) << in.toStdString();
}

TEST(LoginVerdict, OnlineOutcomes)
{
    // noRow keeps the columns but has no rows, which the verdict reads as a wrong password. errRow
    // carries only ERRID/ERRMSG, the answer used in the stand-alone case where the server could
    // not start.
    ResultSet noRow = loginRow();
    noRow.rows.clear();
    ResultSet errRow;
    errRow.columns = {{"ERRID", ColumnType::Integer}, {"ERRMSG", ColumnType::Text}};
    errRow.rows = {{qlonglong(1), QStringLiteral("数据库文件打不开")}};
    struct Case {
        const char *name;
        int callResult;
        ResultSet rows;
        bool standAlone;
        LoginStep step;
        QString message;
        bool setClock;
    };
    // The cases show the rules. callResult 0 fails before any row is read. A disabled terminal,
    // given as true or as the text 1, is refused before rights are checked. A missing or empty
    // ZD_KEY asks for registration with no message. A POS_QS whose first position is 0, or which
    // is absent, denies the cashier. setClock follows a serverdate on another day than kToday,
    // even when registration is still needed, but never in stand-alone mode.
    const Case cases[] = {
        {"call failed", 0, loginRow(), false, LoginStep::ConnectFailed, kMsgConnectFailed, false},
        {"server did not start", 1, errRow, true, LoginStep::StartupFailed, startupFailureText("数据库文件打不开"), false},
        {"wrong password", 1, noRow, false, LoginStep::WrongPassword, kMsgWrongPassword, false},
        {"terminal disabled", 1, loginRow({{"ZD_T", true}}), false, LoginStep::TerminalDisabled, kMsgTerminalDisabled, false},
        {"disabled as text", 1, loginRow({{"ZD_T", "1"}}), false, LoginStep::TerminalDisabled, kMsgTerminalDisabled, false},
        {"not registered", 1, loginRow({{"ZD_KEY", QVariant()}}), false, LoginStep::NeedsRegistration, {}, false},
        {"no cashier right", 1, loginRow({{"POS_QS", "011111111111111111"}}), false, LoginStep::NoCashierRight,
         kMsgNoCashierRight, false},
        {"no rights at all", 1, loginRow({{"POS_QS", QVariant()}}), false, LoginStep::NoCashierRight, kMsgNoCashierRight, false},
        {"logged in", 1, loginRow(), false, LoginStep::LoggedIn, {}, false},
        {"server on another day", 1, loginRow({{"serverdate", QDateTime(QDate(2026, 12, 14), QTime(0, 1))}}), false,
         LoginStep::LoggedIn, {}, true},
        {"another day, not registered", 1,
         loginRow({{"serverdate", QDateTime(QDate(2026, 12, 12), QTime(23, 59))}, {"ZD_KEY", ""}}), false,
         LoginStep::NeedsRegistration, {}, true},
        {"stand-alone never sets the clock", 1, loginRow({{"serverdate", QDateTime(QDate(2026, 12, 14), QTime(0, 1))}}),
         true, LoginStep::LoggedIn, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const LoginVerdict v = judgeOnlineLogin(c.callResult, c.rows, c.standAlone, kToday);
        // The step is compared as int, so a failing case prints a number rather than needing a
        // printer for LoginStep.
        EXPECT_EQ(int(v.step), int(c.step));
        EXPECT_EQ(v.message, c.message);
        EXPECT_EQ(v.setClock, c.setClock);
    }
}

TEST(LoginVerdict, RowFieldsAndMessages)
{
    // With the default row, the fields are copied straight from the columns, and hasCountCard is
    // true when CI, CU and CM are filled. clockMessage writes the server date as yyyy-MM-dd.
    const LoginVerdict v = judgeOnlineLogin(1, loginRow(), false, kToday);
    EXPECT_EQ(v.row.userId, "01");
    EXPECT_EQ(v.row.userName, "张三");
    EXPECT_EQ(v.row.zdId, "101");
    EXPECT_EQ(v.row.ckName, "总店");
    EXPECT_TRUE(v.row.db);
    EXPECT_TRUE(v.row.hasCountCard);
    EXPECT_EQ(v.row.cm, "10=90");
    EXPECT_EQ(clockMessage(v.row.serverDate), "本机日期和服务器日期不相符!已将本机日期同步为服务器日期:2026-12-13");

    // The startup text puts the server message E between a fixed heading and a closing line, with
    // CRLF breaks. It must name the tovix-sql init command and contain none of the listed phrases.
    const QString text = startupFailureText("E");
    EXPECT_TRUE(text.startsWith("系统运行错误：\r\nE\r\n请先关闭软件"));
    EXPECT_TRUE(text.endsWith("然后重新运行软件。\r\n"));
    // Advice for this system: no drive letters, no virus scanners.
    for (const char *windows : {":\\", "杀毒", "杀软", "8666", "重新安装"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(windows))) << windows;
    EXPECT_TRUE(text.contains("tovix-sql --db 数据库文件 --init"));
    // Passing true gives the same text without the paragraph that asks the user to close and
    // re-run the program.
    EXPECT_EQ(startupFailureText("E", true), QString(text).remove("请先关闭软件，重新运行一次即可正常运行，如重新运行后还报错误，请按以下方法解决：\r\n"));
}

TEST(LoginVerdict, RepairNeedsPositionSeventeen)
{
    // Repair logins use their own messages: an empty row gives kMsgRepairNeedsRight. Only position
    // 17 of POS_QS counts, so a row with just that position logs in, while a row missing it is
    // refused even with every other right.
    ResultSet noRow = loginRow();
    noRow.rows.clear();
    struct Case {
        int callResult;
        ResultSet rows;
        LoginStep step;
        QString message;
    };
    const Case cases[] = {
        {0, loginRow(), LoginStep::ConnectFailed, kMsgConnectFailed},
        {1, noRow, LoginStep::WrongPassword, kMsgRepairNeedsRight},
        {1, loginRow({{"POS_QS", "111111111111111101"}}), LoginStep::NoCashierRight, kMsgNoRepairRight},
        {1, loginRow({{"POS_QS", "000000000000000010"}}), LoginStep::LoggedIn, {}},
    };
    for (const Case &c : cases) {
        const LoginVerdict v = judgeRepairLogin(c.callResult, c.rows, false);
        EXPECT_EQ(int(v.step), int(c.step)) << c.message.toStdString();
        EXPECT_EQ(v.message, c.message);
    }
}

// The offline login on a local store: no data, wrong password, a user code
// that tries to widen the query, and a good login.
TEST(OfflineLogin, AgainstTheLocalStore)
{
    QTemporaryDir dir;
    auto store = makeLocalStore(dir.filePath("TOVIXZ"));
    const QString md5 = tovix::basekit::GetMD5("pw");
    // judge runs both the login query and the parameters query each time and passes whether the
    // parameters came back empty. This tells NoOfflineData apart from a wrong password on a store
    // that has never been filled.
    auto judge = [&](const QString &user, const QString &password) {
        const ResultSet rows = runOn(*store, offlineLoginSql(user, tovix::basekit::GetMD5(password)));
        const bool noParams = runOn(*store, kLocalParamsSql).rows.empty();
        return judgeOfflineLogin(rows, noParams);
    };

    // Before any insert the parameters query is empty, so even the right password ends as
    // NoOfflineData.
    EXPECT_EQ(judge("01", "pw").message, kMsgNoOfflineData) << "never synchronised";

    // Two users share one password hash, and 02 lacks POS_QS position 1. One parameters row, one
    // warehouse and one enabled terminal complete what an offline row needs.
    runOn(*store, "INSERT INTO SYS_USER (USER_ID, USER_NAME, PASSWORD, T, pos_qs) VALUES ('01', '张三', '" + md5
                      + "', 1, '111111111111111111');"
                        "INSERT INTO SYS_USER (USER_ID, USER_NAME, PASSWORD, T, pos_qs) VALUES ('02', '李四', '" + md5
                      + "', 1, '011111111111111111');"
                        "INSERT INTO SYS_CO VALUES ('1,1,6');"
                        "INSERT INTO D1007 (CK_ID, CK_NAME) VALUES ('01', '总店');"
                        "INSERT INTO D701 (CK_ID, ZD_ID, ZD_NAME, ZD_KEY, DB, T) VALUES ('01', '101', '1号', 'K', 1, 0)");

    struct Case {
        const char *user;
        const char *password;
        LoginStep step;
        QString message;
    };
    // Hashes are compared exactly, so PW fails where pw passes. The quoted user code matches no
    // user, so the quote stays inside the literal instead of widening the WHERE clause.
    const Case cases[] = {
        {"01", "wrong", LoginStep::WrongPassword, kMsgWrongPassword},
        {"01", "PW", LoginStep::WrongPassword, kMsgWrongPassword},
        {"x' or '1'='1' or user_id='", "wrong", LoginStep::WrongPassword, kMsgWrongPassword},
        {"02", "pw", LoginStep::NoCashierRight, kMsgNoCashierRight},
        {"01", "pw", LoginStep::LoggedIn, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.user);
        const LoginVerdict v = judge(c.user, c.password);
        EXPECT_EQ(int(v.step), int(c.step));
        EXPECT_EQ(v.message, c.message);
    }
    // The fields match the rows inserted into SYS_USER, D701, D1007 and SYS_CO.
    const LoginVerdict v = judge("01", "pw");
    EXPECT_EQ(v.row.userName, "张三");
    EXPECT_EQ(v.row.zdId, "101");
    EXPECT_EQ(v.row.ckName, "总店");
    EXPECT_EQ(v.row.param, "1,1,6");
    EXPECT_TRUE(v.row.db);
    EXPECT_FALSE(v.row.hasCountCard) << "offline rows carry no count-card settings";
}

TEST(LoginLog, StatementsRunOnTheLocalStore)
{
    // With the local flag true, both timestamps are written as literals from now; with false, the
    // server's getdate() is used. The computer column is POS: plus the machine name cut to 16
    // characters, 20 in all, as a-very-long-mach shows.
    const QDateTime now(QDate(2026, 12, 13), QTime(8, 5, 9));
    EXPECT_EQ(loginLogInsertSql("01", "till-one", "{G}", true, now),
              "insert into sys_log_login (user_id, begindate, computer, guid) values "
              "('01','2026-12-13 08:05:09','POS:till-one','{G}')");
    EXPECT_EQ(loginLogInsertSql("01", "a-very-long-machine-name", "{G}", false, now),
              "insert into sys_log_login (user_id, begindate, computer, guid) values "
              "('01',getdate(),'POS:a-very-long-mach','{G}')");
    EXPECT_EQ(loginLogCloseSql("{G}", true, now),
              "update sys_log_login set guid=null,enddate='2026-12-13 08:05:09' where guid='{G}'");
    EXPECT_EQ(loginLogCloseSql("{G}", false, now), "update sys_log_login set guid=null,enddate=getdate() where guid='{G}'");

    // This is a round trip on the local store: the quote in o'k must survive. The close sets
    // enddate 60 seconds later and clears guid to NULL, so a second close with the same guid would
    // match nothing.
    QTemporaryDir dir;
    auto store = makeLocalStore(dir.filePath("TOVIXZ"));
    runOn(*store, loginLogInsertSql("o'k", "till", "{G}", true, now));
    runOn(*store, loginLogCloseSql("{G}", true, now.addSecs(60)));
    EXPECT_EQ(rowsOf(runOn(*store, "select user_id, begindate, enddate, computer, guid from sys_log_login")),
              (tovix::testing::Rows{{"o'k", "2026-12-13 08:05:09", "2026-12-13 08:06:09", "POS:till", "NULL"}}));
}

TEST(Rights, EachFlagFromItsPosition)
{
    // kSaleRightPositions holds 1-based POS_QS positions, one per flag. Setting only the i-th
    // position must set only flag i, which also proves no two flags share a position.
    for (size_t i = 0; i < kSaleRightPositions.size(); ++i) {
        QString posQs(18, QLatin1Char('0'));
        posQs[kSaleRightPositions[i] - 1] = QLatin1Char('1');
        const std::array<bool, 16> r = saleRights(posQs);
        for (size_t j = 0; j < r.size(); ++j)
            EXPECT_EQ(r[j], i == j) << "position " << kSaleRightPositions[i] << " flag " << j;
    }
    // The result always has 16 flags, and positions past the end of a short POS_QS read as not
    // granted.
    EXPECT_EQ(saleRights("1").size(), 16u);
    EXPECT_FALSE(saleRights("11")[1]) << "a short POS_QS grants nothing beyond its end";
    // kRightRepair is position 17, index 16 here, so clearing that one character alone removes the
    // right.
    EXPECT_FALSE(posRight(QString(18, QLatin1Char('1')).replace(16, 1, "0"), kRightRepair));
}

TEST(CountCards, PackagesFromFcountM)
{
    using P = std::vector<CountCardPackage>;
    // Lines are count=price, split on CRLF or LF, with blank lines skipped and spaces trimmed. A
    // line without =, or with a non-number on either side, is dropped, and prices may have
    // decimals.
    const std::pair<QString, P> cases[] = {
        {"10=90\r\n20=170", P{{10, 90}, {20, 170}}},
        {"10=90\n\n 5 = 47.5 \n", P{{10, 90}, {5, 47.5}}},
        {"10\r\nx=5\r\n3=y\r\n=4\r\n2=19.9", P{{2, 19.9}}},
        {"", P{}},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(countCardPackages(text), expected) << text.toStdString();
}

TEST(Registration, ChecksAndStatements)
{
    struct Refusal {
        const char *number;
        int warehouses;
        const char *warehouse;
        QString message;
    };
    // Terminal numbers must be exactly three digits after trimming: 12 and 1234 are refused, while
    // 123 with a leading space passes. Zero warehouses gives kMsgNoWarehouses, and with several an
    // empty chosen warehouse is refused. An empty message means accepted.
    const Refusal refusals[] = {
        {"12", 1, "01", kMsgBadTerminalNumber},   {" 12 ", 1, "01", kMsgBadTerminalNumber},
        {"1a2", 1, "01", kMsgBadTerminalNumber},  {"1234", 1, "01", kMsgBadTerminalNumber},
        {"123", 0, "", kMsgNoWarehouses},         {"123", 2, "", kMsgNoTerminalWarehouse},
        {" 123", 2, "01", {}},
    };
    for (const Refusal &r : refusals)
        EXPECT_EQ(registrationRefusal(r.number, r.warehouses, r.warehouse), r.message) << r.number;

    // Single quotes in names are doubled, and the last argument writes db as the text '1'.
    EXPECT_EQ(terminalInsertSql("01", "105", "O'Brien 店", "KEY-", true),
              "insert into d701(CK_ID, ZD_ID, ZD_NAME, ZD_KEY,db, BDATE, EDATE) values "
              "('01','105','O''Brien 店','KEY-','1',getdate(),getdate());");
    // The user id has its quote doubled, inside the branch that lists warehouses from VIEW_CK.
    EXPECT_EQ(warehouseListSql("x'y"),
              "if exists (select top 1 ck_qs from sys_co  where ck_qs=1) select CK_ID, CK_NAME FROM VIEW_CK  "
              "where (user_id='x''y')  else select ck_id,ck_name from d1007 ");
}

// Numbers and seeds as the server's answers give them.
TEST(Registration, ProposalAndSeedOnTheServerSchema)
{
    // TestDatabase carries the server schema, so the real proposal and seed queries run against
    // it.
    tovix::testing::TestDatabase db;
    struct Proposal {
        const char *terminals;
        const char *proposed;
    };
    // Terminal ids are inserted as quoted literals. With none, or only numbers below 100, the
    // proposal is 100; otherwise it is the highest plus one, so 123 gives 124.
    const Proposal proposals[] = {{"", "100"}, {"'057'", "100"}, {"'057','099'", "100"}, {"'057','123'", "124"}};
    for (const Proposal &p : proposals) {
        SCOPED_TRACE(p.terminals);
        db.run("delete from D701");
        for (const QString &t : QString(p.terminals).split(',', Qt::SkipEmptyParts))
            db.run("insert into D701 (ZD_ID, ZD_NAME) values (" + t + ", 'x')");
        EXPECT_EQ(proposedTerminalNumber(db.rows(kNextTerminalSql)), p.proposed);
    }

    // A bill number is the three-digit terminal id followed by an eight-digit counter. The highest
    // for terminal 123 is 12310000041, seeding 10000041, and 124's bill is not counted. A terminal
    // with no bills gets kFirstBillCounter, so its first bill uses counter 10000001.
    db.run("insert into D712 (NOID, ZD_ID) values ('12310000041', '123'), ('12310000007', '123'), ('12410000099', '124')");
    EXPECT_EQ(billCounterSeed(db.rows(highestBillSql("123"))), 10000041);
    EXPECT_EQ(billCounterSeed(db.rows(highestBillSql("125"))), kFirstBillCounter);
    EXPECT_EQ(kFirstBillCounter + 1, 10000001) << "the first bill of a new terminal";

    // The inserted terminal reads back with its quote intact and DB as 1. terminalExistsSql quotes
    // its argument, so the injected text finds nothing.
    db.run(terminalInsertSql("01", "105", "O'Brien 店", "KEY-", true));
    EXPECT_EQ(rowsOf(db.rows("select ZD_NAME, ZD_KEY, DB from D701 where ZD_ID='105'")),
              (tovix::testing::Rows{{"O'Brien 店", "KEY-", "1"}}));
    EXPECT_EQ(db.rows(terminalExistsSql("105")).rows.size(), 1u);
    EXPECT_TRUE(db.rows(terminalExistsSql("10' or '1'='1")).rows.empty());
}

TEST(PasswordChange, EntriesAndStatements)
{
    // New password entries are compared after trimming and without regard to case, so two blank
    // entries agree.
    EXPECT_TRUE(newPasswordsAgree(" abc ", "ABC"));
    EXPECT_FALSE(newPasswordsAgree("abc", "abd"));
    EXPECT_TRUE(newPasswordsAgree("", "  "));

    tovix::testing::TestDatabase db;
    db.run("insert into sys_user (USER_ID, USER_NAME, password, T) values ('0''1', 'q', '" + tovix::basekit::GetMD5("old")
           + "', 1)");
    // passwordCheckSql trims the typed password before hashing and doubles the quote in the user
    // id.
    EXPECT_EQ(db.rows(passwordCheckSql("0'1", " old ")).rows.size(), 1u);
    EXPECT_TRUE(db.rows(passwordCheckSql("0'1", "wrong")).rows.empty());
    // The update hashes the trimmed new password and matches only the row whose stored hash equals
    // the trimmed old one.
    EXPECT_EQ(passwordUpdateSql("01", " old", "new "),
              "UPDATE SYS_USER SET SYS_USER.PASSWORD='" + tovix::basekit::GetMD5("new")
                  + "' WHERE (SYS_USER.USER_ID='01') and (SYS_USER.PASSWORD='" + tovix::basekit::GetMD5("old") + "')");
    db.run(passwordUpdateSql("0'1", "old", "new"));
    EXPECT_EQ(db.value("select password from sys_user where user_id='0''1'"), tovix::basekit::GetMD5("new"));
}
