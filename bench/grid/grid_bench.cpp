// Grid over a 100 000-row dataset: opening, sorting by a title click and scrolling to
// the end, each until the screen is drawn. Run with QT_QPA_PLATFORM=offscreen.
#include "platform/widgets/grid/db_grid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <cstdio>

using namespace tovix::widgets;
using namespace tovix::data;

namespace {

// Returns the milliseconds since the last start or restart and restarts the timer, so each printf
// reports only the phase since the previous call. For example, 2 500 000 ns gives 2.5.
double ms(QElapsedTimer &t)
{
    const double v = t.nsecsElapsed() / 1e6;
    t.restart();
    return v;
}

// Runs queued events, paints synchronously, then runs the events that painting queued, so a timing
// read afterwards covers the work up to a drawn screen.
void settle(QWidget &w)
{
    QApplication::processEvents();
    w.repaint();
    QApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;

    ClientDataSet ds("bench");
    ds.addField("WL_ID", FieldType::String, 20);
    ds.addField("WL_NAME", FieldType::String, 40);
    ds.addField("SL", FieldType::Float);
    ds.addField("MONEY", FieldType::Float);
    ds.createDataSet();
    QElapsedTimer t;
    t.start();
    ds.disableControls();
    for (int i = 0; i < rows; ++i) {
        ds.append();
        // (i * 7919) % rows spreads the numbers so their order differs from the insertion order.
        // For 100 000 rows, 7919 shares no factor with the row count, so each number from 100000
        // to 199999 occurs once; i = 13 gives 102947.
        ds.fieldByName("WL_ID")->setAsString(QString::number(100000 + (i * 7919) % rows));
        ds.fieldByName("WL_NAME")->setAsString(QStringLiteral("商品%1").arg(i));
        // SL cycles through 0..96 and MONEY through 997 values from 0 to 1246.25, so both sorts
        // meet many equal keys.
        ds.fieldByName("SL")->setAsFloat(i % 97);
        ds.fieldByName("MONEY")->setAsFloat((i % 997) * 1.25);
        ds.post();
    }
    ds.enableControls();
    ds.first();
    std::printf("fill dataset (%d rows): %.1f ms\n", rows, ms(t));

    TDBGridEh grid;
    grid.resize(900, 600);
    grid.addColumn("WL_ID", "商品|编码", 90);
    grid.addColumn("WL_NAME", "商品|名称", 160);
    TColumnEh *sl = grid.addColumn("SL", "数量", 80);
    TColumnEh *money = grid.addColumn("MONEY", "金额", 100);
    money->DisplayFormat = "0.00";
    grid.setFooterRowCount(1);
    sl->Footer().ValueType = FooterValueType::Sum;
    money->Footer().ValueType = FooterValueType::Sum;
    money->Footer().DisplayFormat = "0.00";
    grid.setEvenRowColor(0xF4F1F0);
    grid.setTitleSort(true);
    // Restarting here keeps the column and footer setup out of the open time.
    t.restart();
    grid.setDataSet(&ds);
    grid.show();
    settle(grid);
    std::printf("open grid (bind, show, first paint): %.1f ms\n", ms(t));

    QHeaderView *h = grid.view()->horizontalHeader();
    // Emitting the header's click signal stands in for a mouse click. Section 3 is MONEY, the
    // fourth column added, and the second click on it gives the descending order.
    emit h->sectionClicked(3);
    settle(grid);
    std::printf("sort by MONEY ascending (title click): %.1f ms\n", ms(t));
    emit h->sectionClicked(3);
    settle(grid);
    std::printf("sort by MONEY descending: %.1f ms\n", ms(t));
    emit h->sectionClicked(0);
    settle(grid);
    std::printf("sort by WL_ID (text): %.1f ms\n", ms(t));

    QScrollBar *bar = grid.view()->verticalScrollBar();
    bar->setValue(bar->maximum());
    settle(grid);
    std::printf("scroll to the end (scroll bar): %.1f ms\n", ms(t));
    // The timer is not restarted, so the cursor time also includes scrolling back to the top,
    // which leaves the last record out of view before the move.
    bar->setValue(0);
    settle(grid);
    ds.last();
    settle(grid);
    std::printf("last record (cursor to the end): %.1f ms\n", ms(t));

    // Page by page through the first 200 pages, as a user holding PageDown.
    ds.first();
    settle(grid);
    t.restart();
    const int pages = 200;
    for (int i = 0; i < pages; ++i) {
        // Each step adds one page and repaints only the viewport, without processing events; the
        // total is divided by the 200 pages.
        bar->setValue(bar->value() + bar->pageStep());
        grid.view()->viewport()->repaint();
    }
    std::printf("page down, per page: %.2f ms\n", ms(t) / pages);

    ds.setRecNo(rows / 2);
    ds.edit();
    ds.fieldByName("MONEY")->setAsFloat(1.0);
    ds.post();
    settle(grid);
    std::printf("edit one value (footer resum and repaint): %.1f ms\n", ms(t));
    std::printf("footer MONEY: %s\n", qPrintable(grid.footerText(3)));
    return 0;
}
