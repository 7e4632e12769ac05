// Where receipts, display texts and drawer kicks go: the ports through the
// recording serial backend and a folder standing in for the files and the
// printer device, the reports through the recording renderer.
#include "cashier/receipts/receipt_output.h"
#include "cashier/receipts/receipt_templates.h"

#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/devices/port_map.h"
#include "platform/devices/receipt_printer.h"
#include "platform/devices/serial_port.h"
#include "platform/text/gbk.h"
#include "platform/text/stored_length.h"
#include "tests/support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tovix::cashier;
using tovix::basekit::U_glo;
using tovix::devices::ReceiptLayout;

namespace {

// Each test gets a fresh temporary folder and recording serial, message and report hooks. SetUp
// swaps the process-wide serial backend, port map, print error box and message sink, and TearDown
// puts them back, so later tests see the old hooks again.
class ReceiptOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Globals are reset first, so U_glo flags such as GcheckPRN set by one test don't carry
        // into the next. GcheckPRN stays off unless a test turns it on.
        tovix::basekit::resetGlobals();
        ASSERT_TRUE(dir.isValid());
        // The recording backend is installed before com_init, so ports 1 and 2 open on it. The
        // tests read what each port received from serial->sent.value(1) and value(2).
        serial = std::make_shared<tovix::devices::RecordingSerialBackend>();
        oldSerial = tovix::devices::setSerialBackend(serial);
        tovix::devices::com_init(1, 9600);
        tovix::devices::com_init(2, 9600);
        // The "C" subfolder stands for drive C. A port written as "C:\r.txt" is expected to land
        // in dir/C/r.txt.
        QDir(dir.path()).mkpath("C");
        lpt = dir.filePath("lp0");
        // The empty file gives the mapped parallel device a path that exists. Both "LPT1" and
        // "lpt1" are expected to write into it.
        QFile f(lpt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)); // the device node exists
        f.close();
        tovix::devices::PortMap map;
        map.setProgramFolder(dir.path());
        map.setDriveCFolder(dir.filePath("C"));
        map.setParallelDevice(1, lpt);
        tovix::devices::setPortMap(map);
        // Print error boxes are collected in boxes instead of shown, so a test can count them.
        oldBox = setPrintErrorBox([this](const QString &text) { boxes << text; });
        sink = std::make_shared<tovix::basekit::RecordingSink>();
        oldSink = tovix::basekit::setMessageSink(sink);
        // The renderer is created here but not registered. Each test registers it itself, which
        // lets DriverPrintsTitleAboveTheBody check the unregistered case first.
        renderer = std::make_shared<tovix::devices::RecordingReceiptRenderer>();
    }
    void TearDown() override
    {
        // The renderer is unregistered before the other hooks are restored, so no report outlives
        // the test that registered it.
        registerReceiptReports(nullptr);
        tovix::basekit::setMessageSink(oldSink);
        setPrintErrorBox(oldBox);
        tovix::devices::setPortMap(tovix::devices::PortMap());
        tovix::devices::setSerialBackend(oldSerial);
        tovix::basekit::resetGlobals();
    }

    // A two-item sale whose amounts agree: due 12.5 is 7 + 5.5, and change 7.5 is cash 20 - 12.5.
    // The head, line and foot templates use the 单号, 品名/数量/金额 and 件数/合计/日期 slots, and the receipt
    // goes to COM2.
    static TicketPrint ticket()
    {
        TicketPrint t;
        TicketLine a;
        a.WL_NAME = "可乐";
        a.SL = 2;
        a.MONEY = 7;
        TicketLine b;
        b.WL_NAME = "面包";
        b.SL = 1;
        b.MONEY = 5.5;
        t.lines = std::vector<TicketLine>{a, b};
        t.head = "小店\r\n[单号]";
        t.line = "[品名    ][数量][    金额]\r\n";
        t.foot = "[件数] [合计]\r\n[日期]";
        t.due = "12.5";
        t.writeOff = t.coupon = t.storedValue = t.bankCard = "0";
        t.cash = "20";
        t.change = "7.5";
        t.billNumber = "0012026121300001";
        t.timeText = "2026-12-13 10:00:00";
        t.port = "COM2";
        return t;
    }
    // These are the lines the templates of ticket() give. 件数:3 is 2 + 1 items, 总额 12.50 is the due
    // amount, and the 单号 slot holds the bill number.
    static QStringList receiptOf(const TicketPrint &)
    {
        return {"小店", "单号:0012026121300001", "可乐       2    7.00", "面包       1    5.50",
                "件数:3 总额:   12.50", "时间:2026-12-13 10:00:00"};
    }
    QByteArray file(const QString &path) const
    {
        QFile f(path);
        // A file that can't be opened reads as "<missing>", so a receipt that never arrived fails
        // the comparison even when the expected bytes are empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
    QString lpt;
    std::shared_ptr<tovix::devices::RecordingSerialBackend> serial;
    std::shared_ptr<tovix::devices::SerialBackend> oldSerial;
    PrintErrorBox oldBox;
    QStringList boxes;
    std::shared_ptr<tovix::basekit::RecordingSink> sink;
    std::shared_ptr<tovix::basekit::MessageSink> oldSink;
    std::shared_ptr<tovix::devices::RecordingReceiptRenderer> renderer;
};

} // namespace

