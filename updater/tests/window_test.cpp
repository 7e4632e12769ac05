// The window offscreen: started with a code and "AUTO" it updates without a
// click and closes; by hand, the buttons do the same.
#include "updater/tests/http_responder.h"
#include "updater/tests/program_folder.h"
#include "updater/tform6.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace tovix::updater;
using namespace tovix::updater::testing;

namespace {

const QByteArray kScript = "CREATE TABLE upd_w (v int)\nGO\nINSERT INTO upd_w VALUES (1)\nGO\n";

// A folder with the test database (stand-alone), tovix-sql and a package of
// a changed file and its script, served by responder.
UpdaterSetup prepare(ProgramFolder &folder, HttpResponder &responder, QString *db)
{
    *db = folder.copyDatabase();
    folder.installTool();
    folder.write(QStringLiteral("a.txt"), "old");
    responder.body = package({{QStringLiteral("a.txt"), "new"}, {QStringLiteral("U.sql"), kScript}});
    folder.set("sys", "updateurl", responder.base());
    UpdaterSetup s;
    s.programDir = folder.path();
    s.timings = shortTimings();
    return s;
}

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
    form.SetStartParams(QStringLiteral("YW1"), QStringLiteral("AUTO"), {});
    EXPECT_EQ(form.windowTitle(), QStringLiteral("岚拓软件更新程序"));
    EXPECT_EQ(form.size(), QSize(520, 350));
    EXPECT_EQ(form.Edit1->text(), form.work().startAddress());
    form.show();  // activated by showing, focus or not
    EXPECT_TRUE(waitClosed(form));
    EXPECT_EQ(responder.requests.size(), 1);
    EXPECT_EQ(readFile(folder.file(QStringLiteral("a.txt"))), QByteArray("new"));
    EXPECT_EQ(rowsOf(db, QStringLiteral("SELECT COUNT(*) AS n FROM upd_w")), QStringLiteral("n\n1\n"));
    EXPECT_FALSE(folder.exists(QStringLiteral("U.sql")));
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
    form.SetStartParams({}, {}, {});
    form.show();
    form.activateWindow();
    QTest::qWait(50);
    EXPECT_EQ(responder.requests.size(), 0);  // no unattended run

    form.Edit1->selectAll();
    QTest::keyClicks(form.Edit1, QStringLiteral(" net=1 "));
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(form.BitBtn1->text(), QString::fromUtf8(kStandAloneCaption));
    EXPECT_EQ(folder.settings().readString(QStringLiteral("sys"), QStringLiteral("NET")), QStringLiteral("1"));

    form.Edit1->selectAll();
    QTest::keyClicks(form.Edit1, responder.url());
    QSignalSpy downloaded(&form.work(), &Updater::downloadFinished);
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    ASSERT_TRUE(downloaded.wait(10000));
    EXPECT_EQ(form.BitBtn1->text(), QString::fromUtf8(kDownloadedCaption));
    EXPECT_EQ(form.ProgressBar1->value(), form.ProgressBar1->maximum());

    form.update->setChecked(false);
    QTest::mouseClick(form.Button2, Qt::LeftButton);
    EXPECT_TRUE(waitClosed(form));
    EXPECT_EQ(readFile(folder.file(QStringLiteral("a.txt"))), QByteArray("new"));
    EXPECT_EQ(rowsOf(db, QStringLiteral("SELECT COUNT(*) AS n FROM upd_w")), QStringLiteral("n\n1\n"));
    EXPECT_TRUE(watch.startedNext());
    EXPECT_FALSE(folder.settings().readBool(QStringLiteral("sys"), QStringLiteral("Update"), true));
}

