/*
 * Exercises the till's main form and the whole program start in a temporary program folder, with
 * the outside services replaced by lambdas on the fixture that record what the form asked for.
 * Each test writes the settings file TOVIX.DLL and any side files, then either builds the form
 * through started() or runs the program through RunTill. It then checks the U_glo() globals, the
 * widgets, the files written back and the counters the fakes kept. The fixture's form has to go
 * before TearDown clears the shared data server and skin, so it is held in a unique_ptr that
 * TearDown resets first.
 */
#include "cashier/till/error_log.h"
#include "platform/core/clock.h"
#include "cashier/app/loading_form.h"
#include "cashier/app/main_block.h"
#include "cashier/app/main_form.h"
#include "cashier/login/tlogin.h"
#include "cashier/login/treg_zd.h"
#include "cashier/receipts/grid_settings.h"
#include "cashier/receipts/receipt_output.h"
#include "cashier/sale/sale_screen.h"
#include "platform/widgets/grid/db_grid.h"
#include <QGuiApplication>
#include <QScreen>
#include "cashier/receipts/terminal_settings.h"
#include "cashier/store/sys_global.h"
#include "platform/basekit/data/dataop.h"
#include "platform/basekit/forms/message_forms.h"
#include "platform/basekit/utils.h"
#include "platform/dataserver/inprocess.h"
#include "platform/dataserver/instance_lock.h"
#include "platform/text/gbk.h"
#include "platform/text/ini_file.h"
#include "tests/support/form_testing/form_test.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QWindow>

using namespace tovix::cashier;
using tovix::basekit::U_glo;
using tovix::text::IniFile;

namespace {

// A till in a program folder of its own, its outside world faked.
class MainFormTest : public tovix::testing::FormTest {
protected:
    // Installs the fakes before any test builds a form with these services; tests that need a tray
    // or a login set those two services themselves.
    void SetUp() override
    {
        FormTest::SetUp();
        // Each port open is logged as (port, baud); a port listed in failingPorts reports 0 (not
        // opened), any other reports 1.
        services.comInit = [this](int port, int baud) {
            opened.push_back({port, baud});
            return failingPorts.count(port) ? 0 : 1;
        };
        // Counts the calls that close the ports, so a test can tell one close from none or two.
        services.comRest = [this] { ++rests; };
        // Registration always succeeds; the key codes are kept so they can be compared with the
        // ones released when the form goes.
        services.registerHotKey = [this](int vk) {
            hotKeys.push_back(vk);
            return true;
        };
        services.unregisterHotKey = [this](int vk) { releasedHotKeys.push_back(vk); };
        // A small solid image stands in for the screen, so the error path can write its screenshot
        // without a real display.
        services.capture = [] {
            QImage image(32, 24, QImage::Format_RGB32);
            image.fill(Qt::green);
            return image;
        };
        services.closeLoginLog = [this] { ++loginLogsClosed; };
        services.setServerTimeout = [this](int s) { serverTimeout = s; };
    }
    void TearDown() override
    {
        // The form goes first, so its destructor (which releases the hot key and the receipt
        // reports) runs while the shared globals are still set. Then the in-process server and the
        // skin are cleared, so no later test inherits them.
        form.reset();
        tovix::basekit::setTDmServer(nullptr);
        tovix::basekit::setStoredSkin({});
        FormTest::TearDown();
    }

