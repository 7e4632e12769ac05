// The main form closing sales as a cashier would: scan, Enter on the empty
// line, the payment dialog answered with keys, then the totals panel and the
// next bill; on the real schema through the in-process server.
#include "platform/core/clock.h"
#include "cashier/app/tests/main_form_fixture.h"
#include "cashier/till/error_log.h"
#include "cashier/receipts/receipt_output.h"
#include "platform/devices/receipt_printer.h"
#include "cashier/receipts/grid_settings.h"
#include "cashier/receipts/terminal_settings.h"
#include "cashier/sync/ts003.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "platform/basekit/messages.h"
#include "platform/devices/port_map.h"
#include "platform/text/gbk.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/support/delphi_color.h"
#include "platform/text/ini_file.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

using namespace tovix::cashier;
using tovix::basekit::ScopedModalDriver;
using tovix::basekit::TFrm_Base;
using tovix::basekit::U_glo;
using tovix::testing::Rows;
using tovix::widgets::CellParams;
using tovix::widgets::TColumnEh;
using tovix::widgets::TDBGridEh;

namespace {

using MainFormSaleTest = tovix::testing::MainFormFixture;

const QString kHead = QStringLiteral("select NOID,CK_ID,ZD_ID,CLASSID,VIPID,VIPF,USER_ID,S1,S2,S3,S4,S5,S6,S7 from D712");
const QString kLines = QStringLiteral("select NOID,WL_ID,ADW,CK_ID,SL,DJ,MONEY from D712A order by WL_ID");

} // namespace

TEST_F(MainFormSaleTest, EnterOnTheEmptyLinePaysStoresAndStartsTheNextBill)
{
    type(QStringLiteral("6901"));
    type(QStringLiteral("690103"));
    ASSERT_EQ(lines(), 2);
    auto driver = payWith(QStringLiteral("20"));
    type(QString());
    EXPECT_EQ(payments, 1);
    EXPECT_EQ(due, QStringLiteral("15.00"));

    EXPECT_EQ(remote(kHead), (Rows{{"00110000001", "01", "001", "1", "NULL", "0", "TEST", "15", "0", "0", "0", "0",
                                    "20", "5"}}));
    EXPECT_EQ(remote(kLines), (Rows{{"00110000001", "A1", "1", "01", "1", "10", "10"},
                                    {"00110000001", "B03", "6", "01", "1", "5", "5"}}));
    EXPECT_EQ(local(kHead), Rows{});

    // The totals panel covers the grid until the next key.
    SaleScreen &s = *form->saleScreen;
    ASSERT_TRUE(totalsShown());
    EXPECT_FALSE(s.DBGridEh->isVisible());
    EXPECT_EQ(s.LABZ[0]->text(), QStringLiteral("应  收  15.00"));
    EXPECT_EQ(s.LABZ[5]->text(), QStringLiteral("现  金  20.00"));
    EXPECT_EQ(s.LABZ[6]->text(), QStringLiteral("找  零   5.00"));
    EXPECT_EQ(lines(), 2);

    QTest::keyClick(input(), Qt::Key_Space);
    EXPECT_FALSE(totalsShown());
    EXPECT_EQ(lines(), 0);
    EXPECT_EQ(form->bsLabZ03->text(), QStringLiteral("00110000002"));
    EXPECT_EQ(tovix::text::IniFile(dir.filePath(QStringLiteral("TOVIX.DLL"))).readInteger(QStringLiteral("POS"),
                                                                                         QStringLiteral("POSNOID")),
              10000002);

    // The next sale takes the next number.
    type(QStringLiteral("6901"));
    type(QString());
    EXPECT_EQ(remote(QStringLiteral("select NOID,S1,S6,S7 from D712 order by NOID")),
              (Rows{{"00110000001", "15", "20", "5"}, {"00110000002", "10", "20", "10"}}));
}

