#include "cashier/store/sys_global.h"

#include "platform/core/clock.h"
#include "cashier/store/thread_net.h"
#include "cashier/till/error_log.h"
#include "platform/basekit/data/dataop.h"
#include "platform/basekit/u_glo.h"
#include "platform/data/client_dataset.h"
#include "platform/net/tcp_client.h"
#include "platform/sqlserver/engine.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QTextEdit>
#include <QThread>

namespace tovix::cashier {

using tovix::basekit::U_glo;
using tovix::ResultSet;

namespace {

std::atomic<TFrm_Sys_Global *> g_holder{nullptr};

TFrm_Sys_Global &holder()
{
    TFrm_Sys_Global *h = g_holder.load();
    if (!h)
        throw LocalStoreError(QStringLiteral("系统数据模块没有建立"));
    return *h;
}

const QString kOk = QStringLiteral("Y");
const QString kError = QStringLiteral("ERROR");

} // namespace

QString offlineRefusalText()
{
    return QStringLiteral("网络已断开!\r\n"
                          "1、系统关闭离线功能! 2、本单使用储值支付\r\n"
                          "以前两种情况会造成单据不能成功保存到服务器时，无法自动转成离线保存\r\n"
                          "请于网络连通后再次尝试保存!");
}

bool isBusinessRefusal(const tovix::sql::ExecOutcome &answer)
{
    namespace errnum = tovix::sql::errnum;
    if (answer.status != tovix::sql::CallStatus::Failed)
        return false;
    for (int number : {errnum::kRaised, errnum::kLockTimeout, errnum::kDuplicateKey, errnum::kDuplicateIndexKey})
        if (answer.number == number)
            return true;
    return false;
}

// ------------------------------------------------------------------ the holder

TFrm_Sys_Global::TFrm_Sys_Global(const QString &programFolder, QWidget *parent)
    : QWidget(parent), programFolder_(programFolder)
{
    RichEdit1 = new QTextEdit(this);
    RichEdit1->setProperty("Tag", 100);
    U_glo().G_SqlTextRich = RichEdit1;
    g_holder = this;
    FormCreate();
}

TFrm_Sys_Global::~TFrm_Sys_Global()
{
    stopHeartbeat();
    ConnectStore(false);
    TFrm_Sys_Global *self = this;
    g_holder.compare_exchange_strong(self, nullptr);
    if (U_glo().G_SqlTextRich == RichEdit1)
        U_glo().G_SqlTextRich = nullptr;
}

TFrm_Sys_Global *TFrm_Sys_Global::instance()
{
    return g_holder.load();
}

void TFrm_Sys_Global::FormCreate()
{
    ConnectStore(true);
}

QString TFrm_Sys_Global::storePath() const
{
    return QDir(programFolder_).filePath(QStringLiteral("TOVIXZ"));
}

bool TFrm_Sys_Global::ConnectStore(bool connect)
{
    if (!connect) {
        if (session_ && session_->inTransaction()) {
            session_->rollbackTransaction();
            transactionFailed_ = true; // the commit call must not report success
        }
        session_.reset();
        store_.reset();
        AdoQry_Tmp = ResultSet{};
        storeError_ = QStringLiteral("本地库已断开");
        return true;
    }
    if (session_)
        return true;
    // The store comes with its schema: an empty file made here would only hide
    // a missing store until the first offline sale.
    if (!QFileInfo(storePath()).isFile()) {
        storeError_ = QStringLiteral("本地库文件不存在: %1").arg(QDir::toNativeSeparators(storePath()));
        return false;
    }
    try {
        store_ = tovix::sql::Database::open(storePath());
        session_ = store_->newSession();
        storeError_.clear();
        return true;
    } catch (const std::exception &e) {
        store_.reset();
        storeError_ = QStringLiteral("本地库打不开: %1").arg(QString::fromUtf8(e.what()));
        return false;
    }
}

bool TFrm_Sys_Global::storeConnected() const
{
    return bool(session_);
}

QString TFrm_Sys_Global::storeError() const
{
    return storeError_;
}

void TFrm_Sys_Global::setPosTimeoutSeconds(int seconds)
{
    timeoutSeconds_ = seconds > 0 ? seconds : 3;
}

void TFrm_Sys_Global::stampActivity()
{
    U_glo().G_JMPTIME = tovix::now();
}

void TFrm_Sys_Global::requireStore() const
{
    if (!session_)
        throw LocalStoreError(storeError_.isEmpty() ? QStringLiteral("本地库没有连接") : storeError_);
}

// ------------------------------------------------------------------ LocalExec

QString TFrm_Sys_Global::LocalExec(const QString &sql, bool commit)
{
    if (commit) {
        const bool failed = transactionFailed_;
        const bool open = transactionOpen_;
        transactionFailed_ = false;
        transactionOpen_ = false;
        if (failed) {
            if (session_)
                session_->rollbackTransaction();
            return kError;
        }
        if (!open)
            return QString();
        if (!session_ || !session_->inTransaction()) {
            lastLocalError_ = QStringLiteral("本地库的事务已中断");
            return kError;
        }
        const auto r = session_->commitTransaction();
        if (!r.ok) {
            lastLocalError_ = r.error;
            return kError;
        }
        return kOk;
    }
    if (transactionFailed_)
        return kError; // nothing more runs until the commit call
    auto fail = [this](const QString &text) {
        lastLocalError_ = text;
        if (session_)
            session_->rollbackTransaction();
        transactionOpen_ = false;
        transactionFailed_ = true;
        return kError;
    };
    if (!session_)
        return fail(storeError_.isEmpty() ? QStringLiteral("本地库没有连接") : storeError_);
    if (transactionOpen_ && !session_->inTransaction())
        return fail(QStringLiteral("本地库的事务已中断"));
    if (!transactionOpen_) {
        const auto r = session_->beginTransaction();
        if (!r.ok)
            return fail(r.error);
        transactionOpen_ = true;
    }
    AdoQry_Tmp = ResultSet{};
    const auto r = session_->run(sql);
    if (!r.ok)
        return fail(r.error);
    return kOk;
}

// ------------------------------------------------------------------ PosExec

QString TFrm_Sys_Global::runLocalBatch(const QString &sql)
{
    requireStore();
    // A batch of its own: inside a download's open transaction it would
    // commit or roll back with the download.
    if (session_->inTransaction())
        throw LocalStoreError(QStringLiteral("本地库正在写入下载的数据,本次保存没有执行!"));
    AdoQry_Tmp = ResultSet{};
    const auto r = session_->run(sql);
    if (!r.ok)
        throw LocalStoreError(r.error);
    return kOk;
}

QString TFrm_Sys_Global::PosExec(const QString &modId, const QString &caption, const QString &op, const QString &sql,
                                 bool mustOnline, bool flag1, bool flag2, bool forceLocal)
{
    auto &g = U_glo();
    const bool offline = g.ftj;
    if (mustOnline && offline)
        return offlineRefusalText();
    if (offline || forceLocal)
        return runLocalBatch(sql);
    // The third flag would lift the time-out: a bill must not wait without limit.
    const tovix::sql::ExecOutcome answer =
        tovix::basekit::execSqlOutcome(modId, caption, op, sql, 0xFFFF, flag1, flag2, false, false, timeoutSeconds_);
    if (answer.ok() || isBusinessRefusal(answer)) {
        stampActivity();
        return answer.text;
    }
    if (g.g_net == 1)
        return answer.text;
    goOffline();
    if (mustOnline)
        return offlineRefusalText();
    return runLocalBatch(sql);
}

// ------------------------------------------------------------------ PosOpen

void TFrm_Sys_Global::runLocalQuery(const QString &sql)
{
    requireStore();
    AdoQry_Tmp = ResultSet{};
    auto r = session_->run(sql);
    if (!r.ok)
        throw LocalStoreError(r.error);
    AdoQry_Tmp = r.rows ? std::move(*r.rows) : ResultSet{};
}

int TFrm_Sys_Global::PosOpen(ResultSet &dataSet, const QString &sql, bool forceLocal, const QString &prepSql,
                             const QString &localSql)
{
    auto &g = U_glo();
    if (g.ftj || forceLocal) {
        runLocalQuery(sql);
        dataSet = AdoQry_Tmp;
        return 1;
    }
    ResultSet rows;
    if (tovix::basekit::POSOpenSql(rows, QStringLiteral("719"), sql, 0, 0, QString(), QString(), true, timeoutSeconds_)) {
        stampActivity();
        dataSet = std::move(rows);
        return 1;
    }
    if (g.g_net == 1)
        return 0;
    goOffline();
    if (!prepSql.isEmpty())
        PosExec(QStringLiteral("711"), QString(), QString(), prepSql, false, false, false, true);
    runLocalQuery(localSql.isEmpty() ? sql : localSql);
    dataSet = AdoQry_Tmp;
    return 1;
}

int TFrm_Sys_Global::PosOpen(tovix::data::ClientDataSet &dataSet, const QString &sql, bool forceLocal,
                             const QString &prepSql, const QString &localSql)
{
    ResultSet rows;
    if (!PosOpen(rows, sql, forceLocal, prepSql, localSql))
        return 0;
    dataSet.loadFromResultSet(rows);
    return 1;
}

// ------------------------------------------------------------------ state

void TFrm_Sys_Global::goOffline()
{
    U_glo().ftj = true;
    showConnectionState(false);
}

void TFrm_Sys_Global::goOfflineByHand()
{
    auto &g = U_glo();
    g.ftjlogin = false;
    if (tovix::net::TcpClient *client = g.G_DBTCP) {
        std::lock_guard lock(client->lock());
        client->disconnect();
    }
    goOffline();
}

void TFrm_Sys_Global::setConnectionDisplay(std::function<void(bool online)> sink)
{
    display_ = std::move(sink);
}

void TFrm_Sys_Global::showConnectionState(bool online)
{
    shownOnline_ = online;
    if (QThread::currentThread() == thread())
        deliverState();
    else
        QMetaObject::invokeMethod(this, [this] { deliverState(); }, Qt::QueuedConnection);
}

void TFrm_Sys_Global::deliverState()
{
    // the latest state wins over changes queued before it
    if (display_)
        display_(shownOnline_.load());
}

void TFrm_Sys_Global::IdTCPClient2Connected()
{
    std::lock_guard lock(heartbeatMutex_);
    if (heartbeat_)
        return;
    heartbeat_ = std::make_unique<TThread_Net>(
        heartbeatOptions_, [this](bool online) { showConnectionState(online); },
        [this](const QString &why) { appendErrorLog(programFolder_, tovix::now(), why); });
    heartbeat_->start();
}

void TFrm_Sys_Global::IdTCPClient2Disconnected()
{
    showConnectionState(false);
}

void TFrm_Sys_Global::watchConnection(tovix::net::TcpClient &client)
{
    client.setOnConnected([this] { IdTCPClient2Connected(); });
    client.setOnDisconnected([this] { IdTCPClient2Disconnected(); });
}

TThread_Net *TFrm_Sys_Global::ThreadNet() const
{
    std::lock_guard lock(heartbeatMutex_);
    return heartbeat_.get();
}

void TFrm_Sys_Global::stopHeartbeat()
{
    TThread_Net *t = ThreadNet();
    if (!t)
        return;
    t->Terminate();
    t->waitFor();
}

// ------------------------------------------------------------------ globals

QString LocalExec(const QString &sql, bool commit)
{
    return holder().LocalExec(sql, commit);
}

QString PosExec(const QString &modId, const QString &caption, const QString &op, const QString &sql, bool mustOnline,
                bool flag1, bool flag2, bool forceLocal)
{
    return holder().PosExec(modId, caption, op, sql, mustOnline, flag1, flag2, forceLocal);
}

int PosOpen(ResultSet &dataSet, const QString &sql, bool forceLocal, const QString &prepSql, const QString &localSql)
{
    return holder().PosOpen(dataSet, sql, forceLocal, prepSql, localSql);
}

int PosOpen(tovix::data::ClientDataSet &dataSet, const QString &sql, bool forceLocal, const QString &prepSql,
            const QString &localSql)
{
    return holder().PosOpen(dataSet, sql, forceLocal, prepSql, localSql);
}

void stampDataActivity()
{
    if (TFrm_Sys_Global *h = TFrm_Sys_Global::instance())
        h->stampActivity();
    else
        U_glo().G_JMPTIME = tovix::now();
}

} // namespace tovix::cashier
