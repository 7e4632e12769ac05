#pragma once
// The cashier's global data holder: the log pane, the local store TOVIXZ and
// the only road of the cashier's SQL (LocalExec, PosExec, PosOpen), with the
// online/offline state and the heartbeat of the data connection.
#include "platform/core/result_set.h"
#include "platform/core/sql_status.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>

class QTextEdit;

namespace tovix::sql {
class Database;
class Session;
} // namespace tovix::sql
namespace tovix::net {
class TcpClient;
}
namespace tovix::data {
class ClientDataSet;
}

namespace tovix::cashier {

class TThread_Net;

// What PosExec answers a call that needs the server while the till is offline.
QString offlineRefusalText();

// True for a server answer that is a business refusal, never a lost
// connection: a rule of the database (a closed period, stock or count-card
// uses short: 50000), a lock time-out (1222) or a key already taken, such as
// a bill number (2627, 2601).
bool isBusinessRefusal(const tovix::sql::ExecOutcome &answer);

// A local-store failure of PosExec or PosOpen; it reaches the caller (or the
// unexpected-error handler).
class LocalStoreError : public std::runtime_error {
public:
    explicit LocalStoreError(const QString &text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString &text() const { return text_; }

private:
    QString text_;
};

struct HeartbeatOptions {
    std::chrono::milliseconds interval{5000};
    int quietSeconds = 30; // a connected till that used the connection this recently sends none
};

// Non-visual: never shown. One per run; the routines below use the last one made.
class TFrm_Sys_Global : public QWidget {
public:
    // The local store is "TOVIXZ" in programFolder.
    explicit TFrm_Sys_Global(const QString &programFolder, QWidget *parent = nullptr);
    ~TFrm_Sys_Global() override;

    static TFrm_Sys_Global *instance();

    QTextEdit *RichEdit1 = nullptr; // registered as G_SqlTextRich
    tovix::ResultSet AdoQry_Tmp; // the last local query's rows

    // Connects the local store.
    void FormCreate();
    // Connects or disconnects the local store (the repair replaces the file
    // in between). True when the store is in the state asked for.
    bool ConnectStore(bool connect);
    bool storeConnected() const;
    QString storePath() const;
    QString storeError() const; // why the store is not connected

    // --- settings the program sets ---
    void setPosTimeoutSeconds(int seconds); // [POS] NUM3, default 3
    int posTimeoutSeconds() const { return timeoutSeconds_; }

    // --- the routines ---
    // Runs sql in the local store inside a transaction that stays open until
    // a call with commit true. "Y", or "ERROR" after rolling back everything
    // since the transaction began; the error sticks until the commit call,
    // which then answers "ERROR". The commit call answers "Y" when it
    // committed and "" when nothing was open.
    QString LocalExec(const QString &sql, bool commit);
    QString lastLocalError() const { return lastLocalError_; }

    // Runs a batch on the server, or in the local store when offline or
    // forceLocal: "Y", a business refusal or failure text, or the offline
    // refusal for a mustOnline call. A local failure throws LocalStoreError.
    QString PosExec(const QString &modId, const QString &caption, const QString &op, const QString &sql,
                    bool mustOnline, bool flag1, bool flag2, bool forceLocal);

    // Fills dataSet from the server, or from the local store when offline or
    // forceLocal (prepSql and localSql serve the fall-back after a failed
    // server query). Non-zero when rows came; the data set is left as it was
    // otherwise. A local failure throws LocalStoreError.
    int PosOpen(tovix::ResultSet &dataSet, const QString &sql, bool forceLocal = false,
                const QString &prepSql = {}, const QString &localSql = {});
    int PosOpen(tovix::data::ClientDataSet &dataSet, const QString &sql, bool forceLocal = false,
                const QString &prepSql = {}, const QString &localSql = {});

    // ftj := true and the display shows offline.
    void goOffline();
    // The cashier's own choice to work offline: the heartbeat stays silent
    // until the next online login, the data connection is dropped.
    void goOfflineByHand();

    // --- connection state display ---
    // The program's labels: the sink runs on this object's (the user-interface)
    // thread, called directly from it and queued from any other.
    void setConnectionDisplay(std::function<void(bool online)> sink);
    void showConnectionState(bool online);

    // --- the data connection and its heartbeat ---
    // The connected callback: starts the heartbeat once per run.
    void IdTCPClient2Connected();
    // The disconnected callback: shows offline, leaves ftj.
    void IdTCPClient2Disconnected();
    // Hangs both on the client (which must not outlive this holder).
    void watchConnection(tovix::net::TcpClient &client);
    void setHeartbeatOptions(const HeartbeatOptions &options) { heartbeatOptions_ = options; }
    TThread_Net *ThreadNet() const;
    // Asks the heartbeat to end and waits for it.
    void stopHeartbeat();

    // G_JMPTIME := now: the data connection was used.
    void stampActivity();

private:
    void deliverState();
    QString runLocalBatch(const QString &sql);
    void runLocalQuery(const QString &sql);
    void requireStore() const;

    QString programFolder_;
    QString storeError_;
    std::unique_ptr<tovix::sql::Database> store_;
    std::unique_ptr<tovix::sql::Session> session_;
    bool transactionOpen_ = false;
    bool transactionFailed_ = false;
    QString lastLocalError_;
    int timeoutSeconds_ = 3;
    std::function<void(bool)> display_;
    std::atomic<bool> shownOnline_{false};
    HeartbeatOptions heartbeatOptions_;
    mutable std::mutex heartbeatMutex_;
    std::unique_ptr<TThread_Net> heartbeat_;
};

// The routines as the cashier calls them, on TFrm_Sys_Global::instance().
QString LocalExec(const QString &sql, bool commit);
QString PosExec(const QString &modId, const QString &caption, const QString &op, const QString &sql, bool mustOnline,
                bool flag1, bool flag2, bool forceLocal);
int PosOpen(tovix::ResultSet &dataSet, const QString &sql, bool forceLocal = false, const QString &prepSql = {},
            const QString &localSql = {});
int PosOpen(tovix::data::ClientDataSet &dataSet, const QString &sql, bool forceLocal = false,
            const QString &prepSql = {}, const QString &localSql = {});
// G_JMPTIME := now, for the data calls and frames made outside these routines
// (the login's ThrGetLogin, the "Connect" announcement).
void stampDataActivity();

} // namespace tovix::cashier
