// The item filter's condition and the four price-tag queries run on the real
// schema; the placeholder rule and the picture sheet's pages.
#include "modules/base/itemquery/item_query_logic.h"
#include "modules/base/itemquery/tests/item_query_fixture.h"
#include "platform/basekit/sql_literal.h"
#include "tests/support/result_rows.h"

#include <QFile>
#include <QImage>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tovix::base;
using tovix::base::testing::columnOf;
using tovix::testing::TestDatabase;

namespace {

class ItemQueryLogic : public ::testing::Test {
protected:
    void SetUp() override { tovix::base::testing::seedItemShop(db); }
    TestDatabase db;
};

ItemFilterInput terms(const QString &code = {}, const QString &name = {}, const QString &spec = {},
                      const QString &classId = {}, bool valid = true, bool invalid = false)
{
    ItemFilterInput in;
    in.code = code;
    in.name = name;
    in.spec = spec;
    in.classId = classId;
    in.valid = valid;
    in.invalid = invalid;
    return in;
}

// The item list's rows: items in their main unit.
QString listSql(const QString &condition)
{
    QString sql = QStringLiteral("SELECT D1801.WL_ID FROM D1801 INNER JOIN D1801DW ON D1801.WL_ID = D1801DW.WL_ID "
                                 "AND (D1801DW.T = 1)");
    if (!condition.trimmed().isEmpty())
        sql += " where " + condition;
    return sql;
}

TEST_F(ItemQueryLogic, FilterSelectsTheItemsItsTermsName)
{
    const QStringList all{"01000001", "01000002", "02000001"};
    const struct Case {
        ItemFilterInput in;
        QStringList expected;
    } cases[] = {
        {terms(), all},
        // A fragment of a number or of the main barcode.
        {terms("0001"), {"01000001", "02000001"}},
        {terms(" 000035 "), {"01000002"}},
        {terms({}, QStringLiteral("橙")), {"01000002"}},
        {terms({}, {}, "L"), {"01000001", "01000002"}},
        {terms({}, {}, {}, "02"), {"02000001"}},
        // Validity: only out of use, both, and terms combined.
        {terms({}, {}, {}, {}, false, true), {"02000002"}},
        {terms({}, {}, {}, "02", true, true), {"02000001", "02000002"}},
        {terms("02", QStringLiteral("果50%"), {}, {}, true, true), {"02000002"}},
        // Pattern characters and quotes are taken as typed.
        {terms({}, {}, "_0g", {}, true, true), {}},
        {terms({}, QStringLiteral("可'乐")), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.in.code + "|" + c.in.name + "|" + c.in.spec + "|" + c.in.classId).toStdString());
        const ItemFilterResult r = buildItemFilter(c.in);
        ASSERT_TRUE(r.refusal.isEmpty());
        EXPECT_EQ(columnOf(db.rows(listSql(r.condition)), "WL_ID"), c.expected) << r.condition.toStdString();
    }
}

