// The window offscreen: started with a code and "AUTO" it updates without a
// click and closes; by hand, the buttons do the same.
#include "updater/tests/http_responder.h"
#include "updater/tests/program_folder.h"
#include "updater/tests/stream_sender.h"
#include "updater/tform6.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace tovix::updater;
using namespace tovix::updater::testing;

namespace {

// Two batches, each ended by a GO line; once applied, upd_w holds one row, which the tests count
// through rowsOf.
const QByteArray kScript = "CREATE TABLE upd_w (v int)\nGO\nINSERT INTO upd_w VALUES (1)\nGO\n";

// A folder with the test database (stand-alone), tovix-sql and a package of
// a changed file and its script, served by responder.
UpdaterSetup prepare(ProgramFolder &folder, HttpResponder &responder, QString *db)
{
    *db = folder.copyDatabase();
    folder.installTool();
    folder.write(QStringLiteral("a.txt"), "old");
    // The package holds a.txt and U.sql, so one download tests both the file write and the script
    // run.
    responder.body = package({{QStringLiteral("a.txt"), "new"}, {QStringLiteral("U.sql"), kScript}});
    folder.set("sys", "updateurl", responder.base());
    UpdaterSetup s;
    s.programDir = folder.path();
    s.timings = shortTimings();
    return s;
}

// Polls every 50 ms, up to 600 times (about 30 s), and reports whether the window ended hidden.
bool waitClosed(QWidget &w)
{
    for (int i = 0; i < 600 && w.isVisible(); ++i)
        QTest::qWait(50);
    return !w.isVisible();
}

} // namespace

TEST(UpdaterWindow, UnattendedRunUpdatesAndCloses)
{
    ProgramFolder folder;
    HttpResponder responder;
    QString db;
    Watch watch;
    TForm6 form(prepare(folder, responder, &db));
    // The parameters are set before show, since the activation that showing queues is what starts
    // the unattended run.
    form.SetStartParams(QStringLiteral("YW1"), QStringLiteral("AUTO"), {});
    EXPECT_EQ(form.windowTitle(), QStringLiteral("岚拓软件更新程序"));
    EXPECT_EQ(form.size(), QSize(520, 350));
    // The edit already shows the start address through the addressChanged connection.
    EXPECT_EQ(form.Edit1->text(), form.work().startAddress());
    form.show();  // activated by showing, focus or not
    EXPECT_TRUE(waitClosed(form));
    EXPECT_EQ(responder.requests.size(), 1);
    EXPECT_EQ(readFile(folder.file(QStringLiteral("a.txt"))), QByteArray("new"));
    EXPECT_EQ(rowsOf(db, QStringLiteral("SELECT COUNT(*) AS n FROM upd_w")), QStringLiteral("n\n1\n"));
    EXPECT_FALSE(folder.exists(QStringLiteral("U.sql")));
    // A full bar with a positive maximum shows a download of known length counted to its end.
    EXPECT_EQ(form.ProgressBar1->value(), form.ProgressBar1->maximum());
    EXPECT_GT(form.ProgressBar1->maximum(), 0);
    EXPECT_TRUE(watch.startedNext());
    EXPECT_TRUE(watch.messages->messages().empty()) << watch.messages->lastText().toStdString();
}

