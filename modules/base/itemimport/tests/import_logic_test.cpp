// The import's rules and its row walk on a database of the real schema.
#include "modules/base/itemimport/import_logic.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/result_rows.h"
#include "tests/support/xlsx_writer/xlsx_fixture.h"

#include "platform/basekit/forms/data_access.h"
#include "platform/data/client_dataset.h"

#include <QTemporaryDir>

using namespace tovix::base;
using tovix::testing::Rows;
using tovix::testing::rowsOf;
using tovix::workbook::Sheet;

namespace {

// Cell (r, c) gets the text at rows[r][c], an empty text too. rows[0] is worksheet row 1, the
// heading row.
Sheet sheetOf(const std::vector<QStringList> &rows)
{
    Sheet s;
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < rows[size_t(r)].size(); ++c)
            s.set(r, c, rows[size_t(r)][c]);
    return s;
}

} // namespace

TEST(ImportRows, ReadFromRowTwoUntilTheFirstEmptyBarcode)
{
    // Each case starts with the headings, which importRowsOf skips.
    const QStringList head{"条码", "品名", "规格", "零售价", "会员价"};
    struct Case {
        const char *what;
        std::vector<QStringList> rows;
        int expected;
    } cases[] = {
        {"three rows", {head, {"1", "a", "", "1", "1"}, {"2", "b"}, {"3", "c"}}, 3},
        {"stops at an empty barcode", {head, {"1", "a"}, {"", "b"}, {"3", "c"}}, 1},
        {"stops at a blank barcode", {head, {"1", "a"}, {"  ", "b"}, {"3", "c"}}, 1},
        {"row 2 without a barcode", {head, {"", "a", "x", "1", "1"}, {"3", "c"}}, 0},
        {"headings only", {head}, 0},
        {"empty sheet", {}, 0},
    };
    // Reading stops before the first row whose barcode is empty or only blanks, so a missing
    // barcode in row 2 gives no rows at all, even with later rows filled.
    for (const Case &c : cases) {
        const auto rows = importRowsOf(sheetOf(c.rows));
        EXPECT_EQ(int(rows.size()), c.expected) << c.what;
    }
    // A sixth column is ignored; the five fields take the first five cells in order.
    const auto rows = importRowsOf(sheetOf({head, {"690", "可乐", "330ml", "3.5", "3", "extra"}}));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].barcode, "690");
    EXPECT_EQ(rows[0].name, "可乐");
    EXPECT_EQ(rows[0].spec, "330ml");
    EXPECT_EQ(rows[0].retail, "3.5");
    EXPECT_EQ(rows[0].member, "3");
    // blanks around a barcode are not kept: a scan never types them
    EXPECT_EQ(importRowsOf(sheetOf({head, {" 6911111111119 ", "可乐"}})).at(0).barcode, "6911111111119");
    // Three rows read from row 2 (rows 2, 3 and 4) make 5 the next row; with none read, the next
    // row is 2.
    EXPECT_EQ(nextSheetRow(3), 5);
    EXPECT_EQ(nextSheetRow(0), 2);
}

