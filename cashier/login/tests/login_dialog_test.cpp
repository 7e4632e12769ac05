/*
 * Drives the till's login dialog and the forms it opens through real widgets, keyboard and mouse
 * events against a throw-away program folder, checking the sale-screen state, globals, settings
 * file, local store and server database each step leaves behind. LoginTest builds the folder,
 * store, server schema and recording clock in SetUp, and its helpers reopen the settings file and
 * local store from disk, so each check reads what the code wrote rather than cached state.
 * FakeMainForm stands in for the sale screen and records the hook calls in order.
 * ScopedModalDriver callbacks drive the nested modal dialogs (registration, network settings,
 * repair) while the outer login blocks on them.
 */
#include "platform/core/clock.h"
#include "cashier/login/after_login.h"
#include "cashier/login/login_logic.h"
#include "cashier/login/registration.h"
#include "cashier/login/tests/local_store.h"
#include "cashier/login/tfrm_db.h"
#include "cashier/login/tlogin.h"
#include "cashier/login/treg_zd.h"
#include "cashier/login/tset_password.h"
#include "cashier/store/sys_global.h"
#include "platform/basekit/data/dataop.h"
#include "platform/basekit/forms/net_dialog.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/utils.h"
#include "platform/data/client_dataset.h"
#include "platform/dataserver/tcp_server.h"
#include "platform/net/tcp_client.h"
#include "platform/os/adapter.h"
#include "platform/os/cipher.h"
#include "platform/os/system_clock.h"
#include "platform/text/ini_file.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/keyed_boxes.h"
#include "platform/widgets/grid/db_grid.h"
#include "tests/support/form_testing/typing.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tovix::cashier;
using tovix::basekit::mrOk;
using tovix::basekit::U_glo;
using tovix::testing::makeLocalStore;
using tovix::testing::Rows;
using tovix::testing::rowsOf;
using tovix::testing::runOn;

namespace {

// Every user added by addUser gets this password's MD5 as its stored password.
const QString kPassword = QStringLiteral("tovix-demo");
// Eighteen places all set; RefusalsLeaveTheDialogOpen and the repair test derive narrower rights
// strings from it by changing single places.
const QString kAllRights = QStringLiteral("111111111111111111");

// Records each sale-screen hook as one text line in calls, in call order, so a test can compare
// the whole sequence; TillState is kept as a plain field the login code writes into.
class FakeMainForm : public MainFormHooks {
public:
    TillState &Till() override { return till; }
    void ResetBill(int mode, bool storeCounter) override
    {
        // The bool argument is formatted as 1 or 0, giving lines such as "ResetBill 0 1".
        calls << QStringLiteral("ResetBill %1 %2").arg(mode).arg(storeCounter);
    }
    void ShowTerminal(const QString &terminalId, const QString &warehouseName) override
    {
        calls << QStringLiteral("ShowTerminal %1 %2").arg(terminalId, warehouseName);
    }
    void ShowUser(const QString &userName) override { calls << QStringLiteral("ShowUser ") + userName; }
    void ShowConnection(bool online) override { calls << QStringLiteral("ShowConnection %1").arg(online); }
    void CreatePaymentDialog() override { calls << QStringLiteral("TS001"); }
    void CreateSettingsDialog() override { calls << QStringLiteral("TS004"); }
    void ApplyLoginState() override { calls << QStringLiteral("ApplyLoginState"); }

    TillState till;
    QStringList calls;
};

// A program folder with its settings file, the local store and its spare,
// the store holder of the till, a server database from the schema behind the
// in-process server (the stand-alone edition) and a recording system clock.
class LoginTest : public tovix::testing::FormTest {
protected:
    // Order matters: the temporary folder must exist before writeMain, the store files before
    // TFrm_Sys_Global is created from that folder, and the recording clock is installed before any
    // login could set the time.
    void SetUp() override
    {
        FormTest::SetUp();
        db = std::make_unique<tovix::testing::TestDatabase>();
        dir = std::make_unique<QTemporaryDir>();
        // NET=1 selects the stand-alone edition; POSNOID=10000041 is the counter that a login
        // turns into BillCounter 10000042.
        writeMain("[sys]\r\nNET=1\r\n[POS]\r\nPOSNOID=10000041\r\n");
        // The spare store is created from the schema and closed at once, so the copy below starts
        // byte-identical to it; the repair test relies on that.
        makeLocalStore(dir->filePath("TOVIXZBACK")).reset();
        QFile::copy(dir->filePath("TOVIXZBACK"), dir->filePath("TOVIXZ"));
        global = std::make_unique<TFrm_Sys_Global>(dir->path());
        global->FormCreate();
        clock = std::make_shared<tovix::os::RecordingSystemClock>();
        oldClock = tovix::os::setSystemClock(clock);
        // Stored below as terminal 101's ZD_KEY, so this machine is recognised as terminal 101
        // unless a test replaces the D701 rows.
        adapter = loginAdapterText(tovix::os::GetAdapterAddress(0));

        db->run("insert into D1007 (CK_ID, CK_NAME) values ('01', '总店'), ('02', '分店')");
        // CI becomes FcountA "9001" and the two CM lines become the VIP_JC entries 10/90 and
        // 20/170 checked after a stand-alone login.
        db->run("update sys_co set param='1,1,6', CI='9001', CU='9002', CM="
                + tovix::basekit::QuotedStr(QStringLiteral("10=90\r\n20=170")));
        addUser("01", kAllRights);
        db->run("insert into sys_USER_CK (USER_ID, CK_ID, W) values ('01', '01', 1), ('01', '02', 1)");
        db->run("insert into D701 (ZD_ID, ZD_NAME, CK_ID, ZD_KEY, DB, T) values ('101', '1号收银机', '01', "
                + tovix::basekit::QuotedStr(adapter) + ", 0, 0)");
    }
    void TearDown() override
    {
        // The previous clock is restored before the globals and databases go, so later tests never
        // see the recording clock.
        tovix::os::setSystemClock(oldClock);
        global.reset();
        db.reset();
        FormTest::TearDown();
    }