// The flags are showOnly, withDriver, preview, printer and registered. showOnly wins over
// everything else. Printing without the driver needs only the printer, while every preview and
// every driver print needs registered reports. Printer on but reports missing with preview gives
// Nothing.
TEST(ReceiptOutput, FirstCaseThatAppliesDecides)
{
    struct Case {
        bool showOnly, withDriver, preview, printer, registered;
        TicketOutput out;
    };
    using O = TicketOutput;
    const Case cases[] = {
        {true, true, true, false, false, O::MessageBox},
        {false, false, false, true, false, O::Port},
        {false, false, false, false, true, O::Nothing},
        {false, false, true, false, true, O::RawPreview},
        {false, false, true, true, false, O::Nothing},
        {false, true, false, true, true, O::DriverPrint},
        {false, true, false, false, true, O::Nothing},
        {false, true, true, false, true, O::DriverPreview},
        {false, true, true, true, false, O::Nothing},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ticketOutput(c.showOnly, c.withDriver, c.preview, c.printer, c.registered), c.out)
            << c.showOnly << c.withDriver << c.preview << c.printer << c.registered;
}

TEST_F(ReceiptOutputTest, RawReceiptAndCutGoToThePort)
{
    // gcmdpaper holds the cut as decimal byte values: "27,105" becomes 0x1b 0x69, sent after the
    // receipt text.
    U_glo().GcheckPRN = true;
    U_glo().gcmdpaper = "27,105";
    const TicketPrint t = ticket();
    EXPECT_TRUE(PrintTicket(t).ok());
    const QStringList receipt = receiptOf(t);
    EXPECT_EQ(U_glo().posinfo, receipt);
    // The lines are joined with CR LF, ended with one more CR LF, and converted to GBK.
    const QByteArray text = tovix::text::toGbk(receipt.join("\r\n") + "\r\n");
    EXPECT_EQ(serial->sent.value(2), text + QByteArray("\x1b\x69"));
    EXPECT_EQ(serial->sent.value(1), QByteArray());

    struct Case {
        const char *port;
        const char *cut;
        QString file;          // where the receipt lands; "" none
        QByteArray cutBytes;
    };
    // The bytes "\x1d\x56\x01\x00" are given with an explicit length of 4 because the string
    // literal would stop at the zero byte. An empty cut adds nothing.
    const Case cases[] = {
        {"C:\\r.txt", "29,86,1,0", dir.filePath("C/r.txt"), QByteArray("\x1d\x56\x01\x00", 4)},
        {"LPT1", "", lpt, QByteArray()},
        {"lpt1", "27,100,51", lpt, QByteArray("\x1b\x64\x33")},
        {"LOG\\r.txt", "", dir.filePath("LOG/r.txt"), QByteArray()}, // the folder is missing: the box
        {"D:\\r.txt", "27,105", QString(), QByteArray()},
        {"/dev/null", "27,105", QString(), QByteArray()},
    };
    for (const Case &c : cases) {
        boxes.clear();
        serial->sent.clear();
        // Each case prints a copy of the same ticket, with only the port and the cut changed.
        TicketPrint p = t;
        p.port = c.port;
        U_glo().gcmdpaper = c.cut;
        const tovix::os::PrintResult printed = PrintTicket(p);
        // Only a receipt that reached its file or printer counts as printed.
        EXPECT_EQ(printed.ok(), !c.file.isEmpty() && !QString(c.port).startsWith("LOG")) << c.port;
        if (!printed.ok()) {
            // A failure text starts with the fixed prefix that receiptFailureText gives for an
            // empty argument, and it names the port.
            EXPECT_TRUE(printed.failure.startsWith(receiptFailureText(QString())) && printed.failure.contains(c.port))
                << printed.failure.toStdString();
        }
        // Only the case with a missing LOG folder shows the error box, exactly once. Unmapped
        // paths such as D: or /dev/null fail without a box.
        if (QString(c.port).startsWith("LOG")) {
            EXPECT_EQ(boxes, QStringList{printErrorText()}) << c.port;
        } else {
            EXPECT_TRUE(boxes.isEmpty()) << c.port;
            if (!c.file.isEmpty()) {
                EXPECT_EQ(file(c.file), text + c.cutBytes) << c.port;
            }
        }
        // None of these ports is serial, so nothing may reach the recording backend.
        EXPECT_TRUE(serial->sent.isEmpty()) << c.port;
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("D:\\r.txt")));
}

