// TS004 and its choosers driven as a user would, on the real schema: the
// settings file round trip, the port checks, the device tests on the
// recording serial backend and the template sources.
#include "cashier/receipts/terminal_settings.h"

#include "cashier/receipts/receipt_output.h"
#include "cashier/receipts/receipt_templates.h"
#include "cashier/store/tests/store_fixture.h"
#include "platform/basekit/forms/base_form.h"
#include "platform/basekit/messages.h"
#include "platform/devices/port_map.h"
#include "platform/devices/receipt_printer.h"
#include "platform/devices/serial_port.h"
#include "platform/text/gbk.h"
#include "platform/text/ini_file.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "tests/support/fake_file_chooser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

using namespace tovix::cashier;
using tovix::basekit::U_glo;
using tovix::text::IniFile;

namespace {

class TS004Test : public tovix::testing::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        sink = std::make_shared<tovix::basekit::RecordingSink>();
        oldSink = tovix::basekit::setMessageSink(sink);
        serial = std::make_shared<tovix::devices::RecordingSerialBackend>();
        oldSerial = tovix::devices::setSerialBackend(serial);
        oldBox = setPrintErrorBox([this](const QString &text) { boxes << text; });
    }
    void TearDown() override
    {
        dialog.reset();
        setPrintErrorBox(oldBox);
        tovix::devices::setSerialBackend(oldSerial);
        tovix::basekit::setMessageSink(oldSink);
        StoreTest::TearDown();
    }
    TS004 &open()
    {
        dialog = std::make_unique<TS004>(dir.path());
        dialog->ShowSettings("001");
        return *dialog;
    }
    IniFile ini() const { return IniFile(mainSettingsPath(dir.path())); }
    void writeFile(const char *name, const QString &text)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(tovix::text::toGbk(text));
    }
    static void click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton); }

    std::shared_ptr<tovix::basekit::RecordingSink> sink;
    std::shared_ptr<tovix::basekit::MessageSink> oldSink;
    std::shared_ptr<tovix::devices::RecordingSerialBackend> serial;
    std::shared_ptr<tovix::devices::SerialBackend> oldSerial;
    PrintErrorBox oldBox;
    QStringList boxes;
    std::unique_ptr<TS004> dialog;
};

} // namespace

TEST_F(TS004Test, FreshFileShowsDefaultsAndOkWritesEveryKey)
{
    TS004 &d = open();
    EXPECT_EQ(d.cmb1->currentText(), "COM1");
    EXPECT_EQ(d.cmb2->currentText(), "2400");
    EXPECT_EQ(d.CMB5->currentText(), "27,105");
    EXPECT_EQ(d.cmb8->currentText(), "2,77");
    EXPECT_EQ(d.cmb7->currentIndex(), 0);
    EXPECT_EQ(d.CMB6->value(), 59);
    EXPECT_TRUE(d.chk31->isChecked());
    EXPECT_TRUE(d.chkparam20_1->isChecked());
    EXPECT_EQ(d.bsSkinEdit1->text(), "深圳岚拓软件公司欢迎您!");
    // Written back at once.
    EXPECT_EQ(ini().readSection("POS"), (QStringList{"CHK33", "CHK34", "CHK35"}));
    EXPECT_EQ(ini().readString("POS", "CHK33"), "1");

    d.chk1->setChecked(true);
    d.cmb1->setCurrentText("COM2");
    d.NUM1->setValue(0.5);
    click(d.chkparam20_3);
    d.MINKEY->setCurrentIndex(3);
    d.Memo3->setPlainText("[品名    ][金额]");
    d.btn_okClick();
    EXPECT_EQ(d.ModalResult(), tovix::basekit::mrOk);
    EXPECT_EQ(ini().readSection("POS").size(), 35);
    EXPECT_EQ(ini().readString("POS", "cmb1"), "COM2");
    EXPECT_EQ(ini().readString("POS", "MINKEY"), "3");
    EXPECT_EQ(ini().readString("POS", "chkparam20"), "3");
    EXPECT_TRUE(U_glo().GcheckPRN);
    EXPECT_EQ(U_glo().printmode, "COM2");
    EXPECT_EQ(U_glo().GPARAM20, 3);
    EXPECT_DOUBLE_EQ(U_glo().latetime, 0.5);
    // The line template keeps its closing bracket: it ends with a line break.
    EXPECT_EQ(U_glo().POSDE, "[品名    ][金额]\r\n");
    QFile f(dir.filePath("POSDE"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), tovix::text::toGbk("[品名    ][金额]\r\n"));

    // A second dialog reads what the first wrote.
    dialog.reset();
    TS004 &again = open();
    EXPECT_EQ(again.cmb1->currentText(), "COM2");
    EXPECT_TRUE(again.chkparam20_3->isChecked());
    EXPECT_EQ(again.MINKEY->currentIndex(), 3);
    EXPECT_EQ(again.Memo3->toPlainText(), "[品名    ][金额]\n");
}