    void addUser(const QString &id, const QString &posQs, int t = 1)
    {
        // USER_NAME is "收银员" plus the id, which is the text ShowUser later reports.
        db->run("insert into sys_user (USER_ID, USER_NAME, POS_QS, T, password) values ("
                + tovix::basekit::QuotedStr(id) + ", '收银员" + id + "', " + tovix::basekit::QuotedStr(posQs) + ", "
                + QString::number(t) + ", '" + tovix::basekit::GetMD5(kPassword) + "')");
    }
    // Truncates, so a test can replace the settings written in SetUp.
    void writeMain(const QByteArray &text)
    {
        QFile f(dir->filePath("TOVIX.DLL"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // Returns a fresh reader each time, so checks see what the code under test wrote to disk.
    tovix::text::IniFile main() const { return tovix::text::IniFile(dir->filePath("TOVIX.DLL")); }
    LoginSetup setup() { return LoginSetup{dir->path(), &form, nullptr, {}}; }
    tovix::sql::Database &local() { return *localDb(); }
    // Opens TOVIXZ lazily; tests reset the handle after writing so the login, copy and repair code
    // work on the file without this handle open.
    std::unique_ptr<tovix::sql::Database> &localDb()
    {
        if (!localDb_)
            localDb_ = tovix::sql::Database::open(dir->filePath("TOVIXZ"));
        return localDb_;
    }

    // The time-stamped copies of the store (without their journal files).
    QStringList storeCopies() const
    {
        // The fixed run of single-character wildcards matches names of one exact length, which
        // leaves out journal files carrying an extra suffix.
        return QDir(dir->path()).entryList({"TOVIXZ2?????????????"}, QDir::Files);
    }

    // Types the user and password and presses the online or offline button.
    void logIn(tlogin &f, const QString &user, const QString &password, bool online = true)
    {
        f.usercode->setText(user);
        f.userpassword->setText(password);
        QTest::mouseClick(online ? f.btn_ok : f.btn_ls, Qt::LeftButton);
        // Lets queued events run so the dialog's reaction to the click is finished before the
        // caller checks it.
        settle();
    }

    std::unique_ptr<tovix::testing::TestDatabase> db;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TFrm_Sys_Global> global;
    std::shared_ptr<tovix::os::RecordingSystemClock> clock;
    std::shared_ptr<tovix::os::SystemClock> oldClock;
    QString adapter;
    FakeMainForm form;

private:
    std::unique_ptr<tovix::sql::Database> localDb_;
};

} // namespace

// AfterLogin without a window: the settings file's counter, the rights and
// the till's system parameters.
TEST(AfterLoginState, CounterRightsAndParameters)
{
    struct Case {
        const char *name;
        std::vector<std::pair<int, const char *>> places; // the rest "1"; empty list: PARAM ""
        bool discount, noBarcode, spec, barcodeColumn, weighing;
        const char *prefix;
        int itemDigits, priceDigits, vipf, gparam29;
    };
    // Each case changes only the listed places of a 30-place PARAM; the expectations pin what
    // AfterLogin reads from them, e.g. places 27 "5" and 29 "7" give G_VIPF 5 and GPARAM29 7,
    // while a non-number in 27 leaves G_VIPF at 1 and a non-number or "2" in 29 gives 4.
    const Case cases[] = {
        {"empty PARAM", {}, true, true, true, true, true, "99", 5, 6, 1, 0},
        {"switches off", {{5, "0"}, {6, "0"}, {7, "0"}, {8, "0"}, {10, "0"}}, false, false, false, false, false, "99", 5, 6, 1, 0},
        {"weighing codes", {{11, "28"}, {12, "4"}, {13, "3"}}, true, true, true, true, true, "28", 4, 5, 1, 0},
        {"points and member digits", {{27, "abc"}, {29, "2"}}, true, true, true, true, true, "99", 5, 6, 1, 4},
        {"member digits 7", {{27, "5"}, {29, "7"}}, true, true, true, true, true, "99", 5, 6, 5, 7},
        {"member digits no number", {{29, "x"}}, true, true, true, true, true, "99", 5, 6, 1, 4},
    };
    QTemporaryDir dir;
    {
        QFile f(dir.filePath("TOVIX.DLL"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[POS]\r\nPOSNOID=12345678\r\n");
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Globals are reset each case so one case's parameters cannot leak into the next.
        tovix::basekit::resetGlobals();
        U_glo().g_net = 1;
        U_glo().FcountA = "9001";
        // Of these four lines only "10=90" and "20=170" parse as count and amount, so VIP_JC ends
        // with two entries.
        U_glo().FcountM = "10=90\r\nbad line\r\n20=170\r\n3=x";
        QStringList places(30, "1");
        for (const auto &[i, v] : c.places)
            places[i] = v;
        FakeMainForm form;
        form.till.HotKeyIndex = 2;
        AfterLoginArgs args;
        args.terminalId = "101";
        // An empty places list sends a null PARAM instead of thirty "1"s, which must give the same
        // results as all defaults.
        args.param = c.places.empty() ? QString() : places.join(',');
        args.posQs = "101000000000000001";
        AfterLogin(form, dir.path(), args);
        const TillState &t = form.till;
        // POSNOID 12345678 from the settings file plus one.
        EXPECT_EQ(t.BillCounter, 12345679);
        EXPECT_TRUE(t.MinimizeToTray);
        EXPECT_TRUE(t.RightReprint);
        EXPECT_FALSE(t.RightDrawer);
        EXPECT_TRUE(t.RightChangeDate);
        EXPECT_FALSE(t.CountCardsShown) << "only one count-card item is set";
        ASSERT_EQ(t.VIP_JC.size(), 2u) << "lines that are no count and amount are skipped";
        EXPECT_EQ(t.VIP_JC[0].C, 10);
        EXPECT_EQ(t.VIP_JC[0].M, 90);
        EXPECT_EQ(t.AllowDiscount, c.discount);
        EXPECT_EQ(t.AllowNoBarcode, c.noBarcode);
        EXPECT_EQ(t.SpecColumn, c.spec);
        EXPECT_EQ(U_glo().gwl_id, c.barcodeColumn);
        EXPECT_EQ(t.WeighingOn, c.weighing);
        EXPECT_EQ(t.WeighPrefix, c.prefix);
        EXPECT_EQ(t.WeighItemDigits, c.itemDigits);
        EXPECT_EQ(t.WeighPriceDigits, c.priceDigits);
        EXPECT_EQ(U_glo().G_VIPF, c.vipf);
        EXPECT_EQ(U_glo().GPARAM29, c.gparam29);
        EXPECT_TRUE(U_glo().floginflag);
    }
}

TEST_F(LoginTest, StandAloneLoginSetsUpTheSaleScreen)
{
    tlogin f(setup());
    activate(&f);
    // The stand-alone edition shows this fixed text instead of a server address and hides the
    // offline button.
    EXPECT_EQ(f.n_server->text(), "单机版");
    EXPECT_FALSE(f.btn_ls->isVisible());
    logIn(f, "01", kPassword);
    // On failure prints the last message the dialog showed, to tell why the login did not finish.
    ASSERT_EQ(f.ModalResult(), int(mrOk)) << (texts().empty() ? "" : texts().back().toStdString());
    EXPECT_TRUE(texts().empty());

    const TillState &t = form.till;
    EXPECT_EQ(t.TerminalId, "101");
    EXPECT_EQ(t.BillPrefix, "101");
    EXPECT_EQ(t.WarehouseName, "总店");
    // POSNOID 10000041 written in SetUp plus one.
    EXPECT_EQ(t.BillCounter, 10000042);
    EXPECT_TRUE(t.RightDrawer && t.RightChangeDate);
    EXPECT_FALSE(t.LoginGuid.isEmpty());
    EXPECT_TRUE(t.CountCardsShown);
    ASSERT_EQ(t.VIP_JC.size(), 2u);
    EXPECT_EQ(t.VIP_JC[1].C, 20);
    EXPECT_EQ(t.VIP_JC[1].M, 170);
    // The hooks must come in exactly this order, ending with ApplyLoginState once the rest is
    // shown.
    EXPECT_EQ(form.calls, (QStringList{"ShowTerminal 101 总店", "ShowUser 收银员01", "ShowConnection 1", "ResetBill 0 1",
                                       "TS001", "TS004", "ApplyLoginState"}));
    EXPECT_TRUE(U_glo().floginflag);
    EXPECT_EQ(U_glo().G_UserId, "01");
    EXPECT_EQ(U_glo().FcountA, "9001");
    EXPECT_TRUE(clock->times.empty()) << "the stand-alone edition never sets the clock";

    EXPECT_EQ(main().readString("POS", "POSID"), "101 1号收银机");
    EXPECT_EQ(main().readString("POS", "DB"), "本机未启用【当班】功能!");
    // The stand-alone login writes one log row into the server database, with this login's guid, a
    // computer text starting "POS:" and a begin date.
    EXPECT_EQ(rowsOf(db->rows("select user_id, guid, left(computer, 4), case when begindate is null then 0 else 1 end "
                              "from sys_log_login")),
              (Rows{{"01", t.LoginGuid, "POS:", "1"}}));

    // Closing ends the log row: the query expects its guid cleared and an end date set, and the
    // till's guid is emptied too.
    CloseLoginLog(form.till);
    EXPECT_TRUE(form.till.LoginGuid.isEmpty());
    EXPECT_EQ(db->count("select count(*) from sys_log_login where guid is null and enddate is not null"), 1);
}

TEST_F(LoginTest, RefusalsLeaveTheDialogOpen)
{
    // Differs from kAllRights only in the first place, which the "no cashier right" case expects
    // to be refused.
    addUser("02", "011111111111111111");
    struct Case {
        const char *name;
        const char *user;
        QString password;
        QString message;
        // The field expected to hold focus after the refusal; null skips the focus check.
        QLineEdit *tlogin::*focus;
        const char *setUp;
    };
    // The disabling case is last because its UPDATE stays in the database and would refuse every
    // later case.
    const Case cases[] = {
        {"no user", "", kPassword, kMsgNoUser, &tlogin::usercode, nullptr},
        {"wrong password", "01", "nope", kMsgWrongPassword, &tlogin::userpassword, nullptr},
        {"password in another case", "01", kPassword.toUpper(), kMsgWrongPassword, &tlogin::userpassword, nullptr},
        {"no cashier right", "02", kPassword, kMsgNoCashierRight, nullptr, nullptr},
        {"terminal disabled", "01", kPassword, kMsgTerminalDisabled, nullptr,
         "update D701 set T=1 where ZD_ID='101'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.setUp)
            db->run(c.setUp);
        sink->clear();
        tlogin f(setup());
        activate(&f);
        logIn(f, c.user, c.password);
        EXPECT_NE(f.ModalResult(), int(mrOk));
        EXPECT_EQ(sink->lastText(), c.message);
        if (c.focus) {
            EXPECT_EQ(QApplication::focusWidget(), f.*c.focus);
        }
        EXPECT_FALSE(f.LoginBusy);
        EXPECT_FALSE(U_glo().floginflag);
    }
    // No refused attempt may leave a login row.
    EXPECT_EQ(db->count("select count(*) from sys_log_login"), 0);
}

// Keys typed into the active window, each as a user types it.
void typeKeys(QWidget *window, const QList<QVariant> &keys)
{
    // A string entry is typed one character at a time as Latin-1 key clicks, any other entry is
    // taken as a Qt::Key code; all go to the window, so focus decides which field receives them.
    for (const QVariant &k : keys) {
        if (k.typeId() == QMetaType::QString) {
            for (const QChar ch : k.toString())
                QTest::keyClick(window->windowHandle(), ch.toLatin1());
        } else {
            QTest::keyClick(window->windowHandle(), Qt::Key(k.toInt()));
        }
    }
}

// The cashier logs in by keyboard alone: the focus starts in the user code
// (the proposed "02" selected, so typing replaces it), or in the password
// when the per-user file names the user; Tab and F2 work from the fields.
TEST_F(LoginTest, KeyboardOnlyLogin)
{
    struct Case {
        const char *name;
        QByteArray userFile; // empty: none
        QLineEdit *tlogin::*focus;
        QList<QVariant> keys;
    };
    // User 03 in the third case exists nowhere; the focus still starts in the password, so Backtab
    // is needed to reach the user code.
    const Case cases[] = {
        {"no user proposed", {}, &tlogin::usercode, {"01", int(Qt::Key_Tab), kPassword, int(Qt::Key_F2)}},
        {"the per-user file proposes 01", "[POS]\r\nuser=01\r\n", &tlogin::userpassword, {kPassword, int(Qt::Key_F2)}},
        {"back from the password to the user", "[POS]\r\nuser=03\r\n", &tlogin::userpassword,
         {int(Qt::Key_Backtab), "01", int(Qt::Key_Tab), kPassword, int(Qt::Key_F2)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The per-user file is removed each case so one case's proposal does not carry into the
        // next.
        QFile::remove(dir->filePath("tovix"));
        if (!c.userFile.isEmpty()) {
            QFile f(dir->filePath("tovix"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.userFile);
        }
        U_glo().floginflag = false;
        tlogin f(setup());
        activate(&f);
        EXPECT_EQ(QApplication::focusWidget(), f.*c.focus);
        typeKeys(&f, c.keys);
        settle();
        EXPECT_EQ(f.ModalResult(), int(mrOk)) << (texts().empty() ? "" : texts().back().toStdString());
        EXPECT_EQ(U_glo().G_UserId, "01");
    }
}

// The refusals come up in real message boxes while the attempt runs; Enter,
// Esc and Space close them and the dialog takes the next attempt.
TEST_F(LoginTest, RefusalBoxesCloseWithTheKeyboard)
{
    // a loopback port nobody listens on
    quint16 deadPort = 0;
    {
        // Binding to port 0 lets the system pick a free loopback port; the socket is closed
        // without listening, so connections to that port are refused.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&a), len), 0);
        ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len), 0);
        deadPort = ntohs(a.sin_port);
        ::close(fd);
    }
    tovix::net::TcpClient client;

    struct Case {
        const char *name;
        bool networked;
        QString password;
        QString message;
    };
    const Case cases[] = {
        {"wrong password", false, QStringLiteral("nope"), kMsgWrongPassword},
        {"no server", true, kPassword, kMsgConnectFailed},
    };
    for (const Case &c : cases) {
        // Every refusal is checked with each of the three closing keys.
        for (const int key : {int(Qt::Key_Return), int(Qt::Key_Escape), int(Qt::Key_Space)}) {
            SCOPED_TRACE(std::string(c.name) + " " + QKeySequence(key).toString().toStdString());
            // g_net 0 with a client selects the networked edition; 1 without one the stand-alone.
            U_glo().g_net = c.networked ? 0 : 1;
            U_glo().G_DBTCP = c.networked ? &client : nullptr;
            tlogin f(setup());
            activate(&f);
            if (c.networked)
                f.n_server->setText(QStringLiteral("127.0.0.1,%1").arg(deadPort));
            f.usercode->setText("01");
            f.userpassword->setText(c.password);
            f.userpassword->setFocus();
            {
                // Answers each message box with the given key and records its text; it goes out of
                // scope before settle, so only boxes raised during the F2 attempt are counted.
                tovix::testing::KeyedBoxes boxes(tovix::testing::KeyedBoxes::Keys{{key}});
                QTest::keyClick(f.windowHandle(), Qt::Key_F2);
                ASSERT_EQ(boxes.boxes().size(), 1u);
                EXPECT_EQ(boxes.boxes().front().text, c.message);
                EXPECT_TRUE(boxes.boxes().front().closedByKeys);
            }
            settle();
            EXPECT_TRUE(f.isVisible()) << "the box's key does not close the login";
            EXPECT_FALSE(f.LoginBusy);
            EXPECT_NE(f.ModalResult(), int(mrOk));
        }
    }
    // The global must not keep pointing at the client, which is destroyed when the test returns.
    U_glo().G_DBTCP = nullptr;
}

// A machine bound to no terminal registers one; the local store is copied
// aside before its bills are wiped, and the cashier then logs in.
TEST_F(LoginTest, NewMachineRegistersAndLogsIn)
{
    // The only terminal left is keyed to another adapter, so this machine matches none and the
    // login opens the registration dialog.
    db->run("delete from D701");
    db->run("insert into D701 (ZD_ID, ZD_NAME, CK_ID, ZD_KEY) values ('057', '旧机', '01', 'OTHER')");
    db->run("insert into D712 (NOID, ZD_ID) values ('10010000007', '100')");
    // A bill row in the local store, which registration must copy aside and then wipe.
    runOn(local(), "INSERT INTO D712 (NOID, ZD_ID) VALUES ('05710000003', '057')");
    // Closed so the copy and the wipe work on the file on disk.
    localDb().reset();

    QStringList steps;
    {
        tovix::basekit::ScopedModalDriver driver([&](tovix::basekit::TFrm_Base &modal) {
            auto *reg = qobject_cast<TREG_ZD *>(&modal);
            ASSERT_TRUE(reg);
            // Records the proposed terminal id, the warehouse choices (two D1007 rows) and the
            // terminal rows shown (one), then tries the taken id 057 to get the "exists" refusal.
            steps << reg->ZD_ID->text() << QString::number(reg->DBLookupComboCK->count()) << QString::number(reg->ZD().recordCount());
            reg->ZD_ID->setText("057");
            QTest::mouseClick(reg->btn_ok, Qt::LeftButton);
            steps << sink->lastText();
            // The rest by keyboard alone, from the terminals' grid on.
            activate(reg);
            reg->grid->setFocus();
            const auto press = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
                QTest::keyClick(QApplication::focusWidget(), k, m);
            };
            press(Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), reg->ZD_ID);
            press(Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(QApplication::focusWidget(), "100");
            press(Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), reg->ZD_NAME);
            // The apostrophe checks that the name reaches D701 intact through the SQL text.
            tovix::testing::typeText(QApplication::focusWidget(), QStringLiteral("O'Brien 收银"));
            press(Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), reg->DBLookupComboCK);
            // Down moves from the first warehouse to the second, which is why the new row's CK_ID
            // is "02".
            press(Qt::Key_Down);
            press(Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), reg->db);
            // Checks the db box, giving DB 1 in the new row, and F2 submits.
            press(Qt::Key_Space);
            press(Qt::Key_F2);
        });
        tlogin f(setup());
        activate(&f);
        logIn(f, "01", kPassword);
        // Registering does not finish the login itself; the dialog returns without mrOk.
        EXPECT_NE(f.ModalResult(), int(mrOk)) << "the cashier logs in again after registering";
        ASSERT_TRUE(f.registration());
        EXPECT_FALSE(f.registration()->StoreCopy.isEmpty());
    }
    EXPECT_EQ(steps, (QStringList{"100", "2", "1", kMsgTerminalExists}));
    const QStringList copies = storeCopies();
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(sink->lastText(), kMsgRegistered + "\r\n" + kMsgStoreCopied + dir->filePath(copies.first()));
    EXPECT_EQ(rowsOf(db->rows("select CK_ID, ZD_NAME, ZD_KEY, DB from D701 where ZD_ID='100'")),
              (Rows{{"02", "O'Brien 收银", adapter, "1"}}));
    // The server's bill number 10010000007 for terminal 100 shows up as POSNOID 10000007, the
    // later login's counter then being 10000008.
    EXPECT_EQ(main().readInteger("POS", "POSNOID"), 10000007);
    EXPECT_EQ(runOn(local(), "select count(*) from D712").rows[0][0].toInt(), 0);
    {
        auto saved = tovix::sql::Database::open(dir->filePath(copies.first()));
        EXPECT_EQ(runOn(*saved, "select NOID from D712").rows[0][0].toString(), "05710000003");
    }

    sink->clear();
    tlogin again(setup());
    activate(&again);
    logIn(again, "01", kPassword);
    EXPECT_EQ(again.ModalResult(), int(mrOk));
    EXPECT_EQ(form.till.TerminalId, "100");
    EXPECT_EQ(form.till.BillCounter, 10000008);
    EXPECT_TRUE(form.till.ShiftMode);
}

// A terminal row the server refuses: nothing is wiped, no counter written,
// no copy left, and the cashier sees the server's text.
TEST_F(LoginTest, RefusedRegistrationChangesNothing)
{
    db->run("delete from D701");
    // The trigger makes the server refuse any D701 insert with this text, which the dialog must
    // show.
    db->run("CREATE TRIGGER refuse_d701 BEFORE INSERT ON D701 BEGIN SELECT RAISE(ABORT, '终端登记被拒绝'); END");
    runOn(local(), "INSERT INTO D712 (NOID, ZD_ID) VALUES ('05710000003', '057')");
    localDb().reset();
    int modalResult = -1;
    {
        tovix::basekit::ScopedModalDriver driver([&](tovix::basekit::TFrm_Base &modal) {
            auto *reg = qobject_cast<TREG_ZD *>(&modal);
            ASSERT_TRUE(reg);
            reg->ZD_NAME->setText("新机");
            QTest::mouseClick(reg->btn_ok, Qt::LeftButton);
            modalResult = reg->ModalResult();
        });
        tlogin f(setup());
        activate(&f);
        logIn(f, "01", kPassword);
    }
    // The driver reads ModalResult right after the click, so mrNone means the dialog stayed open.
    EXPECT_EQ(modalResult, int(tovix::basekit::mrNone)) << "the registration dialog stays open";
    EXPECT_TRUE(sink->lastText().contains("终端登记被拒绝")) << sink->lastText().toStdString();
    EXPECT_EQ(main().readInteger("POS", "POSNOID"), 10000041);
    EXPECT_EQ(runOn(local(), "select count(*) from D712").rows[0][0].toInt(), 1);
    EXPECT_TRUE(storeCopies().isEmpty());
}

TEST_F(LoginTest, OfflineLoginAgainstTheLocalStore)
{
    U_glo().g_net = 0;
    // With the data connections reset, an offline login cannot fall back to the server.
    tovix::basekit::resetDataConnections();
    {
        tlogin f(setup());
        activate(&f);
        EXPECT_TRUE(f.btn_ls->isVisible());
        logIn(f, "01", kPassword, false);
        // The local store is still empty, so the offline attempt is refused with this message.
        EXPECT_EQ(sink->lastText(), kMsgNoOfflineData);
        EXPECT_NE(f.ModalResult(), int(mrOk));
    }
    runOn(local(), "INSERT INTO SYS_USER (USER_ID, USER_NAME, PASSWORD, T, pos_qs) VALUES ('01', '张三', '"
                       + tovix::basekit::GetMD5(kPassword) + "', 1, '" + kAllRights + "');"
                         "INSERT INTO SYS_CO VALUES ('1,1,6');"
                         "INSERT INTO D1007 (CK_ID, CK_NAME) VALUES ('01', '总店');"
                         "INSERT INTO D701 (CK_ID, ZD_ID, ZD_NAME, ZD_KEY, DB, T) VALUES ('01', '101', '1号', 'K', 1, 0)");
    localDb().reset();
    // A user code full of quotes must be refused like any wrong password before the real user logs
    // in.
    for (const char *user : {"x' or '1'='1' or user_id='", "01"}) {
        sink->clear();
        tlogin f(setup());
        activate(&f);
        if (QString(user) != "01") {
            logIn(f, user, "nope", false);
            EXPECT_EQ(sink->lastText(), kMsgWrongPassword);
            continue;
        }
        f.usercode->setText(user);
        f.userpassword->setText(kPassword);
        // F3 in the password field starts the offline login, like the offline button.
        QTest::keyClick(f.userpassword, Qt::Key_F3);
        ASSERT_EQ(f.ModalResult(), int(mrOk)) << sink->lastText().toStdString();
    }
    EXPECT_TRUE(U_glo().ftj);
    EXPECT_FALSE(U_glo().ftjlogin);
    EXPECT_EQ(form.till.TerminalId, "101");
    EXPECT_TRUE(form.calls.contains("ShowConnection 0"));
    const Rows log = rowsOf(runOn(local(), "select user_id, guid from SYS_LOG_LOGIN"));
    EXPECT_EQ(log, (Rows{{"01", form.till.LoginGuid}}));
    // The offline login's log row is written to the local store only, and closing ends it there.
    EXPECT_EQ(db->count("select count(*) from sys_log_login"), 0) << "an offline login writes locally only";

    CloseLoginLog(form.till);
    EXPECT_EQ(runOn(local(), "select count(*) from SYS_LOG_LOGIN where guid is null and enddate is not null").rows[0][0].toInt(), 1);
}

// The networked edition over a data server on loopback whose clock says
// another day: the till's clock is set through the clock interface, and the
// till announces itself with its enciphered adapter text.
TEST_F(LoginTest, NetworkedLoginSetsTheClockAndAnnouncesTheTill)
{
    // A fixed server time on a date far from the real one, so the clock-setting call has a
    // distinctive value to check.
    struct Fixed : tovix::Clock {
        QDateTime now() const override { return QDateTime(QDate(2031, 5, 6), QTime(7, 8, 9)); }
    };
    tovix::sql::OpenOptions o;
    o.clock = std::make_shared<Fixed>();
    auto serverDb = tovix::sql::Database::open(db->path(), o);
    tovix::dataserver::ServiceOptions so;
    so.log = std::make_shared<tovix::dataserver::ServerLog>(dir->filePath("server.log"));
    tovix::dataserver::DataService service([&] { return serverDb->newSession(); }, so);
    tovix::dataserver::TcpServerOptions to;
    to.bindAddress = "127.0.0.1";
    // Port 0 lets the system choose; the dialog is later pointed at server.port().
    to.port = 0;
    tovix::dataserver::TcpServer server(service, to);
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();

    // NET=0 selects the networked edition.
    writeMain("[sys]\r\nNET=0\r\nCIPHERKEY=\r\n[POS]\r\nPOSNOID=10000041\r\n");
    tovix::net::TcpClient client;
    // The tag must reach the server in the announcement, where it is checked as "7".
    client.setTag(7);
    U_glo().g_net = 0;
    U_glo().G_DBTCP = &client;
    tovix::basekit::resetDataConnections();
    global->watchConnection(client);

    // Both runs must log in: a refused clock change is logged to the day's POS file instead of
    // failing the login.
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "clock refused" : "clock set");
        sink->clear();
        clock->times.clear();
        clock->refusal = refused ? "Operation not permitted" : "";
        U_glo().floginflag = false;
        tlogin f(setup());
        activate(&f);
        f.n_server->setText(QStringLiteral("127.0.0.1,%1").arg(server.port()));
        logIn(f, "01", kPassword);
        ASSERT_EQ(f.ModalResult(), int(mrOk)) << sink->lastText().toStdString();
        // The recording clock keeps the requested time even when it refuses it, so both runs
        // expect the same single entry.
        EXPECT_EQ(clock->times, QList<QDateTime>{QDateTime(QDate(2031, 5, 6), QTime(7, 8, 9))});
        if (refused) {
            EXPECT_TRUE(texts().empty()) << "no success message when the clock was not set";
            QFile log(dir->filePath("LOG/POS" + tovix::today().toString("yyyyMMdd") + ".TXT"));
            ASSERT_TRUE(log.open(QIODevice::ReadOnly));
            EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains("Operation not permitted"));
        } else {
            EXPECT_EQ(texts(), std::vector<QString>{kMsgClockSet + "2031-05-06"});
        }
    }
    EXPECT_TRUE(U_glo().ftjlogin);
    EXPECT_FALSE(U_glo().G_guid.isEmpty());
    // The server takes the frame on its own thread.
    tovix::dataserver::ClientInfo announced;
    // Polls until the server lists a client with this login's guid, because the announcement is
    // handled on the server's own thread.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (const tovix::dataserver::ClientInfo &c : service.clients())
            if (c.guid == U_glo().G_guid)
                announced = c;
        return !announced.guid.isEmpty();
    }));
    // The adapter address enciphered with the key "QUERN" must match what the server received.
    EXPECT_EQ(announced.adapterCipher, tovix::os::EnCryptStr(tovix::os::GetAdapterAddress(0), "QUERN"));
    EXPECT_EQ(announced.tag, "7");
    EXPECT_EQ(db->count("select count(*) from sys_log_login"), 0) << "the server keeps the networked online login";
    CloseLoginLog(form.till);
    // In the networked online edition neither the login nor the log-out writes a log row here, so
    // the guid stays.
    EXPECT_FALSE(form.till.LoginGuid.isEmpty()) << "a networked online log-out writes nothing";

    // Heartbeat and callbacks are stopped before disconnecting, so nothing touches the client or
    // the globals after the server stops.
    global->stopHeartbeat();
    client.setOnConnected({});
    client.setOnDisconnected({});
    client.disconnect();
    U_glo().G_DBTCP = nullptr;
    tovix::basekit::resetDataConnections();
    server.stop();
}