// With GcheckPRN left off by the reset, a plain print still reports success but writes nothing.
// showOnly and preview don't depend on the printer.
TEST_F(ReceiptOutputTest, PrinterOffWritesNothingButShowAndPreviewWork)
{
    registerReceiptReports(renderer);
    TicketPrint t = ticket();
    EXPECT_TRUE(PrintTicket(t).ok());
    EXPECT_TRUE(serial->sent.isEmpty());

    t.showOnly = true;
    EXPECT_TRUE(PrintTicket(t).ok());
    ASSERT_EQ(sink->messages().size(), 1u);
    EXPECT_EQ(sink->lastText(), receiptOf(t).join("\r\n") + "\r\n");

    t.showOnly = false;
    t.preview = true;
    // Width 0 makes the page width fall back to U_glo().gprintsize, so 76 appears both in widthMm
    // and in the caption.
    t.width = 0;
    U_glo().gprintsize = 76;
    EXPECT_TRUE(PrintTicket(t).ok());
    ASSERT_EQ(renderer->outputs.size(), 1u);
    const auto &out = renderer->outputs.front();
    EXPECT_EQ(out.layout, ReceiptLayout::RawPreview);
    EXPECT_TRUE(out.preview);
    EXPECT_EQ(out.page.widthMm, 76);
    EXPECT_EQ(out.page.caption, "小票预览76mm");
    // The raw preview shows the ruler below the receipt.
    const QStringList shown = out.body.split("\r\n");
    // The first 6 lines are the receipt and the next 5 are the ruler.
    EXPECT_EQ(shown.mid(0, 6), receiptOf(t));
    EXPECT_EQ(shown.mid(6, 5), previewRuler());
    EXPECT_TRUE(serial->sent.isEmpty());
}

TEST_F(ReceiptOutputTest, DriverPrintsTitleAboveTheBody)
{
    U_glo().GcheckPRN = true;
    U_glo().gfont_title = 14;
    U_glo().gfont_d = 9;
    TicketPrint t = ticket();
    t.withDriver = true;
    t.width = 58;
    // Reports not registered yet: nothing.
    EXPECT_TRUE(PrintTicket(t).ok());
    EXPECT_TRUE(renderer->outputs.isEmpty());
    EXPECT_EQ(U_glo().titl, "小店");

    registerReceiptReports(renderer);
    // lineFontSize 11 overrides gfont_d 9 for the body, while the title size comes from
    // gfont_title 14.
    t.lineFontSize = 11;
    EXPECT_TRUE(PrintTicket(t).ok());
    ASSERT_EQ(renderer->outputs.size(), 1u);
    const auto &out = renderer->outputs.front();
    EXPECT_EQ(out.layout, ReceiptLayout::Driver);
    EXPECT_FALSE(out.preview);
    EXPECT_EQ(out.title, "小店");
    // The body is the receipt without its first line, which is printed separately as the title.
    EXPECT_EQ(out.body, receiptOf(t).mid(1).join("\r\n") + "\r\n");
    EXPECT_EQ(out.page.widthMm, 58);
    EXPECT_EQ(out.page.titleFontSize, 14);
    EXPECT_EQ(out.page.bodyFontSize, 11);
    EXPECT_TRUE(serial->sent.isEmpty());

    // Report values by name, without regard to case.
    EXPECT_EQ(driverReportValue("D_NAME"), "小店");
    // Raw report field names are looked up by name ignoring case. FILE returns the whole receipt
    // including the title, while the driver layout splits the title off.
    EXPECT_EQ(rawReportValue("Title"), "nodetitle");
    EXPECT_EQ(rawReportValue("FILE"), receiptOf(t).join("\r\n") + "\r\n");
}