TEST_F(TS004Test, SamePortForPrinterAndDisplayIsRefusedWithoutDriver)
{
    TS004 &d = open();
    d.chk1->setChecked(true);
    d.chk2->setChecked(true);
    d.cmb1->setCurrentText("COM2");
    d.cmb3->setCurrentText("COM2");
    d.btn_okClick();
    EXPECT_EQ(sink->lastText(), "打印机端口不能和顾显的端口相同:COM2");
    EXPECT_NE(d.ModalResult(), tovix::basekit::mrOk);
    EXPECT_FALSE(ini().valueExists("POS", "cmb1"));

    click(d.chk32);
    d.btn_okClick();
    EXPECT_EQ(d.ModalResult(), tovix::basekit::mrOk);
    EXPECT_EQ(ini().readString("POS", "cmb3"), "COM2");
}

TEST_F(TS004Test, AFailingSettingsWriteIsReportedAndTheDialogStays)
{
    TS004 &d = open();
    QFile::remove(mainSettingsPath(dir.path()));
    ASSERT_TRUE(QDir(dir.path()).mkpath(kMainSettingsFile));
    d.btn_okClick();
    EXPECT_TRUE(sink->lastText().startsWith("设置保存失败:")) << sink->lastText().toStdString();
    EXPECT_NE(d.ModalResult(), tovix::basekit::mrOk);
}

