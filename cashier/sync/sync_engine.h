#pragma once
// The till's synchronisation with the server, without a window: the upload of
// what was recorded offline (shift hand-overs, logins, bills) and the download
// of the master data into the local store in one local transaction.
#include "platform/core/result_set.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace tovix::cashier {

// The calls the synchronisation makes. The real ones go to Basekit's data
// calls and to the till's holder (TFrm_Sys_Global); tests may wrap them.
class SyncCalls {
public:
    virtual ~SyncCalls() = default;
    // A batch on the server ("Y" or the error text).
    virtual QString serverExec(const QString &sql);
    // One bill's batch on the server, with its number and a 5 s time-out.
    virtual QString serverBill(const QString &noid, const QString &sql);
    // A query on the server; false when it was refused.
    virtual bool serverQuery(tovix::ResultSet &rows, const QString &sql);
    // A query in the local store; a failure throws LocalStoreError.
    virtual tovix::ResultSet localQuery(const QString &sql);
    // A batch in the local store as one unit; a failure throws LocalStoreError.
    virtual void localRun(const QString &sql);
    // LocalExec: one transaction over calls until commit.
    virtual QString localExec(const QString &sql, bool commit);
    // Why the last local batch failed.
    virtual QString localErrorText();
};

// The statements of the upload and the local save, one row at a time.
namespace syncsql {
QString d703Staging(const QString &terminal);
QString d703Insert(const tovix::ResultSet &rows, size_t row);
QString d703Close(const QString &terminal);
// Empty for a row without a begin date (it is not sent).
QString loginInsert(const tovix::ResultSet &rows, size_t row);
QString billStaging(const QString &terminal);
// The guarded head and lines of one bill; empty when it has no lines.
QString billBatch(const tovix::ResultSet &head, size_t row, const tovix::ResultSet &lines,
                  const QString &warehouse);
QString billClose(const QString &terminal);
QString itemQuery(const QString &warehouse);
QString unitQuery(const QString &warehouse);
} // namespace syncsql

class SyncEngine {
public:
    SyncEngine(SyncCalls &calls, const QString &warehouseId, const QString &terminalId);

    // Uploads hand-overs, logins and bills. False when a table's upload
    // failed: that table's local rows are kept (and with them every later
    // table's), the server's half-sent rows are replaced on the next run.
    // A bill the server refuses on its own is kept locally and listed in
    // refusedBills(); the others go on.
    bool upload();
    // Downloads the master data and replaces the local copies in one local
    // transaction. False (nothing changed locally) when a query was refused
    // or the local save failed. serverTime() is the server's clock after it.
    bool download();

    // Upload, then download; [POS] DBDATETIME of settingsFile gets the
    // server's time, or the failure note with now. 0, 2000 (upload failed)
    // or 1000 (download failed).
    int run(const QString &settingsFile, const QDateTime &now);

    QString error() const { return error_; }
    QStringList refusedBills() const { return refused_; }
    QDateTime serverTime() const { return serverTime_; }

    // Progress: the gauge (0..100) with its text; the bill being sent.
    std::function<void(int position, const QString &text)> onGauge;
    std::function<void(int index, int count, const QString &noid)> onBill;

private:
    bool uploadHandovers(const tovix::ResultSet &rows);
    bool uploadLogins(const tovix::ResultSet &rows);
    bool uploadBills(const tovix::ResultSet &rows);
    void step();
    void gauge(int position, int a, int b);
    bool fail(const QString &text);

    SyncCalls &calls_;
    QString warehouse_;
    QString terminal_;
    int total_ = 0;
    int done_ = 0;
    QString error_;
    QStringList refused_;
    QDateTime serverTime_;
};

// The progress text of the gauge.
QString syncProgressText(int a, int b);

} // namespace tovix::cashier