TEST_F(ItemQueryLogic, FilterRefusesWithoutValidityAndDescribesItsTerms)
{
    EXPECT_EQ(buildItemFilter(terms({}, {}, {}, {}, false, false)).refusal, QStringLiteral("有效和无效必须选定一个"));
    const struct Case {
        ItemFilterInput in;
        QString caption;
    } cases[] = {
        {terms(), QString()},
        {terms("69", QStringLiteral("可乐"), "ml", "01"),
         QStringLiteral(" ●编码/条码 包含 69 ●商品名称 包含 可乐 ●规格 包含 ml ●商品类型=01")},
        {terms({}, {}, {}, "02", false, true), QStringLiteral(" ●商品类型=02")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(buildItemFilter(c.in).caption, c.caption);
}

TEST_F(ItemQueryLogic, TagKindsListTheirRows)
{
    const struct Case {
        TagKind kind;
        QString item, warehouse;
        const char *column;
        QStringList expected;
    } cases[] = {
        // Every unit of the items in use.
        {TagKind::AllItems, {}, {}, "WL_ID", {"01000001", "01000001", "01000002", "02000001"}},
        {TagKind::AllItems, "01000001", {}, "TM", {"6901000000011", "6901000000028"}},
        {TagKind::AllItems, "6901000000035", {}, "WL_ID", {"01000002"}},
        {TagKind::AllItems, {}, "0002", "WL_ID", {"01000001", "01000001", "01000002", "02000001"}},
        {TagKind::AllItems, "x' or '1'='1", {}, "WL_ID", {}},
        // A barcode carried twice: the chips' main and the juice's extra one.
        {TagKind::SharedBarcodes, {}, {}, "WL_ID", {"01000002", "02000001"}},
        {TagKind::SharedBarcodes, {}, {}, "TM", {"6902000000018", "6902000000018"}},
        {TagKind::SharedBarcodes, "02000001", {}, "WL_ID", {"02000001"}},
        {TagKind::SharedBarcodes, "6902000000018", {}, "WL_ID", {"01000002", "02000001"}},
        // Warehouse prices with the unit's default row, which always stays.
        {TagKind::WarehousePrices, {}, {}, "CK_ID", {"", "0002"}},
        {TagKind::WarehousePrices, {}, {}, "SJ", {"33", "35"}},
        {TagKind::WarehousePrices, {}, "0001", "CK_ID", {""}},
        {TagKind::WarehousePrices, "01000001", "0002", "CK_ID", {"", "0002"}},
        {TagKind::WarehousePrices, "01000002", {}, "CK_ID", {}},
        // Every unit in every warehouse at its price there.
        {TagKind::AllWarehouseRows, {}, {}, "CK_ID", {"0001", "0001", "0001", "0001", "0002", "0002", "0002", "0002"}},
        {TagKind::AllWarehouseRows, "6901000000028", {}, "SJ", {"33", "35"}},
        {TagKind::AllWarehouseRows, "01000001", "0002", "SJ", {"3", "35"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(tagKind(c.kind).button + (" " + c.item + " " + c.warehouse).toStdString());
        EXPECT_EQ(columnOf(db.rows(tagQuery(c.kind, c.item, c.warehouse)), c.column), c.expected);
    }
}

TEST_F(ItemQueryLogic, SharedBarcodesOfOneItemAreThoseTheWholeListShowsForIt)
{
    // A barcode that differs only in case and a trailing blank is the same
    // barcode: the chips' extra "AB12" and the cola case's extra "ab12 ".
    db.run("INSERT INTO D1801DWTM (ADW, TM) SELECT ADW, 'AB12' FROM D1801DW WHERE WL_ID='02000001'");
    db.run("INSERT INTO D1801DWTM (ADW, TM) SELECT ADW, 'ab12 ' FROM D1801DW WHERE WL_ID='01000001' AND DW_ID='02'");
    const QString whole = tagQuery(TagKind::SharedBarcodes, {}, {});
    const struct Case {
        QString item;
        size_t rows;
    } cases[] = {
        {"01000001", 1},      // the case's extra barcode
        {"01000002", 1},      // the juice's extra barcode
        {"02000001", 2},      // the chips' main and extra barcodes
        {"02000002", 0},      // nothing shared
        {"6902000000018", 2}, // a barcode: every row that carries it
        {"ab12", 2},
        {"6901000000011", 0},
        {"x' or '1'='1", 0},
    };
    auto sorted = [](tovix::testing::Rows rows) {
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item.toStdString());
        const QString x = tovix::basekit::QuotedStr(c.item);
        const auto expected = sorted(tovix::testing::rowsOf(db.rows(whole + " where (a1.wl_id=" + x + ") or (a1.tm=" + x + ")")));
        EXPECT_EQ(expected.size(), c.rows);
        EXPECT_EQ(sorted(tovix::testing::rowsOf(db.rows(tagQuery(TagKind::SharedBarcodes, c.item, {})))), expected);
    }
}

TEST_F(ItemQueryLogic, TagKindsGiveTheColumnsOfTheTagList)
{
    const QStringList columns{"WL_ID", "WL_NAME", "WL_GG", "CLASS_ID", "CLASS_NAME", "DW_ID", "DW_NAME",
                              "CD",    "SJ",      "VIPSJ", "TM",       "WL_YS",      "CK_ID", "CK_NAME"};
    for (const TagKindInfo &k : tagKinds()) {
        SCOPED_TRACE(k.button);
        const auto rs = db.rows(tagQuery(k.kind, {}, {}));
        for (const QString &c : columns)
            EXPECT_GE(rs.columnIndex(c), 0) << c.toStdString();
    }
}

TEST(TagHeading, IsTheKindWithTheTermsThatNarrowIt)
{
    const struct Case {
        TagKind kind;
        QString item, warehouse, heading;
    } cases[] = {
        {TagKind::AllItems, {}, {}, QStringLiteral("查询所有商品 (默认售价列出)")},
        {TagKind::SharedBarcodes, " 69 ", "0001", QStringLiteral("相同条码不同商品查询 (默认售价列出) ●商品编号/条码=69")},
        {TagKind::WarehousePrices, "01000001", "0002",
         QStringLiteral("不同区域不同售价商品查询 (售价不同) 仅列出不同售价商品 ●商品编号/条码=01000001 ●仓库代号=0002")},
        {TagKind::AllWarehouseRows, {}, "0001",
         QStringLiteral("不同区域不同售价商品查询 (售价不同) 列出所有商品及售价 ●仓库代号=0001")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tagHeading(c.kind, c.item, c.warehouse), c.heading);
}

TEST(PictureRules, PlaceholderBelowOneHundredBytes)
{
    EXPECT_TRUE(isPlaceholderPicture({}));
    EXPECT_TRUE(isPlaceholderPicture(QByteArray(99, 'x')));
    EXPECT_FALSE(isPlaceholderPicture(QByteArray(100, 'x')));
}

int pdfPages(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return int(QString::fromLatin1(f.readAll()).count(QRegularExpression("/Type\\s*/Page[^s]")));
}

TEST(PictureSheet, FourPicturesARowOnA4Pages)
{
    // Eight rows of 32 mm cells fit between the 10 mm margins.
    EXPECT_EQ(PictureSheetLayout::rowsPerPage(), 8);
    QImage img(200, 100, QImage::Format_RGB32);
    img.fill(Qt::red);
    QTemporaryDir dir;
    const struct Case {
        int pictures, pages;
    } cases[] = {{0, 0}, {1, 1}, {32, 1}, {33, 2}, {300, 10}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pictures);
        EXPECT_EQ(PictureSheetLayout::pageCount(c.pictures), c.pages);
        std::vector<QImage> pictures(size_t(c.pictures), img);
        if (c.pictures > 0)
            pictures[0] = QImage(); // a missing picture keeps its cell
        const QString file = dir.filePath(QString::number(c.pictures) + ".pdf");
        QPdfWriter pdf(file);
        pdf.setResolution(72);
        EXPECT_EQ(renderPictureSheet(pdf, pictures), c.pages);
        if (c.pages > 0) {
            EXPECT_EQ(pdfPages(file), c.pages);
        }
    }
}

} // namespace
