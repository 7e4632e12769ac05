#include "platform/basekit/forms/long_work.h"

#include "platform/basekit/data/dataop.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace tovix::basekit {

namespace {

bool g_busy = false;
QPointer<QWidget> g_window;

// The progress window: Esc, the close box and the cancel button all ask to
// cancel; the window stays until the work has ended.
class ProgressWindow : public QProgressDialog {
public:
    explicit ProgressWindow(QWidget *parent) : QProgressDialog(parent)
    {
        setObjectName(QStringLiteral("LongWorkProgress"));
        setAutoReset(false);
        setAutoClose(false);
        setMinimumDuration(0);
        setWindowModality(Qt::WindowModal);
        setCancelButtonText(QStringLiteral("取消"));
        // The button asks; the window is closed only by the work's end.
        disconnect(this, &QProgressDialog::canceled, this, &QProgressDialog::cancel);
    }
    void reject() override
    {
        if (ended)
            QProgressDialog::reject();
        else
            emit canceled();
    }
    bool ended = false;
};

// What the worker reports, picked up by the window's thread.
class SharedProgress : public LongWork::Progress {
public:
    explicit SharedProgress(WorkerConnection &connection) : connection_(connection) {}
    void setRange(int maximum) override
    {
        std::lock_guard lock(mutex_);
        maximum_ = maximum;
        changed_ = true;
    }
    void setValue(int value) override
    {
        std::lock_guard lock(mutex_);
        value_ = value;
        changed_ = true;
    }
    void setText(const QString &text) override
    {
        std::lock_guard lock(mutex_);
        text_ = text;
        changed_ = true;
    }
    bool cancelled() const override { return connection_.cancelled(); }

    void showOn(QProgressDialog &dialog)
    {
        std::lock_guard lock(mutex_);
        if (!changed_)
            return;
        changed_ = false;
        dialog.setMaximum(maximum_);
        dialog.setValue(maximum_ > 0 ? value_ : 0);
        if (!text_.isNull() && !connection_.cancelled())
            dialog.setLabelText(text_);
    }

private:
    WorkerConnection &connection_;
    std::mutex mutex_;
    int maximum_ = 0, value_ = 0;
    QString text_;
    bool changed_ = false;
};

// How often the window shows the worker's progress and repeats a cancel (a
// cancel that came before its call reached the engine).
constexpr int kTickMs = 100;
// How long the caller waits for the work before the progress shows: as long
// as an ordinary call may hold the window anyway.
constexpr std::chrono::milliseconds kQuietMs{400};

} // namespace

bool LongWork::busy()
{
    return g_busy;
}

QWidget *LongWork::progressWindow()
{
    return g_window;
}

LongWork::Outcome LongWork::run(QWidget *parent, const QString &caption, const std::function<void(Progress &)> &work)
{
    WorkerConnection connection;
    return run(parent, caption, connection, work);
}

LongWork::Outcome LongWork::run(QWidget *parent, const QString &caption, WorkerConnection &connection,
                                const std::function<void(Progress &)> &work)
{
    if (g_busy)
        return Outcome::Busy;
    g_busy = true;
    struct Reset {
        ~Reset()
        {
            g_busy = false;
            g_window = nullptr;
        }
    } reset;

    SharedProgress progress(connection);
    QEventLoop loop;
    std::mutex endMutex;
    std::condition_variable endSignal;
    bool ended = false;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            WorkerConnection::Use use(connection);
            work(progress);
        } catch (...) {
            failure = std::current_exception();
        }
        {
            std::lock_guard lock(endMutex);
            ended = true;
        }
        endSignal.notify_all();
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    // Work that ends as soon as an ordinary call does shows no window; what
    // takes longer goes on behind the progress, the window's events running.
    bool endedSoon = false;
    {
        std::unique_lock lock(endMutex);
        endedSoon = endSignal.wait_for(lock, kQuietMs, [&] { return ended; });
    }
    if (!endedSoon) {
        ProgressWindow window(parent);
        window.setWindowTitle(caption);
        window.setLabelText(caption);
        window.setRange(0, 0);
        g_window = &window;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &window, [&] {
            progress.showOn(window);
            if (connection.cancelled())
                connection.cancel(); // again: the call may not have reached the engine before
        });
        QObject::connect(&window, &QProgressDialog::canceled, &window, [&] {
            if (connection.cancelled())
                return;
            window.setLabelText(QStringLiteral("正在取消..."));
            connection.cancel();
        });
        progress.showOn(window);
        // The window the keys went to: it takes them again after the progress.
        const QPointer<QWidget> active = QApplication::activeWindow() ? QApplication::activeWindow()
                                         : parent                     ? parent->window()
                                                                      : nullptr;
        window.show();
        tick.start(kTickMs);
        loop.exec();
        tick.stop();
        window.ended = true;
        window.hide();
        g_window = nullptr;
        if (active && active->isVisible() &&
            (!QApplication::activeWindow() || QApplication::activeWindow() == &window)) {
            active->activateWindow();
            QApplication::setActiveWindow(active);
        }
    }
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
    return connection.cancelled() ? Outcome::Cancelled : Outcome::Done;
}

} // namespace tovix::basekit
