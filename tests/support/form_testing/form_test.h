#pragma once
// Bases of the form tests: a recording message sink, fresh login globals, and
// (DbFormTest) a database from the real schema that the forms' data calls
// reach through the in-process data server, the calls recorded.
#include "platform/basekit/forms/base_form.h"
#include "platform/basekit/forms/data_access.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "tests/support/form_testing/module_host.h"
#include "tests/support/form_testing/recording_access.h"
#include "tests/support/form_testing/test_database.h"
#include "tests/support/qt_printers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace tovix::testing {

using tovix::basekit::ScopedModalDriver; // answers a form's ShowModal from the test

// The forms' per-user file in the program folder made this process's own
// (the other tests of the program run beside it); returns its path for the
// test to remove.
inline QString ownUserFile()
{
    tovix::basekit::U_glo().G_inifielname =
        QStringLiteral("tovix-user-") + QString::number(QCoreApplication::applicationPid());
    return QDir(QCoreApplication::applicationDirPath()).filePath(tovix::basekit::U_glo().G_inifielname);
}

// Whether an edit shows its whole text: the text fits inside its frame and
// margins.
bool shownWhole(const QLineEdit *e);

class FormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tovix::basekit::resetGlobals();
        sink = std::make_shared<tovix::basekit::RecordingSink>();
        oldSink = tovix::basekit::setMessageSink(sink);
    }
    void TearDown() override { tovix::basekit::setMessageSink(oldSink); }

    // Shows the window and waits until it is the active one, as a user's
    // window is (keys go to it).
    static void activate(QWidget *w)
    {
        w->show();
        w->activateWindow();
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    // Lets posted events (focus changes, deferred checks) run.
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    std::vector<QString> texts() const
    {
        std::vector<QString> t;
        for (const auto &m : sink->messages())
            t.push_back(m.text);
        return t;
    }

    std::shared_ptr<tovix::basekit::RecordingSink> sink;
    std::shared_ptr<tovix::basekit::MessageSink> oldSink;
};

// A form test on its own database; the forms' data object records the calls
// (calls->execs, calls->queries) and can refuse batches (calls->failWith).
class DbFormTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        db = std::make_unique<TestDatabase>();
        calls = std::make_shared<RecordingDataAccess>();
        oldAccess = tovix::basekit::setDataAccess(calls);
    }
    void TearDown() override
    {
        tovix::basekit::setDataAccess(oldAccess);
        db.reset();
        FormTest::TearDown();
    }

    std::unique_ptr<TestDatabase> db;
    std::shared_ptr<RecordingDataAccess> calls;
    std::shared_ptr<tovix::basekit::DataAccess> oldAccess;
};

// A form test on its own database that opens the modules of one library's
// entry in a host of its own.
template <tovix::basekit::ModuleEntry Entry>
class ModuleFormTest : public DbFormTest {
protected:
    void SetUp() override
    {
        DbFormTest::SetUp();
        userFile = ownUserFile();
    }
    void TearDown() override
    {
        host.reset();
        QFile::remove(userFile);
        DbFormTest::TearDown();
    }

    // Opens the module in a new host as the host program does (see the free
    // function openHosted).
    template <class Form>
    Form *openHosted(int code, const QString &rights = kAllRights, const tovix::basekit::ModalDriver &answer = {})
    {
        host = std::make_unique<RecordingHost>();
        return tovix::testing::openHosted<Form>(Entry, *host, code, rights, answer);
    }

    std::unique_ptr<RecordingHost> host;
    QString userFile;
};

} // namespace tovix::testing
