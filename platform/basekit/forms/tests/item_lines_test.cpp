// Item rules, queries and line filling on the real tables.
#include "platform/basekit/forms/item_lines.h"
#include "platform/basekit/forms/tests/item_fixture.h"

#include "platform/data/client_dataset.h"
#include "tests/support/form_testing/form_test.h"

#include <gtest/gtest.h>

using namespace tovix::basekit;
using tovix::data::ClientDataSet;
using tovix::data::FieldType;

namespace {

// Lines data sets of the editor kinds: the common fields plus extras.
std::unique_ptr<ClientDataSet> makeLines(const QStringList &extraFloats = {})
{
    auto ds = std::make_unique<ClientDataSet>("lines");
    ds->addField("WL_ID", FieldType::String, 20);
    ds->addField("WL_NAME", FieldType::String, 80);
    ds->addField("WL_GG", FieldType::String, 30);
    ds->addField("ADW", FieldType::Integer);
    ds->addField("DW_ID", FieldType::String, 2);
    ds->addField("DW_NAME", FieldType::String, 6);
    ds->addField("TM", FieldType::String, 30);
    for (const char *f : {"SL", "DJ", "MONEY"})
        ds->addField(f, FieldType::Float);
    for (const QString &f : extraFloats)
        ds->addField(f, FieldType::Float);
    ds->createDataSet();
    return ds;
}

class ItemLines : public ::testing::Test {
protected:
    void SetUp() override { data.run(tovix::basekit::test::kItemSeed); }
    QStringList ids(const QString &sql)
    {
        tovix::ResultSet rs;
        EXPECT_TRUE(db.openSql("201", sql, rs)) << sql.toStdString();
        QStringList out;
        for (const auto &r : rs.rows)
            out << r[0].toString();
        return out;
    }
    tovix::testing::TestDatabase data;
    tovix::testing::RecordingDataAccess db; // the forms' data calls
};

TEST(ItemProfiles, ModuleLiteralsChooseTheRule)
{
    struct Case {
        const char *module;
        ItemModuleKind kind;
        bool warehouse, bookStock;
    };
    const Case cases[] = {
        {"197", ItemModuleKind::Sales, true, false},    {"201", ItemModuleKind::Sales, true, false},
        {"204", ItemModuleKind::Sales, true, false},    {"211", ItemModuleKind::Purchase, true, false},
        {"214", ItemModuleKind::Purchase, true, false}, {"217", ItemModuleKind::Stock, true, false},
        {"219", ItemModuleKind::Stock, false, false},   {"231", ItemModuleKind::Stock, true, true},
        {"235", ItemModuleKind::Stock, true, false},    {"", ItemModuleKind::Stock, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.module);
        const ItemProfile p = itemProfile(c.module);
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_EQ(p.usesWarehouse, c.warehouse);
        EXPECT_EQ(p.bookStock, c.bookStock);
    }
}

TEST_F(ItemLines, SearchListsActiveItemsOfTheWarehouse)
{
    struct Case {
        const char *warehouse, *text;
        bool codeIsItemId;
        QStringList expected;
    };
    const Case cases[] = {
        {"", "", true, {"A1", "B1"}},        // inactive Z9 left out
        {"01", "", true, {"A1"}},            // only items stocked in 01
        {"02", "", true, {"B1"}},
        {"", "69002", false, {"B1"}},        // barcode column: base unit barcodes only
        {"", "69002", true, {}},             // item code column does not hold barcodes
        {"", "b1", true, {"B1"}},            // code, any case
        {"", "xb", true, {"B1"}},            // pinyin initials
        {"", "可", true, {"A1"}},            // name
        {"", "A1' OR '1'='1", true, {}},     // typed quotes stay inside the literal
        {"01' OR '1'='1", "", true, {}},
        {"", "%", true, {}},                 // a pattern character matches itself
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.warehouse) + "/" + c.text);
        EXPECT_EQ(ids(itemSearchSql(c.warehouse, c.text, c.codeIsItemId)), c.expected);
    }
}

