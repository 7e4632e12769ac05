// Long work: the cancel button stops a call that waits in the engine, in
// process and over TCP, and leaves nothing of its batch; a second long work
// while one runs is refused; after the progress the window it stood over
// takes the keys again.
#include "platform/basekit/forms/long_work.h"

#include "platform/basekit/data/dataop.h"
#include "platform/basekit/u_glo.h"
#include "platform/dataserver/service.h"
#include "platform/dataserver/tcp_server.h"
#include "platform/sqlserver/engine.h"
#include "tests/support/form_testing/form_test.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

using namespace tovix::basekit;

namespace {

class LongWorkTest : public tovix::testing::DbFormTest {
protected:
    void TearDown() override
    {
        auto &g = U_glo();
        g.g_net = 1;
        g.G_Server.clear();
        g.G_SocketConnPort = 0;
        DbFormTest::TearDown();
    }
    // Clicks the progress's cancel button as soon as the progress shows.
    void cancelWhenShown()
    {
        canceller.setInterval(10);
        QObject::connect(&canceller, &QTimer::timeout, &canceller, [this] {
            QWidget *w = LongWork::progressWindow();
            if (!w || !w->isVisible())
                return;
            if (auto *button = w->findChild<QPushButton *>()) {
                canceller.stop();
                button->click();
            }
        });
        canceller.start();
    }
    QTimer canceller;
};

TEST_F(LongWorkTest, CancelStopsTheCallInTheEngine)
{
    for (const bool overTcp : {false, true}) {
        SCOPED_TRACE(overTcp ? "over TCP" : "in process");
        std::unique_ptr<tovix::dataserver::DataService> service;
        std::unique_ptr<tovix::dataserver::TcpServer> server;
        if (overTcp) {
            service = std::make_unique<tovix::dataserver::DataService>([this] { return db->database().newSession(); });
            tovix::dataserver::TcpServerOptions t;
            t.bindAddress = QStringLiteral("127.0.0.1");
            t.port = 0;
            server = std::make_unique<tovix::dataserver::TcpServer>(*service, t);
            QString error;
            ASSERT_TRUE(server->start(&error)) << error.toStdString();
            auto &g = U_glo();
            g.g_net = 0; // the worker's own connection goes to this server, logged in as the test
            g.G_Server = QStringLiteral("127.0.0.1");
            g.G_SocketConnPort = server->port();
        }
        // Another session holds the write turn: the work's batch waits for it until cancelled.
        auto holder = db->database().newSession();
        ASSERT_TRUE(holder->beginTransaction().ok);
        ASSERT_TRUE(holder->run(QStringLiteral("insert into D1003 (DW_ID, DW_NAME) values ('H', 'held')")).ok);
        cancelWhenShown();
        QString answer;
        const LongWork::Outcome outcome = LongWork::run(nullptr, QStringLiteral("导入"), [&](LongWork::Progress &p) {
            answer = ExecSql({}, {}, {}, QStringLiteral("insert into D1003 (DW_ID, DW_NAME) values ('Q', 'q')"), 0,
                             false, false, true /* no time-out */, false);
            EXPECT_TRUE(p.cancelled());
            // Later calls of the work fail at once.
            EXPECT_EQ(ExecSql({}, {}, {}, QStringLiteral("delete from D1003")), QStringLiteral("操作已被取消。"));
        });
        if (overTcp) {
            // The server interrupts the call once it sees the connection closed.
            for (int i = 0; i < 500 && service->sessionsInUse() > 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            EXPECT_EQ(service->sessionsInUse(), 0);
        }
        holder->rollbackTransaction();
        EXPECT_EQ(outcome, LongWork::Outcome::Cancelled);
        EXPECT_EQ(answer, QStringLiteral("操作已被取消。"));
        EXPECT_EQ(db->count("select count(*) from D1003 where DW_ID in ('Q', 'H')"), 0);
        EXPECT_FALSE(LongWork::busy());
        server.reset();
        // The program's own connection is untouched.
        U_glo().g_net = 1;
        EXPECT_EQ(ExecSql({}, {}, {}, QStringLiteral("insert into D1003 (DW_ID, DW_NAME) values ('Z', 'z')")),
                  QStringLiteral("Y"));
        db->run("delete from D1003 where DW_ID = 'Z'");
    }
}

TEST_F(LongWorkTest, SecondLongWorkWhileOneRunsIsRefused)
{
    std::atomic<bool> release{false};
    LongWork::Outcome second = LongWork::Outcome::Done;
    bool secondRan = false;
    QTimer::singleShot(0, [&] {
        second = LongWork::run(nullptr, QStringLiteral("同步数据"), [&](LongWork::Progress &) { secondRan = true; });
        release = true;
    });
    const LongWork::Outcome first = LongWork::run(nullptr, QStringLiteral("导入"), [&](LongWork::Progress &) {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    EXPECT_EQ(first, LongWork::Outcome::Done);
    EXPECT_EQ(second, LongWork::Outcome::Busy);
    EXPECT_FALSE(secondRan);
    EXPECT_FALSE(LongWork::busy());
}

// A save pressed at once after a long one reaches the window: the progress
// has given the keys back to the window it stood over.
TEST_F(LongWorkTest, TheWindowUnderTheProgressTakesTheKeysAgain)
{
    QWidget window;
    auto *edit = new QLineEdit(&window);
    auto *save = new QAction(&window);
    save->setShortcut(Qt::Key_F2);
    window.addAction(save);
    int saves = 0;
    QObject::connect(save, &QAction::triggered, &window, [&] { ++saves; });
    activate(&window);
    edit->setFocus();
    // The work ends once the progress has taken the keys.
    std::atomic<bool> release{false};
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        QWidget *progress = LongWork::progressWindow();
        if (progress && progress->isVisible() && QApplication::activeWindow() == progress)
            release = true;
    });
    watch.start(10);
    const LongWork::Outcome outcome = LongWork::run(&window, QStringLiteral("保存"), [&](LongWork::Progress &) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!release && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    watch.stop();
    ASSERT_TRUE(release);
    EXPECT_EQ(outcome, LongWork::Outcome::Done);
    EXPECT_EQ(QApplication::activeWindow(), &window);
    EXPECT_TRUE(edit->hasFocus());
    QTest::keyClick(edit, Qt::Key_F2);
    EXPECT_EQ(saves, 1);
}

TEST_F(LongWorkTest, WorkThatThrowsThrowsOnTheCallersThread)
{
    EXPECT_THROW(LongWork::run(nullptr, QStringLiteral("导入"),
                               [](LongWork::Progress &) { throw std::runtime_error("workbook unreadable"); }),
                 std::runtime_error);
    EXPECT_FALSE(LongWork::busy());
}

} // namespace