    // Path inside the temporary program folder, e.g. file("LOG/Err.jpg") gives
    // "<folder>/LOG/Err.jpg".
    QString file(const QString &name) const { return QDir(dir.path()).filePath(name); }
    void writeFile(const QString &name, const QString &text)
    {
        // Parent folders are made first, so names such as "skin/a.qss" can be written.
        QDir().mkpath(QFileInfo(file(name)).absolutePath());
        QFile f(file(name));
        // An ASSERT in a void helper only leaves the helper; the calling test goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Written in GBK, the encoding the till reads its text files in.
        f.write(tovix::text::toGbk(text));
    }
    QByteArray readFile(const QString &name) const
    {
        QFile f(file(name));
        // A file that cannot be opened reads as an empty array, so "never written" and "empty"
        // compare the same.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The form after its start-up, networked so that no data server starts.
    TMainForm &started(const QString &settings = {})
    {
        // The caller's text is appended after [sys], so a bare key such as POS_IniFile=u2 lands in
        // [sys], while text starting "[POS]\r\n" opens that section.
        writeFile("TOVIX.DLL", "[sys]\r\nNET=0\r\n" + settings);
        // Construction alone loads nothing; LoadStartupConfig runs the start-up steps the tests
        // check.
        form = std::make_unique<TMainForm>(dir.path(), StartOptions{}, services);
        form->LoadStartupConfig();
        return *form;
    }

    // The till's program folder; it is removed with the fixture.
    QTemporaryDir dir;
    TMainForm::Services services;
    std::unique_ptr<TMainForm> form;
    // Every (port, baud) pair passed to comInit, in call order.
    std::vector<std::pair<int, int>> opened;
    // Ports whose open the comInit fake reports as failed.
    std::set<int> failingPorts;
    // How often comRest ran.
    int rests = 0;
    // Key codes registered and released, in call order.
    std::vector<int> hotKeys, releasedHotKeys;
    // How often closeLoginLog ran.
    int loginLogsClosed = 0;
    // Last value passed to setServerTimeout; 0 means it was never called.
    int serverTimeout = 0;
};

TEST_F(MainFormTest, MissingSettingsFileStartsTheStandAloneEditionOnItsDatabase)
{
    std::vector<QString> steps;
    form = std::make_unique<TMainForm>(dir.path(), StartOptions{}, services);
    // The step callback has to be set before LoadStartupConfig, or the texts of the first steps
    // are lost.
    form->setLoadingStep([&](const QString &s) { steps.push_back(s); });
    form->LoadStartupConfig();
    auto &g = U_glo();
    EXPECT_EQ(g.g_net, 1);
    EXPECT_EQ(g.G_inifielname, "tovix");
    EXPECT_EQ(g.G_DBTCP, &form->IdTCPClient2);
    EXPECT_EQ(g.G_IDTcpClient, &form->IdTCPClient2);
    EXPECT_TRUE(form->Pnl_top->isVisibleTo(form.get()));
    // No port keys and no MINKEY are present, so no port is opened and no hot key is registered.
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(hotKeys.empty());
    EXPECT_EQ(serverTimeout, 3);
    EXPECT_TRUE(form->Till().ConfigLoaded);
    EXPECT_EQ(form->Till().DatabaseFile, file("tovix.db"));
    ASSERT_NE(tovix::basekit::TDmServer(), nullptr);
    EXPECT_EQ(form->windowTitle(), "岚拓软件POS系统");
    EXPECT_EQ(form->LAB_PRINT->text(), "关");
    // The full sequence of loading texts, in order; an added, dropped or reordered step breaks
    // this comparison.
    const std::vector<QString> expected = {
        "配置参数!", "配置文件!", "加载主题文件!", "检查最新版本信息!", "正在启动数据,请稍等...",
        "首次启动数据库,请等待几秒钟..", "启动服务程序", "单机版环境设置", "装入完成!"};
    EXPECT_EQ(steps, expected);
}

TEST_F(MainFormTest, VersionTextTemplatesAndRounding)
{
    // POSTOP and POSEND exist but POSDE does not; reading stops at POSDE, so POSEND stays empty
    // although its file is there.
    writeFile("POSTOP", "店名 {SHOP}\r\n");
    writeFile("POSEND", "谢谢\r\n"); // POSDE is missing: the step ends there
    started("[POS]\r\nchkparam20=2\r\n");
    auto &g = U_glo();
    // The expected version text is built from the test executable's own file version by the same
    // versionText helper.
    const int v = tovix::basekit::getfilever(QCoreApplication::applicationFilePath());
    EXPECT_EQ(g.G_VER, versionText(v));
    // The label is only compared when the version number exceeds 100; below that the test leaves
    // it unchecked.
    if (v > 100) {
        EXPECT_EQ(form->LAB_VER->text(), "版本：" + g.G_VER);
    }
    EXPECT_EQ(g.POSTOP, "店名 {SHOP}\r\n");
    EXPECT_EQ(g.POSDE, "");
    EXPECT_EQ(g.POSEND, "");
    EXPECT_EQ(g.GPARAM20, 2);
    // NET=0 from started() selects the networked edition, so no in-process server is made.
    EXPECT_EQ(tovix::basekit::TDmServer(), nullptr); // networked: no in-process server
}

// Table of port settings under [POS]: which ports are opened at start, the printer (GCOMPRN) and
// display (GCOMGS) flags, and how many closes run when the form closes.
TEST_F(MainFormTest, PortsOpenedAtStartAndClosedOnceAtClose)
{
    struct Case {
        const char *name;
        QString settings;
        std::set<int> failing;
        std::vector<std::pair<int, int>> opened;
        bool printer, display;
        int rests;
    };
    // Examples: "COM3" at 9600 opens (3, 9600); "LPT1" and "COMX" open nothing; lower-case "com2"
    // opens port 2. Two open ports still give a single close, and a port that failed to open gives
    // none.
    const Case cases[] = {
        {"printer on COM3", "CHK1=1\r\ncmb1=COM3\r\ncmb2=9600\r\n", {}, {{3, 9600}}, true, false, 1},
        {"printer on LPT1", "CHK1=1\r\ncmb1=LPT1\r\ncmb2=9600\r\n", {}, {}, false, false, 0},
        {"no device enabled", "cmb1=COM3\r\ncmb2=9600\r\n", {}, {}, false, false, 0},
        {"both on COM ports", "CHK2=1\r\ncmb1=COM1\r\ncmb2=2400\r\ncmb3=com2\r\ncmb4=19200\r\n", {},
         {{1, 2400}, {2, 19200}}, true, true, 1},
        {"port no number", "CHK1=1\r\ncmb1=COMX\r\ncmb2=9600\r\ncmb3=COM2\r\ncmb4=9600\r\nFF1=0\r\n", {},
         {{2, 9600}}, false, true, 1},
        {"port does not open", "CHK3=1\r\ncmb1=COM4\r\ncmb2=9600\r\n", {4}, {{4, 9600}}, false, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's records outlive each iteration, so they are cleared and the failing set is
        // replaced before each form is built.
        opened.clear();
        rests = 0;
        failingPorts = c.failing;
        started("[POS]\r\n" + c.settings);
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(U_glo().GCOMPRN, c.printer);
        EXPECT_EQ(U_glo().GCOMGS, c.display);
        // Closing is what runs comRest, so rests is read after close() and before the form is
        // destroyed.
        form->close();
        EXPECT_EQ(rests, c.rests);
        form.reset();
    }
    // The keys after a bad port are read all the same.
    started("POS_IniFile=u2\r\n[POS]\r\nCHK1=1\r\ncmb1=COMX\r\ncmb2=x\r\nFF1=0\r\nOT4=1\r\n");
    EXPECT_FALSE(form->Till().PayRoundOff);
    EXPECT_TRUE(form->Till().TotalAsChange);
    EXPECT_EQ(U_glo().G_inifielname, "u2");
}

TEST_F(MainFormTest, HotKeyIsRegisteredAtStartAndReleasedWithTheForm)
{
    // MINKEY=5 leads to registering key code 116; destroying the form releases that same code.
    started("[POS]\r\nMINKEY=5\r\n");
    EXPECT_EQ(hotKeys, std::vector<int>{116});
    form.reset();
    EXPECT_EQ(releasedHotKeys, std::vector<int>{116});
}

// A minimised till hides into the tray only when its settings ask for it and
// the desktop has a tray; a double click on the icon or the hot key brings it
// back maximised, and a second double click minimises it again.
TEST_F(MainFormTest, MinimisedTillGoesIntoTheTrayAndComesBack)
{
    struct Case {
        bool toTray, trayOnDesktop, hidden;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const Case &c : cases) {
        // The fake is replaced each iteration before the form is built, and the form is reset in
        // the same iteration, so the captured case is never read after it ends.
        services.trayAvailable = [&c] { return c.trayOnDesktop; };
        TMainForm &f = started("[POS]\r\nMINKEY=5\r\n");
        f.Till().MinimizeToTray = c.toTray;
        // A non-empty login guid makes the till count as logged in.
        f.Till().LoginGuid = QStringLiteral("guid");
        f.show();
        f.showMinimized();
        // Lets the minimise state change reach the form before its visibility is read.
        QCoreApplication::processEvents();
        const std::string at = "to tray " + std::to_string(c.toTray) + ", tray " + std::to_string(c.trayOnDesktop);
        EXPECT_EQ(!f.isVisible(), c.hidden) << at;
        EXPECT_EQ(f.bsTrayIcon1 && f.bsTrayIcon1->isVisible(), c.hidden) << at;
        if (!c.hidden) {
            form.reset();
            continue;
        }
        // The first double click shows the till full screen and hides the icon; the second hides
        // the till into the tray again.
        f.bsTrayIcon1DblClick();
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(f.isFullScreen());
        EXPECT_FALSE(f.bsTrayIcon1->isVisible());
        f.bsTrayIcon1DblClick();
        QCoreApplication::processEvents();
        EXPECT_FALSE(f.isVisible());
        EXPECT_TRUE(f.bsTrayIcon1->isVisible());
        // The registered hot key code restores the hidden till, as a double click does.
        f.HotKeyPressed(116);
        EXPECT_TRUE(f.isVisible());
        EXPECT_FALSE(f.bsTrayIcon1->isVisible());
        form.reset();
    }
}

TEST_F(MainFormTest, SkinFromThePerUserFileElseTheBuiltInOne)
{
    writeFile("skin/a.qss", "QWidget { color: red; }");
    writeFile("skin/b.qss", "QWidget { color: blue; }");
    // The per-user file till7, named by POS_IniFile, picks index 1 of the sorted skin list, so
    // b.qss is applied.
    writeFile("till7", "[POS]\r\nskinlistindex=1\r\n");
    started("POS_IniFile=till7\r\n");
    EXPECT_EQ(form->Till().SkinFiles, QStringList({"a.qss", "b.qss"}));
    EXPECT_EQ(form->Till().SkinIndex, 1);
    EXPECT_EQ(tovix::basekit::storedSkin(), "QWidget { color: blue; }");
    form.reset();

    // Index 5 is outside a two-file list, so no file's style is stored and the stored skin is
    // empty.
    writeFile("till7", "[POS]\r\nskinlistindex=5\r\n");
    started("POS_IniFile=till7\r\n");
    EXPECT_EQ(tovix::basekit::storedSkin(), "");
}

TEST_F(MainFormTest, ResetBill)
{
    started();
    TillState &till = form->Till();
    // The bill label is the prefix followed by the counter: "101" and 10000008 give "10110000008".
    till.BillPrefix = "101";
    till.BillCounter = 10000008;
    till.MemberPrice = true;
    U_glo().G_UserName = "张三";
    // The sale screen's state behind the labels, as the commands leave it.
    const auto fillScreen = [&] {
        SaleLogic &sale = form->saleScreen->logic();
        sale.InputChanged("6901234");
        sale.labels.MemberCard = "V001";
        sale.labels.MemberName = "李四";
        sale.labels.StoredValue = "88.00";
        sale.labels.CountCard = "3";
        sale.labels.Total = "12.50";
        sale.labels.Hint = "hint";
        form->saleScreen->refresh();
    };
    IniFile ini(file("TOVIX.DLL"));

    fillScreen();
    // Mode 1 without saving clears the member price and the input, leaves the member and amount
    // labels as they were, and does not write POSNOID.
    form->ResetBill(1, false);
    EXPECT_FALSE(till.MemberPrice);
    EXPECT_EQ(form->InputEdit->text(), "");
    EXPECT_EQ(form->bsLabZ04->text(), "V001");
    EXPECT_EQ(form->vipm->text(), "88.00");
    EXPECT_EQ(form->LAB_TOL02->text(), "12.50");
    EXPECT_FALSE(ini.valueExists("POS", "POSNOID"));

    fillScreen();
    // Mode 0 with saving stores the counter under POSNOID and shows the bill number and cashier.
    // It clears the member and hint labels to "" and the amounts to "0".
    form->ResetBill(0, true);
    EXPECT_EQ(ini.readInteger("POS", "POSNOID"), 10000008);
    EXPECT_EQ(form->bsLabZ03->text(), "10110000008");
    EXPECT_EQ(form->bsLabZ06->text(), "张三");
    for (QLabel *l : {form->bsLabZ04, form->lab_vipname, form->HintLabel})
        EXPECT_EQ(l->text(), "") << l->objectName().toStdString();
    for (QLabel *l : {form->vipm, form->VIPC, form->LAB_TOL02})
        EXPECT_EQ(l->text(), "0") << l->objectName().toStdString();
}

TEST_F(MainFormTest, ClosingBeforeAnyLoginWritesNoSettings)
{
    // No login has happened, so the close neither asks nor writes the layout; FORMCOLOR and the
    // later toggle stay out of the file.
    started("[POS]\r\nFORMCOLOR=1\r\n");
    const QByteArray before = readFile("TOVIX.DLL");
    // Counts calls to the close dialog; returning false would let the close go on if it were
    // asked.
    struct CloseDialog : TMainForm {
        using TMainForm::TMainForm;
        bool ShowCloseDialog() override
        {
            ++shown;
            return false;
        }
        int shown = 0;
    };
    // A second form on the same folder, so the dialog override can be observed; the fixture's form
    // stays alive beside it.
    CloseDialog f(dir.path(), StartOptions{}, services);
    f.LoadStartupConfig();
    f.ToggleBlackLayout();
    EXPECT_TRUE(f.close());
    EXPECT_EQ(f.shown, 0);
    EXPECT_EQ(readFile("TOVIX.DLL"), before);
    // The login log is closed even without a login.
    EXPECT_EQ(loginLogsClosed, 1);
    EXPECT_TRUE(bool(U_glo().ftj));
    EXPECT_TRUE(f.OfflineLabel->isVisibleTo(&f));
    EXPECT_FALSE(f.OnlineLabel->isVisibleTo(&f));
}

// A logged-in close asks first; going on writes the layout keys.
TEST_F(MainFormTest, ClosingWhileLoggedInAsksAndWritesTheLayout)
{
    // Stored colour and widths for columns 0 and 4, written directly because the close dialog
    // override needs a subclass that started() cannot build.
    writeFile("TOVIX.DLL", "[sys]\r\nNET=0\r\n[POS]\r\nFM_COLOR=$00112233\r\n[POSGRIDWIDTH]\r\nCOLUNM0=80\r\nCOLUNM4=60\r\n");
    struct CloseDialog : TMainForm {
        using TMainForm::TMainForm;
        // Returning true means the user chose to go back to the till, and the close is refused.
        bool ShowCloseDialog() override { return backToTill; }
        bool backToTill = true;
    };
    CloseDialog f(dir.path(), StartOptions{}, services);
    f.LoadStartupConfig();
    f.Till().LoginGuid = "{GUID}";
    IniFile ini(file("TOVIX.DLL"));

    // A refused close writes nothing and leaves the login log open.
    EXPECT_FALSE(f.close());
    EXPECT_FALSE(ini.valueExists("POS", "FORMCOLOR"));
    EXPECT_EQ(loginLogsClosed, 0);

    // The stored widths came back at the start; a width changed since goes with them.
    EXPECT_EQ(f.saleScreen->DBGridEh->column(4)->Width, 60);
    f.saleScreen->DBGridEh->column(5)->Width = 33;
    f.backToTill = false;
    // Turning the layout toggle and hiding the tool panel show up as FORMCOLOR and toolvisible
    // both false once the close goes ahead.
    f.ToggleBlackLayout();
    f.Pnl_cli_3_B->setVisible(false);
    EXPECT_TRUE(f.close());
    EXPECT_FALSE(ini.readBool("POS", "FORMCOLOR", true));
    EXPECT_FALSE(ini.readBool("POS", "toolvisible", true));
    // The stored FM_COLOR is written back unchanged, and FB_COLOR is written as well.
    EXPECT_EQ(ini.readString("POS", "FM_COLOR"), "$00112233");
    EXPECT_EQ(ini.readString("POS", "FB_COLOR"), "$00D9B3B3");
    EXPECT_EQ(ini.readInteger("POSGRIDWIDTH", "COLUNM0"), 80);
    EXPECT_EQ(ini.readInteger("POSGRIDWIDTH", "COLUNM4"), 60);
    // A width changed since the start is saved under its column number; column 3 gets no key.
    EXPECT_EQ(ini.readInteger("POSGRIDWIDTH", "COLUNM5"), 33);
    EXPECT_FALSE(ini.valueExists("POSGRIDWIDTH", "COLUNM3"));
    EXPECT_EQ(loginLogsClosed, 1);
}

TEST_F(MainFormTest, UnexpectedErrorShowsTheReportAndWritesTheDailyLog)
{
    started();
    U_glo().G_UserId = "01";
    U_glo().G_UserName = "收银员一";
    QString shownText, shownUser;
    int reports = 0;
    // Stands in for the user at each modal form. Only the error report may appear, and its text
    // and user line are captured.
    tovix::testing::ScopedModalDriver driver([&](tovix::basekit::TFrm_Base &f) {
        auto *report = dynamic_cast<tovix::basekit::TFrm_SendMailErr *>(&f);
        ASSERT_NE(report, nullptr);
        ++reports;
        shownText = report->ErrText->toPlainText();
        shownUser = report->UserLabel->text();
    });
    // Taken before the error, so the daily log name below is built from the same date the handler
    // used.
    const QDateTime before = tovix::now();
    // Through the application's guarded dispatch, as an event handler's error.
    tovix::basekit::runAction([] { throw std::runtime_error("数据错误"); });
    EXPECT_EQ(reports, 1);
    // The report shows the exception class in brackets, then the message on its own line.
    EXPECT_EQ(shownText, "【std::runtime_error】\n数据错误");
    EXPECT_EQ(shownUser, "用户: 01 收银员一");

    const QByteArray log = readFile("LOG/POS" + before.toString("yyyyMMdd") + ".TXT");
    const QString text = tovix::text::fromGbk(log);
    EXPECT_TRUE(text.contains("\r\nMainform\r\nErrmsg:数据错误\r\n")) << text.toStdString();
    EXPECT_TRUE(text.startsWith(before.toString("yyyy-MM-dd "))) << text.toStdString();
    // The screenshot from the capture fake is saved as JPEG beside the log.
    QImageReader shot(file("LOG/Err.jpg"));
    EXPECT_EQ(shot.format(), "jpeg");
}

TEST_F(MainFormTest, ConnectionErrorsAreDroppedQuietly)
{
    started();
    int reports = 0;
    tovix::testing::ScopedModalDriver driver([&](tovix::basekit::TFrm_Base &) { ++reports; });
    // These three exception classes are dropped: no report is shown and no LOG folder is created.
    for (const char *cls : {"EIdConnClosedGracefully", "ESocketConnectionError", "EOleSysError"})
        form->AppException({cls, "closed"});
    EXPECT_EQ(reports, 0);
    EXPECT_FALSE(QDir(file("LOG")).exists());
}

// The error pane of the global data form gets an entry even before any
// report; without a pane the handler goes on.
TEST_F(MainFormTest, ErrorPaneEntry)
{
    started();
    QTextEdit pane;
    // The pane's Tag property becomes the number at the head of its entry.
    pane.setProperty("Tag", 100);
    U_glo().G_SqlTextRich = &pane;
    // Dismisses the report, so only the pane's entry is checked.
    tovix::testing::ScopedModalDriver driver([](tovix::basekit::TFrm_Base &) {});
    form->AppException({"EDivByZero", "除零"});
    // Cleared before the pane leaves scope, so the global never points at a destroyed widget.
    U_glo().G_SqlTextRich = nullptr;
    // The entry's '\r' separators come back from toPlainText as line breaks, so it reads "100",
    // then the rule line, and ends with the class and the message.
    EXPECT_TRUE(pane.toPlainText().startsWith("100\n---")) << pane.toPlainText().toStdString();
    EXPECT_TRUE(pane.toPlainText().endsWith("EDivByZero\n除零")) << pane.toPlainText().toStdString();
}

TEST_F(MainFormTest, ProgramStartsOnADatabaseLogsInAndCloses)
{
    // A real database file; --db makes the start stand-alone on it.
    tovix::testing::TestDatabase db;
    const QString path = db.path();
    // No server may be left over from another test, so the check inside login shows that this
    // start made one.
    tovix::basekit::setTDmServer(nullptr);
    bool loginShown = false;
    services.login = [&](TMainForm &main) {
        loginShown = true;
        EXPECT_NE(tovix::basekit::TDmServer(), nullptr);
        EXPECT_EQ(main.Till().DatabaseFile, path);
        // The global data form exists and shows the errors' pane.
        EXPECT_NE(TFrm_Sys_Global::instance(), nullptr);
        EXPECT_NE(U_glo().G_SqlTextRich, nullptr);
        // The main form is still hidden while login runs; it shows afterwards, which the queued
        // check confirms before closing it.
        EXPECT_FALSE(main.isVisible());
        QTimer::singleShot(0, &main, [&main] {
            EXPECT_TRUE(main.isVisible());
            main.close();
        });
        return true;
    };
    // Exit code 0 after a normal close; the instance lock file stays in the program folder.
    EXPECT_EQ(RunTill(dir.path(), {"tovix-cashier", "--db", path}, services), 0);
    EXPECT_TRUE(loginShown);
    EXPECT_TRUE(QFile::exists(file("TOVIX_RVIENT.lock")));
}

// The start-up runs from the event loop with the splash on the screen; the
// splash is gone by the login.
TEST_F(MainFormTest, TheStartUpRunsWithTheSplashOnTheScreen)
{
    // Enabling a COM printer makes comInit run partway through the start, where it serves as a
    // probe.
    writeFile("TOVIX.DLL", "[POS]\r\nCHK1=1\r\ncmb1=COM3\r\ncmb2=9600\r\n");
    const auto splash = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *s = qobject_cast<TFrm_Sys_Loading *>(w))
                return s;
        return static_cast<TFrm_Sys_Loading *>(nullptr);
    };
    bool onScreen = false, inTheLoop = false, goneAtLogin = false;
    QString title;
    services.comInit = [&](int, int) { // opening the ports, halfway through the start
        const TFrm_Sys_Loading *s = splash();
        // Counts as on screen only if the splash is visible and its native window is exposed.
        onScreen = s && s->isVisible() && s->windowHandle() && s->windowHandle()->isExposed();
        title = s ? s->windowHandle()->title() : QString();
        // A loop level above 0 shows the start-up runs inside the event loop rather than before it
        // starts.
        inTheLoop = QThread::currentThread()->loopLevel() > 0;
        return 1;
    };
    services.login = [&](TMainForm &) {
        goneAtLogin = splash() == nullptr;
        // A cancelled login ends the program, which keeps this test short.
        return false;
    };
    EXPECT_EQ(RunTill(dir.path(), {"tovix-cashier", "--server", "127.0.0.1,1"}, services), 0);
    EXPECT_TRUE(onScreen);
    EXPECT_TRUE(inTheLoop);
    EXPECT_TRUE(goneAtLogin);
    // a Chinese title, not the program's file name
    EXPECT_FALSE(title.isEmpty());
    // No Latin letter at all in the splash's window title.
    EXPECT_FALSE(title.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << title.toStdString();
    EXPECT_TRUE(QApplication::quitOnLastWindowClosed());
}

// The form closes as at any close: the ports opened at start are closed.
TEST_F(MainFormTest, CancelledLoginEndsTheProgram)
{
    writeFile("TOVIX.DLL", "[POS]\r\nCHK1=1\r\ncmb1=COM3\r\ncmb2=9600\r\n");
    services.login = [](TMainForm &) { return false; };
    // Exit code 0 on a cancelled login. The port opened at start is closed exactly once, as at any
    // other close.
    EXPECT_EQ(RunTill(dir.path(), {"tovix-cashier", "--server", "127.0.0.1,1"}, services), 0);
    EXPECT_EQ(opened, (std::vector<std::pair<int, int>>{{3, 9600}}));
    EXPECT_EQ(rests, 1);
}

// Without a login of its own the program shows the login dialog, the
// command line's server text in its server field.
TEST_F(MainFormTest, LoginDialogTakesTheCommandLinesServer)
{
    QString server;
    QString caption;
    // No login service is set here, so the program's own tlogin dialog appears; the driver reads
    // its server field and title.
    tovix::testing::ScopedModalDriver driver([&](tovix::basekit::TFrm_Base &f) {
        auto *login = dynamic_cast<tlogin *>(&f);
        ASSERT_NE(login, nullptr);
        server = login->n_server->text();
        caption = login->windowTitle();
    });
    EXPECT_EQ(RunTill(dir.path(), {"tovix-cashier", "--server", "10.1.2.3,9100"}, services), 0);
    EXPECT_EQ(server, "10.1.2.3,9100");
    EXPECT_EQ(caption, "用户登录");
}

TEST_F(MainFormTest, SecondCopyIsRefused)
{
    tovix::dataserver::InstanceLock first;
    QString error;
    // Holds the instance lock on this folder, so the program's own acquire fails.
    ASSERT_TRUE(first.acquire(kInstanceName, dir.path(), &error)) << error.toStdString();
    bool loginShown = false;
    services.login = [&](TMainForm &) { return loginShown = true; };
    QString boxText, boxTitle;
    // Runs once the message box's modal loop spins; it reads the box and accepts it so RunTill can
    // return.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        boxText = box->text();
        boxTitle = box->windowTitle();
        box->accept();
    });
    // Exit code 1, with no login attempted.
    EXPECT_EQ(RunTill(dir.path(), {"tovix-cashier"}, services), 1);
    EXPECT_FALSE(loginShown);
    EXPECT_EQ(boxText, kAlreadyRunning);
    EXPECT_EQ(boxTitle, "系统提示");
}

