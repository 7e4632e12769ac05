// The backup dialog (931) on the real engine: the backup and its history row
// as two calls, the settings file, the upload program, the second copy, the
// refusals the engine gives, and the path and history buttons.
#include "modules/system/backup/backup_form.h"
#include "modules/system/tests/sys_form_test.h"

#include "platform/basekit/u_glo.h"
#include "platform/data/client_dataset.h"
#include "platform/os/folder_opener.h"
#include "platform/os/process_launcher.h"
#include "platform/sqlserver/backup_file.h"
#include "platform/sqltext/sql_literal.h"
#include "platform/text/ini_file.h"
#include "platform/widgets/grid/db_grid.h"
#include "tests/support/form_testing/typing.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace tovix::basekit;
using tovix::sqltext::QuotedStr;
using tovix::sys::Tsys_back;
using tovix::testing::moduleRecord;

namespace {

const QString kStamp = QStringLiteral("20240131");
const QByteArray kOtherSections = "[sys]\r\nNET=1\r\n[POS]\r\nPOSDB=RV\r\n";

// The data calls reach the test's database whatever edition a case plays.
class EditionAccess : public DataAccess {
public:
    explicit EditionAccess(std::shared_ptr<DataAccess> calls) : calls_(std::move(calls)) {}
    int net = 1;
    bool openSql(const QString &m, const QString &sql, tovix::ResultSet &out) override
    {
        Local local(net);
        return calls_->openSql(m, sql, out);
    }
    ExecOutcome execOutcome(const QString &m, const QString &k, const QString &op, const QString &sql) override
    {
        Local local(net);
        return calls_->execOutcome(m, k, op, sql);
    }
    ExecOutcome execFlagged(const QString &m, const QString &k, const QString &op, const QString &sql,
                            const ExecFlags &flags) override
    {
        Local local(net);
        return calls_->execFlagged(m, k, op, sql, flags);
    }
    QString getNoid(const QString &m, const QString &g, int d) override { return calls_->getNoid(m, g, d); }
    QString lastError() const override { return calls_->lastError(); }

private:
    // The calls go in process; the dialog sees the case's edition.
    struct Local {
        explicit Local(int net) : net_(net) { U_glo().g_net = 1; }
        ~Local() { U_glo().g_net = net_; }
        int net_;
    };
    std::shared_ptr<DataAccess> calls_;
};

struct FolderRecorder : tovix::os::FolderOpener {
    QStringList opened;
    bool open(const QString &folder) override
    {
        opened << folder;
        return true;
    }
};

class BackupDialog : public tovix::sys::testing::SysFormTest {
protected:
    void SetUp() override
    {
        SysFormTest::SetUp();
        U_glo().G_DbName = QStringLiteral("RV");
        U_glo().g_net = 1;
        edition = std::make_shared<EditionAccess>(calls);
        previousAccess = setDataAccess(edition);
        launcher = std::make_shared<tovix::os::RecordingLauncher>();
        previousLauncher = tovix::os::setProcessLauncher(launcher);
        opener = std::make_shared<FolderRecorder>();
        previousOpener = tovix::os::setFolderOpener(opener);
        db->clock().set(QDateTime(QDate(2024, 1, 31), QTime(10, 0)));
        setBackPath(folder());
        writeFile(settings(), kOtherSections);
    }
    void TearDown() override
    {
        tovix::os::setFolderOpener(previousOpener);
        tovix::os::setProcessLauncher(previousLauncher);
        setDataAccess(previousAccess);
        U_glo().g_net = 1;
        SysFormTest::TearDown();
    }

