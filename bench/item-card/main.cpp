// tovix-bench-item-card: how long the full item card takes on a large data
// set: opening an item in "Edit" with its units and its picture (shown and
// painted, offscreen), and saving it, in single-unit entry (one price) and in
// multi-unit entry (one price of a unit in the grid), and saving new items.
//
//   tovix-bench-item-card --db FILE [--runs 20] [--user 01] [--password bench]
//
// FILE (a database with the benchmark data set) is copied into a temporary
// folder and only the copy is used: the sample items get a second unit and a
// picture first. Prints the median, the 99th percentile and the maximum in
// milliseconds. The card reaches the copy through the in-process data
// server, logged in as --user.
#include "bench/common/bench_support.h"
#include "bench/common/data_calls.h"
#include "modules/base/items/item_cards.h"
#include "platform/basekit/data/dataop.h"
#include "platform/basekit/u_glo.h"
#include "platform/basekit/utils.h"
#include "platform/data/client_dataset.h"
#include "platform/sqltext/sql_literal.h"
#include "platform/text/ini_file.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "platform/widgets/picture/picture_view.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <chrono>
#include <memory>

using namespace tovix::base;
using namespace tovix::bench;
using tovix::basekit::TFrm_Base;
using tovix::sqltext::QuotedStr;
using Steady = std::chrono::steady_clock;