// A payment cancelled or a save the server refuses leaves the bill on the screen.
TEST_F(MainFormSaleTest, ABillNotStoredStaysOnTheScreen)
{
    tovix::basekit::ScopedRecordingSink sink;
    type(QStringLiteral("6901"));
    {
        auto driver = payWith(QString());
        type(QString());
    }
    EXPECT_EQ(payments, 1);
    EXPECT_FALSE(totalsShown());
    EXPECT_EQ(lines(), 1);
    EXPECT_TRUE(sink->messages().empty());

    server->run(QStringLiteral("DROP TABLE D712A"));
    {
        auto driver = payWith(QStringLiteral("10"));
        type(QString());
    }
    EXPECT_EQ(payments, 2);
    ASSERT_EQ(sink->messages().size(), 1u);
    EXPECT_EQ(sink->messages()[0].kind, 5);
    EXPECT_FALSE(totalsShown());
    EXPECT_EQ(lines(), 1);
    EXPECT_EQ(form->bsLabZ03->text(), QStringLiteral("00110000001"));
    EXPECT_EQ(remote(QStringLiteral("select count(*) from D712")), (Rows{{"0"}}));
    // A key now stays on the bill.
    QTest::keyClick(input(), Qt::Key_Space);
    EXPECT_EQ(lines(), 1);
}

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The ports of the settings ("C:\\...") lead into the test's folder.
struct TestPorts {
    explicit TestPorts(const QString &folder) : before(tovix::devices::portMap())
    {
        tovix::devices::PortMap map;
        map.setProgramFolder(folder);
        map.setDriveCFolder(folder + QStringLiteral("/C"));
        QDir(folder).mkpath(QStringLiteral("C"));
        tovix::devices::setPortMap(map);
    }
    ~TestPorts() { tovix::devices::setPortMap(before); }
    tovix::devices::PortMap before;
};

} // namespace

// F9 reprints the last bill with the member's points on the printer's port,
// End kicks the drawer there: the main form's receipts and devices.
TEST_F(MainFormSaleTest, ReprintAndDrawerReachThePrintersPort)
{
    TestPorts ports(dir.path());
    auto &g = U_glo();
    g.printdrv = false;
    g.gcmdpaper.clear();
    g.POSTOP = QStringLiteral("[单号]\r\n");
    g.POSDE = QStringLiteral("[品名    ] [    金额]\r\n");
    g.POSEND = QStringLiteral("[会员卡]\r\n[累计积分]\r\n[本单积分]\r\n");
    type(QStringLiteral("*V1001"));
    type(QStringLiteral("6901"));
    {
        auto driver = payWith(QStringLiteral("10"));
        type(QString());
    }
    ASSERT_TRUE(totalsShown());
    QTest::keyClick(input(), Qt::Key_Space);
    ASSERT_EQ(lines(), 0);

    const QString receipt = dir.filePath(QStringLiteral("C/receipt.txt"));
    g.printmode = QStringLiteral("C:\\receipt.txt");
    g.GcheckPRN = false;
    QTest::keyClick(input(), Qt::Key_F9); // the printer is off
    EXPECT_FALSE(QFile::exists(receipt));

    g.GcheckPRN = true;
    QTest::keyClick(input(), Qt::Key_F9);
    const double points = remote(QStringLiteral("select VIPF from D702 where VIPID='V1001'"))[0][0].toDouble();
    const double billPoints = remote(QStringLiteral("select VIPF from D712"))[0][0].toDouble();
    EXPECT_EQ(tovix::text::fromGbk(fileBytes(receipt)),
              QStringLiteral("单号:00110000001\r\n可乐         9.00\r\n会员卡:V1001\r\n")
                  + QString::asprintf("累计积分:%5.0f\r\n本单积分:%5.0f\r\n", points, billPoints));
    EXPECT_TRUE(input()->text().isEmpty());
    EXPECT_EQ(lines(), 0);

    g.GcheckmonBox = true;
    g.gcmdmoneybox = QStringLiteral("7");
    g.gmoneybox = 1;
    g.printmode = QStringLiteral("C:\\drawer.bin");
    QTest::keyClick(input(), Qt::Key_End);
    EXPECT_EQ(fileBytes(dir.filePath(QStringLiteral("C/drawer.bin"))), QByteArray("\x07"));
}

