#pragma once
// The rest of a report's rows, loaded part by part behind a progress in the
// form's status area: a worker thread asks for each part on the connection
// the query left its rows on, and hands it to the form's thread, which adds
// it under the rows shown before the next is asked for. The result's row
// count and totals come with the last part. The cancel button drops the rows
// left on the server and leaves those loaded, with a note that they are
// part of the result.
#include "platform/basekit/data/dataop.h"
#include "platform/core/result_set.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <thread>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tovix::basekit {

class PartLoader : public QWidget {
    Q_OBJECT
public:
    enum class Outcome { Done, Cancelled, Failed };
    using PartHandler = std::function<void(const tovix::ResultSet &part)>;
    // The whole result's rows and its totals (QueryParts::totals()).
    using TotalsHandler = std::function<void(quint64 rows, const tovix::ResultSet &totals)>;
    using EndHandler = std::function<void(Outcome, const QString &error)>;

    // Rows of the first part, shown as soon as the statement has run, and of
    // each further part.
    static constexpr int kFirstRows = 1000;
    static constexpr int kPartRows = 50000;

    explicit PartLoader(QWidget *parent = nullptr);
    ~PartLoader() override;

    // Loads the parts left on parts (a query over connection): onPart gets
    // each on this widget's thread, onTotals the result's count and totals
    // after the last, onEnd the outcome once no more come. loaded rows are
    // counted as shown already. A load running is stopped first.
    void start(std::unique_ptr<WorkerConnection> connection, std::unique_ptr<QueryParts> parts, quint64 loaded,
               PartHandler onPart, TotalsHandler onTotals, EndHandler onEnd);
    // The user's cancel: the rows left are dropped on the server (done when
    // it returns), the loaded ones stay with the note; onEnd hears Cancelled.
    void cancel();
    // Stops as cancel() does, without the note or onEnd (a new load, the
    // form closing).
    void stop();
    bool loading() const { return run_ != nullptr; }
    quint64 loadedRows() const { return loaded_; }

    QProgressBar *Bar = nullptr;
    QLabel *Note = nullptr;
    QPushButton *btn_Cancel = nullptr;

    // The note after a cancel (rows loaded; the rest were never counted).
    static QString partialText(quint64 loaded);

private:
    struct Run;
    void finish(Outcome outcome, const QString &error);
    void halt();
    void showProgress();

    std::shared_ptr<Run> run_;
    std::thread worker_;
    PartHandler onPart_;
    TotalsHandler onTotals_;
    EndHandler onEnd_;
    quint64 loaded_ = 0;
};

} // namespace tovix::basekit