TEST_F(LoginTest, NetworkSettingsReloadTheDialog)
{
    U_glo().g_net = 0;
    tlogin f(setup());
    activate(&f);
    EXPECT_EQ(f.n_server->text(), "127.0.0.1");
    // Cancel must leave the shown server unchanged; only OK reloads it from the new settings.
    for (const bool ok : {false, true}) {
        tovix::basekit::ScopedModalDriver driver([&](tovix::basekit::TFrm_Base &modal) {
            auto *net = qobject_cast<tovix::basekit::TFrm_Net *>(&modal);
            ASSERT_TRUE(net);
            net->NET->setCurrentIndex(1);
            net->SERVER->setText("10.1.2.3");
            QTest::mouseClick(ok ? net->btn_ok : net->btn_Cancel, Qt::LeftButton);
        });
        QTest::mouseClick(f.btn_set, Qt::LeftButton);
        EXPECT_EQ(f.n_server->text(), ok ? "10.1.2.3" : "127.0.0.1");
    }
}

TEST_F(LoginTest, PasswordChange)
{
    struct Case {
        const char *name;
        QString old, fresh, again;
        QString message;
        int kind;
        bool changed;
    };
    // Only the last case changes the password, so the first two check the stored hash is still
    // that of kPassword.
    const Case cases[] = {
        {"entries differ", kPassword, "abc", "abd", "输入的新密码不相同，请重新输入!", 3, false},
        {"wrong old password", "wrong", "abc", "abc", "密码更改错误!", 4, false},
        {"typed in another case", kPassword, "NewPw", "newpw", "密码更改成功，请记住新密码!", 3, true},
    };
    // The till's data connection is the cashier's own, as its login makes it:
    // the server lets a user change only the own password.
    tovix::ResultSet login;
    // A login as user 01 first, since the server lets a user change only the own password.
    ASSERT_TRUE(tovix::basekit::ThrGetLogin(login, QStringLiteral("01"), tovix::basekit::GetMD5(kPassword),
                                            QStringLiteral("TEST"), QStringLiteral("TEST")));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sink->clear();
        tset_password f;
        f.SetUser("01");
        activate(&f);
        QTest::keyClicks(f.old, c.old);
        QTest::keyClicks(f.new_, c.fresh);
        QTest::keyClicks(f.new1, c.again);
        QTest::mouseClick(f.btn_ok, Qt::LeftButton);
        ASSERT_EQ(sink->messages().size(), 1u);
        EXPECT_EQ(sink->messages().back().text, c.message);
        EXPECT_EQ(sink->messages().back().kind, c.kind);
        EXPECT_EQ(f.ModalResult() == mrOk, c.changed);
        // The stored hash after the mixed-case change is that of "newpw", matching the expectation
        // that the two entries may differ only in case.
        EXPECT_EQ(db->value("select password from sys_user where user_id='01'"),
                  tovix::basekit::GetMD5(c.changed ? "newpw" : kPassword));
    }
}