TEST_F(ItemLines, SearchListsAtMostOnePickerPage)
{
    QString seed;
    for (int i = 0; i < kItemPickRows + 20; ++i)
        seed += QStringLiteral("INSERT INTO D1801 (WL_ID, WL_NAME, WL_GG, WL_YS, DJ, DW_ZH, PYM, KC) "
                               "VALUES ('M%1','面包%1','',1,1,0,'MB',0);"
                               "SET IDENTITY_INSERT D1801DW ON;"
                               "INSERT INTO D1801DW (ADW, WL_ID, DW_ID, ABASE, T, TM) VALUES (%2,'M%1','01',1,1,'');"
                               "SET IDENTITY_INSERT D1801DW OFF;")
                    .arg(i, 3, 10, QChar('0'))
                    .arg(1000 + i);
    data.run(seed);
    EXPECT_EQ(ids(itemSearchSql("", "", true)).size(), kItemPickRows);
    EXPECT_EQ(ids(itemSearchSql("", "M119", true)), QStringList{"M119"}); // typing reaches the rest
}

TEST_F(ItemLines, TypedCodeFindsItemOrBarcodeUnit)
{
    struct Case {
        const char *code;
        const char *wlId; // null: not found
        qint64 adw;
    };
    const Case cases[] = {
        {"A1", "A1", 11},     {" A1 ", "A1", 11},  {"690012", "A1", 12}, {"690099", "A1", 12},
        {"690021", "B1", 21}, {"Z9", nullptr, 0},  {"690091", nullptr, 0}, {"X'1", nullptr, 0},
        {"", nullptr, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        const auto u = findItemCode(db, "201", c.code, "01");
        ASSERT_EQ(u.has_value(), c.wlId != nullptr);
        if (u) {
            EXPECT_EQ(u->wlId, c.wlId);
            EXPECT_EQ(u->adw, c.adw);
        }
    }
    const auto u = findItemCode(db, "201", "690012", "01");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->dwName, "箱");
    EXPECT_EQ(u->abase, 12.0);
    EXPECT_EQ(u->stock, 30.0);
    EXPECT_EQ(findItemCode(db, "201", "690012", "")->stock, 0.0);
}