// The sale's receipt and the reprint are one receipt: without a member the
// points print as stars, with one as numbers.
TEST_F(MainFormSaleTest, TheSalesReceiptPrintsThePointsAsTheReprintDoes)
{
    TestPorts ports(dir.path());
    auto &g = U_glo();
    g.printdrv = false;
    g.gcmdpaper.clear();
    g.GcheckPRN = true;
    g.latetime = 0;
    g.POSTOP = QString();
    g.POSDE = QStringLiteral("[品名    ]\r\n");
    g.POSEND = QStringLiteral("[会员卡]\r\n[累计积分]\r\n[本单积分]\r\n");
    g.printmode = QStringLiteral("C:\\receipt.txt");
    form->Till().PrintSwitch = true;
    const QString receipt = dir.filePath(QStringLiteral("C/receipt.txt"));
    struct Case {
        const char *member;
        const char *foot; // %1: the member's points, %2: the bill's
    } const cases[] = {
        {"", "会员卡:\r\n累计积分:*****\r\n本单积分:*\r\n"},
        {"V1001", "会员卡:V1001\r\n累计积分:%1\r\n本单积分:%2\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.member);
        if (*c.member)
            type(QStringLiteral("*") + QString::fromLatin1(c.member));
        type(QStringLiteral("6901"));
        {
            auto driver = payWith(QStringLiteral("10"));
            type(QString());
        }
        ASSERT_TRUE(totalsShown());
        QString foot = QString::fromUtf8(c.foot);
        if (*c.member) {
            const Rows points = remote(QStringLiteral("select D702.VIPF, D712.VIPF from D712 join D702 on "
                                                      "D702.VIPID=D712.VIPID"));
            ASSERT_EQ(points.size(), 1u);
            foot = foot.arg(QString::asprintf("%5.0f", points[0][0].toDouble()),
                            QString::asprintf("%5.0f", points[0][1].toDouble()));
        }
        const QString expected = QStringLiteral("可乐    \r\n") + foot;
        EXPECT_EQ(tovix::text::fromGbk(fileBytes(receipt)), expected);
        QFile::remove(receipt);
        QTest::keyClick(input(), Qt::Key_Space);
        QTest::keyClick(input(), Qt::Key_F9);
        EXPECT_EQ(tovix::text::fromGbk(fileBytes(receipt)), expected) << "reprinted";
        QFile::remove(receipt);
    }
}

// A receipt that cannot be printed, through a port or the driver, leaves the
// sale stored and says so on the status line and in the daily log.
TEST_F(MainFormSaleTest, AReceiptThatFailsIsShownAndLogged)
{
    TestPorts ports(dir.path());
    auto &g = U_glo();
    g.gcmdpaper.clear();
    g.GcheckPRN = true;
    g.latetime = 0;
    g.POSTOP = QStringLiteral("岚拓超市\r\n");
    g.POSDE = QStringLiteral("[品名    ]\r\n");
    g.POSEND = QStringLiteral("[合计]\r\n");
    form->Till().PrintSwitch = true;
    QStringList boxes;
    const PrintErrorBox oldBox = setPrintErrorBox([&](const QString &text) { boxes << text; });
    auto renderer = std::make_shared<tovix::devices::RecordingReceiptRenderer>();
    renderer->printFailure = tovix::os::printFailedText(QStringLiteral("POS58"));
    registerReceiptReports(renderer);
    // The port's file cannot be made: a folder stands in its place.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("C/receipt.txt")));
    struct Case {
        bool driver;
        QString reason;
        int boxes;
    } const cases[] = {
        {false, QStringLiteral("打印机端口 C:\\receipt.txt 无法写入!"), 1},
        {true, tovix::os::printFailedText(QStringLiteral("POS58")), 0},
    };
    int sales = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.driver);
        boxes.clear();
        g.printdrv = c.driver;
        g.printmode = QStringLiteral("C:\\receipt.txt");
        type(QStringLiteral("6901"));
        {
            auto driver = payWith(QStringLiteral("10"));
            type(QString());
        }
        ++sales;
        ASSERT_TRUE(totalsShown());
        EXPECT_EQ(remote(QStringLiteral("select count(*) from D712")), (Rows{{QString::number(sales)}}));
        const QString failure = QStringLiteral("小票打印失败:") + c.reason;
        EXPECT_EQ(form->saleScreen->HintLabel->text(), failure);
        EXPECT_EQ(boxes.size(), c.boxes);
        QFile log(errorLogFile(dir.path(), tovix::today()));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(tovix::text::fromGbk(log.readAll()).contains(failure)) << failure.toStdString();
        QTest::keyClick(input(), Qt::Key_Space);
    }
    EXPECT_EQ(renderer->outputs.size(), 1);
    registerReceiptReports(nullptr);
    setPrintErrorBox(oldBox);
}

