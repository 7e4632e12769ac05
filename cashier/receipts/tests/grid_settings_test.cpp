// TS008 on a grid shaped like the sale grid: widths, fonts, presets by screen
// width and the colour pairs, each applied at once.
#include "cashier/receipts/grid_settings.h"

#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/support/delphi_color.h"
#include "tests/support/qt_printers.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace tovix::cashier;
using tovix::widgets::TDBGridEh;

namespace {

struct GridFixture {
    GridFixture()
    {
        const char *fields[12] = {"AUTOID", "WL_ID", "TM", "WL_NAME", "WL_GG", "DW_NAME",
                                  "SL", "ODJ", "ZK", "DJ", "MONEY", "FNAME"};
        for (const char *f : fields)
            grid.addColumn(f, "#", 50);
        QFont font = grid.font();
        font.setPointSize(10);
        grid.setGridFont(font);
        grid.column(2)->Visible = false;
        grid.columnsChanged();
        QObject::connect(&colorEdit, &QLineEdit::textChanged, [this] { ++applied; });
    }
    QColor panelColor() const { return colorEdit.palette().color(QPalette::Base); }
    QColor selectionColor() const { return colorEdit.palette().color(QPalette::Text); }
    std::vector<int> widths() const
    {
        std::vector<int> w;
        for (int c : kWidthFieldColumns)
            w.push_back(grid.column(c)->Width);
        return w;
    }
    TDBGridEh grid;
    QLineEdit colorEdit; // the sale screen's Edi_col
    int applied = 0;     // its change handler's runs
};

} // namespace

TEST(GridSettings, FieldsFollowTheGridAndChangeItAtOnce)
{
    GridFixture f;
    TS008 d;
    d.ShowGridSettings(&f.grid, &f.colorEdit);
    EXPECT_EQ(d.pfont->text(), "10");
    EXPECT_EQ(d.p[1]->text(), "50");
    EXPECT_FALSE(d.p[2]->isEnabled()); // the hidden barcode column
    EXPECT_TRUE(d.p[1]->isEnabled());
    EXPECT_EQ(d.p[3], nullptr);        // the name column has no field

    d.p[1]->selectAll();
    QTest::keyClicks(d.p[1], "120");
    EXPECT_EQ(f.grid.column(1)->Width, 120);
    QTest::keyClicks(d.p[1], "x"); // not a number: the column keeps its width
    EXPECT_EQ(f.grid.column(1)->Width, 120);
    d.pfont->setText("14");
    EXPECT_EQ(f.grid.font().pointSize(), 14);
    d.ptitelfont->setText("11");
    EXPECT_EQ(f.grid.titleFont().pointSize(), 11);
    EXPECT_EQ(f.applied, 0);
}

