// The steps together: the unattended run, the apply stopping at a damaged
// package, the next program, the settings written at close.
#include "updater/tests/http_responder.h"
#include "updater/tests/program_folder.h"

#include <QElapsedTimer>

using namespace tovix::updater;
using namespace tovix::updater::testing;

namespace {

// Points the folder's update address at base only when one is given, so tests that never download
// keep the address the settings already hold; the timings come from shortTimings().
UpdaterSetup setupFor(ProgramFolder &folder, const QString &base)
{
    if (!base.isEmpty())
        folder.set("sys", "updateurl", base);
    UpdaterSetup s;
    s.programDir = folder.path();
    s.timings = shortTimings();
    return s;
}

// One entry, a.txt holding "new", so a test sees an apply by a.txt changing from "old".
const QByteArray kPackage = package({{QStringLiteral("a.txt"), "new"}});

// The stand-in tovix-sql notes that it ran.
void installMarkingTool(ProgramFolder &folder)
{
    // The script leaves a tool-ran file, which the tests look for in the program folder to prove
    // the tool ran.
    folder.installScript(QStringLiteral("tovix-sql"), "echo ran > tool-ran");
}

} // namespace

TEST(UpdaterRun, Unattended)
{
    // settingsCode goes into sys/UpdateYw, code and mode into SetStartParams; downloads and
    // applies say whether one request reaches the responder and whether the package is applied and
    // the next program started.
    struct Case {
        const char *what;
        QString settingsCode, code, mode;
        HttpResponder::Mode answer = HttpResponder::Ok;
        bool downloads, applies;
    };
    // Only the upper-case mode "AUTO" with a code, from the parameters or the settings, runs
    // unattended; lower-case "auto" or no code runs nothing, and a 404 starts the download but
    // applies nothing.
    const Case cases[] = {
        {"code and AUTO", {}, "YW1", "AUTO", HttpResponder::Ok, true, true},
        {"code from the settings", "YW5", {}, "AUTO", HttpResponder::Ok, true, true},
        {"auto in lower case", {}, "YW1", "auto", HttpResponder::Ok, false, false},
        {"no code", {}, {}, "AUTO", HttpResponder::Ok, false, false},
        {"a failed download", {}, "YW1", "AUTO", HttpResponder::NotFound, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFolder folder;
        folder.write(QStringLiteral("a.txt"), "old");
        // A failed download must empty this older package rather than leave it to be applied
        // later.
        folder.write(QStringLiteral("update"), kPackage);  // a package from before
        if (!c.settingsCode.isEmpty())
            folder.set("sys", "UpdateYw", c.settingsCode);
        HttpResponder responder;
        responder.mode = c.answer;
        responder.body = kPackage;
        Watch watch;
        Updater u(setupFor(folder, responder.base()));
        u.SetStartParams(c.code, c.mode, {});
        QSignalSpy downloaded(&u, &Updater::downloadFinished);
        QSignalSpy applied(&u, &Updater::applyFinished);
        QSignalSpy closing(&u, &Updater::closeRequested);
        u.FormActivate();
        if (c.downloads) {
            EXPECT_TRUE(downloaded.wait(10000));
        }
        // The apply can finish within the same wait as the download, so waiting again would time
        // out; wait only if the spy has not yet seen it.
        if (c.applies && applied.isEmpty()) {
            EXPECT_TRUE(applied.wait(10000));
        }
        QTest::qWait(50);  // nothing more follows
        // A second activation must start nothing, so every count checked below stays at most one.
        u.FormActivate();  // the first activation only
        QTest::qWait(50);
        EXPECT_EQ(responder.requests.size(), c.downloads ? 1 : 0);
        EXPECT_EQ(applied.size(), c.applies ? 1 : 0);
        EXPECT_EQ(closing.size(), c.applies ? 1 : 0);
        EXPECT_EQ(watch.startedNext(), c.applies);
        // With the code taken from the settings, the request path is /Downloads/update, then the
        // system locale's language digit, then that code.
        if (c.downloads && c.code.isEmpty()) {
            EXPECT_TRUE(responder.requests.value(0).startsWith("GET /Downloads/update" + languageDigit(QLocale::system()).toLatin1()
                                                               + c.settingsCode.toLatin1()));
        }
        EXPECT_EQ(readFile(folder.file(QStringLiteral("a.txt"))), c.applies ? QByteArray("new") : QByteArray("old"));
        if (c.downloads && !c.applies) {
            EXPECT_EQ(readFile(folder.file(QStringLiteral("update"))), QByteArray());  // no old package applied later
        }
    }
}

// A package that may not be applied stops before the script and the next
// program; a missing or empty one lets the apply go on.
TEST(UpdaterRun, ApplyStopsAtADamagedPackage)
{
    struct Case {
        const char *what;
        std::optional<QByteArray> package;
        bool goesOn;
        const char *caption;
    };
    // The caption ends in a number: 0 for a missing, empty or zero-entry file, -1 for a wrong
    // magic, -2 for a wrong version, otherwise the entry count shown by the cases.
    const Case cases[] = {
        {"no package", std::nullopt, true, "解压文件:0"},
        {"empty table", packageHeader(0), true, "解压文件:0"},
        {"a good package", kPackage, true, "解压文件:1"},
        {"empty file", QByteArray(), false, "解压文件:0"},
        {"wrong magic", packageHeader(0, "\x03kpx"), false, "解压文件:-1"},
        {"wrong version", packageHeader(0, QByteArray("\x03kpw", 4), 3), false, "解压文件:-2"},
        {"truncated entry", kPackage.left(kPackage.size() - 1), false, "解压文件:1"},
        {"a .. entry", package({{QStringLiteral("a.txt"), "new"}, {QStringLiteral("..\\x"), "x"}}), false,
         "解压文件:2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFolder folder;
        folder.write(QStringLiteral("a.txt"), "old");
        if (c.package)
            folder.write(QStringLiteral("update"), *c.package);
        // U.sql is deleted by a run that goes on and left in place by one that stops.
        folder.write(QStringLiteral("U.sql"), "SELECT 1");
        installMarkingTool(folder);
        Watch watch;
        Updater u(setupFor(folder, {}));
        EXPECT_EQ(apply(u), c.goesOn);
        EXPECT_EQ(u.windowCaption(), QString::fromUtf8(c.caption));
        EXPECT_EQ(watch.startedNext(), c.goesOn);
        EXPECT_EQ(folder.exists(QStringLiteral("tool-ran")), c.goesOn);
        EXPECT_EQ(folder.exists(QStringLiteral("U.sql")), !c.goesOn);
        // A stop posts one message, starting with kApplyFailed, and leaves a.txt as "old", so no
        // entry of a damaged package is written.
        EXPECT_EQ(watch.messages->messages().empty(), c.goesOn);
        if (!c.goesOn) {
            EXPECT_EQ(readFile(folder.file(QStringLiteral("a.txt"))), QByteArray("old"));
            EXPECT_TRUE(watch.messages->lastText().startsWith(QString::fromUtf8(kApplyFailed)));
        }
    }
}

// The next program through the system's launcher: a stand-in tovixc.
TEST(UpdaterRun, NextProgramStartsAndTheWindowCloses)
{
    for (const bool present : {true, false}) {
        SCOPED_TRACE(present ? "tovixc there" : "no tovixc");
        ProgramFolder folder;
        if (present)
            folder.installScript(QStringLiteral("tovixc"), "echo started > \"$(dirname \"$0\")/tovixc-ran\"");
        tovix::basekit::ScopedRecordingSink messages;
        Updater u(setupFor(folder, {}));
        QSignalSpy closing(&u, &Updater::closeRequested);
        EXPECT_EQ(apply(u), present);
        EXPECT_EQ(closing.size(), present ? 1 : 0);
        // A missing tovixc shows only as a false result and no close request.
        EXPECT_TRUE(messages->messages().empty());  // a failed start says nothing
        if (present) {
            // The started program runs apart from the test, so poll for its file for up to 10 s.
            QElapsedTimer t;
            t.start();
            while (!folder.exists(QStringLiteral("tovixc-ran")) && t.elapsed() < 10000)
                QTest::qWait(20);
            EXPECT_TRUE(folder.exists(QStringLiteral("tovixc-ran")));
        }
    }
}

TEST(UpdaterRun, CheckBoxFromAndToTheSettings)
{
    ProgramFolder folder;
    // A folder with no Update setting reads as checked.
    EXPECT_TRUE(Updater(setupFor(folder, {})).checkForUpdates());  // True by default
    // Unrelated keys set beforehand must survive FormClose's write; they are read back at the end.
    folder.set("adoconnstring", "User ID", QStringLiteral("u1"));
    folder.set("sys", "NET", QStringLiteral("0"));
    for (const bool checked : {false, true}) {
        Updater u(setupFor(folder, {}));
        u.FormClose(checked);
        // The default passed is the opposite of the expected value, so the check fails if
        // FormClose wrote nothing.
        EXPECT_EQ(folder.settings().readBool(QStringLiteral("sys"), QStringLiteral("Update"), !checked), checked);
        EXPECT_EQ(Updater(setupFor(folder, {})).checkForUpdates(), checked);
    }
    EXPECT_EQ(folder.settings().readString(QStringLiteral("adoconnstring"), QStringLiteral("User ID")), QStringLiteral("u1"));
    EXPECT_EQ(folder.settings().readString(QStringLiteral("sys"), QStringLiteral("NET")), QStringLiteral("0"));
}