// The previous bill's total, cash and change stay on the screen through the
// next bill; with the total shown as change the caption says so until the
// next bill begins.
TEST_F(MainFormSaleTest, TheLastBillsAmountsStayAndTheTotalsCaptionComesBack)
{
    SaleScreen &s = *form->saleScreen;
    form->Till().TotalAsChange = true;
    EXPECT_TRUE(s.PA01->text().isEmpty());
    type(QStringLiteral("6901"));
    type(QStringLiteral("690103"));
    {
        auto driver = payWith(QStringLiteral("20"));
        type(QString());
    }
    ASSERT_TRUE(totalsShown());
    EXPECT_EQ(s.bsSkinStdLabel24->text(), QStringLiteral("找零:"));
    EXPECT_EQ(s.LAB_TOL02->text(), QStringLiteral("5.00"));
    // As the payment dialog showed them: the cash as typed.
    const QStringList last = {QStringLiteral("15.00"), QStringLiteral("20"), QStringLiteral("5.00")};
    EXPECT_EQ((QStringList{s.PA01->text(), s.PA02->text(), s.PA03->text()}), last);
    EXPECT_TRUE(s.PA01->isVisible());

    QTest::keyClick(input(), Qt::Key_Space); // the next bill
    EXPECT_EQ(s.bsSkinStdLabel24->text(), QStringLiteral("合计:"));
    EXPECT_EQ(s.LAB_TOL02->text(), QStringLiteral("0"));
    type(QStringLiteral("6901"));
    EXPECT_EQ((QStringList{s.PA01->text(), s.PA02->text(), s.PA03->text()}), last);

    s.ToggleBlackLayout();
    EXPECT_TRUE(s.PA03->isVisible());
    EXPECT_EQ(s.PA03->text(), QStringLiteral("5.00"));
}