TEST(GridSettings, PresetsByScreenWidth)
{
    struct Case {
        int screen;
        int preset;
    };
    const Case cases[] = {{1280, 2}, {1025, 2}, {1024, 1}, {801, 1}, {800, 0}, {640, 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(presetForScreenWidth(c.screen), c.preset) << c.screen;
        GridFixture f;
        TS008 d;
        d.ShowGridSettings(&f.grid, &f.colorEdit);
        d.ApplyScreenPreset(c.screen);
        const GridPreset &p = gridPreset(c.preset);
        // The grid's header keeps its own minimum, so the narrow first column is left out.
        for (size_t i = 0; i < kWidthFieldColumns.size(); ++i) {
            EXPECT_EQ(d.p[size_t(kWidthFieldColumns[i])]->text(), QString::number(p.widths[i])) << c.screen;
            if (i > 0) {
                EXPECT_EQ(f.widths()[i], p.widths[i]) << c.screen << " field " << i;
            }
        }
        EXPECT_EQ(f.grid.font().pointSize(), p.font) << c.screen;
        EXPECT_EQ(f.grid.titleFont().pointSize(), p.titleFont) << c.screen;
    }
    EXPECT_EQ(gridPreset(2).widths, (std::array<int, 11>{38, 123, 136, 83, 43, 42, 71, 40, 65, 88, 40}));

    GridFixture f;
    TS008 d;
    d.ShowGridSettings(&f.grid, &f.colorEdit);
    QTest::mouseClick(d.CK1, Qt::LeftButton);
    EXPECT_EQ(d.p[0]->text(), "20");
    EXPECT_EQ(f.grid.column(1)->Width, 80);
}

TEST(GridSettings, EitherPanelOfAPairSetsThePair)
{
    GridFixture f;
    TS008 d;
    d.ShowGridSettings(&f.grid, &f.colorEdit);
    // The same pair clicked again still reaches the change handler.
    for (int side : {1, 0, 0}) {
        const int before = f.applied;
        QTest::mouseClick(d.colorPanels[size_t(side)], Qt::LeftButton); // c0B, then c0A twice
        EXPECT_EQ(tovix::widgets::toDelphiColor(f.panelColor()), 12615808u) << side;
        EXPECT_EQ(tovix::widgets::toDelphiColor(f.selectionColor()), 14267315u) << side;
        EXPECT_EQ(f.applied, before + 1);
    }
    QTest::mouseClick(d.colorPanels[10], Qt::LeftButton); // C5A
    EXPECT_EQ(tovix::widgets::toDelphiColor(f.panelColor()), tovix::widgets::dc::clTeal);
    EXPECT_EQ(tovix::widgets::toDelphiColor(f.selectionColor()), 16757555u);
    d.setSelectionColor(QColor(1, 2, 3));
    EXPECT_EQ(tovix::widgets::toDelphiColor(f.panelColor()), tovix::widgets::dc::clTeal);
    EXPECT_EQ(f.selectionColor(), QColor(1, 2, 3));
    EXPECT_EQ(f.applied, 5);
}

// Widths take 20 and more, font sizes 9 to 20: a value out of range leaves
// the grid as it is while typed, and leaving the field brings it into range.
TEST(GridSettings, FieldsKeepTheirLimits)
{
    struct Case {
        const char *name;
        int field; // 0..11 a width field, 12 pfont, 13 ptitelfont
        const char *typed;
        int whileTyped; // the grid's value while the text stands
        const char *left;
        int afterLeaving;
    };
    const Case cases[] = {
        {"width 150", 1, "150", 150, "150", 150},
        {"width 5", 1, "5", 50, "20", 20},
        {"width 20", 5, "20", 20, "20", 20},
        {"width emptied", 1, "", 50, "50", 50},
        {"font 14", 12, "14", 14, "14", 14},
        {"font 8", 12, "8", 10, "9", 9},
        {"font 25", 12, "25", 10, "20", 20},
        {"title font 3", 13, "3", 10, "9", 9},
        {"title font 20", 13, "20", 20, "20", 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GridFixture f;
        f.grid.view()->horizontalHeader()->setMinimumSectionSize(1); // as on the sale screen
        QFont title = f.grid.titleFont();
        title.setPointSize(10);
        f.grid.setTitleFont(title);
        TS008 d;
        d.ShowGridSettings(&f.grid, &f.colorEdit);
        d.show();
        d.activateWindow();
        QApplication::setActiveWindow(&d);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        QLineEdit *edit = c.field < 12 ? d.p[size_t(c.field)] : c.field == 12 ? d.pfont : d.ptitelfont;
        auto value = [&] {
            return c.field < 12 ? f.grid.column(c.field)->Width
                                : c.field == 12 ? f.grid.font().pointSize() : f.grid.titleFont().pointSize();
        };
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(value(), c.whileTyped);
        QTest::keyClick(edit, Qt::Key_Tab);
        QCoreApplication::processEvents();
        EXPECT_FALSE(edit->hasFocus());
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.left));
        EXPECT_EQ(value(), c.afterLeaving);
        d.close();
    }
    GridFixture f;
    TS008 d;
    d.ShowGridSettings(&f.grid, &f.colorEdit);
    QTest::keyClicks(d.p[1], "x-"); // a number edit: no letters, no sign
    EXPECT_EQ(d.p[1]->text(), "50");
}