TEST(UpdaterWindow, ButtonsByHand)
{
    ProgramFolder folder;
    HttpResponder responder;
    QString db;
    Watch watch;
    TForm6 form(prepare(folder, responder, &db));
    // Empty parameters: showing and activating must start nothing.
    form.SetStartParams({}, {}, {});
    form.show();
    form.activateWindow();
    QTest::qWait(50);
    EXPECT_EQ(responder.requests.size(), 0);  // no unattended run

    // Typing " net=1 " and clicking does not download; the caption turns to kStandAloneCaption and
    // sys/NET becomes 1.
    form.Edit1->selectAll();
    QTest::keyClicks(form.Edit1, QStringLiteral(" net=1 "));
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(form.BitBtn1->text(), QString::fromUtf8(kStandAloneCaption));
    EXPECT_EQ(folder.settings().readString(QStringLiteral("sys"), QStringLiteral("NET")), QStringLiteral("1"));

    form.Edit1->selectAll();
    QTest::keyClicks(form.Edit1, responder.url());
    // The spy is set on work() before the click, so a quick finish is not missed.
    QSignalSpy downloaded(&form.work(), &Updater::downloadFinished);
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    ASSERT_TRUE(downloaded.wait(10000));
    EXPECT_EQ(form.BitBtn1->text(), QString::fromUtf8(kDownloadedCaption));
    EXPECT_EQ(form.ProgressBar1->value(), form.ProgressBar1->maximum());

    // The unchecked box is written at close, so sys/Update reads false even with a default of
    // true.
    form.update->setChecked(false);
    QTest::mouseClick(form.Button2, Qt::LeftButton);
    EXPECT_TRUE(waitClosed(form));
    EXPECT_EQ(readFile(folder.file(QStringLiteral("a.txt"))), QByteArray("new"));
    EXPECT_EQ(rowsOf(db, QStringLiteral("SELECT COUNT(*) AS n FROM upd_w")), QStringLiteral("n\n1\n"));
    EXPECT_TRUE(watch.startedNext());
    EXPECT_FALSE(folder.settings().readBool(QStringLiteral("sys"), QStringLiteral("Update"), true));
}

// A failed download leaves the bar empty, whether a length was known or not,
// and the button says why.
TEST(UpdaterWindow, FailedDownloadEmptiesTheBar)
{
    struct Case {
        const char *what;
        bool tcp;
        QByteArray head;
        qint64 body;
        const char *caption;
    };
    // TCP: the sender reads the framed request and sends nothing. Endless HTTP without a length
    // passes the 1 MiB bound. The last case announces 300000 bytes, sends 200000, then closes.
    const Case cases[] = {
        {"TCP host gone quiet", true, {}, 0, kDownloadFailedCaption},
        {"HTTP without a length, over the bound", false,
         "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", StreamSender::kEndless, kDownloadTooLargeCaption},
        {"HTTP cut short", false, "HTTP/1.1 200 OK\r\nContent-Length: 300000\r\n\r\n", 200000,
         kDownloadFailedCaption},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFolder folder;
        // This 1 MiB bound is what the endless case exceeds, and the 1 that fills the too-large
        // caption's %1.
        folder.set("sys", "updatemaxmb", QStringLiteral("1"));
        StreamSender sender(c.tcp ? StreamSender::TcpRequest : StreamSender::HttpRequest, c.head, c.body);
        // Only the TCP case needs host and port; the URL is set in every case.
        if (c.tcp) {
            folder.set("sys", "updatehost", QStringLiteral("127.0.0.1"));
            folder.set("sys", "updateport", QString::number(sender.port()));
        }
        folder.set("sys", "updateurl", sender.base());
        UpdaterSetup setup;
        setup.programDir = folder.path();
        setup.timings = shortTimings();
        TForm6 form(setup);
        form.show();
        QSignalSpy downloaded(&form.work(), &Updater::downloadFinished);
        QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
        ASSERT_TRUE(downloaded.wait(20000));
        EXPECT_FALSE(downloaded.first().first().toBool());
        const QString caption = QString::fromUtf8(c.caption);
        EXPECT_EQ(form.BitBtn1->text(), caption.contains(QLatin1String("%1")) ? caption.arg(1) : caption);
        // A busy bar has minimum and maximum both 0; a finished download must leave it with a real
        // range.
        EXPECT_GT(form.ProgressBar1->maximum(), form.ProgressBar1->minimum());  // not the busy bar
        EXPECT_EQ(form.ProgressBar1->value(), form.ProgressBar1->minimum());
        EXPECT_TRUE(form.BitBtn1->isEnabled());
    }
}
