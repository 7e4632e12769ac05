/*
 * Loads a query's remaining rows one part at a time in the background, behind a status row with a
 * note, a busy bar and a cancel button. start() moves the connection and parts into a shared Run
 * and launches a worker. Each time the form's thread marks the previous part taken, the worker
 * fetches the next kPartRows rows and queues them back through invokeMethod. Every queued callback
 * first checks that run_ is still its Run, so anything from a stopped load is dropped. halt() sets
 * stop, joins the worker and releases the parts; finish() reports the outcome and clears the
 * handlers.
 */
#include "platform/basekit/forms/part_loader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <condition_variable>
#include <mutex>

namespace tovix::basekit {

// What the worker and the form's thread share.
struct PartLoader::Run {
    std::unique_ptr<WorkerConnection> connection;
    std::unique_ptr<QueryParts> parts;
    std::mutex mutex;
    std::condition_variable changed;
    // Set only by halt(); the worker sees it at its next wait, leaves the loop and closes the
    // parts.
    bool stop = false;
    // Starts true so the first part is asked for at once; the worker clears it before each fetch,
    // so at most one part is in flight.
    bool taken = true; // the form has taken the last part handed over
};

PartLoader::PartLoader(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PartsPanel"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    Note = new QLabel(this);
    Note->setObjectName(QStringLiteral("Lab_Parts"));
    Bar = new QProgressBar(this);
    Bar->setObjectName(QStringLiteral("PartsProgress"));
    Bar->setTextVisible(false);
    btn_Cancel = new QPushButton(QStringLiteral("取消"), this);
    btn_Cancel->setObjectName(QStringLiteral("btn_CancelParts"));
    btn_Cancel->setFocusPolicy(Qt::NoFocus);
    row->addWidget(Note);
    row->addWidget(Bar, 1);
    row->addWidget(btn_Cancel);
    connect(btn_Cancel, &QPushButton::clicked, this, [this] { cancel(); });
    // Hidden until start() shows the progress.
    hide();
}

PartLoader::~PartLoader()
{
    // Joins the worker before the members it reaches through this go away; no outcome is reported.
    halt();
}

QString PartLoader::partialText(quint64 loaded)
{
    return QStringLiteral("已取消载入: 只显示了前 %1 行").arg(loaded);
}

void PartLoader::start(std::unique_ptr<WorkerConnection> connection, std::unique_ptr<QueryParts> parts,
                       quint64 loaded, PartHandler onPart, TotalsHandler onTotals, EndHandler onEnd)
{
    // Joins any running worker first: assigning to a joinable std::thread below would terminate
    // the program.
    stop();
    onPart_ = std::move(onPart);
    onTotals_ = std::move(onTotals);
    onEnd_ = std::move(onEnd);
    loaded_ = loaded;
    auto run = std::make_shared<Run>();
    run->connection = std::move(connection);
    run->parts = std::move(parts);
    // run_ is the identity each queued callback compares against; the worker holds its own
    // reference, so the Run outlives a halt() that clears run_.
    run_ = run;
    showProgress();
    worker_ = std::thread([this, run] {
        // Each part is asked for once the form has taken the one before.
        for (;;) {
            {
                std::unique_lock lock(run->mutex);
                run->changed.wait(lock, [&] { return run->stop || run->taken; });
                if (run->stop)
                    break;
                // Cleared under the lock before fetching, so the next pass waits until the form's
                // thread has taken this part.
                run->taken = false;
            }
            if (!run->parts->more()) {
                // The last part has come: the count and totals with it.
                const quint64 rows = run->parts->totalRows();
                // Held by shared_ptr so the queued lambda carries the totals to the form's thread.
                auto totals = std::make_shared<tovix::ResultSet>(run->parts->totals());
                QMetaObject::invokeMethod(this, [this, run, rows, totals] {
                    if (run_ != run)
                        return;
                    if (onTotals_)
                        onTotals_(rows, *totals);
                    // finish() joins this worker, which returns right after queuing this lambda.
                    finish(Outcome::Done, {});
                }, Qt::QueuedConnection);
                return;
            }
            auto part = std::make_shared<tovix::ResultSet>();
            WorkerConnection::Use use(*run->connection);
            if (!run->parts->next(kPartRows, *part)) {
                // Read on the worker thread right after the failed fetch, before the message
                // crosses threads.
                const QString error = lastDataError();
                QMetaObject::invokeMethod(this, [this, run, error] {
                    if (run_ == run)
                        finish(Outcome::Failed, error);
                }, Qt::QueuedConnection);
                return;
            }
            QMetaObject::invokeMethod(this, [this, run, part] {
                if (run_ != run)
                    return;
                // Example: 1000 rows loaded plus a full part of 50000 gives 51000 in the note.
                loaded_ += part->rows.size();
                if (onPart_)
                    onPart_(*part);
                showProgress();
                {
                    // Set only after onPart_ has returned, so the next fetch never overlaps the
                    // form adding rows.
                    std::lock_guard lock(run->mutex);
                    run->taken = true;
                }
                run->changed.notify_all();
            }, Qt::QueuedConnection);
        }
        run->parts->close(); // the rows left go on the server
    });
}

void PartLoader::halt()
{
    if (!run_)
        return;
    // Cleared before the join, so callbacks the worker already queued see a different Run and
    // return.
    const std::shared_ptr<Run> run = std::exchange(run_, nullptr);
    {
        std::lock_guard lock(run->mutex);
        run->stop = true;
    }
    run->changed.notify_all();
    // Waits out a fetch in progress; the worker checks stop only between parts.
    if (worker_.joinable())
        worker_.join();
    run->parts.reset();
}

void PartLoader::stop()
{
    halt();
    hide();
}

void PartLoader::cancel()
{
    if (!run_)
        return;
    halt();
    finish(Outcome::Cancelled, {});
}

void PartLoader::finish(Outcome outcome, const QString &error)
{
    // From a worker callback run_ is still set, so the worker is joined here; cancel() has already
    // cleared it.
    if (run_) {
        halt();
    }
    Bar->hide();
    btn_Cancel->hide();
    switch (outcome) {
    case Outcome::Done:
        hide();
        break;
    case Outcome::Cancelled:
        Note->setText(partialText(loaded_));
        show();
        break;
    case Outcome::Failed:
        Note->setText(QStringLiteral("载入中断: 只显示了前 %1 行").arg(loaded_));
        show();
        break;
    }
    // Handlers are cleared before onEnd runs, so an onEnd that calls start() keeps its fresh
    // handlers.
    const EndHandler onEnd = std::exchange(onEnd_, nullptr);
    onPart_ = nullptr;
    onTotals_ = nullptr;
    if (onEnd)
        onEnd(outcome, error);
}

void PartLoader::showProgress()
{
    // The rows to come are not counted before the last: a busy bar, the rows so far.
    Note->setText(QStringLiteral("正在载入, 已载入 %1 行").arg(loaded_));
    // A 0..0 range makes QProgressBar show its busy indicator.
    Bar->setRange(0, 0);
    Bar->show();
    btn_Cancel->show();
    show();
}

} // namespace tovix::basekit
