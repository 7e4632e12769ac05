// The template sources: the built-in samples, the line template's swap, the
// template files, and saving to the terminal table on the real engine.
#include "cashier/receipts/receipt_templates.h"

#include "cashier/receipts/receipt_text.h"
#include "cashier/store/tests/store_fixture.h"
#include "platform/basekit/messages.h"
#include "platform/text/gbk.h"

#include <QFile>

using namespace tovix::cashier;
using tovix::basekit::U_glo;

TEST(ReceiptSamples, SamplesComeFromTheirLinesWithTheirWidths)
{
    // The six samples are cut from these 96 lines. Each sample has its own widths for printing
    // without and with the driver.
    ASSERT_EQ(sampleLines().size(), 96);
    struct Case {
        int n;
        int headLines, lineLines, footLines;
        int widthNoDriver, widthDriver;
        const char *footContains;
    };
    const Case cases[] = {
        {0, 5, 2, 8, 48, 58, "[件数]      [合计]"},
        {1, 5, 2, 8, 48, 58, "   联系电话:0755-XXXXXXXX"},
        {2, 5, 2, 8, 59, 80, "        欢迎您光临!请保留好小票!"},
        {3, 5, 2, 8, 59, 80, "          欢迎您光临!请保留好小票!"},
        {4, 5, 2, 11, 59, 80, "[本单积分] [累计积分]"},
        {5, 5, 2, 11, 59, 80, "[会员卡]"},
    };
    for (const Case &c : cases) {
        const ReceiptSample s = receiptSample(c.n);
        // Pointers are compared so that the line template, whose second line may be empty after a
        // final CR LF, is exempt from the trailing line break check.
        for (const QString *t : {&s.head, &s.line, &s.foot}) {
            if (t != &s.line) {
                EXPECT_FALSE(t->endsWith('\n')) << c.n;
            }
            for (const QString &l : t->split("\r\n"))
                EXPECT_FALSE(l.endsWith(' ')) << c.n << ": " << l.toStdString();
        }
        EXPECT_EQ(s.head.split("\r\n").size(), c.headLines) << c.n;
        EXPECT_EQ(s.line.split("\r\n").size(), c.lineLines) << c.n;
        EXPECT_EQ(s.foot.split("\r\n").size(), c.footLines) << c.n;
        EXPECT_EQ(s.widthNoDriver, c.widthNoDriver) << c.n;
        EXPECT_EQ(s.widthDriver, c.widthDriver) << c.n;
        EXPECT_TRUE(s.foot.split("\r\n").contains(QString::fromUtf8(c.footContains))) << c.n;
    }
    // The one-line samples: the item line and an empty second line.
    EXPECT_EQ(receiptSample(1).line, "[品名                ][数量][   金额 ]\r\n");
    EXPECT_EQ(receiptSample(3).line, "[品名                ][数量][    单价][    金额]\r\n");
    EXPECT_EQ(receiptSample(0).head.split("\r\n").at(2), "[单号][收银][机号]");
    EXPECT_EQ(receiptSample(5).head.split("\r\n").at(3), "       品名          数量   单价    金额");
    // The separator in sample 5's foot is exactly 40 dashes.
    EXPECT_EQ(receiptSample(5).foot.split("\r\n").at(3), QString(40, '-'));
}

