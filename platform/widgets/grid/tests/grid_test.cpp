#include "platform/data/controls_disabled.h"
#include "platform/text/ini_file.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/grid/grid_rules.h"
#include "platform/widgets/support/delphi_color.h"
#include "platform/widgets/support/popup_host.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <cstring>
#include <functional>
#include <memory>

using namespace tovix::widgets;
using namespace tovix::data;
namespace rules = tovix::widgets::grid_rules;

namespace {

// ---------------------------------------------------------------- rules

TEST(GridRules, IndicatorWidth)
{
    const QFont font;
    const QFontMetrics fm(font);
    struct Case {
        bool serialNo, open;
        int records;
        int expected;
    } cases[] = {
        {true, true, 1234, fm.horizontalAdvance("1234") + 15},
        {true, true, 0, fm.horizontalAdvance("0") + 15},
        {true, false, 1234, 11},
        {false, true, 1234, 11},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rules::indicatorWidth(c.serialNo, c.open, c.records, fm), c.expected);
    EXPECT_EQ(rules::serialNoText(0), "");
    EXPECT_EQ(rules::serialNoText(-1), "");
    EXPECT_EQ(rules::serialNoText(17), "17");
    EXPECT_EQ(rules::serialNoX(41, 26), 2);
}

TEST(GridRules, DefaultColumnWidthHoldsTheFieldsCharacters)
{
    const QFont font;
    const QFontMetrics fm(font);
    struct Case {
        int size, expected;
    } cases[] = {
        {10, std::clamp(fm.horizontalAdvance("0000000000") + 5, 40, 200)},
        {1, 40},
        {0, 64},
        {80, 200},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rules::defaultColumnWidth(c.size, fm), c.expected) << c.size;
}

// A grid without columns of its own shows a date of a 10-character field whole.
TEST(DefaultColumns, ADateOfTenCharactersIsNotCut)
{
    ClientDataSet ds;
    ds.addField("开单日期", FieldType::String, 10);
    ds.createDataSet();
    ds.append();
    ds.fieldByName("开单日期")->setAsString("2026-12-28");
    ds.post();
    QWidget window;
    auto *lay = new QVBoxLayout(&window);
    auto *grid = new TDBGridEh(&window);
    lay->addWidget(grid);
    grid->setDataSet(&ds);
    window.resize(400, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(grid->columnCount(), 1);
    const int text = grid->view()->fontMetrics().horizontalAdvance(grid->cellText(0, 0));
    EXPECT_GE(grid->column(0)->Width - 4, text);
}

// A column of a date field set narrower than a date shows the date whole; a
// text column keeps the width it was given, and so does a wider date column.
TEST(DateColumns, ADateIsNotCutByANarrowColumn)
{
    ClientDataSet ds;
    ds.addField("BDATE", FieldType::DateTime);
    ds.addField("EDATE", FieldType::DateTime);
    ds.addField("NOTE", FieldType::String, 20);
    ds.createDataSet();
    ds.append();
    ds.fieldByName("BDATE")->setAsString("2026-11-27");
    ds.fieldByName("EDATE")->setAsString("2026-11-28");
    ds.fieldByName("NOTE")->setAsString("2026-11-27");
    ds.post();
    QWidget window;
    auto *lay = new QVBoxLayout(&window);
    auto *grid = new TDBGridEh(&window);
    QFont big = grid->font();
    big.setPointSize(16);
    grid->setFont(big);
    lay->addWidget(grid);
    grid->addColumn("BDATE", "开单日期", 65);
    grid->addColumn("EDATE", "最后更改", 400);
    grid->addColumn("NOTE", "备注", 65);
    grid->setDataSet(&ds);
    window.resize(900, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QFontMetrics fm = grid->view()->fontMetrics();
    QHeaderView *h = grid->view()->horizontalHeader();
    EXPECT_GE(h->sectionSize(0) - 4, fm.horizontalAdvance(grid->cellText(0, 0)));
    EXPECT_EQ(grid->column(0)->Width, h->sectionSize(0));
    EXPECT_EQ(h->sectionSize(1), 400);
    EXPECT_EQ(h->sectionSize(2), 65);
}

TEST(GridRules, DataRowCount)
{
    struct Case {
        const char *name;
        bool fullGrid;
        int clientHeight, fixedHeight, rowHeight;
        bool open;
        int records;
        int expected;
    } cases[] = {
        {"full grid fills the height", true, 211, 21, 19, true, 2, 10},
        {"full grid with nothing open", true, 211, 21, 19, false, 0, 10},
        {"full grid at least one row", true, 10, 21, 19, true, 5, 1},
        {"two records, two rows", false, 211, 21, 19, true, 2, 2},
        {"more records than fit", false, 211, 21, 19, true, 500, 10},
        {"empty dataset has one row", false, 211, 21, 19, true, 0, 1},
        {"closed dataset has one row", false, 211, 21, 19, false, 7, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rules::dataRowCount(c.fullGrid, c.clientHeight, c.fixedHeight, c.rowHeight, c.open,
                                      c.records),
                  c.expected)
            << c.name;
}

TEST(GridRules, TitleLevels)
{
    const QStringList a = rules::titleLevels("最高价|供应商");
    const QStringList b = rules::titleLevels("最高价|价格");
    const QStringList c = rules::titleLevels("最低价|供应商");
    const QStringList plain = rules::titleLevels("数量");
    EXPECT_EQ(a, (QStringList{"最高价", "供应商"}));
    EXPECT_TRUE(rules::sharesTitleCell(a, b, 0));
    EXPECT_FALSE(rules::sharesTitleCell(a, c, 0));
    EXPECT_FALSE(rules::sharesTitleCell(a, b, 1)) << "the last level is each column's own";
    EXPECT_FALSE(rules::sharesTitleCell(a, plain, 0));
}

// ---------------------------------------------------------------- grid over a dataset

class GridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ds.addField("WL_ID", FieldType::String, 10);
        ds.addField("WL_NAME", FieldType::String, 40);
        ds.addField("SL", FieldType::Float);
        ds.addField("MONEY", FieldType::Float);
        ds.addField("T", FieldType::Boolean);
        ds.createDataSet();
        addRow("A01", "苹果", 2, 5.5, true);
        addRow("A01", "苹果", 0, 0, false);
        addRow("B02", "香蕉", -1, 3.25, true);
        ds.first();

        window = std::make_unique<QWidget>();
        window->resize(700, 400);
        auto *lay = new QVBoxLayout(window.get());
        grid = new TDBGridEh(window.get());
        other = new QLineEdit(window.get());
        lay->addWidget(grid, 1);
        lay->addWidget(other);
        grid->addColumn("WL_ID", "商品编码", 80);
        grid->addColumn("WL_NAME", "商品|名称", 120);
        sl = grid->addColumn("SL", "商品|数量", 70);
        money = grid->addColumn("MONEY", "金额", 80);
        grid->addColumn("T", "选定", 40)->Checkboxes = true;
        grid->setDataSet(&ds);
        grid->OnError = [this](TDBGridEh &, const QString &m) { errors << m; };
    }
    void TearDown() override
    {
        TDBGridEh::dbgridehshowmodal = 0;
        PopupHost::overrideCanPlaceWindows(-1);
    }
    void addRow(const QString &id, const QString &name, double q, double m, bool t)
    {
        ds.append();
        ds.fieldByName("WL_ID")->setAsString(id);
        ds.fieldByName("WL_NAME")->setAsString(name);
        ds.fieldByName("SL")->setAsFloat(q);
        ds.fieldByName("MONEY")->setAsFloat(m);
        ds.fieldByName("T")->setAsBoolean(t);
        ds.post();
    }
    void showWindow()
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        grid->setFocus();
        QApplication::processEvents();
    }
    // Lays the window out again after a size change.
    void settleLayout()
    {
        window->layout()->activate();
        QApplication::processEvents();
    }
    QVariant role(int row, int col, int r) const
    {
        auto *m = grid->view()->model();
        return m->data(m->index(row, col), r);
    }

    ClientDataSet ds{"AdoQry_Main"};
    std::unique_ptr<QWidget> window;
    TDBGridEh *grid = nullptr;
    QLineEdit *other = nullptr;
    TColumnEh *sl = nullptr;
    TColumnEh *money = nullptr;
    QStringList errors;
};

TEST_F(GridTest, DisplayTextsFollowFormatsTagsAndRepeats)
{
    money->DisplayFormat = "0.00";
    sl->ZeroDrawnEmpty = true;
    grid->column(0)->HideDuplicates = true;
    grid->columnsChanged();
    struct Case {
        int row, col;
        QString text;
    } cases[] = {
        {0, 3, "5.50"}, {1, 3, "0.00"}, {2, 3, "3.25"}, // format
        {0, 2, "2"},    {1, 2, ""},     {2, 2, "-1"},   // zero drawn empty
        {0, 0, "A01"},  {1, 0, ""},     {2, 0, "B02"},  // repeated value hidden
        {0, 1, "苹果"}, {1, 1, "苹果"}, {0, 4, ""},     // check boxes have no text
    };
    for (const Case &c : cases)
        EXPECT_EQ(role(c.row, c.col, Qt::DisplayRole).toString(), c.text) << c.row << "," << c.col;
    EXPECT_EQ(role(0, 4, Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(role(1, 4, Qt::CheckStateRole).toInt(), Qt::Unchecked);
}

TEST_F(GridTest, FootersSumCountAndStaticText)
{
    grid->setFooterRowCount(1);
    grid->column(0)->Footer().ValueType = FooterValueType::StaticText;
    grid->column(0)->Footer().Value = "合计";
    sl->Footer().ValueType = FooterValueType::Sum;
    sl->Footer().DisplayFormat = "0.00";
    money->Footer().ValueType = FooterValueType::Sum;
    grid->column(1)->Footer().ValueType = FooterValueType::Count;
    money->Footer().Color = 0x00FFFF; // yellow
    money->Footer().FontColor = dc::clRed;
    grid->columnsChanged();
    EXPECT_TRUE(grid->footerWidget()->isVisibleTo(grid));

    EXPECT_EQ(grid->footerText(0), "合计");
    EXPECT_EQ(grid->footerText(2), "1.00");
    EXPECT_EQ(grid->footerText(3), "8.75");
    EXPECT_EQ(grid->footerText(1), "3");
    EXPECT_EQ(grid->footerText(4), "");
    EXPECT_EQ(grid->footerParams(3).background, QColor(255, 255, 0));
    EXPECT_EQ(grid->footerParams(3).fontColor, QColor(255, 0, 0));

    // Footers follow edits, appends and deletes.
    ds.setRecNo(1);
    ds.edit();
    ds.fieldByName("SL")->setAsFloat(10);
    ds.post();
    EXPECT_EQ(grid->footerText(2), "9.00");
    addRow("C03", "橙子", 1, 1, false);
    EXPECT_EQ(grid->footerText(2), "10.00");
    EXPECT_EQ(grid->footerText(1), "4");
    ds.last();
    ds.deleteRecord();
    EXPECT_EQ(grid->footerText(2), "9.00");
    EXPECT_DOUBLE_EQ(grid->footerSum(3), 8.75);
}

// A report's total rows (the period's total under its lines, a subtotal)
// hold what the lines above them sum: footers sum and count the lines alone,
// also after the rows change.
// A report's rows in parts: each part is added under the rows shown, the
// current row and the scroll position stay, and the footers show the whole
// result's totals given by its statement, not the loaded rows' sums.
TEST_F(GridTest, PartsOfAResultAppendWithoutMovingTheView)
{
    auto part = [](int first, int n) {
        tovix::ResultSet rs;
        rs.columns = {{"WL_ID", tovix::ColumnType::Text, 10, -1},
                      {"WL_NAME", tovix::ColumnType::Text, 40, -1},
                      {"SL", tovix::ColumnType::Decimal, 0, 2},
                      {"MONEY", tovix::ColumnType::Decimal, 0, 2},
                      {"T", tovix::ColumnType::Boolean, 0, -1}};
        for (int i = first; i < first + n; ++i)
            rs.rows.push_back({QStringLiteral("W%1").arg(i), QStringLiteral("商品"), double(i), 1.5, false});
        return rs;
    };
    grid->setFooterRowCount(1);
    sl->Footer().ValueType = FooterValueType::Sum;
    sl->Footer().DisplayFormat = "0.00";
    grid->column(1)->Footer().ValueType = FooterValueType::Count;
    grid->columnsChanged();
    showWindow();
    ds.loadFromResultSet(part(0, 100));
    // Totals still to come: the Sum and Count footers show nothing.
    grid->setFooterTotals(TDBGridEh::FooterTotals{.sums = {}, .rows = -1, .pending = true});
    EXPECT_EQ(grid->footerText(2), "");
    EXPECT_EQ(grid->footerText(1), "");
    grid->setFooterTotals(TDBGridEh::FooterTotals{.sums = {{"sl", 1234.5}}, .rows = 250, .pending = false});
    ds.setRecNo(40);
    QApplication::processEvents();
    QScrollBar *bar = grid->view()->verticalScrollBar();
    const int scrolled = bar->value();
    ASSERT_GT(scrolled, 0);
    ds.appendFromResultSet(part(100, 150));
    QApplication::processEvents();
    EXPECT_EQ(grid->view()->model()->rowCount(), 250);
    EXPECT_EQ(grid->row(), 39);
    EXPECT_EQ(ds.recNo(), 40);
    EXPECT_EQ(bar->value(), scrolled);
    EXPECT_GT(bar->maximum(), scrolled);
    EXPECT_EQ(grid->cellText(249, 0), "W249");
    EXPECT_EQ(grid->footerText(2), "1234.50");
    EXPECT_EQ(grid->footerText(1), "250");
    // Without the statement's totals the footers sum the rows again.
    grid->setFooterTotals(std::nullopt);
    EXPECT_EQ(grid->footerText(2), "31125.00");
    EXPECT_EQ(grid->footerText(1), "250");
}

TEST_F(GridTest, FootersLeaveOutTotalRows)
{
    grid->setFooterRowCount(1);
    sl->Footer().ValueType = FooterValueType::Sum;
    grid->column(1)->Footer().ValueType = FooterValueType::Count;
    while (!ds.isEmpty()) {
        ds.first();
        ds.deleteRecord();
    }
    addRow("A01", "出", 3, 0, false);
    addRow("A01", "出", 2, 0, false);
    addRow("A01", "出", 5, 0, false);
    addRow("A01", "本期合计", 10, 0, false);
    grid->columnsChanged();
    EXPECT_EQ(grid->footerText(2), "20"); // every row
    grid->setTotalRows([](const ClientDataSet &d, int row) {
        return d.valueAt(row, d.fieldByName("WL_NAME")->index()).toString().endsWith(QStringLiteral("合计"));
    });
    EXPECT_EQ(grid->footerText(2), "10");
    EXPECT_EQ(grid->footerText(1), "3");
    EXPECT_TRUE(grid->isTotalRow(3));
    EXPECT_FALSE(grid->isTotalRow(0));
    addRow("A01", "出", 1, 0, false);
    addRow("A01", "小计合计", 1, 0, false);
    EXPECT_EQ(grid->footerText(2), "11");
    EXPECT_EQ(grid->footerText(1), "4");
}

// A total wider than its column widens the column as the rows load: none is
// shown cut. A total that fits and a static text keep the width given.
TEST_F(GridTest, AFooterFigureIsNotCutByANarrowColumn)
{
    grid->setFooterRowCount(1);
    grid->column(0)->Footer().ValueType = FooterValueType::StaticText;
    grid->column(0)->Footer().Value = "合计合计合计合计合计合计";
    money->Footer().ValueType = FooterValueType::Sum;
    money->Footer().DisplayFormat = "0.00";
    grid->columnsChanged();
    showWindow();
    QHeaderView *h = grid->view()->horizontalHeader();
    const auto holds = [&](int col) {
        const QString text = grid->footerText(col);
        return h->sectionSize(col) >= QFontMetrics(grid->footerParams(col).font).horizontalAdvance(text) + 6;
    };
    EXPECT_EQ(h->sectionSize(3), 80) << "a total that fits leaves the width";
    {
        const tovix::data::ControlsDisabled loading(ds);
        for (int i = 0; i < 3; ++i)
            addRow("C0" + QString::number(i), "大额", 1, 12345678.9, false);
    }
    QApplication::processEvents();
    EXPECT_EQ(grid->footerText(3), "37037045.45");
    EXPECT_TRUE(holds(3)) << h->sectionSize(3);
    EXPECT_EQ(money->Width, h->sectionSize(3));
    EXPECT_EQ(h->sectionSize(0), 80);
}

TEST_F(GridTest, ColouringHooksSeeTheirOwnRow)
{
    grid->setEvenRowColor(0xF4F1F0);
    grid->OnGetCellParams = [](TDBGridEh &, const GridCell &cell, CellParams &p) {
        if (cell.value("SL").toDouble() < 0)
            p.fontColor = delphiColor(dc::clRed);
    };
    grid->OnDrawColumnCell = [](TDBGridEh &, const GridCell &cell, CellParams &p) {
        if (!cell.value("T").toBool() && cell.column->FieldName == "WL_NAME")
            p.text = "(" + p.text + ")";
    };
    const QColor base = grid->view()->palette().color(QPalette::Base);
    EXPECT_EQ(role(0, 1, Qt::BackgroundRole).value<QColor>(), base);
    EXPECT_EQ(role(1, 1, Qt::BackgroundRole).value<QColor>(), delphiColor(0xF4F1F0));
    EXPECT_EQ(role(2, 1, Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_NE(role(0, 1, Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(role(1, 1, Qt::DisplayRole).toString(), "(苹果)");
    EXPECT_EQ(role(0, 1, Qt::DisplayRole).toString(), "苹果");
    // Column colours and bold font.
    money->Color = 0xFFFF80;
    money->FontBold = true;
    EXPECT_EQ(role(0, 3, Qt::BackgroundRole).value<QColor>(), delphiColor(0xFFFF80));
    EXPECT_TRUE(role(0, 3, Qt::FontRole).value<QFont>().bold());
}

TEST_F(GridTest, IndicatorAndRowCountSwitches)
{
    showWindow();
    const QFontMetrics fm(grid->view()->font());
    EXPECT_EQ(grid->indicatorWidth(), fm.horizontalAdvance("3") + 15);
    EXPECT_EQ(grid->view()->verticalHeader()->width(), grid->indicatorWidth());
    for (int i = 0; i < 1231; ++i)
        addRow(QString::number(i), "x", 1, 1, false);
    EXPECT_EQ(ds.recordCount(), 1234);
    EXPECT_EQ(grid->indicatorWidth(), fm.horizontalAdvance("1234") + 15);
    EXPECT_EQ(grid->view()->model()->headerData(0, Qt::Vertical).toString(), "1");
    grid->setShowSerialNo(false);
    EXPECT_EQ(grid->indicatorWidth(), 11);
    EXPECT_EQ(grid->view()->model()->headerData(0, Qt::Vertical).toString(), "");

    ds.emptyDataSet();
    addRow("A", "a", 1, 1, false);
    addRow("B", "b", 1, 1, false);
    grid->setFullGrid(false);
    EXPECT_EQ(grid->visibleDataRowCount(), 2);
    grid->setFullGrid(true);
    EXPECT_EQ(grid->visibleDataRowCount(),
              std::max(1, grid->view()->viewport()->height() / grid->RowHeight()));
    EXPECT_GT(grid->visibleDataRowCount(), 2);
}

TEST_F(GridTest, TitleClickSortsWithMarksWhenSwitchedOn)
{
    showWindow();
    QHeaderView *h = grid->view()->horizontalHeader();
    auto clickTitle = [&](int col) {
        QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(h->sectionViewportPosition(col) + 5, h->height() - 4));
    };
    auto column = [&](int col) {
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out << grid->cellText(r, col);
        return out;
    };
    int titleClicks = 0;
    grid->OnTitleBtnClick = [&](TDBGridEh &, TColumnEh &) { ++titleClicks; };
    clickTitle(2);
    EXPECT_EQ(titleClicks, 1);
    EXPECT_EQ(column(2), (QStringList{"2", "0", "-1"})) << "sorting off: order kept";
    EXPECT_EQ(sl->sortMark(), 0);

    grid->setTitleSort(true);
    clickTitle(2);
    EXPECT_EQ(column(2), (QStringList{"-1", "0", "2"}));
    EXPECT_EQ(sl->sortMark(), 1);
    clickTitle(2);
    EXPECT_EQ(column(2), (QStringList{"2", "0", "-1"}));
    EXPECT_EQ(sl->sortMark(), -1);
    clickTitle(3);
    EXPECT_EQ(sl->sortMark(), 0);
    EXPECT_EQ(money->sortMark(), 1);
}

TEST_F(GridTest, CursorFollowsTheDataSetBothWays)
{
    showWindow();
    ds.setRecNo(3);
    EXPECT_EQ(grid->row(), 2);
    grid->view()->setCurrentIndex(grid->view()->model()->index(1, 0));
    EXPECT_EQ(ds.recNo(), 2);
    QTest::keyClick(grid->view(), Qt::Key_Down);
    EXPECT_EQ(ds.recNo(), 3);
}

// Leaving an untouched new line drops it and the rows below move up: a click
// lands on the record clicked, in the dataset and in the grid alike.
TEST_F(GridTest, ClickBelowAnUntouchedNewLineLandsOnTheClickedRecord)
{
    showWindow();
    struct Case {
        const char *name;
        int newLineAt;    // record number the empty line is inserted at
        int clickedRow;   // counted with the empty line
        double expectedSl; // SL of the record clicked
    } cases[] = {
        {"the row just below", 1, 1, 2},
        {"two rows below", 1, 2, 0},
        {"above the new line", 3, 0, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ds.setRecNo(c.newLineAt);
        ds.insert();
        QApplication::processEvents();
        ASSERT_EQ(grid->row(), c.newLineAt - 1);
        QTableView *v = grid->view();
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {},
                          v->visualRect(v->model()->index(c.clickedRow, 2)).center());
        EXPECT_EQ(ds.recordCount(), 3);
        EXPECT_EQ(ds.fieldByName("SL")->asFloat(), c.expectedSl);
        EXPECT_EQ(grid->row(), ds.recNo() - 1);
    }
}

TEST_F(GridTest, ColumnEnterHookCanRedirect)
{
    showWindow();
    grid->column(1)->Tag = 1;
    int enters = 0;
    grid->OnColEnter = [&](TDBGridEh &g) {
        ++enters;
        if (g.column(g.SelectedIndex())->Tag == 1)
            g.setSelectedIndex(g.SelectedIndex() + 1);
    };
    grid->setSelectedIndex(0);
    QTest::keyClick(grid->view(), Qt::Key_Right);
    EXPECT_EQ(grid->SelectedIndex(), 2);
    EXPECT_GE(enters, 2);
}

TEST_F(GridTest, TypingEditsTheFieldAndEscGivesUp)
{
    showWindow();
    grid->setSelectedIndex(2);
    QTest::keyClicks(grid->view(), "7");
    ASSERT_TRUE(grid->editorShowing());
    QTest::keyClick(grid->cellEditor(), Qt::Key_Return);
    EXPECT_EQ(ds.fieldByName("SL")->asFloat(), 7.0);
    ds.post();

    grid->column(1)->ReadOnly = true;
    grid->setSelectedIndex(1);
    QTest::keyClicks(grid->view(), "x");
    EXPECT_FALSE(grid->editorShowing()) << "read-only column";
    EXPECT_EQ(ds.fieldByName("WL_NAME")->asString(), "苹果");

    // Check box column: space toggles.
    grid->setSelectedIndex(4);
    QTest::keyClick(grid->view(), Qt::Key_Space);
    EXPECT_FALSE(ds.fieldByName("T")->asBoolean());
}

// Space ticks and clears a check-box cell, also in a grid that searches
// as the user types, and on a row reached by the arrows.
TEST_F(GridTest, SpaceTogglesACheckBoxCell)
{
    for (const bool search : {false, true}) {
        SCOPED_TRACE(search);
        grid->setIncSearch(search);
        showWindow();
        ds.first();
        grid->setSelectedIndex(4);
        grid->view()->setFocus();
        QTest::keyClick(grid->view(), Qt::Key_Down);
        ASSERT_EQ(ds.recNo(), 2);
        const bool before = ds.fieldByName("T")->asBoolean();
        QTest::keyClick(grid->view(), Qt::Key_Space);
        EXPECT_EQ(ds.fieldByName("T")->asBoolean(), !before);
        EXPECT_EQ(ds.recNo(), 2) << "a space is no search";
        QTest::keyClick(grid->view(), Qt::Key_Space);
        EXPECT_EQ(ds.fieldByName("T")->asBoolean(), before);
        EXPECT_FALSE(grid->editorShowing());
    }
}

// The cell editor of a varchar(10) column takes at most ten code page 936
// bytes: a Chinese character counts two.
TEST_F(GridTest, CellEditorStopsAtTheStoredLength)
{
    showWindow();
    grid->setSelectedIndex(0);
    QTest::keyClicks(grid->view(), "A");
    ASSERT_TRUE(grid->editorShowing());
    QWidget *editor = grid->cellEditor();
    auto commit = [&](const QString &text) {
        QInputMethodEvent e;
        e.setCommitString(text);
        QApplication::sendEvent(editor, &e);
    };
    commit(QStringLiteral("一二三四五"));
    commit(QStringLiteral("一二三四"));
    QTest::keyClicks(editor, "BC");
    EXPECT_EQ(static_cast<QLineEdit *>(editor)->text(), QStringLiteral("A一二三四B"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(ds.fieldByName("WL_ID")->asString(), QStringLiteral("A一二三四B"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// A text longer than the field that reaches the cell anyway (put there by
// code) is refused with the field's message and the cell keeps its value.
TEST_F(GridTest, CellRefusesAnOverLongText)
{
    showWindow();
    grid->setSelectedIndex(1);
    QTest::keyClicks(grid->view(), "x");
    ASSERT_TRUE(grid->editorShowing());
    auto *editor = static_cast<QLineEdit *>(grid->cellEditor());
    editor->setText(QStringLiteral("一二三四五六七八九十一二三四五六七八九十a"));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(QStringLiteral("最多 40 个字节"))) << errors.first().toStdString();
    EXPECT_EQ(ds.fieldByName("WL_NAME")->asString(), QStringLiteral("苹果"));
}

TEST_F(GridTest, ReadOnlyGridRefusesTyping)
{
    showWindow();
    grid->setReadOnly(true);
    grid->setSelectedIndex(2);
    QTest::keyClicks(grid->view(), "9");
    EXPECT_FALSE(grid->editorShowing());
    EXPECT_EQ(ds.fieldByName("SL")->asFloat(), 2.0);
}

TEST_F(GridTest, IncrementalSearchInAReadOnlyGrid)
{
    showWindow();
    grid->setReadOnly(true);
    grid->setIncSearch(true);
    grid->setSelectedIndex(0);
    QTest::keyClicks(grid->view(), "b0");
    EXPECT_EQ(ds.recNo(), 3);
    EXPECT_EQ(grid->row(), 2);
}

TEST_F(GridTest, MultiSelectListsRecordNumbers)
{
    showWindow();
    grid->setMultiSelect(true);
    grid->setReadOnly(true); // as the line pickers are
    auto *v = grid->view();
    const QRect r0 = v->visualRect(v->model()->index(0, 0));
    const QRect r2 = v->visualRect(v->model()->index(2, 0));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, r0.center());
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::ControlModifier, r2.center());
    EXPECT_EQ(grid->selectedRecNos(), (std::vector<int>{1, 3}));
    grid->selectAll();
    EXPECT_EQ(grid->selectedRecNos(), (std::vector<int>{1, 2, 3}));
}

TEST_F(GridTest, CtrlCCopiesTheSelectedCellsAsDrawn)
{
    showWindow();
    grid->setMultiSelect(true);
    grid->setReadOnly(true);
    grid->setCopyAllowed(true);
    auto *v = grid->view();
    QGuiApplication::clipboard()->clear();
    const struct {
        const char *name;
        std::function<void()> select;
        const char *text;
    } cases[] = {
        {"the current cell",
         [&] {
             v->setCurrentIndex(v->model()->index(2, 1));
             grid->clearSelection();
         },
         "香蕉"},
        {"a rectangle",
         [&] {
             v->selectionModel()->select(QItemSelection(v->model()->index(0, 1), v->model()->index(1, 2)),
                                         QItemSelectionModel::ClearAndSelect);
         },
         "苹果\t2\n苹果\t0"},
        {"the whole grid", [&] { QTest::keyClick(v, Qt::Key_A, Qt::ControlModifier); },
         "A01\t苹果\t2\t5.5\t\nA01\t苹果\t0\t0\t\nB02\t香蕉\t-1\t3.25\t"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.select();
        QTest::keyClick(v, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(c.text));
    }
}

TEST_F(GridTest, TwoLevelTitlesMakeATallerTitleRow)
{
    showWindow();
    const int two = grid->view()->horizontalHeader()->height();
    sl->Title = "数量";
    grid->column(1)->Title = "名称";
    grid->columnsChanged();
    const int one = grid->view()->horizontalHeader()->height();
    EXPECT_GT(two, one);
    EXPECT_GE(one, grid->TitleHeight());
}

TEST_F(GridTest, FrozenColumnsStayWhenScrolledSideways)
{
    for (int i = 0; i < grid->columnCount(); ++i)
        grid->column(i)->Width = 300;
    grid->columnsChanged();
    grid->setFrozenCols(2);
    showWindow();
    QTableView *frozen = grid->frozenView();
    ASSERT_NE(frozen, nullptr);
    EXPECT_EQ(frozen->width(), 600);
    EXPECT_FALSE(frozen->isColumnHidden(1));
    EXPECT_TRUE(frozen->isColumnHidden(2));
    QScrollBar *bar = grid->view()->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    EXPECT_EQ(frozen->columnViewportPosition(0), 0);
    EXPECT_LT(grid->view()->columnViewportPosition(0), 0);

    // Typing into a frozen column edits it there.
    grid->setSelectedIndex(1);
    QTest::keyClicks(grid->view(), "pear");
    ASSERT_TRUE(grid->editorShowing());
    EXPECT_TRUE(frozen->isAncestorOf(grid->cellEditor()));
    QTest::keyClick(grid->cellEditor(), Qt::Key_Return);
    EXPECT_EQ(ds.fieldByName("WL_NAME")->asString(), "pear");
    grid->setFrozenCols(0);
    EXPECT_EQ(grid->frozenView(), nullptr);
}

// A grid shows with a current row, at its data's cursor (the first line of
// data just opened), also when its columns were set after the data: the
// first Down moves to the second line, Space ticks the line highlighted.
TEST_F(GridTest, ShownAnewItHasACurrentRowForTheFirstKey)
{
    struct Case {
        const char *name;
        std::function<void()> before;
        Qt::Key key;
        int wantRecNo;
    };
    const Case cases[] = {
        {"columns set after the data", [&] { grid->addColumn("MONEY", "金额2", 60); }, Qt::Key_Down, 2},
        {"columns restored after the data", [&] { grid->clearColumns(); }, Qt::Key_Down, 2},
        {"data loaded again", [&] { ds.setData(ds.data()); }, Qt::Key_Down, 2},
        {"Space on the first line", [&] { grid->addColumn("MONEY", "金额3", 60); }, Qt::Key_Space, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        window->hide();
        ds.first();
        c.before();
        showWindow();
        ASSERT_TRUE(grid->view()->currentIndex().isValid());
        EXPECT_EQ(grid->row(), 0);
        QTest::keyClick(grid->view(), c.key);
        EXPECT_EQ(ds.recNo(), c.wantRecNo);
        EXPECT_EQ(grid->row(), c.wantRecNo - 1);
    }
}

// A grid whose cursor was put in a column beyond its width before it showed
// (as a form that opens in the column typed into) shows from its first
// column, each time it shows anew.
TEST_F(GridTest, ShownAnewItStartsAtTheFirstColumn)
{
    for (int i = 0; i < grid->columnCount(); ++i)
        grid->column(i)->Width = 300;
    grid->columnsChanged();
    const int last = grid->columnCount() - 1;
    QScrollBar *bar = grid->view()->horizontalScrollBar();
    for (const char *showing : {"first showing", "shown again"}) {
        SCOPED_TRACE(showing);
        grid->setSelectedIndex(last);
        showWindow();
        ASSERT_GT(bar->maximum(), 0);
        EXPECT_EQ(bar->value(), bar->minimum());
        EXPECT_EQ(grid->view()->columnViewportPosition(0), 0);
        EXPECT_EQ(grid->SelectedIndex(), last);
        window->hide();
        grid->setSelectedIndex(0);
    }
}

// At the width it asks for, a grid of numbered rows shows every column,
// also with a vertical scroll bar; a pixel less scrolls sideways. A hidden
// column takes no room.
TEST_F(GridTest, WidthForColumnsShowsEveryColumnWithoutScrollingSideways)
{
    for (int i = 0; i < 60; ++i)
        addRow(QString("A%1").arg(i), "name", i, i, false);
    money->Visible = false;
    grid->columnsChanged();
    showWindow();
    QScrollBar *bar = grid->view()->horizontalScrollBar();
    for (const auto &[shorter, scrolls] : {std::pair{0, false}, std::pair{1, true}}) {
        SCOPED_TRACE(shorter);
        grid->setFixedSize(grid->widthForColumns() - shorter, 200);
        settleLayout();
        ASSERT_TRUE(grid->view()->verticalScrollBar()->isVisible());
        EXPECT_EQ(bar->maximum() > 0, scrolls);
    }
    // Room for more records than the data set holds widens the numbers.
    EXPECT_GT(grid->widthForColumns(1000), grid->widthForColumns());
}

TEST_F(GridTest, AssignedColumnsAreCopies)
{
    TDBGridEh templ;
    templ.addColumn("WL_ID", "编码", 60);
    TColumnEh *m = templ.addColumn("MONEY", "金额", 90);
    m->DisplayFormat = "0.00";
    templ.setFooterRowCount(1);
    m->Footer().ValueType = FooterValueType::Sum;
    templ.setFrozenCols(1);
    grid->assignColumns(templ);
    ASSERT_EQ(grid->columnCount(), 2);
    EXPECT_EQ(grid->column(1)->Grid(), grid);
    EXPECT_EQ(grid->column(1)->Index(), 1);
    EXPECT_EQ(grid->cellText(0, 1), "5.50");
    EXPECT_EQ(grid->footerText(1), "8.75");
    EXPECT_EQ(grid->FrozenCols(), 1);
    m->Width = 10;
    EXPECT_EQ(grid->column(1)->Width, 90);
}

// A width set while the column is hidden is the one it shows with.
TEST_F(GridTest, HiddenColumnShowsWithTheWidthSetMeanwhile)
{
    showWindow();
    QHeaderView *h = grid->view()->horizontalHeader();
    money->Visible = false;
    grid->columnsChanged();
    money->Width = 55;
    grid->columnsChanged();
    money->Visible = true;
    grid->columnsChanged();
    EXPECT_EQ(money->Width, 55);
    EXPECT_EQ(h->sectionSize(3), 55);
    // A width dragged by the user still becomes the column's.
    h->resizeSection(3, 66);
    EXPECT_EQ(money->Width, 66);
}

// A new title size keeps the titles' colour.
TEST_F(GridTest, TitleFontSizeKeepsTheTitleColour)
{
    EXPECT_FALSE(grid->titleFontColor().isValid());
    QFont f = grid->titleFont();
    grid->setTitleFont(f, 0xFFFFFF);
    f.setPointSize(14);
    grid->setTitleFont(f);
    EXPECT_EQ(grid->titleFont().pointSize(), 14);
    EXPECT_EQ(grid->titleFontColor(), QColor(Qt::white));
}

// A new fixed colour repaints the titles, which are painted in it.
TEST_F(GridTest, FixedColourRepaintsTheTitles)
{
    showWindow();
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } count;
    QWidget *titles = grid->view()->horizontalHeader()->viewport();
    titles->installEventFilter(&count);
    QApplication::processEvents();
    count.paints = 0;
    grid->setFixedColor(0x804000);
    QApplication::processEvents();
    EXPECT_GT(count.paints, 0);
    titles->removeEventFilter(&count);
}

// Without lines the titles, the cells, the empty rows below them and the
// footer show nothing but their colours.
TEST_F(GridTest, GridLinesOffLeaveOnlyTheColours)
{
    for (int i = 0; i < grid->columnCount(); ++i)
        grid->column(i)->Title.clear();
    grid->setShowIndicator(true);
    grid->setShowSerialNo(false);
    grid->setFooterRowCount(1);
    grid->setFixedColor(0x000000);
    grid->setFooterColor(0x000000);
    grid->setEvenRowColor(0x000000);
    QPalette pal = grid->view()->palette();
    pal.setColor(QPalette::Base, Qt::black);
    grid->view()->setPalette(pal);
    ds.emptyDataSet(); // no text to draw, rows of FullGrid only
    showWindow();
    const std::vector<QWidget *> parts = {grid->view()->viewport(), grid->view()->horizontalHeader()->viewport(),
                                          grid->view()->verticalHeader()->viewport(), grid->footerWidget()};
    auto notBlack = [&] {
        int count = 0;
        for (QWidget *w : parts) {
            const QImage shot = w->grab().toImage();
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    count += shot.pixelColor(x, y) != QColor(Qt::black);
        }
        return count;
    };
    EXPECT_TRUE(grid->GridLines());
    EXPECT_GT(notBlack(), 0);
    grid->setGridLines(false);
    EXPECT_FALSE(grid->view()->showGrid());
    EXPECT_EQ(notBlack(), 0);
    grid->setGridLines(true);
    EXPECT_GT(notBlack(), 0);
}

TEST_F(GridTest, LayoutSurvivesARun)
{
    QTemporaryDir dir;
    tovix::text::IniFile ini(dir.filePath("layout.ini"));
    money->Width = 123;
    money->Color = 0x00FF00;
    grid->column(1)->Visible = false;
    grid->setFrozenCols(1);
    ASSERT_TRUE(grid->saveLayout(ini, "TCK210_1_PF"));

    TDBGridEh other;
    other.addColumn("MONEY", "金额");
    other.addColumn("WL_NAME", "名称");
    other.addColumn("NOTE", "备注");
    other.addColumn("WL_ID", "编码");
    other.setDataSet(&ds);
    other.restoreLayout(ini, "TCK210_1_PF");
    QStringList order;
    for (int i = 0; i < other.columnCount(); ++i)
        order << other.column(i)->FieldName;
    EXPECT_EQ(order, (QStringList{"WL_ID", "WL_NAME", "MONEY", "NOTE"}));
    EXPECT_EQ(other.findColumn("MONEY")->Width, 123);
    EXPECT_EQ(other.findColumn("MONEY")->Color, std::optional<std::uint32_t>(0x00FF00));
    EXPECT_FALSE(other.findColumn("WL_NAME")->Visible);
    EXPECT_EQ(other.findColumn("WL_ID")->Title, "商品编码");
    EXPECT_EQ(other.FrozenCols(), 1);
    EXPECT_EQ(other.cellText(0, 2), "5.5");
}

TEST(GridLayout, APropertyStorageKeepsTheGridAsItsLayout)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Tovix");
    auto form = [](QWidget &w) {
        w.setObjectName("TCK213_1_PF");
        auto *grid = new TDBGridEh(&w);
        grid->setObjectName("DBGridEh");
        grid->addColumn("WL_ID", "编码");
        grid->addColumn("NOTE", "备注");
        return grid;
    };
    {
        QWidget w;
        TDBGridEh *grid = form(w);
        grid->view()->horizontalHeader()->resizeSection(1, 217);
        PropStorage ps(&w);
        ps.setIniFileName(file);
        ps.setStoredProps({"DBGridEh.Layout"});
        ps.setActive(true);
        EXPECT_TRUE(ps.save());
    }
    EXPECT_TRUE(tovix::text::IniFile(file).sectionExists("TCK213_1_PF.DBGridEh"));
    QWidget w;
    TDBGridEh *grid = form(w);
    PropStorage ps(&w);
    ps.setIniFileName(file);
    ps.setStoredProps({"DBGridEh.Layout"});
    ps.setActive(true);
    ps.load();
    EXPECT_EQ(grid->findColumn("NOTE")->Width, 217);
    EXPECT_EQ(grid->view()->horizontalHeader()->sectionSize(1), 217);
}

// ---------------------------------------------------------------- column pop-ups

class ColumnPopupTest : public GridTest {
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        picker = new QWidget(window.get());
        picker->resize(220, 140);
        auto *lay = new QVBoxLayout(picker);
        list = new QListWidget(picker);
        lay->addWidget(list);
        target = new QLineEdit(picker);
        target->hide();
        picker->hide();
        grid->column(0)->PopupForm = picker;
        grid->column(0)->PopupEdit = target;
        showWindow();
        grid->setSelectedIndex(0);
    }
    QWidget *picker = nullptr;
    QListWidget *list = nullptr;
    QLineEdit *target = nullptr;
};

TEST_F(ColumnPopupTest, TypingShowsThePickerWithoutTakingTheFocus)
{
    struct Case {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool shown;
    } cases[] = {
        {"digit", Qt::Key_1, Qt::NoModifier, true},
        {"shift+letter", Qt::Key_A, Qt::ShiftModifier, true},
        {"ctrl+letter", Qt::Key_A, Qt::ControlModifier, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        picker->hide();
        grid->setSelectedIndex(0);
        grid->showEditor();
        ASSERT_TRUE(grid->editorShowing());
        QWidget *editor = grid->cellEditor();
        editor->setFocus();
        QTest::keyClick(editor, c.key, c.mods);
        EXPECT_EQ(picker->isVisible(), c.shown);
        EXPECT_TRUE(editor->hasFocus());
        if (c.shown) {
            // Bottom-right corner of the window here (the offscreen platform places no windows).
            EXPECT_EQ(picker->pos(), QPoint(window->width() - picker->width(),
                                            window->height() - picker->height() - 25));
            EXPECT_EQ(target->text(), static_cast<QLineEdit *>(editor)->text());
        }
        QTest::keyClick(editor, Qt::Key_Escape);
    }
}

TEST_F(ColumnPopupTest, DownMovesIntoThePickerOnlyWhenItShows)
{
    grid->showEditor();
    QWidget *editor = grid->cellEditor();
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Down);
    EXPECT_EQ(grid->row(), 1) << "picker hidden: the next row";

    grid->showEditor();
    editor = grid->cellEditor();
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_5);
    ASSERT_TRUE(picker->isVisible());
    QTest::keyClick(editor, Qt::Key_Down);
    EXPECT_TRUE(list->hasFocus());
    EXPECT_EQ(grid->row(), 1);
    EXPECT_TRUE(grid->editorShowing()) << "moving into the picker keeps the cell editor";
}

TEST_F(ColumnPopupTest, ClickInsideKeepsItTabAwayHidesIt)
{
    grid->showEditor();
    QWidget *editor = grid->cellEditor();
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_7);
    ASSERT_TRUE(picker->isVisible());
    QTest::mouseClick(list->viewport(), Qt::LeftButton);
    EXPECT_TRUE(list->hasFocus());
    EXPECT_TRUE(picker->isVisible());

    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_TRUE(other->hasFocus());
}

TEST_F(ColumnPopupTest, ShowModal9PlacesItUnderTheCellEditor)
{
    TDBGridEh::dbgridehshowmodal = 9;
    grid->showEditor();
    QWidget *editor = grid->cellEditor();
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_3);
    ASSERT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->pos(), editor->mapTo(window.get(), QPoint(0, editor->height())));
}

// ---------------------------------------------------------------- keys of the form

// A grid between two edits: Tab leaves the grid for the control after it,
// Shift+Tab for the one before; F3 presses a cell's edit button.
class GridKeysTest : public GridTest {
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        form = std::make_unique<QWidget>();
        form->resize(700, 400);
        auto *lay = new QVBoxLayout(form.get());
        before = new QLineEdit(form.get());
        keysGrid = new TDBGridEh(form.get());
        after = new QLineEdit(form.get());
        lay->addWidget(before);
        lay->addWidget(keysGrid, 1);
        lay->addWidget(after);
        keysGrid->addColumn("WL_ID", "商品编码", 80);
        keysGrid->addColumn("WL_NAME", "商品名称", 120);
        keysGrid->addColumn("SL", "数量", 70);
        keysGrid->setDataSet(&ds);
        keysGrid->OnError = [this](TDBGridEh &, const QString &m) { errors << m; };
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    void TearDown() override
    {
        form.reset();
        GridTest::TearDown();
    }
    // Gives column col an edit button that notes its presses.
    void giveButton(int col)
    {
        TColumnEh *c = keysGrid->column(col);
        c->ShowEditButton = true;
        c->OnEditButtonClick = [this](TColumnEh &column) { pressed << column.FieldName; };
    }
    std::unique_ptr<QWidget> form;
    QLineEdit *before = nullptr;
    QLineEdit *after = nullptr;
    TDBGridEh *keysGrid = nullptr;
    QStringList pressed;
};

TEST_F(GridKeysTest, TabLeavesTheGridForTheNextControl)
{
    struct Case {
        const char *name;
        bool inEditor; // "9" typed into the quantity cell first
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool hookTakesIt;
        const char *lands; // "before", "after" or "grid"
    } cases[] = {
        {"Tab", false, Qt::Key_Tab, Qt::NoModifier, false, "after"},
        {"Shift+Tab", false, Qt::Key_Backtab, Qt::ShiftModifier, false, "before"},
        {"Ctrl+Tab", false, Qt::Key_Tab, Qt::ControlModifier, false, "after"},
        {"Ctrl+Shift+Tab", false, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, false, "before"},
        {"Tab in the cell editor", true, Qt::Key_Tab, Qt::NoModifier, false, "after"},
        {"Shift+Tab in the cell editor", true, Qt::Key_Backtab, Qt::ShiftModifier, false, "before"},
        {"the grid's hook takes Tab", false, Qt::Key_Tab, Qt::NoModifier, true, "grid"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (ds.state() != DataSetState::Browse)
            ds.cancel();
        ds.first();
        keysGrid->OnKeyDown = [&c](TDBGridEh &, int &key, Qt::KeyboardModifiers) {
            if (c.hookTakesIt && key == Qt::Key_Tab)
                key = 0;
        };
        keysGrid->setFocus();
        keysGrid->setSelectedIndex(2);
        ASSERT_TRUE(keysGrid->view()->hasFocus());
        QWidget *to = keysGrid->view();
        if (c.inEditor) {
            QTest::keyClicks(keysGrid->view(), "9");
            ASSERT_TRUE(keysGrid->editorShowing());
            to = keysGrid->cellEditor();
        }
        QTest::keyClick(to, c.key, c.mods);
        QWidget *expected = QString(c.lands) == "before" ? static_cast<QWidget *>(before)
                            : QString(c.lands) == "after" ? static_cast<QWidget *>(after)
                                                          : static_cast<QWidget *>(keysGrid->view());
        EXPECT_EQ(QApplication::focusWidget(), expected);
        EXPECT_EQ(keysGrid->SelectedIndex(), 2) << "the cursor stays in its cell";
        if (c.inEditor) {
            EXPECT_FALSE(keysGrid->editorShowing());
            EXPECT_EQ(ds.fieldByName("SL")->asFloat(), 9.0) << "the typed text went into the line";
        }
    }
}

TEST_F(GridKeysTest, F3PressesTheCellsEditButton)
{
    struct Case {
        const char *name;
        int col;
        bool inEditor;
        bool gridReadOnly;
        bool windowShortcut; // the window has an F3 shortcut of its own
        QStringList pressed;
        bool shortcutRan;
    } cases[] = {
        {"on the cell", 0, false, false, false, {"WL_ID"}, false},
        {"in the cell editor", 0, true, false, false, {"WL_ID"}, false},
        {"before the window's own F3", 0, false, false, true, {"WL_ID"}, false},
        {"in the cell editor, before the window's own F3", 0, true, false, true, {"WL_ID"}, false},
        {"a cell without a button: the window's F3", 1, false, false, true, {}, true},
        {"a read-only grid", 0, false, true, false, {}, false},
    };
    giveButton(0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pressed.clear();
        if (QWidget *ed = keysGrid->cellEditor())
            QTest::keyClick(ed, Qt::Key_Escape);
        if (ds.state() != DataSetState::Browse)
            ds.cancel();
        keysGrid->setReadOnly(c.gridReadOnly);
        bool shortcutRan = false;
        std::unique_ptr<QAction> locate;
        if (c.windowShortcut) {
            locate = std::make_unique<QAction>(form.get());
            locate->setShortcut(QKeySequence(Qt::Key_F3));
            locate->setShortcutContext(Qt::WindowShortcut);
            QObject::connect(locate.get(), &QAction::triggered, [&] { shortcutRan = true; });
            form->addAction(locate.get());
        }
        keysGrid->setFocus();
        keysGrid->setSelectedIndex(c.col);
        QWidget *to = keysGrid->view();
        if (c.inEditor) {
            keysGrid->showEditor();
            ASSERT_TRUE(keysGrid->editorShowing());
            to = keysGrid->cellEditor();
            to->setFocus();
        }
        QTest::keyClick(to, Qt::Key_F3);
        EXPECT_EQ(pressed, c.pressed);
        EXPECT_EQ(shortcutRan, c.shortcutRan);
        if (!c.pressed.isEmpty()) {
            EXPECT_TRUE(keysGrid->editorShowing()) << "pressed as a click does, from the open cell editor";
        }
        if (locate)
            form->removeAction(locate.get());
    }
    keysGrid->setReadOnly(false);
}

TEST_F(GridKeysTest, F3InAnEmptyGrowingGridStartsALineAndPressesTheButton)
{
    giveButton(0);
    ds.emptyDataSet();
    keysGrid->setAutoAppend(true);
    keysGrid->setFocus();
    keysGrid->setSelectedIndex(0);
    QTest::keyClick(keysGrid->view(), Qt::Key_F3);
    EXPECT_EQ(pressed, QStringList{"WL_ID"});
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.state(), DataSetState::Insert);
}

TEST_F(ColumnPopupTest, AButtonWithoutAnActionShowsTheColumnsPopup)
{
    grid->column(0)->ShowEditButton = true;
    grid->showEditor();
    QWidget *editor = grid->cellEditor();
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_F3);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_TRUE(editor->hasFocus());
}

// ---------------------------------------------------------------- lines added while typing

class AutoAppendTest : public GridTest {
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        showWindow();
    }
    // Restores the three posted lines, the cursor on the last one.
    void reset()
    {
        if (QWidget *ed = grid->cellEditor())
            QTest::keyClick(ed, Qt::Key_Escape);
        if (ds.state() != DataSetState::Browse)
            ds.cancel();
        ds.emptyDataSet();
        addRow("A01", "苹果", 2, 5.5, true);
        addRow("A01", "苹果", 0, 0, false);
        addRow("B02", "香蕉", -1, 3.25, true);
        ds.last();
        for (int i = 0; i < grid->columnCount(); ++i)
            grid->column(i)->ReadOnly = false;
        grid->setReadOnly(false);
        grid->setFocus();
    }
    // 'D' and 'U' press Down and Up, 'M' clicks the first line's cell, anything
    // else is typed; keys go to the cell editor while one is open, as they do for
    // the user.
    void press(const char *keys)
    {
        for (const char *k = keys; *k; ++k) {
            QWidget *to = grid->cellEditor() ? grid->cellEditor() : grid->view();
            if (*k == 'M') {
                QTableView *v = grid->view();
                QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  v->visualRect(v->model()->index(0, 2)).center());
            } else if (*k == 'D')
                QTest::keyClick(to, Qt::Key_Down);
            else if (*k == 'U')
                QTest::keyClick(to, Qt::Key_Up);
            else
                QTest::keyClick(to, *k);
        }
    }
    QString editorText() const
    {
        auto *e = qobject_cast<QLineEdit *>(grid->cellEditor());
        return e ? e->text() : QString();
    }
};