// Ctrl+Q on the totals panel starts the next bill and closes the till as it
// does there: logged in, it asks first.
TEST_F(MainFormSaleTest, CtrlQOnTheTotalsPanelStartsTheNextBillAndCloses)
{
    type(QStringLiteral("6901"));
    {
        auto driver = payWith(QStringLiteral("10"));
        type(QString());
    }
    ASSERT_TRUE(totalsShown());
    form->Till().LoginGuid = QStringLiteral("{GUID}");
    int asked = 0;
    {
        ScopedModalDriver driver([&](TFrm_Base &f) {
            ++asked;
            EXPECT_EQ(f.windowTitle(), QStringLiteral("关闭系统"));
            QTest::keyClick(&f, Qt::Key_Escape);
        });
        // QTest presses Ctrl on its own first, as a keyboard does.
        QTest::keyClick(input(), Qt::Key_Q, Qt::ControlModifier);
    }
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(totalsShown());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(lines(), 0);
    EXPECT_EQ(form->bsLabZ03->text(), QStringLiteral("00110000002"));
    form->Till().LoginGuid.clear();
    QTest::keyClick(input(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(form->isVisible());
}

// F10: the settings dialog answered with OK; the screen takes its switches,
// welcome text, lock time and logo.
TEST_F(MainFormSaleTest, F10TakesTheConfirmedSettingsOverTheScreen)
{
    const QString logo = dir.filePath(QStringLiteral("logo.png"));
    QImage picture(150, 60, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(logo, "PNG"));
    SaleScreen &s = *form->saleScreen;
    ASSERT_TRUE(s.vipm->isVisible());
    int shown = 0;
    {
        ScopedModalDriver driver([&](TFrm_Base &f) {
            auto *d = dynamic_cast<TS004 *>(&f);
            ASSERT_NE(d, nullptr) << f.metaObject()->className();
            ++shown;
            d->bsSkinEdit1->setText(QStringLiteral("欢迎光临"));
            d->OT3->setChecked(true);
            d->FF3->setChecked(false);
            d->NUM2->setValue(2);
            d->logo->setText(QStringLiteral(" ") + logo + QStringLiteral(" "));
            QTest::mouseClick(d->btn_ok, Qt::LeftButton);
        });
        QTest::keyClick(input(), Qt::Key_F10);
    }
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(s.bsLinkLab_Welcome->text(), QStringLiteral("欢迎光临"));
    EXPECT_EQ(s.WELCOM_BLACK->text(), QStringLiteral("欢迎光临"));
    EXPECT_FALSE(s.pngTovixLogo->isVisible());
    EXPECT_FALSE(s.vipm->isVisible());
    EXPECT_FALSE(s.vipm1->isVisible());
    EXPECT_FALSE(form->Till().PayStoredValue);
    EXPECT_EQ(form->Till().LockSeconds, 120);
    EXPECT_TRUE(s.Timer_LockScreen->isActive());
    ASSERT_FALSE(s.pngkhlogo->pixmap().isNull());
    EXPECT_EQ(s.pngkhlogo->pixmap().toImage().pixelColor(5, 5), QColor(Qt::red));
    EXPECT_FALSE(s.IMAGE_BLACK->pixmap().isNull());

    // Cancel changes nothing.
    {
        ScopedModalDriver driver([&](TFrm_Base &f) {
            ++shown;
            auto *d = dynamic_cast<TS004 *>(&f);
            ASSERT_NE(d, nullptr);
            d->bsSkinEdit1->setText(QStringLiteral("不要"));
            QTest::mouseClick(d->btn_Cancel, Qt::LeftButton);
        });
        QTest::keyClick(input(), Qt::Key_F10);
    }
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(s.bsLinkLab_Welcome->text(), QStringLiteral("欢迎光临"));
}

// Pause: the grid settings on the sale grid; a colour pair colours the
// colour layout at once and leaves the black one as it is.
TEST_F(MainFormSaleTest, PauseOpensTheGridSettingsOnTheSaleGrid)
{
    using tovix::widgets::delphiColor;
    SaleScreen &s = *form->saleScreen;
    const auto pickPair = [&](int panel) {
        int shown = 0;
        ScopedModalDriver driver([&](TFrm_Base &f) {
            auto *d = dynamic_cast<TS008 *>(&f);
            ASSERT_NE(d, nullptr) << f.metaObject()->className();
            ++shown;
            QTest::mouseClick(d->colorPanels[size_t(panel)], Qt::LeftButton);
            d->p[10]->selectAll();
            QTest::keyClicks(d->p[10], QStringLiteral("77"));
        });
        QTest::keyClick(input(), Qt::Key_Pause);
        return shown;
    };
    ASSERT_EQ(pickPair(4), 1); // C2A
    EXPECT_EQ(form->Till().PanelColor, delphiColor(8404992));
    EXPECT_EQ(form->Till().TextColor, delphiColor(16740721));
    EXPECT_EQ(s.Pnl_bom->palette().color(QPalette::Window), delphiColor(8404992));
    EXPECT_EQ(s.DBGridEh->column(10)->Width, 77);

    QTest::keyClick(input(), Qt::Key_ScrollLock);
    ASSERT_TRUE(s.blackLayout());
    ASSERT_EQ(pickPair(7), 1); // C3B
    EXPECT_EQ(form->Till().PanelColor, delphiColor(8404992));
    EXPECT_EQ(s.pnl_top_B->palette().color(QPalette::Window), QColor(Qt::black));
    // The pair is kept for the settings file all the same.
    EXPECT_EQ(s.Edi_col->palette().color(QPalette::Base), delphiColor(8878604));
}

// At 1024 x 768 with the grid preset of that width, a line's numbers fit
// their columns also in the bold of the current row, and no scroll bar shows.
TEST_F(MainFormSaleTest, LineFitsTheGridAt1024InBold)
{
    SaleScreen &s = *form->saleScreen;
    {
        ScopedModalDriver driver([](TFrm_Base &f) {
            auto *d = dynamic_cast<TS008 *>(&f);
            ASSERT_NE(d, nullptr) << f.metaObject()->className();
            d->CK2->click();
        });
        QTest::keyClick(input(), Qt::Key_Pause);
    }
    U_glo().gwl_id = true; // the barcode column shows, as on the demo till
    type(QStringLiteral("6901"));
    type(QStringLiteral(".80"));
    type(QStringLiteral("+12"));
    ASSERT_EQ(lines(), 1);
    QApplication::processEvents();
    TDBGridEh &grid = *s.DBGridEh;
    const QHeaderView *h = grid.view()->horizontalHeader();
    for (const char *field : {"TM", "SL", "ODJ", "ZK", "DJ", "MONEY"}) {
        const int c = grid.findColumn(QString::fromLatin1(field))->Index();
        const CellParams p = grid.cellParams(0, c, true, false); // the current row, bold
        ASSERT_TRUE(p.font.bold());
        // The cell draws its text 2 pixels in from either side.
        EXPECT_LE(QFontMetrics(p.font).horizontalAdvance(p.text) + 4, h->sectionSize(c))
            << field << " " << p.text.toStdString();
    }
    EXPECT_EQ(grid.cellParams(0, grid.findColumn(QStringLiteral("ZK"))->Index(), true, false).text,
              QStringLiteral("0.80"));
    // The longest texts the columns are made for: a 13-digit barcode, a price
    // of 999.99, an amount of 9999.99 in the bold footer.
    const QFontMetrics bold(grid.cellParams(0, 0, true, false).font);
    const int money = grid.findColumn(QStringLiteral("MONEY"))->Index();
    EXPECT_LE(bold.horizontalAdvance(QStringLiteral("6930000000073")) + 4,
              h->sectionSize(grid.findColumn(QStringLiteral("TM"))->Index()));
    EXPECT_LE(bold.horizontalAdvance(QStringLiteral("999.99")) + 4,
              h->sectionSize(grid.findColumn(QStringLiteral("DJ"))->Index()));
    const CellParams footer = grid.footerParams(money);
    EXPECT_EQ(footer.text, QStringLiteral("96.00"));
    EXPECT_LE(QFontMetrics(footer.font).horizontalAdvance(QStringLiteral("9999.99")) + 4, h->sectionSize(money));
    for (const QScrollBar *bar : grid.findChildren<QScrollBar *>())
        EXPECT_FALSE(bar->orientation() == Qt::Horizontal && bar->isVisible());
    EXPECT_EQ(grid.titleFontColor(), QColor(Qt::white)); // the preset's title size keeps the white titles
}

// Each preset at its screen's width: the longest texts the columns are made
// for fit them in the bold of the current row (the footer's sums in its
// bold), every title fits, and the shown columns leave the name its room.
TEST_F(MainFormSaleTest, EachPresetsColumnsFitAtItsScreenWidth)
{
    struct Case {
        int width, height;
        int preset; // CK1..CK3
    };
    const Case cases[] = {{800, 600, 0}, {1024, 768, 1}, {1280, 1024, 2}};
    // field, the widest text it is made for
    const std::pair<const char *, const char *> longest[] = {
        {"AUTOID", "99"},     {"WL_ID", "0101000001"}, {"TM", "6930000000073"}, {"SL", "999"},
        {"ODJ", "999.99"},    {"ZK", "0.80"},          {"DJ", "999.99"},        {"MONEY", "99999.99"},
    };
    SaleScreen &s = *form->saleScreen;
    TDBGridEh &grid = *s.DBGridEh;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        // The name's width as a wider screen left it in the settings.
        grid.findColumn(QStringLiteral("WL_NAME"))->Width = 700;
        grid.columnsChanged();
        form->resize(c.width, c.height);
        QApplication::processEvents();
        {
            ScopedModalDriver driver([&](TFrm_Base &f) {
                auto *d = dynamic_cast<TS008 *>(&f);
                ASSERT_NE(d, nullptr) << f.metaObject()->className();
                (c.preset == 0 ? d->CK1 : c.preset == 1 ? d->CK2 : d->CK3)->click();
            });
            QTest::keyClick(input(), Qt::Key_Pause);
        }
        for (bool barcode : {true, false}) {
            U_glo().gwl_id = barcode;
            type(QStringLiteral("6901"));
            ASSERT_GE(lines(), 1);
            QApplication::processEvents();
            const QFontMetrics cell(grid.cellParams(0, 0, true, false).font);
            ASSERT_TRUE(grid.cellParams(0, 0, true, false).font.bold());
            const QFontMetrics footer(grid.footerParams(grid.findColumn(QStringLiteral("MONEY"))->Index()).font);
            for (const auto &[field, text] : longest) {
                const TColumnEh *col = grid.findColumn(QString::fromLatin1(field));
                const QFontMetrics &fm = QLatin1String(field) == QLatin1String("MONEY") ? footer : cell;
                // A cell draws its text 2 pixels in from either side.
                EXPECT_LE(fm.horizontalAdvance(QString::fromLatin1(text)) + 4, col->Width) << field << " " << text;
            }
            const QFontMetrics title(grid.titleFont());
            const QHeaderView *h = grid.view()->horizontalHeader();
            int shown = 0;
            for (int i = 0; i < grid.columnCount(); ++i) {
                const TColumnEh *col = grid.column(i);
                if (!col->Visible)
                    continue;
                EXPECT_LE(title.horizontalAdvance(col->Title) + 4, h->sectionSize(i)) << col->Title.toStdString();
                if (col->FieldName != QLatin1String("WL_NAME"))
                    shown += h->sectionSize(i);
            }
            EXPECT_GE(grid.view()->viewport()->width() - shown, 120) << "the name's room, barcode " << barcode;
            EXPECT_GE(s.Pnl_cli_3_B->width(), s.Pnl_cli_3_B->sizeHint().width()) << "the key help's texts";
        }
    }
}

// The key help's lines fit the panel on every screen, the small one's
// smaller font and lower lines included.
TEST_F(MainFormSaleTest, KeyHelpLinesFitOnEveryScreen)
{
    struct Case {
        int width, height;
        int points, lineHeight;
    };
    const Case cases[] = {{800, 600, 9, 14}, {1024, 768, 11, 20}, {1280, 1024, 12, 22}};
    SaleScreen &s = *form->saleScreen;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.height);
        form->resize(c.width, c.height);
        form->FitKeyHelp(c.height);
        QApplication::processEvents();
        ASSERT_TRUE(s.Pnl_cli_3_B->isVisible());
        const auto lines = s.Pnl_cli_3_B->findChildren<QLabel *>(QStringLiteral("keyHelp"));
        ASSERT_FALSE(lines.isEmpty());
        for (const QLabel *l : lines) {
            EXPECT_EQ(l->fontInfo().pointSize(), c.points);
            EXPECT_EQ(l->height(), c.lineHeight);
            EXPECT_LE(QFontMetrics(l->font()).horizontalAdvance(l->text()), l->contentsRect().width())
                << l->text().toStdString();
            EXPECT_LE(l->mapTo(form.get(), QPoint(l->width(), 0)).x(), c.width) << l->text().toStdString();
        }
    }
}