// Through the driver at the starting sizes (line 10, title 12), every line of
// a sample receipt fits its paper's printable width: the amount column and
// the cash and change lines are not cut.
TEST_F(ReceiptOutputTest, SampleReceiptsFitTheirPaperThroughTheDriver)
{
    // The item is made as wide as the fields allow: a 13-digit barcode, a long name and five-digit
    // amounts. These fill the amount columns and the cash and change lines.
    TicketLine item;
    item.TM = "6901234567890";
    item.WL_ID = "0101000001";
    item.WL_NAME = "特浓牛奶巧克力夹心饼干家庭装";
    item.WL_GG = "500g*12";
    item.DW_NAME = "箱";
    item.SL = 10;
    item.ODJ = item.DJ = 999.99;
    item.MONEY = 9999.9;
    item.ZK = "1";
    struct Case { int sample, widthMm; } const cases[] = {{0, 58}, {1, 58}, {4, 58}, {2, 80}, {3, 80}, {5, 80}};
    QTemporaryDir pdfs;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sample);
        const ReceiptSample sample = receiptSample(c.sample);
        TicketPrint t;
        t.lines = std::vector<TicketLine>{item, item};
        t.head = templateText(sample.head);
        t.line = templateText(sample.line);
        t.foot = templateText(sample.foot);
        // 19999.8 is the two lines at 9999.9 each, and cash 20000 minus that leaves change 0.2.
        t.due = t.bankCard = "19999.8";
        t.writeOff = t.coupon = t.storedValue = "0";
        t.cash = "20000";
        t.change = "0.2";
        t.billNumber = "00110000001";
        t.terminal = "001";
        t.cashier = "01";
        t.memberCard = "V1001";
        t.memberPoints = "12345";
        t.billPoints = "199";
        t.withDriver = true;
        // A fixed date keeps the date slot the same length on every run.
        const QStringList receipt = buildTicket(t, QDateTime(QDate(2026, 12, 13), QTime(9, 5)));
        const QString title = receipt.value(0);
        const QStringList body = receipt.mid(1);
        // This assertion guarantees that the amount column, the cash line and the change line are
        // present, so the width checks below cover them.
        ASSERT_TRUE(body.filter("金额").size() + body.filter("现金:").size() + body.filter("找零:").size() >= 3);

        // Rendering to a PDF in a temporary folder exercises the real driver layout without a
        // printer device.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfs.filePath(QString("%1.pdf").arg(c.sample)));
        tovix::devices::ReceiptPage page; // the starting sizes
        page.widthMm = c.widthMm;
        ASSERT_EQ(page.bodyFontSize, 10);
        ASSERT_EQ(page.titleFontSize, 12);
        // The driver layout reads the title under d_name and the body under file. Any other name
        // gets an empty string.
        const auto values = [&](const QString &name) {
            return name == "d_name" ? title : name == "file" ? linesText(body) : QString();
        };
        ASSERT_TRUE(tovix::devices::printReceipt(printer, ReceiptLayout::Driver, page, values));
        // The printable width is in device pixels at the printer's resolution, the same units as
        // the font metrics made for this printer.
        const double printable = printer.pageLayout().paintRectPixels(printer.resolution()).width();
        // What is printed of a line: blanks at its end leave no ink.
        const auto fits = [&](QString line, int pointSize) {
            while (line.endsWith(QLatin1Char(' ')))
                line.chop(1);
            const QFontMetricsF fm(tovix::devices::receiptFont(pointSize), &printer);
            // storedLength counts a double-byte character as two columns. A line of 32 stored
            // bytes therefore needs 32 widths of the digit 0, the column count the templates are
            // laid out in.
            const double columns = tovix::text::storedLength(line) * fm.horizontalAdvance(QLatin1Char('0'));
            EXPECT_LE(fm.horizontalAdvance(line), printable) << line.toStdString();
            EXPECT_LE(columns, printable) << line.toStdString();
        };
        fits(title, page.titleFontSize);
        for (const QString &line : body)
            fits(line, page.bodyFontSize);
    }
}

