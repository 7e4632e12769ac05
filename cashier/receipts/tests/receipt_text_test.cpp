// The receipt text: slots fitted to their GBK widths, the head, the line
// template per row and the foot.
#include "cashier/receipts/receipt_text.h"

#include "platform/data/client_dataset.h"
#include "platform/text/stored_length.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

using namespace tovix::cashier;

TEST(ReceiptText, SlotsFitTheirWidthInBytes)
{
    struct Case {
        const char *slot;   // between the brackets, keyword already replaced
        int width;
        const char *fitted;
    };
    // When a slot has more trailing than leading blanks it is left-aligned, otherwise
    // right-aligned. Too long text is trimmed and cut. For example, "   12.50" at width 4 trims to
    // "12.50" and is cut to "12.5".
    const Case cases[] = {
        // more trailing than leading blanks: left-aligned
        {"可乐        ", 12, "可乐        "},
        {"AB          ", 12, "AB          "},
        // otherwise right-aligned
        {"           12.50", 12, "       12.50"},
        {"12.50", 8, "   12.50"},
        // too long: trimmed, cut, padded
        {"   12.50", 4, "12.5"},
        {"ABCDEFGHIJKLMN  ", 12, "ABCDEFGHIJKL"},
        // a cut inside a double-byte character ends with "."
        {"可口可乐饮料      ", 5, "可口."},
        {"A可口可乐饮料     ", 4, "A可."},
        {"可口可乐饮料      ", 6, "可口可"},
        // exactly the width
        {"1234", 4, "1234"},
        {"", 3, "   "},
    };
    for (const Case &c : cases) {
        const QString fitted = fitSlot(QString::fromUtf8(c.slot), c.width);
        EXPECT_EQ(fitted, QString::fromUtf8(c.fitted)) << c.slot << " / " << c.width;
        // Whatever the case, the fitted text is exactly width bytes when counted as stored.
        EXPECT_EQ(tovix::text::storedLength(fitted), c.width) << c.slot;
    }
}