// A program folder the till cannot write to: a message in Chinese that
// says what the folder holds and what to do, and no login.
TEST_F(MainFormTest, ProgramFolderThatCannotBeWrittenIsNamed)
{
    writeFile("not-a-folder", "x");
    const QString readOnly = file("read-only");
    ASSERT_TRUE(QDir().mkpath(readOnly));
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // When the process runs as superuser, write permission is not enforced and the read-only case
    // is skipped.
    const bool rootWritesAnyway = QFileInfo(readOnly).isWritable();
    struct Case {
        const char *name;
        QString folder;
    };
    const Case cases[] = {
        {"read-only folder", readOnly},
        {"a file where the folder should be", file("not-a-folder")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.folder == readOnly && rootWritesAnyway)
            continue; // the superuser writes where it likes
        // programFolderProblem returns an empty string only for a usable folder.
        EXPECT_FALSE(programFolderProblem(c.folder).isEmpty());
        bool loginShown = false;
        services.login = [&](TMainForm &) { return loginShown = true; };
        QString boxText, boxTitle;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            boxText = box->text();
            boxTitle = box->windowTitle();
            box->accept();
        });
        EXPECT_EQ(RunTill(c.folder, {"tovix-cashier"}, services), 1);
        EXPECT_FALSE(loginShown);
        EXPECT_EQ(boxTitle, "系统提示");
        // The message starts by naming the folder, gives a chown command for it, and never
        // mentions the lock.
        EXPECT_TRUE(boxText.startsWith("程序文件夹 " + c.folder + " 不能写入。")) << boxText.toStdString();
        EXPECT_TRUE(boxText.contains("sudo chown -R 用户名 " + c.folder)) << boxText.toStdString();
        EXPECT_FALSE(boxText.contains("lock")) << boxText.toStdString();
    }
    // Write permission is restored so the temporary folder can be removed.
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(programFolderProblem(dir.path()).isEmpty());
    // Checking a writable folder leaves no hidden .tovix-write-* files behind.
    EXPECT_TRUE(QDir(dir.path()).entryList({".tovix-write-*"}, QDir::Hidden | QDir::Files).isEmpty());
}

} // namespace