TEST_F(LoginTest, RepairReplacesTheStoreAndEndsTheProgram)
{
    // User 05 holds only the second-to-last place and 04 holds all places but it; the cases expect
    // 04 refused the repair and 05 allowed.
    addUser("05", "000000000000000010");
    addUser("04", "111111111111111101");
    runOn(local(), "INSERT INTO D712 (NOID, ZD_ID) VALUES ('10110000003', '101')");
    localDb().reset();
    // The spare's bytes before any repair, to compare with the replaced store.
    const QByteArray spare = [&] {
        QFile f(dir->filePath("TOVIXZBACK"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    struct Case {
        const char *user;
        QString message;
        bool shown;
    };
    const Case cases[] = {{"04", kMsgNoRepairRight, false}, {"05", kMsgStoreReplaced, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.user);
        sink->clear();
        int terminated = 0;
        bool shown = false;
        {
            tovix::basekit::ScopedModalDriver driver([&](tovix::basekit::TFrm_Base &modal) {
                auto *repair = qobject_cast<TFrm_db *>(&modal);
                ASSERT_TRUE(repair);
                shown = true;
                // Replaces program termination with a counter so the test keeps running.
                repair->Terminate = [&] { ++terminated; };
                QTest::mouseClick(repair->btn_ok, Qt::LeftButton);
            });
            tlogin f(setup());
            activate(&f);
            f.usercode->setText(c.user);
            f.userpassword->setText(kPassword);
            QTest::mouseClick(f.btn_db, Qt::LeftButton);
            settle();
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(terminated, c.shown ? 1 : 0);
        EXPECT_EQ(sink->lastText(), c.message);
    }
    // The replaced store must equal the spare byte for byte with no journal left, and the copy
    // taken first must still hold the D712 row.
    const QStringList copies = storeCopies();
    ASSERT_FALSE(copies.isEmpty());
    QFile store(dir->filePath("TOVIXZ"));
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    EXPECT_EQ(store.readAll(), spare);
    EXPECT_FALSE(QFileInfo::exists(dir->filePath("TOVIXZ-wal")));
    auto saved = tovix::sql::Database::open(dir->filePath(copies.first()));
    EXPECT_EQ(runOn(*saved, "select count(*) from D712").rows[0][0].toInt(), 1);
}

TEST_F(LoginTest, RepairWithoutTheSpareKeepsTheStore)
{
    // Without the spare the repair still copies the store and ends the program, but leaves the
    // store with its row in place.
    QFile::remove(dir->filePath("TOVIXZBACK"));
    runOn(local(), "INSERT INTO D712 (NOID, ZD_ID) VALUES ('10110000003', '101')");
    localDb().reset();
    int terminated = 0;
    TFrm_db f(dir->path());
    f.Terminate = [&] { ++terminated; };
    activate(&f);
    QTest::mouseClick(f.btn_ok, Qt::LeftButton);
    EXPECT_EQ(sink->lastText(), kMsgStoreNotReplaced);
    EXPECT_EQ(sink->messages().back().kind, 4);
    EXPECT_EQ(terminated, 1);
    EXPECT_EQ(storeCopies().size(), 1) << "the copy was made";
    auto store = tovix::sql::Database::open(dir->filePath("TOVIXZ"));
    EXPECT_EQ(runOn(*store, "select count(*) from D712").rows[0][0].toInt(), 1);
}