TEST(ReceiptSamples, SwapOnlyTwoLines)
{
    struct Case {
        const char *text;
        std::optional<QString> swapped;
    };
    // Only a text of exactly two lines is swapped, and the result always uses CR LF. "A\r\n"
    // counts as two lines with an empty second one. A CR LF after two lines makes a third line,
    // which gives nullopt.
    const Case cases[] = {
        {"A\r\nB", QString("B\r\nA")},
        {"A\nB", QString("B\r\nA")},
        {"A\r\n", QString("\r\nA")}, // an empty second line counts
        {"A\r\nB\r\n", std::nullopt},
        {"A\r\nB\r\nC", std::nullopt},
        {"A", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(swapLineTemplate(c.text), c.swapped) << c.text;
}

TEST(ReceiptTemplates, TemplatesEndWithALineBreak)
{
    // The printing drops a line template's last character: with its line
    // break kept, the closing bracket stays.
    EXPECT_EQ(templateText(receiptSample(0).line),
              "[品名                     ][规格    ]\r\n[条码         ][数量][   单价][    金额]\r\n");
    // LF becomes CR LF and one CR LF is added at the end. An empty text stays empty.
    EXPECT_EQ(templateText("a\nb"), "a\r\nb\r\n");
    EXPECT_EQ(templateText(""), "");
    TicketLine l;
    l.WL_NAME = "水";
    l.SL = 1;
    // The slot "品名 " is 5 bytes wide, so "水" (2 bytes) gets 3 blanks. The slot 数量 is 4 bytes wide,
    // so "1" becomes "   1". The final LF is dropped, which leaves "\r".
    EXPECT_EQ(fillLine(templateText("[品名 ][数量]"), l, 1), "水      1\r");
}

TEST(ReceiptTemplates, FilesAreWrittenWholeInGbk)
{
    QTemporaryDir dir;
    const QString path = templateFilePath(dir.path(), "POSEND");
    // A template file that doesn't exist reads as nullopt rather than an empty text.
    EXPECT_EQ(readTemplateFile(path), std::nullopt);
    ASSERT_TRUE(writeTemplateFile(path, "谢谢光临\n[日期]"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), tovix::text::toGbk("谢谢光临\r\n[日期]\r\n"));
    EXPECT_EQ(readTemplateFile(path), QString("谢谢光临\r\n[日期]\r\n"));
    // Writing into a folder that doesn't exist returns false.
    EXPECT_FALSE(writeTemplateFile(dir.filePath("no/such/folder/POSTOP"), "x"));
}

// A new till finds the first sample's templates beside the program, as the
// template files hold them (GBK, CR LF). The build puts them there only when
// none are, so a till's own stay.
TEST(ReceiptTemplates, TheProgramComesWithTheFirstSample)
{
    const ReceiptSample sample = receiptSample(0);
    const struct {
        const char *name;
        QString text;
    } files[] = {{"POSTOP", sample.head}, {"POSDE", sample.line}, {"POSEND", sample.foot}};
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        // The shipped files must match sample 0 byte for byte after templateText and GBK. Beside
        // the program only their presence is checked, since a till may have changed its own
        // copies.
        QFile shipped(templateFilePath(QStringLiteral(TOVIX_SOURCE_DIR "/cashier/receipts/templates"), f.name));
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
        EXPECT_EQ(shipped.readAll(), tovix::text::toGbk(templateText(f.text)));
        EXPECT_TRUE(readTemplateFile(templateFilePath(QStringLiteral(TOVIX_PROGRAM_DIR), f.name)).has_value());
    }
}

namespace {

// Terminal 002 starts with a POSTOP of its own, so a save to 001 can be shown to leave other rows
// untouched.
class TemplateSaveTest : public tovix::testing::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        server->run("INSERT INTO D701 (ZD_ID, ZD_NAME) VALUES ('001', '一号机')");
        server->run("INSERT INTO D701 (ZD_ID, ZD_NAME, POSTOP) VALUES ('002', '二号机', 'old')");
        sink = std::make_shared<tovix::basekit::RecordingSink>();
        oldSink = tovix::basekit::setMessageSink(sink);
    }
    void TearDown() override
    {
        tovix::basekit::setMessageSink(oldSink);
        StoreTest::TearDown();
    }
    std::shared_ptr<tovix::basekit::RecordingSink> sink;
    std::shared_ptr<tovix::basekit::MessageSink> oldSink;
};

} // namespace

TEST_F(TemplateSaveTest, SavedIntactOnTheServer)
{
    TerminalTemplates t;
    // Quotes and SQL-like text must reach the server exactly as typed. Each template is stored
    // with CR LF added.
    t.head = "Mary's 小店\r\n[单号]";
    t.line = "[品名      ]\r\n[金额]";
    t.foot = "it's '; DROP TABLE D701 --\r\n谢谢";
    t.paperWidth = "58";
    t.titleFont = "12";
    t.lineFont = "10";
    EXPECT_TRUE(saveTemplatesToServer(t, "001"));
    EXPECT_EQ(sink->lastText(), "模板保存成功!");
    EXPECT_EQ(remote("SELECT ZD_ID, POSTOP, POSDE, POSEND, POSSIZE, POSFont1, POSFont2 FROM D701 ORDER BY ZD_ID"),
              (tovix::testing::Rows{
                  {"001", "Mary's 小店\r\n[单号]\r\n", "[品名      ]\r\n[金额]\r\n",
                   "it's '; DROP TABLE D701 --\r\n谢谢\r\n", "58", "12", "10"},
                  {"002", "old", "NULL", "NULL", "NULL", "NULL", "NULL"}}));
    // Nothing went to the local store's terminal table.
    EXPECT_EQ(local("SELECT COUNT(*) FROM D701"), (tovix::testing::Rows{{"0"}}));
}

TEST_F(TemplateSaveTest, OfflineAndRefusedSavesSaySoAndChangeNothing)
{
    TerminalTemplates t;
    t.head = "new";
    t.paperWidth = "58";
    t.titleFont = "12";
    t.lineFont = "10";
    // With ftj set, the save refuses at once with the offline message.
    U_glo().ftj = true;
    EXPECT_FALSE(saveTemplatesToServer(t, "002"));
    EXPECT_EQ(sink->lastText(), "系统为离线状态不可使用该功能!");
    U_glo().ftj = false;

    // A non-numeric paper width makes the server refuse the batch. The failure message is sent,
    // row 002 keeps "old", and the local table stays empty.
    t.paperWidth = "abc"; // the server refuses the batch
    EXPECT_FALSE(saveTemplatesToServer(t, "002"));
    EXPECT_NE(sink->lastText(), "模板保存成功!");
    EXPECT_EQ(sink->messages().back().kind, tovix::basekit::MsgFailure);
    EXPECT_EQ(remote("SELECT POSTOP FROM D701 WHERE ZD_ID='002'"), (tovix::testing::Rows{{"old"}}));
    EXPECT_EQ(local("SELECT COUNT(*) FROM D701"), (tovix::testing::Rows{{"0"}}));
}