TEST_F(ReceiptOutputTest, VoucherTextIsPrintedAsItStands)
{
    U_glo().GcheckPRN = true;
    U_glo().titl = "old title";
    TicketPrint t;
    // A voucher carries its whole text in due, with CR line breaks and no lines, head or foot.
    // Output turns each CR into CR LF, adds a final one and leaves titl alone.
    t.due = "交班单\r收银:01\r现金:  100.00";
    t.withDriver = false;
    t.port = "COM1";
    EXPECT_TRUE(PrintTicket(t).ok());
    EXPECT_EQ(serial->sent.value(1), tovix::text::toGbk("交班单\r\n收银:01\r\n现金:  100.00\r\n"));
    EXPECT_EQ(U_glo().titl, "old title");
}

TEST_F(ReceiptOutputTest, AnAmountThatIsNoNumberStopsBeforeOutput)
{
    U_glo().GcheckPRN = true;
    U_glo().posinfo = QStringList{"last"};
    TicketPrint t = ticket();
    // An empty cash amount throws before anything is sent, and posinfo keeps the previous receipt.
    t.cash = "";
    EXPECT_THROW(PrintTicket(t), ReceiptError);
    EXPECT_TRUE(serial->sent.isEmpty());
    EXPECT_EQ(U_glo().posinfo, QStringList{"last"});
}

TEST_F(ReceiptOutputTest, DisplayAndDrawerBytes)
{
    // The display: only with a port given or the display enabled.
    ShowOnDisplay("2", "12.50");
    EXPECT_TRUE(serial->sent.isEmpty());
    U_glo().GcheckGS = true;
    U_glo().gsmode = "COM1";
    ShowOnDisplay("2", "12.50");
    EXPECT_EQ(serial->sent.value(1), QByteArray("\x1bs2\x1bQA12.50\r"));
    serial->sent.clear();
    U_glo().GcheckGS = false;
    ShowOnDisplay("4", "3", "COM2");
    EXPECT_EQ(serial->sent.value(2), QByteArray("\x1bs4\x1bQA3\r"));
    serial->sent.clear();

    // Target 1 sends to the first port argument (COM2), and targets 0 and 5 send to the second
    // (COM1). A command passed in wins over the stored gcmdmoneybox. force opens the drawer while
    // it is disabled.
    struct Case {
        bool enabled, force;
        int target;
        const char *command;
        const char *stored;
        int port;           // where it goes, 0 nowhere
        QByteArray bytes;
    };
    const Case cases[] = {
        {true, false, 0, "2,77", "", 1, QByteArray("\x02\x4d")},
        {false, true, 1, "", "27,112,0,60,255", 2, QByteArray("\x1b\x70\x00\x3c\xff", 5)},
        {true, false, 1, "221", "7", 2, QByteArray("\xdd")},
        {true, false, 5, "", "7,28", 1, QByteArray("\x07\x1c")},
        {false, false, 1, "2,77", "", 0, QByteArray()},
    };
    for (const Case &c : cases) {
        serial->sent.clear();
        U_glo().GcheckmonBox = c.enabled;
        U_glo().gcmdmoneybox = c.stored;
        OpenCashDrawer("COM2", "COM1", c.command, c.target, c.force);
        if (c.port == 0) {
            EXPECT_TRUE(serial->sent.isEmpty()) << c.command;
        } else {
            EXPECT_EQ(serial->sent.value(c.port), c.bytes) << c.command;
            // Exactly one port receives the kick.
            EXPECT_EQ(serial->sent.size(), 1) << c.command;
        }
    }
}