    QString folder() const { return bak.path() + "/"; }
    QString settings() const { return program.filePath("TOVIX.DLL"); }
    void setBackPath(const QString &p) { db->run("UPDATE sys_co SET BACKPATH = " + QuotedStr(p)); }
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray contents(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The dialog as the entry makes it, on the test's program folder.
    std::unique_ptr<Tsys_back> open()
    {
        auto d = std::make_unique<Tsys_back>();
        d->ProgramDir = program.path();
        d->SetUserParam("931", "", "", "", "", "");
        d->InitForm(moduleRecord(931));
        activate(d.get());
        return d;
    }
    static void backUp(Tsys_back &d) { QTest::mouseClick(d.btn_ok, Qt::LeftButton); }
    int historyRows() { return db->count("SELECT COUNT(*) FROM sys_back"); }
    // The paths the grid shows, in its order.
    static QStringList shownHistory(Tsys_back &d)
    {
        QStringList out;
        for (int i = 1; i <= d.AdoQry_Back->recordCount(); ++i) {
            d.AdoQry_Back->setRecNo(i);
            out << d.AdoQry_Back->fieldByName("noid")->asString();
        }
        return out;
    }

    QTemporaryDir bak, program;
    std::shared_ptr<EditionAccess> edition;
    std::shared_ptr<DataAccess> previousAccess;
    std::shared_ptr<tovix::os::RecordingLauncher> launcher;
    std::shared_ptr<tovix::os::ProcessLauncher> previousLauncher;
    std::shared_ptr<FolderRecorder> opener;
    std::shared_ptr<tovix::os::FolderOpener> previousOpener;
};

TEST_F(BackupDialog, ABackupIsTheCopyAloneThenItsHistoryRow)
{
    auto d = open();
    EXPECT_EQ(d->stamp(), kStamp);
    EXPECT_EQ(d->path->text(), folder());
    EXPECT_FALSE(d->savepath->isEnabled());
    EXPECT_FALSE(d->c_ftp->isChecked());
    calls->execs.clear();
    backUp(*d);

    const QString file = folder() + kStamp;
    EXPECT_TRUE(tovix::sql::isEarlierBackup(file));
    ASSERT_EQ(calls->execs.size(), 2);
    const auto &copy = calls->execs[0];
    EXPECT_EQ(copy.sql, "BACKUP DATABASE  RV To DISK = " + QuotedStr(file) + " with init;");
    EXPECT_EQ(copy.operation, QString());
    EXPECT_EQ(copy.key, QString());
    EXPECT_EQ(copy.moduleId, "931");
    EXPECT_EQ(copy.flags, (ExecFlags{.mark = 0, .flag1 = false, .flag2 = true, .flag3 = true, .flag4 = true}));
    EXPECT_EQ(calls->execs[1].operation, "B");
    EXPECT_TRUE(calls->execs[1].sql.startsWith("insert into sys_back"));
    EXPECT_EQ(db->value("SELECT path FROM sys_back"), file);
    EXPECT_EQ(sink->lastText(), QStringLiteral("备份完成: ") + file);
    EXPECT_EQ(sink->messages().back().kind, int(MsgNotice));
    EXPECT_TRUE(launcher->started.isEmpty());
    EXPECT_EQ(d->ModalResult(), mrNone) << "the dialog stays open";

    // The settings file gets the [BACK] keys; its other sections are kept.
    const tovix::text::IniFile ini(settings());
    EXPECT_EQ(ini.readString("BACK", "FTPFILENAME"), file);
    EXPECT_FALSE(ini.readBool("BACK", "update", true));
    EXPECT_EQ(ini.readString("sys", "NET"), "1");
    EXPECT_EQ(ini.readString("POS", "POSDB"), "RV");
}

TEST_F(BackupDialog, SevenBackupsOfADayWriteOneFileAndTheLastSixShowOldestFirst)
{
    open()->btn_ok->click();
    {
        // A double click on the history backs up as the button does.
        auto d = open();
        QTableView *view = d->DBGridEh->view();
        const QPoint row = view->visualRect(view->model()->index(0, 1)).center();
        for (int i = 0; i < 6; ++i)
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, row);
    }
    EXPECT_EQ(historyRows(), 7);
    EXPECT_EQ(QDir(bak.path()).entryList(QDir::Files), QStringList{kStamp});
    auto d = open();
    EXPECT_EQ(shownHistory(*d), (QStringList{"2", "3", "4", "5", "6", "7"}));
}

TEST_F(BackupDialog, TheUploadStartsOnlyWhenTickedInTheStandAloneEdition)
{
    const struct {
        const char *name;
        bool ticked;
        int net;
        bool starts;
    } cases[] = {
        {"ticked, stand-alone", true, 1, true},
        {"ticked, networked", true, 0, false},
        {"not ticked", false, 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        launcher->started.clear();
        sink->clear();
        auto d = open();
        edition->net = c.net;
        U_glo().g_net = c.net;
        d->c_ftp->setChecked(c.ticked);
        backUp(*d);
        edition->net = 1;
        U_glo().g_net = 1;
        EXPECT_EQ(tovix::text::IniFile(settings()).readBool("BACK", "update", !c.ticked), c.ticked);
        if (c.starts) {
            ASSERT_EQ(launcher->started.size(), 1);
            EXPECT_EQ(launcher->started[0].program, QDir(program.path()).filePath("TovixBackFtp"));
            EXPECT_EQ(launcher->started[0].arguments, QStringList{"AUTO"});
            EXPECT_EQ(sink->lastText(),
                      QStringLiteral("备份完成: ") + folder() + kStamp + QStringLiteral("  系统将自动将备份文件上传至服务器!"));
            EXPECT_EQ(d->ModalResult(), mrOk) << "the dialog closes";
        } else {
            EXPECT_TRUE(launcher->started.isEmpty());
            EXPECT_EQ(sink->lastText(), QStringLiteral("备份完成: ") + folder() + kStamp);
            EXPECT_EQ(d->ModalResult(), mrNone);
        }
    }
    // The box is preset from the file at the next opening.
    EXPECT_TRUE(open()->c_ftp->isChecked() == false);
    tovix::text::IniFile(settings()).writeBool("BACK", "update", true);
    EXPECT_TRUE(open()->c_ftp->isChecked());

    // An upload program that does not start says why.
    launcher->startSucceeds = false;
    launcher->failure = QStringLiteral("找不到程序");
    sink->clear();
    auto d = open();
    backUp(*d);
    ASSERT_GE(sink->messages().size(), 2u);
    EXPECT_EQ(sink->messages().back().kind, int(MsgFailure));
    EXPECT_TRUE(sink->lastText().contains(QStringLiteral("找不到程序")));
    EXPECT_TRUE(sink->lastText().contains(QStringLiteral("TovixBackFtp")));
}

TEST_F(BackupDialog, TheSecondCopyOfTheStandAloneEdition)
{
    QTemporaryDir second;
    QFile::link(db->path(), second.filePath("live" + kStamp));
    const struct {
        const char *name;
        QString secondText; // the path's second folder; empty: none
        int net;
        bool failingCopy;
        const char *notice; // nullptr: no copy tried
        bool copied;
    } cases[] = {
        {"into a second folder", second.path() + "/", 1, false, "双备份的第二次备份完成!", true},
        {"the same folder twice", folder(), 1, false, nullptr, false},
        {"one folder", QString(), 1, false, nullptr, false},
        {"networked", second.path() + "/", 0, false, nullptr, false},
        {"a copy that fails", second.path() + "/", 1, true, "双备份的第二次备份失败!请确认硬盘空间大小!", false},
        {"onto the live database", second.path() + "/live", 1, false, "双备份的第二次备份失败!请确认硬盘空间大小!",
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(second.filePath(kStamp));
        const QByteArray live = contents(db->path());
        sink->clear();
        setBackPath(c.secondText.isEmpty() ? folder() : folder() + ";" + c.secondText);
        auto d = open();
        if (c.failingCopy)
            d->CopySecond = [](const QString &, const QString &, const QString &, const QString &) {
                return QStringLiteral("磁盘已满");
            };
        edition->net = c.net;
        U_glo().g_net = c.net;
        backUp(*d);
        edition->net = 1;
        U_glo().g_net = 1;
        EXPECT_TRUE(tovix::sql::isEarlierBackup(folder() + kStamp)) << "the first backup stands";
        if (c.notice) {
            EXPECT_EQ(sink->lastText(), QString::fromUtf8(c.notice));
        } else {
            EXPECT_EQ(sink->lastText(), QStringLiteral("备份完成: ") + folder() + kStamp);
        }
        EXPECT_EQ(tovix::sql::isEarlierBackup(second.filePath(kStamp)), c.copied);
        EXPECT_EQ(contents(db->path()), live);
    }
}

TEST_F(BackupDialog, ARefusedBackupIsShownAndLeavesNoTrace)
{
    QTemporaryDir outside;
    // A name that with the stamp is the live database file.
    ASSERT_EQ(::link(QFile::encodeName(db->path()).constData(),
                     QFile::encodeName(bak.filePath("live" + kStamp)).constData()),
              0);
    const struct {
        const char *name;
        QString typed;
        std::function<void(tovix::testing::TestDatabase &)> prepare;
        const char *shown;
        int kind;
    } cases[] = {
        {"no folder", QStringLiteral(";") + folder(), {}, "请指定备份文件路径!", MsgNotice},
        {"a missing folder", folder() + "none/", {}, "找不到指定的路径", MsgFailure},
        {"outside the allowed folders", outside.path() + "/", {}, "允许的备份文件夹", MsgFailure},
        {"the live database by a name of its own", folder() + "live", {}, "正在使用", MsgFailure},
        {"a history row that cannot be written",
         folder(),
         [](tovix::testing::TestDatabase &t) {
             t.run("CREATE TRIGGER no_history BEFORE INSERT ON sys_back BEGIN SELECT RAISE(ABORT, '历史已锁定'); END;");
         },
         "历史已锁定", MsgFailure},
        {"without the backup right",
         folder(),
         [](tovix::testing::TestDatabase &t) { t.run("DELETE FROM sys_USER_LIST WHERE USER_ID='TEST' AND MOD_ID=931"); },
         "拒绝了 BACKUP DATABASE 权限", MsgFailure},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.prepare)
            c.prepare(*db);
        const QByteArray ini = contents(settings());
        const QByteArray live = contents(db->path());
        sink->clear();
        auto d = open();
        d->c_ftp->setChecked(true);
        tovix::testing::typeText(d->path, c.typed);
        backUp(*d);
        ASSERT_FALSE(sink->messages().empty());
        EXPECT_TRUE(sink->lastText().contains(QString::fromUtf8(c.shown))) << sink->lastText().toStdString();
        EXPECT_EQ(sink->messages().back().kind, c.kind);
        EXPECT_EQ(historyRows(), 0);
        EXPECT_EQ(contents(settings()), ini);
        EXPECT_TRUE(launcher->started.isEmpty());
        EXPECT_EQ(d->ModalResult(), mrNone);
        EXPECT_EQ(contents(db->path()), live);
        EXPECT_TRUE(QDir(outside.path()).entryList(QDir::Files).isEmpty());
    }
}

TEST_F(BackupDialog, ThePathAndTheIntervalAreSavedOrTheFailureShown)
{
    for (const bool fails : {true, false}) {
        SCOPED_TRACE(fails ? "refused" : "saved");
        sink->clear();
        auto d = open();
        tovix::testing::typeText(d->path, "/srv/bak/;/mnt/copy/");
        EXPECT_TRUE(d->savepath->isEnabled());
        d->backday->setValue(400); // at most 365
        calls->failWith = fails ? QStringLiteral("连接已断开") : QString();
        QTest::mouseClick(d->savepath, Qt::LeftButton);
        calls->failWith.clear();
        const auto co = db->rows("SELECT BACKPATH, backday FROM sys_co");
        const auto row = co.rows.at(0);
        if (fails) {
            EXPECT_EQ(row[0].toString(), folder());
            EXPECT_EQ(row[1].toInt(), 0);
            EXPECT_EQ(sink->lastText(), QStringLiteral("连接已断开"));
            EXPECT_EQ(sink->messages().back().kind, int(MsgFailure));
        } else {
            EXPECT_EQ(row[0].toString(), "/srv/bak/;/mnt/copy/");
            EXPECT_EQ(row[1].toInt(), 365);
            EXPECT_EQ(sink->lastText(), QStringLiteral("参数已保存!"));
        }
    }
}

TEST_F(BackupDialog, DeletingAHistoryRowKeepsTheFile)
{
    {
        auto d = open();
        backUp(*d);
        backUp(*d);
    }
    for (const bool fails : {true, false}) {
        SCOPED_TRACE(fails ? "refused" : "deleted");
        sink->clear();
        auto d = open();
        ASSERT_EQ(shownHistory(*d), (QStringList{"1", "2"}));
        d->AdoQry_Back->setRecNo(1);
        calls->failWith = fails ? QStringLiteral("连接已断开") : QString();
        QTest::mouseClick(d->delpath, Qt::LeftButton);
        calls->failWith.clear();
        if (fails) {
            EXPECT_EQ(sink->lastText(), QStringLiteral("连接已断开"));
            EXPECT_EQ(historyRows(), 2);
            EXPECT_EQ(shownHistory(*d), (QStringList{"1", "2"}));
        } else {
            EXPECT_TRUE(sink->messages().empty());
            EXPECT_EQ(db->value("SELECT noid FROM sys_back"), "2");
            EXPECT_EQ(shownHistory(*d), QStringList{"2"});
        }
        EXPECT_TRUE(tovix::sql::isEarlierBackup(folder() + kStamp));
    }
}

TEST_F(BackupDialog, BrowsingOpensTheFolderInTheFileBrowser)
{
    auto d = open();
    QTest::mouseClick(d->bsSkinButton1, Qt::LeftButton);
    EXPECT_EQ(opener->opened, QStringList{QFileInfo(bak.path()).canonicalFilePath()});
    tovix::testing::typeText(d->path, "/no/such/folder/");
    QTest::mouseClick(d->bsSkinButton1, Qt::LeftButton);
    EXPECT_EQ(opener->opened.size(), 1);
}

TEST_F(BackupDialog, OpenedFromTheMenuItBacksUpIntoTheTypedFolder)
{
    QTemporaryDir typed;
    setBackPath(folder() + ";" + typed.path() + "/"); // the server allows both folders
    int shown = 0;
    ScopedModalDriver driver([&](TFrm_Base &f) {
        ++shown;
        auto *d = qobject_cast<Tsys_back *>(&f);
        ASSERT_TRUE(d);
        d->ProgramDir = program.path();
        tovix::testing::typeText(d->path, typed.path() + "/");
        QTest::keyClick(d->path, Qt::Key_F2);
        QTest::keyClick(d->path, Qt::Key_Escape);
    });
    tovix::testing::RecordingHost host;
    const Trecord r = moduleRecord(931);
    ProcSys(&r, &host);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(tovix::sql::isEarlierBackup(typed.filePath(kStamp)));
    EXPECT_EQ(db->value("SELECT path FROM sys_back"), typed.path() + "/" + kStamp);
    EXPECT_EQ(sink->lastText(), QStringLiteral("备份完成: ") + typed.path() + "/" + kStamp);
}

// A folder typed without its closing "/" is still the folder: the file goes
// inside it, and the notice names the whole file.
TEST_F(BackupDialog, AFolderWithoutItsSlashGetsTheFileInside)
{
    for (const QString &typed : {bak.path(), bak.path() + "/"}) {
        SCOPED_TRACE(typed.toStdString());
        QFile::remove(bak.filePath(kStamp));
        sink->clear();
        auto d = open();
        d->path->clear();
        tovix::testing::typeText(d->path, typed);
        backUp(*d);
        EXPECT_TRUE(tovix::sql::isEarlierBackup(bak.filePath(kStamp)));
        EXPECT_EQ(db->value("SELECT path FROM sys_back ORDER BY noid DESC"), bak.filePath(kStamp));
        EXPECT_EQ(sink->lastText(), QStringLiteral("备份完成: ") + bak.filePath(kStamp));
    }
}

// The networked edition: the folder typed is one on the server's computer,
// which the client does not see; without its "/" it is still the folder, and
// a folder the server has not is refused by the server's BACKUP, shown.
TEST_F(BackupDialog, TheNetworkedEditionsFolderIsTheServers)
{
    const struct {
        const char *name;
        QString typed, file; // the file written, none when refused
    } cases[] = {
        {"a folder without its slash", bak.path(), bak.filePath(kStamp)},
        {"a folder with its slash", bak.path() + "/", bak.filePath(kStamp)},
        {"no such folder on the server", bak.filePath("none"), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(bak.filePath(kStamp));
        db->run("DELETE FROM sys_back");
        sink->clear();
        auto d = open();
        edition->net = 0;
        U_glo().g_net = 0;
        d->path->clear();
        tovix::testing::typeText(d->path, c.typed);
        backUp(*d);
        edition->net = 1;
        U_glo().g_net = 1;
        if (c.file.isEmpty()) {
            EXPECT_EQ(historyRows(), 0);
            EXPECT_EQ(sink->messages().back().kind, int(MsgFailure));
            EXPECT_TRUE(sink->lastText().contains(bak.filePath("none/") + kStamp)) << sink->lastText().toStdString();
        } else {
            EXPECT_TRUE(tovix::sql::isEarlierBackup(c.file));
            EXPECT_EQ(db->value("SELECT path FROM sys_back"), c.file);
            EXPECT_EQ(sink->lastText(), QStringLiteral("备份完成: ") + c.file);
        }
    }
}

} // namespace
