#pragma once
// Helpers of the form tests: a recording message sink and an active window.
#include "platform/basekit/forms/data_access.h"
#include "platform/basekit/forms/tests/fixture_db.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "tests/support/qt_printers.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace tovix::basekit::test {

class FormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetGlobals();
        sink = std::make_shared<RecordingSink>();
        oldSink = setMessageSink(sink);
    }
    void TearDown() override { setMessageSink(oldSink); }

    static void activate(QWidget *w)
    {
        w->show();
        w->activateWindow();
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    static void settle() { QCoreApplication::processEvents(); QCoreApplication::processEvents(); }

    std::vector<QString> texts() const
    {
        std::vector<QString> t;
        for (const auto &m : sink->messages())
            t.push_back(m.text);
        return t;
    }

    std::shared_ptr<RecordingSink> sink;
    std::shared_ptr<MessageSink> oldSink;
};

// A form test over a fixture database that the forms' data calls reach;
// the previous data access comes back afterwards.
class DbFormTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        db = std::make_shared<FixtureDb>();
        old = setDataAccess(db);
    }
    void TearDown() override
    {
        setDataAccess(old);
        FormTest::TearDown();
    }

    std::shared_ptr<FixtureDb> db;
    std::shared_ptr<DataAccess> old;
};

} // namespace tovix::basekit::test