// The settings dialog is made once after the login; its reports serve the
// receipts while the form lives, and go with it.
TEST_F(MainFormTest, SettingsDialogIsMadeOnceAndRegistersTheReports)
{
    writeFile("POSTOP", "岚拓超市\r\n[单号]\r\n");
    TMainForm &f = started();
    // The receipt reports are registered only once the settings dialog exists.
    EXPECT_FALSE(tovix::cashier::receiptReportsRegistered());
    f.CreateSettingsDialog();
    TS004 *dialog = f.settingsDialog();
    ASSERT_NE(dialog, nullptr);
    // A second call keeps the existing dialog.
    f.CreateSettingsDialog();
    EXPECT_EQ(f.settingsDialog(), dialog);
    EXPECT_TRUE(tovix::cashier::receiptReportsRegistered());
    // The first line of POSTOP becomes the title, and the dialog's memo shows the whole file with
    // "\n" line ends.
    EXPECT_EQ(U_glo().titl, "岚拓超市");
    EXPECT_EQ(dialog->Memo1->toPlainText(), "岚拓超市\n[单号]\n");
    form.reset();
    // Destroying the form unregisters the reports.
    EXPECT_FALSE(tovix::cashier::receiptReportsRegistered());
}

// A first start (no stored widths) gives the sale grid the preset of the screen's width.
TEST_F(MainFormTest, FirstStartAppliesTheGridPresetOfTheScreen)
{
    TMainForm &f = started();
    // The preset is chosen from the primary screen's width; the small-screen runner fixes that
    // width at 800.
    const int preset = presetForScreenWidth(QGuiApplication::primaryScreen()->geometry().width());
    // Column 1 takes the preset width at index 1 and column 11 the one at index 10.
    EXPECT_EQ(f.saleScreen->DBGridEh->column(1)->Width, gridPreset(preset).widths[1]);
    EXPECT_EQ(f.saleScreen->DBGridEh->column(11)->Width, gridPreset(preset).widths[10]);
}

