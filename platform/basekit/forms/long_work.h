#pragma once
// Long work (a report's loading, an import, a synchronisation) behind a
// window-modal progress with a cancel button. The work runs on a worker
// thread whose data calls (opensql, ExecSql, ...) go through a connection of
// its own; the cancel button interrupts the call in progress, in-process or
// on the data server, and fails every call after it. One long work at a
// time: a second one while it runs is refused at once.
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace tovix::basekit {

class WorkerConnection;

class LongWork {
public:
    // What the work tells the progress; called on the worker thread.
    class Progress {
    public:
        virtual ~Progress() = default;
        virtual void setRange(int maximum) = 0; // 0: busy without steps
        virtual void setValue(int value) = 0;
        virtual void setText(const QString &text) = 0;
        // The user cancelled: the data calls fail from now on; work that also
        // does other things stops when it sees this.
        virtual bool cancelled() const = 0;
    };

    enum class Outcome { Done, Cancelled, Busy };

    // Runs work(progress) on a worker thread and returns when it has ended.
    // Work that ends within a moment (as an ordinary call does) shows
    // nothing; longer work goes on behind the progress, window-modal over
    // parent, while the window's events run; after it, the window that had
    // the keys before takes them again. The work must not touch
    // widgets; what it computes, the caller shows after. An exception the
    // work throws is thrown again here.
    static Outcome run(QWidget *parent, const QString &caption, const std::function<void(Progress &)> &work);
    // The same over a connection the caller keeps (rows a query left on it
    // outlive the work); cancelling cancels that connection.
    static Outcome run(QWidget *parent, const QString &caption, WorkerConnection &connection,
                       const std::function<void(Progress &)> &work);

    // True while a long work runs (the busy guard).
    static bool busy();

    // The progress window of the long work that runs, or null (tests).
    static QWidget *progressWindow();
};

} // namespace tovix::basekit