TEST(ReceiptText, LineTemplateFillsEachKeywordInItsSlot)
{
    TicketLine l;
    l.TM = "6901234567890";
    l.WL_ID = "A001";
    l.WL_NAME = "可口可乐";
    l.DW_NAME = "瓶";
    l.WL_GG = "500ml";
    l.SL = 2;
    l.ODJ = 3.5;
    l.DJ = 3.2;
    l.MONEY = 12.5;
    l.ZK = "0.9";
    struct Case {
        const char *templ;
        int lineNumber;
        const char *line;
    };
    // The 序 slot is 2 bytes, so line number 7 becomes " 7". The template ends in LF alone, so
    // dropping its last character leaves no line break.
    const Case cases[] = {
        {"[品名        ]\r\n", 1, "可口可乐    \r"},
        {"[        金额]\r\n", 1, "       12.50\r"},
        {"[金额]\r\n", 1, "12.5\r"},
        {"[序][条码         ][数量]\n", 7, " 76901234567890   2"},
        {"[商品编码][单位][规格  ][原价    ][单价    ][售价    ][折扣]\r\n", 1,
         "    A001  瓶500ml     3.50    3.20    3.20 0.9\r"},
        // a slot without a keyword keeps its text; text outside slots stays
        {"> [abc ] <\r\n", 1, "> abc  <\r"},
        // the first keyword in the order decides ("单价" before "金额")
        {"[单价金额  ]\r\n", 1, "  3.20金额\r"},
        // two lines in one template
        {"[品名      ][规格 ]\r\n[条码         ][数量][  金额]\r\n", 1,
         "可口可乐  500ml\r\n6901234567890   2 12.50\r"},
        // without a final line break the last character is lost
        {"[品名      ]", 1, "[品名      "},
        {"x[数量]", 1, "x[数量"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fillLine(QString::fromUtf8(c.templ), l, c.lineNumber), QString::fromUtf8(c.line)) << c.templ;
}

TEST(ReceiptText, HeadSlotsAreReplacedEverywhere)
{
    // Head slots are replaced by a label and value, without fitting to the slot width, at every
    // place they appear.
    EXPECT_EQ(fillHead("店 [单号]\r\n[机号][收银] [单号]", "00120261213001", "001", "01"),
              "店 单号:00120261213001\r\n机号:001收银:01 单号:00120261213001");
}

TEST(ReceiptText, FootFormatsAmountsAndFallsBackWithoutMember)
{
    TicketFoot f;
    f.quantity = 3;
    f.due = "999.9";
    f.writeOff = "1000";
    f.coupon = "0.9";
    f.storedValue = "10";
    f.bankCard = "1000";
    f.cash = "0.9";
    f.change = "10";
    const QDateTime now(QDate(2026, 12, 13), QTime(9, 5, 42));
    const QString foot = "[件数] [合计]|[抹  零]|[现金券]|[储值卡]|[银联]|[现金]|[找零]|[会员卡]|[累计积分]|[本单积分]|[日期]";
    // Amounts are shown with two decimals in 8 columns, e.g. "  999.90". Without a member, the
    // card stays empty and the points show asterisks. The date comes from now, without seconds.
    EXPECT_EQ(fillFoot(foot, f, now),
              "件数:3 总额:  999.90|抹  零: 1000.00|现金券:    0.90|储值卡:   10.00|银联: 1000.00|现金:    0.90|"
              "找零:   10.00|会员卡:|累计积分:*****|本单积分:*|时间:2026-12-13 09:05");

    f.memberCard = "V0001";
    f.memberPoints = "1234.6";
    f.billPoints = "12";
    f.timeText = "2000-01-01 00:00:01";
    // timeText replaces the clock, and the points are rounded: 1234.6 becomes 1235.
    EXPECT_EQ(fillFoot("[会员卡] [累计积分] [本单积分] [日期]", f, now),
              "会员卡:V0001 累计积分: 1235 本单积分:   12 时间:2000-01-01 00:00:01");
}

TEST(ReceiptText, AnAmountThatIsNoNumberIsRefused)
{
    TicketFoot f;
    f.due = f.writeOff = f.coupon = f.storedValue = f.bankCard = f.cash = f.change = "0";
    // Each amount is checked even when the template has no slot for it. An empty text and a comma
    // decimal both throw.
    for (QString TicketFoot::*member : {&TicketFoot::due, &TicketFoot::cash, &TicketFoot::change}) {
        TicketFoot bad = f;
        bad.*member = "";
        EXPECT_THROW(fillFoot("[合计]", bad, QDateTime::currentDateTime()), ReceiptError);
        bad.*member = "12,5";
        EXPECT_THROW(fillFoot("no slots", bad, QDateTime::currentDateTime()), ReceiptError);
    }
    TicketFoot points = f;
    points.memberPoints = "x";
    EXPECT_THROW(fillFoot("", points, QDateTime::currentDateTime()), ReceiptError);
}

TEST(ReceiptText, TextLinesSplitAtEveryLineBreak)
{
    struct Case {
        const char *text;
        QStringList lines;
    };
    // CR LF, CR and LF each end a line, a final break adds no empty line, and an empty text has no
    // lines.
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"", {}},
        {"\r\n", {""}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(textLines(c.text), c.lines) << c.text;
    EXPECT_EQ(linesText({"a", "", "b"}), "a\r\n\r\nb\r\n");
}

TEST(ReceiptText, BillRowsFromADataSetAndFromRows)
{
    tovix::data::ClientDataSet ds;
    ds.addField("TM", tovix::data::FieldType::String, 20);
    ds.addField("WL_NAME", tovix::data::FieldType::String, 40);
    ds.addField("SL", tovix::data::FieldType::Float);
    ds.addField("MONEY", tovix::data::FieldType::Float);
    ds.addField("ZK", tovix::data::FieldType::Float);
    ds.createDataSet();
    for (int i = 1; i <= 3; ++i) {
        ds.append();
        ds.fieldByName("TM")->setValue(QString("T%1").arg(i));
        ds.fieldByName("WL_NAME")->setValue(QString("品%1").arg(i));
        ds.fieldByName("SL")->setValue(i * 0.5);
        ds.fieldByName("MONEY")->setValue(i * 10.0);
        ds.fieldByName("ZK")->setValue(0.95);
        ds.post();
    }
    // The cursor is moved off the first row to show that every row is read and the position is
    // restored afterwards.
    ds.setRecNo(2);
    const auto lines = ticketLinesOf(ds);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].TM, "T1");
    EXPECT_EQ(lines[2].WL_NAME, "品3");
    EXPECT_DOUBLE_EQ(lines[1].SL, 1.0);
    EXPECT_DOUBLE_EQ(lines[2].MONEY, 30.0);
    EXPECT_EQ(lines[0].ZK, "0.95");
    EXPECT_EQ(lines[0].DW_NAME, ""); // no such field
    EXPECT_EQ(ds.recNo(), 2);         // the cursor stays

    tovix::ResultSet rs;
    // Result set columns match the line fields by lowercase name, and a null SL reads as 0.
    rs.columns = {{"tm"}, {"sl", tovix::ColumnType::Decimal}, {"dj", tovix::ColumnType::Decimal}};
    rs.rows = {{QVariant("X1"), QVariant(2.0), QVariant(1.25)}, {QVariant("X2"), QVariant(), QVariant(3.0)}};
    const auto fromRows = ticketLinesOf(rs);
    ASSERT_EQ(fromRows.size(), 2u);
    EXPECT_EQ(fromRows[0].TM, "X1");
    EXPECT_DOUBLE_EQ(fromRows[0].DJ, 1.25);
    EXPECT_DOUBLE_EQ(fromRows[1].SL, 0.0);
}