// Widths stored on a wider screen give way to this screen's preset when the
// till shows, so 金额 stays in sight; a user's own widths that fit stay.
TEST_F(MainFormTest, StoredGridWidthsThatDoNotFitGiveWayToTheScreenPreset)
{
    // A stored 金额 width of 500 does not fit and gives way to the preset, while 61 fits and stays.
    const int preset = presetForScreenWidth(QGuiApplication::primaryScreen()->geometry().width());
    struct Case {
        const char *name;
        int amountWidth; // the stored width of 金额 (column 10)
        int expected;
    } cases[] = {
        {"stored on a wider screen", 500, gridPreset(preset).widths[9]},
        {"the user's own, fitting", 61, 61},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString stored = QStringLiteral("[POSGRIDWIDTH]\r\n");
        // kWidthFieldColumns maps each stored field to its grid column. Column 10 takes the case's
        // width, and every other column the width at the same field index of preset 0.
        for (size_t f = 0; f < kWidthFieldColumns.size(); ++f) {
            const int column = kWidthFieldColumns[f];
            const int width = column == 10 ? c.amountWidth : gridPreset(0).widths[f];
            stored += QStringLiteral("COLUNM%1=%2\r\n").arg(column).arg(width);
        }
        TMainForm &f = started(stored);
        // The stored width is applied at start, before the form shows; the preset only takes over
        // when the till is shown.
        ASSERT_EQ(f.saleScreen->DBGridEh->column(10)->Width, c.amountWidth);
        // Full screen on the primary screen is where the columns are checked against the available
        // width.
        f.setGeometry(QGuiApplication::primaryScreen()->geometry());
        f.showFullScreen();
        EXPECT_EQ(f.saleScreen->DBGridEh->column(10)->Width, c.expected);
        EXPECT_TRUE(f.saleScreen->columnsFit());
        form.reset();
    }
}