// F12 gives the next skin to the dialogs the till keeps, the main form's too.
TEST_F(MainFormSaleTest, F12SkinsTheKeptDialogs)
{
    QDir(dir.path()).mkpath(QStringLiteral("skin"));
    for (const char *name : {"a.qss", "b.qss"}) {
        QFile f(dir.filePath(QStringLiteral("skin/") + QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("QWidget { color: #") + (name[0] == 'a' ? "111111" : "222222") + "; }");
    }
    TillState &till = form->Till();
    till.SkinFiles = QStringList{QStringLiteral("a.qss"), QStringLiteral("b.qss")};
    till.SkinIndex = 0;
    form->CreatePaymentDialog();
    form->CreateSettingsDialog();
    form->CreateHoldList();
    QTest::keyClick(input(), Qt::Key_F12);
    EXPECT_EQ(till.SkinIndex, 1);
    EXPECT_EQ(form->PaymentDialog->styleSheet(), QStringLiteral("QWidget { color: #222222; }"));
    EXPECT_EQ(form->settingsDialog()->styleSheet(), QStringLiteral("QWidget { color: #222222; }"));
    EXPECT_EQ(form->HoldList->styleSheet(), QStringLiteral("QWidget { color: #222222; }"));
    tovix::basekit::setStoredSkin({});
}