TEST(ImportRows, RowsThatWouldBeStoredWrongAreRefused)
{
    // Empty, "abc", "1,5" with a comma, "nan" and a date are all no number in either price. Zero
    // prices pass, and each price below zero has its own note. With both prices below zero, the
    // retail note comes first.
    const QString invalidPrice = QStringLiteral("价格无效,该商品未导入!");
    // Lengths count code page 936 bytes, two for each Chinese character. 40 乐 are 80 bytes and fit
    // the name, while 41 are 82 and do not; 81 ASCII letters also exceed 80. 21 瓶 are 42 bytes,
    // over the spec's 40, and 31 digits are over the barcode's 30.
    struct Case {
        ImportRow row;
        QString note;
    } cases[] = {
        {{"6901234567892", "可乐", "330ml", "3.5", "3"}, ""},
        {{"6901234567892", "可乐", "", "0", "0"}, ""},
        {{"6901234567892", "可乐", "", "0", "-1.25"}, "会员价不能小于0,该商品未导入!"},
        {{"6901234567892", "可乐", "", "-5", "3"}, "零售价不能小于0,该商品未导入!"},
        {{"6901234567892", "可乐", "", "-0.01", "-1"}, "零售价不能小于0,该商品未导入!"},
        {{QString(30, u'1'), QString(40, u'乐'), QString(40, u'x'), "1", "1"}, ""},
        {{QString(31, u'1'), "可乐", "", "1", "1"}, "条码超过30位,该商品未导入!"},
        {{"1", QString(41, u'乐'), "", "1", "1"}, "品名过长,该商品未导入!"},
        {{"1", QString(81, u'a'), "", "1", "1"}, "品名过长,该商品未导入!"},
        {{"1", "可乐", QString(21, u'瓶'), "1", "1"}, "规格过长,该商品未导入!"},
        {{"1", "可乐", "", "abc", "1"}, invalidPrice},
        {{"1", "可乐", "", "1", ""}, invalidPrice},
        {{"1", "可乐", "", "", "1"}, invalidPrice},
        {{"1", "可乐", "", "1,5", "1"}, invalidPrice},
        {{"1", "可乐", "", "1", "nan"}, invalidPrice},
        {{"1", "可乐", "", "2024-03-05", "1"}, invalidPrice},
        {{"1", "", "330ml", "1", "1"}, "品名不能为空,该商品未导入!"},
        {{"1", "  ", "330ml", "1", "1"}, "品名不能为空,该商品未导入!"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(importRowRefusal(c.row), c.note) << c.row.name.toStdString() << " " << c.row.retail.toStdString();
}

// Imports straight through ItemImporter, without the form, on category 77 and unit P. With digits
// at 6, item numbers are 77 plus six digits, starting at 77000001.
class ItemImport : public tovix::testing::DbFormTest {
protected:
    void SetUp() override
    {
        DbFormTest::SetUp();
        db->run("insert into D1004 (CLASS_ID, CLASS_NAME) values ('77', '饮料')");
        db->run("insert into D1003 (DW_ID, DW_NAME) values ('P', '瓶')");
        defaults.category = "77";
        defaults.categoryName = "饮料";
        defaults.unit = "P";
        defaults.unitName = "瓶";
        defaults.digits = 6;
        defaults.userId = "TEST";
        defaults.userName = "测试";
    }
    ImportOutcome import(const ImportRow &row)
    {
        // A new importer is made for each row on the data access in place, so a calls->failWith
        // set before a call applies to it.
        ItemImporter importer(tovix::basekit::requireDataAccess(), defaults);
        return importer.importRow(row);
    }
    int items() { return db->count("select count(*) from D1801 where CLASS_ID='77'"); }
    // Unit rows are counted by the 77 prefix of their item number.
    int units() { return db->count("select count(*) from D1801DW where WL_ID like '77%'"); }
    ImportDefaults defaults;
};

TEST_F(ItemImport, NewItemIsStoredWithItsUnitRow)
{
    // The quote in the name is stored unchanged. The unit row's PFJ equals the retail price, CGJ
    // is 0, and WL_YS, CHECK_KC and DW_ZH are 1.
    const ImportOutcome out = import({"6901234567892", "可口'可乐", "330ml", "3.5", "3"});
    ASSERT_TRUE(out.imported) << out.note.toStdString();
    EXPECT_EQ(out.number, "77000001"); // numbered per category
    EXPECT_EQ(rowsOf(db->rows("select WL_NAME, WL_GG, WL_YS, CHECK_KC, CLASS_ID, DW_ZH, USER_ID, T, PYM from D1801 where CLASS_ID='77'")),
              (Rows{{"可口'可乐", "330ml", "1", "1", "77", "1", "TEST", "1", "KKKL"}}));
    EXPECT_EQ(rowsOf(db->rows("select WL_ID, DW_ID, TM, T, ABASE, SJ, VIPSJ, PFJ, CGJ from D1801DW where WL_ID like '77%'")),
              (Rows{{"77000001", "P", "6901234567892", "1", "1", "3.5", "3", "3.5", "0"}}));
    EXPECT_EQ(db->count("select count(*) from D1802"), 0); // no warehouse: no stock row
    // One data call is made for the row, keyed by the new number, with operation Add and module
    // 101.
    ASSERT_EQ(calls->execs.size(), 1);
    EXPECT_EQ(calls->execs[0].key, "77000001");
    EXPECT_EQ(calls->execs[0].operation, "Add");
    EXPECT_EQ(calls->execs[0].moduleId, "101");

    EXPECT_TRUE(import({"6901234567893", "雪碧", "", "2", "2"}).imported);
    // The next item in the category draws the next number.
    EXPECT_EQ(db->value("select max(WL_ID) from D1801 where CLASS_ID='77'"), "77000002");
}

// An imported item gets the stock rows a card gives a new item: one in every
// warehouse, so the till of any warehouse finds its barcode.
TEST_F(ItemImport, TheItemGetsAStockRowInEveryWarehouseAndTheTillsFindIt)
{
    const struct {
        const char *what;
        QStringList warehouses;
    } cases[] = {
        {"one warehouse", {"01"}},
        {"three warehouses", {"01", "02", "03"}},
    };
    // n gives each case its own barcode and the number expected next: the first case's item is
    // 77000001 and the second's is 77000002.
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The earlier case's warehouses and tills are removed so that each case sees only its own.
        db->run("delete from D1007; delete from D701");
        Rows expected;
        const QString number = QStringLiteral("7700000") + QString::number(++n);
        const QString barcode = QStringLiteral("69000") + QString::number(n);
        for (const QString &ck : c.warehouses) {
            db->run("insert into D1007 (CK_ID, CK_NAME) values ('" + ck + "', '仓" + ck + "')");
            // Each warehouse gets a till T<id> that belongs to it. The expected stock row for it
            // has CHECK_KC 1.
            db->run("insert into D701 (ZD_ID, ZD_NAME, CK_ID) values ('T" + ck + "', '收银" + ck + "', '" + ck + "')");
            expected.push_back({number, "1", ck});
        }
        const ImportOutcome out = import({barcode, "可乐", "", "3.5", "3"});
        ASSERT_TRUE(out.imported) << out.note.toStdString();
        ASSERT_EQ(out.number, number);
        EXPECT_EQ(rowsOf(db->rows("select WL_ID, CHECK_KC, CK_ID from D1802 where WL_ID='" + number + "' order by CK_ID")),
                  expected);
        for (const QString &ck : c.warehouses) {
            // SYS_POS, given the barcode and a till, must answer exactly one row naming the new
            // number.
            const tovix::ResultSet found = db->rows("exec SYS_POS @TM='" + barcode + "', @ZD_ID='T" + ck + "'");
            ASSERT_EQ(found.rows.size(), 1u) << ck.toStdString();
            EXPECT_EQ(found.text(0, "WL_ID") + "|" + found.text(0, "tm"), number + "|" + barcode);
        }
    }
}

TEST_F(ItemImport, RefusedAndFailedRowsLeaveNothingBehind)
{
    // The stored 690 makes the first case's barcode taken.
    ASSERT_TRUE(import({"690", "可乐", "", "1", "1"}).imported);
    struct Case {
        const char *what;
        ImportRow row;
        QString failWith;
        QString note;
    } cases[] = {
        {"barcode stored", {"690", "别的", "", "1", "1"}, "", kBarcodeTaken},
        {"price no number", {"691", "别的", "", "x", "1"}, "", "价格无效,该商品未导入!"},
        {"price below zero", {"693", "别的", "", "-5", "1"}, "", "零售价不能小于0,该商品未导入!"},
        {"no name", {"694", " ", "", "1", "1"}, "", "品名不能为空,该商品未导入!"},
        {"batch fails", {"692", "别的", "", "1", "1"}, "连接已断开", "连接已断开"},
    };
    for (const Case &c : cases) {
        // An empty failWith lets calls succeed, so only the last case fails in its batch, and its
        // note is the failure's text.
        calls->failWith = c.failWith;
        const ImportOutcome out = import(c.row);
        EXPECT_FALSE(out.imported) << c.what;
        EXPECT_EQ(out.note, c.note) << c.what;
    }
    calls->failWith.clear();
    // After all the refusals and the failure, only the first item and its one unit row exist.
    EXPECT_EQ(items(), 1);
    EXPECT_EQ(units(), 1);
}

TEST_F(ItemImport, BatchRefusedByTheServerIsWholeOrNothing)
{
    // A unit the schema does not know is accepted by the columns; a category
    // code too long for its column fails the item insert inside the batch.
    defaults.category = "77777";
    const ImportOutcome out = import({"690", "可乐", "", "1", "1"});
    EXPECT_FALSE(out.imported);
    EXPECT_FALSE(out.note.isEmpty());
    EXPECT_EQ(items(), 0);
    // items() counts only category 77, so the rows under the long code are checked by their own
    // number prefix.
    EXPECT_EQ(db->count("select count(*) from D1801 where WL_ID like '7777%'"), 0);
    EXPECT_EQ(db->count("select count(*) from D1801DW where WL_ID like '7777%'"), 0);
}

TEST_F(ItemImport, ImportedItemJoinsTheList)
{
    // The list's fields cover the three kinds appendImportedItem fills: texts, prices and counts
    // as floats, and flags as booleans.
    tovix::data::ClientDataSet list;
    for (const char *f : {"WL_ID", "WL_NAME", "WL_GG", "CLASS_ID", "CLASS_NAME", "TM", "DW_ID", "DW_NAME", "USER_NAME"})
        list.addField(f, tovix::data::FieldType::String);
    for (const char *f : {"SJ", "VIPSJ", "PFJ", "CGJ", "DJ", "dw_zh"})
        list.addField(f, tovix::data::FieldType::Float);
    for (const char *f : {"WL_YS", "CHECK_KC"})
        list.addField(f, tovix::data::FieldType::Boolean);
    list.createDataSet();
    // The names come from the defaults. PFJ takes the retail price, dw_zh is 1, and both flags are
    // true.
    appendImportedItem(list, {"690", "可乐", "330ml", "3.5", "3"}, "77000001", defaults);
    ASSERT_EQ(list.recordCount(), 1);
    EXPECT_EQ(list.fieldByName("WL_ID")->asString(), "77000001");
    EXPECT_EQ(list.fieldByName("CLASS_NAME")->asString(), "饮料");
    EXPECT_EQ(list.fieldByName("DW_NAME")->asString(), "瓶");
    EXPECT_EQ(list.fieldByName("TM")->asString(), "690");
    EXPECT_DOUBLE_EQ(list.fieldByName("SJ")->asFloat(), 3.5);
    EXPECT_DOUBLE_EQ(list.fieldByName("PFJ")->asFloat(), 3.5);
    EXPECT_DOUBLE_EQ(list.fieldByName("VIPSJ")->asFloat(), 3);
    EXPECT_DOUBLE_EQ(list.fieldByName("dw_zh")->asFloat(), 1);
    EXPECT_TRUE(list.fieldByName("WL_YS")->asBoolean());
    EXPECT_TRUE(list.fieldByName("CHECK_KC")->asBoolean());
    // The new record is posted, which leaves the data set browsing.
    EXPECT_EQ(list.state(), tovix::data::DataSetState::Browse);
}

TEST(ImportRows, FormulasSavedWithoutTheirTextRefuseTheRow)
{
    // Sheet rows count from 0, so row 1 is worksheet row 2.
    Sheet sheet = sheetOf({{"条码", "品名"}, {"0", "0", "330ml", "1", "1"}, {"690", "可乐", "", "1", "1", "0"}});
    sheet.markFormulaTextLost(1, 0);
    sheet.markFormulaTextLost(1, 1);
    sheet.markFormulaTextLost(2, 5); // a column the import does not take
    // Both marked cells are named in column order, joined by 、.
    EXPECT_EQ(lostFormulaNote(sheet, 1), QStringLiteral("条码、品名是公式,文件未存其文本结果,该商品未导入!"));
    // A mark in column 5, outside the first five, refuses nothing.
    EXPECT_EQ(lostFormulaNote(sheet, 2), QString());
}

// Prices shown with thousands separators or a currency are read as their
// values, as the reader gives them.
TEST(ImportRows, PricesShownWithSeparatorsOrCurrencyAreTheirValues)
{
    QTemporaryDir dir;
    tovix::testing::XlsxFixture book;
    // Two number formats: one with thousands separators and one with a yuan sign.
    book.sheet().format("thousands", "#,##0.00").format("yuan", "[$\u00A5-804]#,##0.00");
    book.text(0, 0, "条码").text(1, 0, "6901").text(1, 1, "可乐");
    book.number(1, 3, 2899, "thousands").number(1, 4, 2999, "yuan");
    QString error;
    ASSERT_TRUE(book.write(dir.filePath("prices.xlsx"), &error)) << error.toStdString();
    const auto read = tovix::workbook::readFirstSheet(dir.filePath("prices.xlsx"));
    ASSERT_TRUE(read.ok()) << read.detail.toStdString();
    const auto rows = importRowsOf(read.sheet);
    ASSERT_EQ(rows.size(), 1u);
    // The reader gives the values 2899 and 2999, not the text as displayed, so the prices pass the
    // checks.
    EXPECT_EQ(rows[0].retail, "2899");
    EXPECT_EQ(rows[0].member, "2999");
    EXPECT_EQ(importRowRefusal(rows[0]), QString());
}