TEST_F(TS004Test, CommandBoxesTakeDigitsOnly)
{
    TS004 &d = open();
    for (QComboBox *c : {d.cmb2, d.CMB5, d.cmb4, d.cmb8}) {
        c->lineEdit()->clear();
        QTest::keyClicks(c->lineEdit(), "9a,6 x");
        QTest::keyClick(c->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(c->lineEdit(), "1");
        EXPECT_EQ(c->currentText(), "91") << c->objectName().toStdString();
    }
    QTest::keyClicks(d.bsSkinEdit1, "ab");
    EXPECT_TRUE(d.bsSkinEdit1->text().endsWith("ab"));
}

TEST_F(TS004Test, DeviceTestsUseTheUnsavedPortsAndLeaveStartupPortsOpen)
{
    // Start-up opened the printer on COM2 and the display on COM1.
    U_glo().printmode = "COM2";
    U_glo().printbt = "9600";
    U_glo().gsmode = "COM1";
    U_glo().gsbt = "2400";
    U_glo().GCOMPRN = true;
    U_glo().GCOMGS = true;
    U_glo().GcheckPRN = true;
    tovix::devices::com_init(2, 9600);
    tovix::devices::com_init(1, 2400);
    serial->openings.clear();

    writeFile("POSDE", "[品名    ]\r\n");
    writeFile("POSEND", "[合计] [找零]\r\n");
    TS004 &d = open();
    d.cmb1->setCurrentText("COM2");
    d.cmb2->setCurrentText("19200");
    d.cmb3->setCurrentText("COM1");
    click(d.testButtons[0]); // test print, with the unsaved port and rate
    const QString printed = tovix::text::fromGbk(serial->sent.value(2));
    EXPECT_TRUE(printed.startsWith("矿泉水  \r\n可乐    \r\n")) << printed.toStdString();
    EXPECT_TRUE(printed.endsWith("总额:  999.90 找零:   10.00\r\n")) << printed.toStdString();
    EXPECT_EQ(serial->openings.size(), 2);
    EXPECT_EQ(serial->openings.front().baud, 19200);
    EXPECT_EQ(serial->openings.back().baud, 9600); // back to the till's rate

    serial->sent.clear();
    click(d.testButtons[2]); // display
    EXPECT_EQ(serial->sent.value(1), QByteArray("\x1bs1\x1bQA111111.11\r\x1bs2\x1bQA222222.22\r"
                                                "\x1bs3\x1bQA333333.33\r\x1bs4\x1bQA888888.88\r"));
    serial->sent.clear();
    d.cmb8->setCurrentText("7");
    click(d.testButtons[3]); // drawer on the display, forced
    EXPECT_EQ(serial->sent.value(1), QByteArray("\x07"));
    EXPECT_TRUE(tovix::devices::com_isOpen(1));
    EXPECT_TRUE(tovix::devices::com_isOpen(2));

    // A port opened only for the test is closed again; one that will not open says so.
    d.cmb3->setCurrentText("COM3");
    click(d.testButtons[2]);
    EXPECT_EQ(serial->sent.value(3).left(3), QByteArray("\x1bs1"));
    EXPECT_FALSE(tovix::devices::com_isOpen(3));
    serial->failingPorts.insert(4);
    d.cmb3->setCurrentText("COM4");
    click(d.testButtons[2]);
    EXPECT_EQ(sink->lastText(), "初始化 顾显端口:【COM4】失败!请确认本机是否配备此端口");
    EXPECT_TRUE(serial->sent.value(4).isEmpty());
    EXPECT_TRUE(tovix::devices::com_isOpen(1));
}

TEST_F(TS004Test, TestPrintAndPreviewWithTheSampleLines)
{
    writeFile("POSTOP", "测试店\r\n[单号][机号][收银]\r\n");
    writeFile("POSDE", "[品名    ][数量][    金额]\r\n");
    writeFile("POSEND", "[合计]\r\n[会员卡][累计积分][本单积分]\r\n[日期]\r\n");
    U_glo().POSTOP = "测试店\r\n[单号][机号][收银]\r\n";
    TS004 &d = open();
    auto renderer = std::make_shared<tovix::devices::RecordingReceiptRenderer>();
    d.renderer = renderer;
    d.RegisterReports();
    EXPECT_EQ(U_glo().titl, "测试店");

    click(d.testButtons[1]); // preview, without driver
    ASSERT_EQ(renderer->outputs.size(), 1);
    const auto &out = renderer->outputs.front();
    EXPECT_EQ(out.layout, tovix::devices::ReceiptLayout::RawPreview);
    EXPECT_EQ(out.page.widthMm, 59);
    const QStringList lines = out.body.split("\r\n");
    EXPECT_EQ(lines.mid(0, 2), (QStringList{"测试店", "单号:XXXXXXXXXXX机号:00收银:0000"}));
    EXPECT_EQ(lines.at(2), "矿泉水     2    3.00");
    EXPECT_EQ(lines.mid(9, 3),
              (QStringList{"总额:  999.90", "会员卡:累计积分:    0本单积分:*", "时间:2000-01-01 00:00:01"}));
    EXPECT_TRUE(lines.contains("---------1---------2---------3---------4---------5"));
    EXPECT_EQ(d.frxReport58GetValue("TITLE"), "nodetitle");
}

TEST_F(TS004Test, BuiltInSampleFillsTheTemplatesAndWidth)
{
    TS004 &d = open();
    {
        tovix::basekit::ScopedModalDriver driver([](tovix::basekit::TFrm_Base &form) {
            auto &chooser = dynamic_cast<TS004_1 &>(form);
            QTest::mouseDClick(chooser.samples[1]->viewport(), Qt::LeftButton);
        });
        click(d.Button4);
    }
    EXPECT_EQ(d.Memo1->toPlainText().split('\n').size(), 5);
    EXPECT_EQ(d.Memo3->toPlainText(), "[品名                ][数量][   金额 ]\n");
    EXPECT_EQ(d.Memo2->toPlainText().split('\n').size(), 8);
    EXPECT_EQ(d.CMB6->value(), 48);

    click(d.chk32);
    {
        tovix::basekit::ScopedModalDriver driver([](tovix::basekit::TFrm_Base &form) {
            auto &chooser = dynamic_cast<TS004_1 &>(form);
            QTest::mouseDClick(chooser.samples[5]->viewport(), Qt::LeftButton);
        });
        click(d.Button4);
    }
    EXPECT_EQ(d.CMB6->value(), 80);
    EXPECT_EQ(d.Memo2->toPlainText().split('\n').size(), 11);
    EXPECT_TRUE(d.Memo2->toPlainText().contains("[本单积分] [累计积分]"));

    // The swap: two lines only.
    d.Memo3->setPlainText("A\nB");
    click(d.Label4);
    EXPECT_EQ(d.Memo3->toPlainText(), "B\nA");
    d.Memo3->setPlainText("A\nB\nC");
    click(d.Label4);
    EXPECT_EQ(d.Memo3->toPlainText(), "A\nB\nC");
}

TEST_F(TS004Test, AnotherTerminalsTemplatesFillTheDialog)
{
    server->run("INSERT INTO D701 (ZD_ID, ZD_NAME, POSTOP, POSDE, POSEND, POSSIZE, POSFont1, POSFont2) VALUES "
                "('001', '一号机', 'T1', 'D1', 'E1', 58, 12, 10), "
                "('002', '二号机', 'Mary''s\r\n[单号]', '[品名  ]\r\n', '谢谢', 80, 16, 9)");
    TS004 &d = open();
    U_glo().ftj = true;
    click(d.Button6);
    EXPECT_EQ(sink->lastText(), "系统为离线状态不可使用该功能!");
    EXPECT_EQ(d.terminals(), nullptr);
    U_glo().ftj = false;

    tovix::basekit::ScopedModalDriver driver([](tovix::basekit::TFrm_Base &form) {
        auto &chooser = dynamic_cast<TS004_2 &>(form);
        ASSERT_EQ(chooser.AdoQry_Main.recordCount(), 2);
        chooser.AdoQry_Main.locate("ZD_ID", "002");
        chooser.btn_okClick();
    });
    click(d.Button6);
    EXPECT_EQ(d.Memo1->toPlainText(), "Mary's\n[单号]");
    EXPECT_EQ(d.Memo3->toPlainText(), "[品名  ]\n");
    EXPECT_EQ(d.Memo2->toPlainText(), "谢谢");
    EXPECT_EQ(d.CMB6->value(), 80);
    EXPECT_EQ(d.font_title->value(), 16);
    EXPECT_EQ(d.font_d->value(), 9);

    // Saved back under this terminal, intact.
    click(d.Button7);
    EXPECT_EQ(sink->lastText(), "模板保存成功!");
    EXPECT_EQ(remote("SELECT POSTOP, POSDE, POSEND, POSSIZE FROM D701 WHERE ZD_ID='001'"),
              (tovix::testing::Rows{{"Mary's\r\n[单号]\r\n", "[品名  ]\r\n", "谢谢\r\n", "80"}}));
}

// The logo preview shows the till's own picture until a logo file that is a
// readable picture replaces it.
TEST_F(TS004Test, LogoPreviewKeepsItsPictureUntilAReadableLogo)
{
    const QImage own = open().pngTovixLogo->pixmap().toImage();
    ASSERT_FALSE(own.isNull());
    EXPECT_LE(own.width(), 150);
    EXPECT_LE(own.height(), 60);

    writeFile("broken.png", QStringLiteral("no picture"));
    writeFile("TOVIX.DLL", "[POS]\r\nLOGO=" + dir.filePath(QStringLiteral("broken.png")) + "\r\n");
    EXPECT_EQ(open().pngTovixLogo->pixmap().toImage(), own);

    QImage red(150, 60, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(dir.filePath(QStringLiteral("logo.png")), "PNG"));
    writeFile("TOVIX.DLL", "[POS]\r\nLOGO=" + dir.filePath(QStringLiteral("logo.png")) + "\r\n");
    EXPECT_EQ(open().pngTovixLogo->pixmap().toImage().pixelColor(5, 5), QColor(Qt::red));
}

// A click on the logo asks for a PNG file through the file chooser; a cancel
// keeps the path, a chosen file becomes the path and the preview.
TEST_F(TS004Test, TheLogoIsChosenThroughTheFileChooser)
{
    QImage red(150, 60, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString file = dir.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(red.save(file, "PNG"));
    tovix::testing::ScopedFakeFileChooser files;
    files->answers = QStringList{QString(), file};
    TS004 &d = open();
    const QString before = d.logo->text();
    QTest::mouseClick(d.pngTovixLogo, Qt::LeftButton);
    EXPECT_EQ(d.logo->text(), before);
    QTest::mouseClick(d.pngTovixLogo, Qt::LeftButton);
    EXPECT_EQ(d.logo->text(), file);
    EXPECT_EQ(d.pngTovixLogo->pixmap().toImage().pixelColor(5, 5), QColor(Qt::red));
    ASSERT_EQ(files->requests.size(), 2u);
    EXPECT_EQ(files->requests[0].mode, tovix::widgets::FileDialogMode::Open);
    EXPECT_EQ(files->requests[0].filter, QStringLiteral("*.png"));
}