TEST_F(AutoAppendTest, TypingIntoAnEmptyGridStartsALine)
{
    struct Case {
        const char *what;
        bool on;
        bool gridReadOnly;
        std::vector<int> readOnlyCols;
        int selected;
        int expectCol; // -1: no line
    } cases[] = {
        {"selected column", true, false, {}, 2, 2},
        {"selected column read-only: first one typed in", true, false, {0, 1}, 1, 2},
        {"check box column selected: first one typed in", true, false, {}, 4, 0},
        {"switch off", false, false, {}, 2, -1},
        {"read-only grid", true, true, {}, 2, -1},
        {"no column to type in", true, false, {0, 1, 2, 3}, 2, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        ds.emptyDataSet();
        for (int i : c.readOnlyCols)
            grid->column(i)->ReadOnly = true;
        grid->setReadOnly(c.gridReadOnly);
        grid->setAutoAppend(c.on);
        grid->setSelectedIndex(c.selected);
        press("7");
        if (c.expectCol < 0) {
            EXPECT_EQ(ds.recordCount(), 0);
            EXPECT_FALSE(grid->editorShowing());
            continue;
        }
        ASSERT_EQ(ds.recordCount(), 1);
        EXPECT_EQ(ds.state(), DataSetState::Insert);
        EXPECT_EQ(grid->row(), 0);
        EXPECT_EQ(grid->SelectedIndex(), c.expectCol);
        EXPECT_EQ(editorText(), "7");
        press("8");
        EXPECT_EQ(editorText(), "78") << "the editor keeps the typing";
    }
}

TEST_F(AutoAppendTest, DownAppendsUpGivesAnUntouchedLineUp)
{
    struct Case {
        const char *what;
        bool on;
        bool gridReadOnly;
        bool columnReadOnly;
        const char *keys;
        int count;
        int row;
        DataSetState state;
        int slRow = -1; // a line whose quantity is checked
        double sl = 0;
    } cases[] = {
        {"down on the last posted line", true, false, false, "D", 4, 3, DataSetState::Insert},
        {"switch off", false, false, false, "D", 3, 2, DataSetState::Browse},
        {"read-only grid", true, true, false, "D", 3, 2, DataSetState::Browse},
        {"read-only column", true, false, true, "D", 3, 2, DataSetState::Browse},
        {"down on the untouched new line", true, false, false, "DD", 4, 3, DataSetState::Insert},
        {"up from the untouched new line", true, false, false, "DU", 3, 2, DataSetState::Browse},
        {"up from a typed new line", true, false, false, "D5U", 4, 2, DataSetState::Browse, 3, 5},
        {"click away from the untouched new line", true, false, false, "DM", 3, 0, DataSetState::Browse},
        {"click away from a typed new line", true, false, false, "D5M", 4, 0, DataSetState::Browse, 3, 5},
        {"down on a typed new line", true, false, false, "D5D", 5, 4, DataSetState::Insert, 3, 5},
        {"text in the editor goes in first", true, false, false, "9D", 4, 3, DataSetState::Insert, 2, 9},
        {"not below a line that is not the last", true, false, false, "UD", 3, 2, DataSetState::Browse},
        {"refused text stays to be mended", true, false, false, "xD", 3, 2, DataSetState::Edit, 2, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        errors.clear();
        grid->setAutoAppend(c.on);
        grid->setSelectedIndex(2);
        grid->column(2)->ReadOnly = c.columnReadOnly;
        grid->setReadOnly(c.gridReadOnly);
        press(c.keys);
        EXPECT_EQ(ds.recordCount(), c.count);
        EXPECT_EQ(grid->row(), c.row);
        EXPECT_EQ(ds.recNo(), c.row + 1);
        EXPECT_EQ(ds.state(), c.state);
        EXPECT_EQ(grid->SelectedIndex(), 2) << "the cursor keeps its column";
        if (c.slRow >= 0) {
            EXPECT_EQ(ds.valueAt(c.slRow, ds.fieldByName("SL")->index()).toDouble(), c.sl);
        }
        const bool refused = std::strchr(c.keys, 'x') != nullptr;
        EXPECT_EQ(errors.size(), refused ? 1 : 0) << errors.join('|').toStdString();
        if (refused) {
            EXPECT_EQ(editorText(), "x");
        }
    }
    reset(); // no editor left to commit while the window goes
}

} // namespace