TEST_F(ItemLines, FillingPricesTheLineByModuleAndPolicy)
{
    struct Case {
        const char *module, *policy, *warehouse, *customer, *code;
        QStringList extra;
        double dj, sj, kc, sl, money;
    };
    const QStringList sale = {"SJ", "SMONEY"};
    const QStringList count = {"KC", "SL1", "SL2", "SL3"};
    const Case cases[] = {
        {"217", "1", "01", "", "690012", {}, 24, 0, 0, 1, 24},    // cost x ABASE
        {"212", "1", "01", "", "690012", {}, 20, 0, 0, 1, 20},    // purchase price of the unit
        {"201", "0", "", "", "A1", {}, 2.5, 0, 0, 1, 2.5},        // wholesale into DJ
        {"201", "0", "", "", "690012", {}, 33, 0, 0, 1, 33},      // no wholesale: retail
        {"201", "1", "", "", "A1", {}, 3, 0, 0, 1, 3},            // retail
        {"203", "1", "01", "", "A1", sale, 2, 3.2, 0, 1, 2},      // warehouse price, cost in DJ
        {"203", "1", "01", "", "690012", sale, 24, 33, 0, 1, 24}, // no warehouse price: retail
        {"202", "2", "01", "K01", "A1", sale, 2, 2.7, 0, 1, 2},   // latest delivery of K01
        {"202", "2", "01", "K01", "690012", sale, 24, 30, 0, 1, 24},
        {"202", "2", "01", "K03", "A1", sale, 2, 2.5, 0, 1, 2},   // none: wholesale
        {"202", "2", "01", "", "A1", sale, 2, 2.5, 0, 1, 2},
        {"231", "1", "01", "", "A1", count, 2, 0, 30, -30, -60},  // book stock, SL = SL1 - KC
        {"231", "1", "01", "", "690012", count, 24, 0, 2.5, -2.5, -60},
        {"231", "1", "02", "", "A1", count, 2, 0, 0, 0, 0},       // no stock row
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.module) + " " + c.policy + " " + c.code + " " + c.customer);
        auto lines = makeLines(c.extra);
        lines->append();
        LineContext ctx;
        ctx.profile = itemProfile(c.module);
        ctx.moduleId = c.module;
        ctx.warehouse = c.warehouse;
        ctx.customer = c.customer;
        ctx.pricePolicy = c.policy;
        const auto u = findItemCode(db, c.module, c.code, c.warehouse);
        ASSERT_TRUE(u);
        fillLine(db, *lines, ctx, *u, true);
        lines->post();
        EXPECT_DOUBLE_EQ(lines->fieldByName("DJ")->asFloat(), c.dj);
        EXPECT_DOUBLE_EQ(lines->fieldByName("SL")->asFloat(), c.sl);
        EXPECT_DOUBLE_EQ(lines->fieldByName("MONEY")->asFloat(), c.money);
        if (auto *sj = lines->findField("SJ")) {
            EXPECT_DOUBLE_EQ(sj->asFloat(), c.sj);
            EXPECT_DOUBLE_EQ(lines->fieldByName("SMONEY")->asFloat(), c.sj);
        }
        if (auto *kc = lines->findField("KC")) {
            EXPECT_DOUBLE_EQ(kc->asFloat(), c.kc);
            EXPECT_DOUBLE_EQ(lines->fieldByName("SL1")->asFloat(), 0);
            EXPECT_TRUE(lines->fieldByName("SL2")->isNull()); // only the named fields are written
        }
        EXPECT_EQ(lines->fieldByName("WL_ID")->asString(), u->wlId);
        EXPECT_EQ(lines->fieldByName("DW_NAME")->asString(), u->dwName);
        EXPECT_EQ(lines->fieldByName("TM")->asString(), u->tm);
    }
}

TEST_F(ItemLines, UnitChangeRepricesAndKeepsQuantities)
{
    struct Case {
        const char *module;
        QStringList extra;
        const char *typedField;
        double typed;
        double dj, sl, money, kc;
    };
    const Case cases[] = {
        {"201", {}, "SL", 3, 33, 3, 99, 0},                   // retail of the case
        {"217", {}, "SL", 2, 24, 2, 48, 0},                   // cost of the case
        {"231", {"KC", "SL1"}, "SL1", 4, 24, 1.5, 36, 2.5},   // book stock in cases
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.module);
        auto lines = makeLines(c.extra);
        LineContext ctx;
        ctx.profile = itemProfile(c.module);
        ctx.moduleId = c.module;
        ctx.warehouse = "01";
        ctx.pricePolicy = "1";
        lines->append();
        fillLine(db, *lines, ctx, *findItemCode(db, c.module, "A1", "01"), true);
        lines->fieldByName(c.typedField)->setAsFloat(c.typed);
        lines->post();
        fillLine(db, *lines, ctx, *findItemUnit(db, c.module, 12, "01"), false);
        lines->post();
        EXPECT_EQ(lines->fieldByName("ADW")->asInteger(), 12);
        EXPECT_DOUBLE_EQ(lines->fieldByName("DJ")->asFloat(), c.dj);
        EXPECT_DOUBLE_EQ(lines->fieldByName("SL")->asFloat(), c.sl);
        EXPECT_DOUBLE_EQ(lines->fieldByName("MONEY")->asFloat(), c.money);
        if (auto *kc = lines->findField("KC")) {
            EXPECT_DOUBLE_EQ(kc->asFloat(), c.kc);
        }
    }
}

TEST_F(ItemLines, UnitByNameOrCode)
{
    EXPECT_EQ(findItemUnitByName(db, "201", "A1", "箱", "")->adw, 12);
    EXPECT_EQ(findItemUnitByName(db, "201", "A1", "01", "")->adw, 11);
    EXPECT_FALSE(findItemUnitByName(db, "201", "B1", "箱", ""));
}

} // namespace