namespace {

constexpr int kSamples = 10;

// A photo-like picture of 640 x 480 as JPEG.
QByteArray picture(int i)
{
    QImage img(640, 480, QImage::Format_RGB32);
    QPainter p(&img);
    for (int y = 0; y < img.height(); y += 8)
        p.fillRect(0, y, img.width(), 8, QColor::fromHsv((i * 37 + y) % 360, 140, 200));
    p.drawText(img.rect(), Qt::AlignCenter, QString::number(i));
    p.end();
    return tovix::widgets::encodeJpeg(img);
}

// The list row of an item, as the item list holds it.
QString listRowSql(const QString &number)
{
    return "SELECT d1801.wl_id,d1801.wl_name,d1801.wl_gg,d1004.class_id, d1004.class_name,D1801.dwcount,d1003.dw_id,"
           "d1003.dw_name,d1801.cd, d1801.wl_ys,d1801.CHECK_KC,d1801.dj,d1801dw.sj,d1801dw.vipsj,d1801dw.pfj,"
           "d1801dw.pfj1,d1801dw.pfj2,d1801dw.pfj3,d1801dw.pfj4,d1801dw.cgj,d1801dw.tm,d1801.pym, sys_user.user_id,"
           "sys_user.user_name,d1801.bdate,d1801.edate,d1801.note,d1801.dw_zh,d1801.DW_J_NAME FROM d1801 INNER JOIN "
           "d1004 ON d1801.class_id = d1004.class_id LEFT JOIN sys_user ON d1801.user_id = sys_user.user_id INNER "
           "JOIN d1801dw ON d1801.wl_id = d1801dw.wl_id INNER JOIN d1003 ON d1801dw.dw_id = d1003.dw_id "
           "WHERE D1801DW.T = 1 AND d1801.wl_id=" + QuotedStr(number);
}

// Sample items from the middle of the data set, each with a second unit
// (a case of 12) and a picture.
QStringList setUp(tovix::sql::Session &s)
{
    const QString unit = firstValue(s, QStringLiteral("SELECT MAX(DW_ID) FROM D1003"));
    QStringList items;
    for (int i = 0; i < kSamples; ++i) {
        const QString number = firstValue(
            s, QStringLiteral("SELECT MAX(WL_ID) FROM (SELECT TOP %1 D1801.WL_ID FROM D1801 INNER JOIN D1801DW ON "
                              "D1801.WL_ID = D1801DW.WL_ID AND D1801DW.T = 1 INNER JOIN D1004 ON D1801.CLASS_ID = "
                              "D1004.CLASS_ID ORDER BY D1801.WL_ID) T")
                   .arg(40000 + i * 3000));
        if (number.isEmpty())
            die(QStringLiteral("the data set has too few items"));
        const QString q = QuotedStr(number);
        mustRun(s, "DELETE FROM D1801DW WHERE WL_ID=" + q + " AND T=0;"
                   "INSERT INTO D1801DW (WL_ID, DW_ID, T, ABASE, TM, SJ, VIPSJ, PFJ, CGJ) VALUES (" + q + "," +
                       QuotedStr(unit) + ",0,12," + QuotedStr(QStringLiteral("29%1").arg(i, 11, 10, QLatin1Char('0'))) +
                       ",30,29,28,20);"
                   "UPDATE D1801 SET PICT=" + tovix::sqltext::sqlValue(picture(i)) + " WHERE WL_ID=" + q);
        items << number;
    }
    return items;
}

void measureCard(const QStringList &items, int runs)
{
    QWidget owner;
    auto *card = new TB001_1(&owner);
    card->SetUserParam(QStringLiteral("101"), {}, {}, {}, {}, QStringLiteral("1"));
    QTemporaryDir settings;
    card->SettingsDir = settings.path();
    tovix::data::ClientDataSet list;
    Timings openSingle, openMulti, saveSingle, saveMulti;
    int units = 0, pictureBytes = 0;
    for (bool multi : {false, true}) {
        tovix::text::IniFile(settings.filePath(tovix::basekit::U_glo().G_inifielname))
            .writeBool(QStringLiteral("Login"), QStringLiteral("BA001"), !multi);
        for (int i = 0; i < runs; ++i) {
            const QString number = items[i % items.size()];
            card->opensql(list, listRowSql(number));
            if (list.isEmpty())
                die("no list row for " + number);
            Steady::time_point t0 = Steady::now();
            tovix::basekit::ScopedModalDriver driver([&](TFrm_Base &f) {
                auto &q = static_cast<TB001_1 &>(f);
                QApplication::processEvents();
                q.repaint();
                (multi ? openMulti : openSingle).add(msSince(t0));
                units = q.DataSetDJ->recordCount();
                pictureBytes = int(q.pictp->pictureData().size());
                if (q.pictp->isEmpty() || units < 2)
                    die("the card of " + number + " shows no picture or no second unit");
                const double price = 3 + (i % 7) * 0.5;
                if (multi) {
                    q.DataSetDJ->last();
                    q.DataSetDJ->edit();
                    q.DataSetDJ->fieldByName(QStringLiteral("SJ"))->setAsFloat(price * 12);
                    q.DataSetDJ->post();
                } else {
                    q.SJ->setText(QString::number(price));
                }
                const auto t1 = Steady::now();
                if (!q.Save())
                    die("the save of " + number + " failed");
                (multi ? saveMulti : saveSingle).add(msSince(t1));
            });
            if (!card->OpenRecord(tovix::basekit::kModeEdit, &list))
                die("the card of " + number + " did not save");
        }
    }
    // New items in single-unit entry, numbered by hand.
    Timings saveNew;
    tovix::text::IniFile(settings.filePath(tovix::basekit::U_glo().G_inifielname))
        .writeBool(QStringLiteral("Login"), QStringLiteral("BA001"), true);
    tovix::ResultSet first;
    card->opensql(first, QStringLiteral("SELECT (SELECT MIN(CLASS_ID) FROM D1004), (SELECT MIN(DW_ID) FROM D1003)"));
    for (int i = 0; i < runs; ++i) {
        tovix::basekit::ScopedModalDriver driver([&](TFrm_Base &f) {
            auto &q = static_cast<TB001_1 &>(f);
            q.Edit1->setText(QStringLiteral("BENCH%1").arg(i, 4, 10, QLatin1Char('0')));
            q.Edit2->setText(QStringLiteral("新商品%1").arg(i));
            q.CLASS_ID->setText(first.rows.at(0).at(0).toString());
            q.dw_id->setText(first.rows.at(0).at(1).toString());
            q.TM->setText(QStringLiteral("28%1").arg(i, 11, 10, QLatin1Char('0')));
            q.SJ->setText(QStringLiteral("9.9"));
            const auto t1 = Steady::now();
            if (!q.Save())
                die(QStringLiteral("the save of a new item failed"));
            saveNew.add(msSince(t1));
        });
        if (!card->OpenRecord(tovix::basekit::kModeAdd, &list))
            die(QStringLiteral("a new item did not save"));
    }
    std::printf("sample card: %d units, picture %d bytes\n", units, pictureBytes);
    openSingle.print(QStringLiteral("card opens in Edit (single-unit entry)"), 1);
    openMulti.print(QStringLiteral("card opens in Edit (multi-unit entry, grid)"), units);
    saveSingle.print(QStringLiteral("item save, single-unit entry (one price)"), 1);
    saveMulti.print(QStringLiteral("item save, multi-unit entry (SYS_DW)"), 1);
    saveNew.print(QStringLiteral("new item save, single-unit entry"), 1);
}

} // namespace

int main(int argc, char **argv)
{
    preferOffscreen();
    QApplication app(argc, argv);
    setProgram("tovix-bench-item-card", "tovix-bench-item-card --db FILE [--runs 20] [--user 01] [--password bench]");
    const Options o = parseOptions(app.arguments());
    QTemporaryDir dir;
    auto db = tovix::sql::Database::open(copyDatabase(o.db, dir));
    const QStringList items = [&] {
        auto session = db->newSession();
        std::printf("items %s, units %s\n", qPrintable(firstValue(*session, QStringLiteral("SELECT COUNT(*) FROM D1801"))),
                    qPrintable(firstValue(*session, QStringLiteral("SELECT COUNT(*) FROM D1801DW"))));
        return setUp(*session);
    }();

    serveInProcess(std::move(db));
    login(o);
    tovix::basekit::U_glo().GPARAM0 = false;
    std::printf("full item card, offscreen, through the in-process data server\n");
    measureCard(items, o.runs);
    stopServing();
    return 0;
}
