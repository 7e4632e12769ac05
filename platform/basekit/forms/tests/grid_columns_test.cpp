// Described columns put on a grid: what each description field shows.
#include "platform/basekit/forms/grid_columns.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/grid/grid_column.h"

#include <gtest/gtest.h>

using namespace tovix::basekit;
using tovix::data::ClientDataSet;
using tovix::data::FieldType;

namespace {

TEST(GridColumns, EachDescribedValueShows)
{
    ClientDataSet ds{"AdoQry_Main"};
    ds.addField("WL_ID", FieldType::String, 10);
    ds.addField("SL", FieldType::Float);
    ds.addField("MONEY", FieldType::Float);
    ds.addField("T", FieldType::Boolean);
    ds.createDataSet();
    const struct {
        const char *id;
        double sl, money;
        bool t;
    } rows[] = {{"A01", 2, 5.5, true}, {"A01", 0, 0, false}, {"B02", -1, 3.25, true}};
    for (const auto &r : rows) {
        ds.append();
        ds.fieldByName("WL_ID")->setAsString(r.id);
        ds.fieldByName("SL")->setAsFloat(r.sl);
        ds.fieldByName("MONEY")->setAsFloat(r.money);
        ds.fieldByName("T")->setAsBoolean(r.t);
        ds.post();
    }
    tovix::widgets::TDBGridEh grid;
    grid.setDataSet(&ds);
    grid.addColumn("T", "old");
    setColumns(grid, {
                         {.field = "WL_ID", .title = "商品|编号", .width = 70, .hideDuplicates = true},
                         {.field = "SL", .title = "数量", .format = "0.0", .readOnly = true, .zeroEmpty = true,
                          .footerSum = true, .footerFormat = "0.00"},
                         {.field = "MONEY", .title = "金额", .visible = false, .centred = true,
                          .footerSum = true, .fontColour = 0x0000FF, .colour = 0xF0F0F0, .bold = true},
                         {.field = "T", .title = "选定", .checkboxes = true, .titleButton = false},
                     });
    ASSERT_EQ(grid.columnCount(), 4); // the old columns went
    EXPECT_EQ(grid.FooterRowCount(), 1);
    const QString texts[][2] = {{"A01", "2.0"}, {"", ""}, {"B02", "-1.0"}};
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(grid.cellText(r, 0), texts[r][0]); // a repeated code hidden
        EXPECT_EQ(grid.cellText(r, 1), texts[r][1]); // a zero drawn empty
    }
    EXPECT_EQ(grid.footerText(1), "1.00");
    const auto *id = grid.column(0);
    EXPECT_EQ(id->Width, 70);
    EXPECT_EQ(id->Title, "商品|编号");
    EXPECT_TRUE(grid.column(1)->ReadOnly);
    const auto *money = grid.column(2);
    EXPECT_FALSE(money->Visible);
    EXPECT_EQ(money->Alignment, Qt::Alignment(Qt::AlignCenter));
    EXPECT_EQ(money->FontColor, 0x0000FFu);
    EXPECT_EQ(money->Color, 0xF0F0F0u);
    EXPECT_TRUE(money->FontBold);
    EXPECT_EQ(money->Width, 90); // the description's default
    EXPECT_TRUE(grid.column(3)->Checkboxes);
    EXPECT_FALSE(grid.column(3)->TitleButton);
}

// The line grid's mark of a column not typed in (Tag 1, read by the entry
// form) comes from the description, apart from read-only: the entry form
// locks the column in its modes and a rule of the form may open it again.
TEST(GridColumns, NotTypedColumnsCarryTheEntryFormsMark)
{
    tovix::widgets::TDBGridEh grid;
    setColumns(grid, {{.field = "WL_ID", .title = "商品编号"},
                      {.field = "WL_NAME", .title = "商品名称", .notTyped = true},
                      {.field = "TM", .title = "条码", .readOnly = true}});
    const struct {
        int column;
        int tag;
        bool readOnly;
    } cases[] = {{0, 0, false}, {1, 1, false}, {2, 0, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(grid.column(c.column)->Tag, c.tag);
        EXPECT_EQ(grid.column(c.column)->ReadOnly, c.readOnly);
    }
}

TEST(GridColumns, AFieldNamedInChineseShowsItsValues)
{
    // A pivot's columns are named after warehouses.
    ClientDataSet ds{"AdoQry_Main"};
    ds.addField("一仓", FieldType::Float);
    ds.createDataSet();
    ds.append();
    ds.fieldByName("一仓")->setAsFloat(4);
    ds.post();
    tovix::widgets::TDBGridEh grid;
    grid.setDataSet(&ds);
    const QByteArray name = QStringLiteral("一仓").toUtf8();
    setColumns(grid, {{.field = name.constData(), .format = "0", .footerSum = true, .footerField = name.constData()}});
    EXPECT_EQ(grid.column(0)->FieldName, "一仓");
    EXPECT_EQ(grid.cellText(0, 0), "4");
    EXPECT_EQ(grid.column(0)->Footer().FieldName, "一仓");
}

} // namespace
