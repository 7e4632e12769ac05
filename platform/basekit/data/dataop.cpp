/*
 * Client side of the data service: every query, statement, login and numbering request is built as
 * a Request and sent over a channel. The channel is the calling thread's WorkerConnection when one
 * is installed with WorkerConnection::Use. Otherwise it is the process-wide one, an in-process
 * server connection when g_net is nonzero, else a TCP channel. Failures are kept per thread for
 * lastDataError(). Shared connection state sits in one mutex-guarded Connections object, and
 * g_connectionEpoch is raised whenever the server or the connections change. The file also holds
 * QueryParts for results fetched in parts, duplicate checks on detail rows, and the turning of a
 * ChangeLog into INSERT/UPDATE/DELETE batches.
 */
#include "platform/basekit/data/dataop.h"

#include "platform/basekit/messages.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/u_glo.h"
#include "platform/basekit/utils.h"
#include "platform/dataserver/client.h"
#include "platform/dataserver/inprocess.h"
#include "platform/net/tcp_client.h"

#include <atomic>
#include <map>
#include <mutex>
#include <optional>

namespace tovix::basekit {

namespace {

using dataserver::MessageType;
using dataserver::Request;
using dataserver::Response;
using dataserver::Status;

// The connections of this process. A call shares the ownership of the
// channel it runs on (and an in-process channel that of its server), so a
// reset or a new server on another thread never frees them under the call.
struct Connections {
    // Guards every field below; channels are copied out under it and used after it is released.
    std::mutex mutex;
    std::shared_ptr<dataserver::InProcessServer> server;
    std::shared_ptr<dataserver::Channel> inProcess;
    std::shared_ptr<dataserver::TcpChannel> tcp;
    // The G_DBTCP client the cached tcp channel was built on; a different pointer in the globals
    // makes channel() build a new one.
    net::TcpClient *tcpClient = nullptr;
    // The last login that went through: worker connections log in with it.
    std::optional<Request> login;
};

// Per thread: the heartbeat's failures never replace the text a form reads.
thread_local QString t_lastError;
// The worker connection the calls of this thread go through, if any.
thread_local WorkerConnection *t_worker = nullptr;

Connections &connections()
{
    static Connections c;
    return c;
}

void setLastError(const QString &text)
{
    t_lastError = text;
}

// The channel the edition asks for, or null with the reason in *error.
std::shared_ptr<dataserver::Channel> channel(QString *error)
{
    // In-process mode needs a started server; its channel is made lazily, and its deleter holds
    // the server, so the server outlives the channel even after setTDmServer replaces it.
    Connections &c = connections();
    GlobalState &g = U_glo();
    std::shared_ptr<dataserver::TcpChannel> tcp;
    {
        std::lock_guard lock(c.mutex);
        if (g.g_net != 0) {
            if (!c.server || !c.server->started()) {
                *error = c.server ? c.server->startError() : QStringLiteral("数据服务没有启动");
                return nullptr;
            }
            if (!c.inProcess) {
                std::shared_ptr<dataserver::InProcessServer> server = c.server;
                c.inProcess = std::shared_ptr<dataserver::Channel>(server->connect().release(),
                                                             [server](dataserver::Channel *ch) { delete ch; });
            }
            return c.inProcess;
        }
        // A new TcpChannel is made only when none exists yet or when G_DBTCP now points to another
        // client.
        if (!c.tcp || c.tcpClient != g.G_DBTCP) {
            c.tcp = std::make_shared<dataserver::TcpChannel>(g.G_DBTCP);
            c.tcpClient = g.G_DBTCP;
        }
        tcp = c.tcp;
    }
    // Outside the connections' lock: this waits for a call in progress on the channel.
    if (!g.G_DBTCP)
        tcp->setEndpoint(g.G_Server, quint16(g.G_SocketConnPort)); // no shared client: follow the globals
    return tcp;
}

Response call(Request request)
{
    QString error;
    // A thread with a worker connection never falls back to the shared channel, even when its own
    // channel fails.
    const std::shared_ptr<dataserver::Channel> ch = t_worker ? t_worker->channel(&error) : channel(&error);
    if (!ch)
        return dataserver::answerTo(request, Status::Transport, error);
    return ch->call(std::move(request));
}

quint8 flagBits(bool f1, bool f2, bool f3, bool f4)
{
    // The third flag maps to FlagNoTimeout; the others map to Flag1, Flag2 and Flag4.
    return quint8((f1 ? dataserver::Flag1 : 0) | (f2 ? dataserver::Flag2 : 0) | (f3 ? dataserver::FlagNoTimeout : 0) | (f4 ? dataserver::Flag4 : 0));
}

int runQuery(ResultSet &dataSet, const QString &modId, const QString &sqlText, int timeoutSeconds)
{
    Request q;
    q.type = MessageType::Query;
    q.moduleId = modId;
    q.sql = sqlText;
    q.timeoutSeconds = qMax(0, timeoutSeconds);
    Response a = call(q);
    // On failure dataSet is left as it was and 0 is returned; on success a response without rows
    // gives an empty set.
    if (!a.ok()) {
        setLastError(a.text);
        return 0;
    }
    dataSet = a.rows ? std::move(*a.rows) : ResultSet{};
    return 1;
}

ExecOutcome runExec(const QString &modId, const QString &key, const QString &op, const QString &sqlText,
                    quint16 mark, quint8 flags, int timeoutSeconds)
{
    Request q;
    q.type = MessageType::Exec;
    q.moduleId = modId;
    q.key = key;
    q.operation = op;
    q.sql = sqlText;
    q.mark = mark;
    q.flags = flags;
    q.timeoutSeconds = qMax(0, timeoutSeconds);
    Response a = call(q);
    if (a.ok())
        return ExecOutcome::success();
    // An empty error text is replaced, so callers and lastDataError never see an empty failure.
    // Transport failures are kept apart from statement failures, which carry the server's error
    // number.
    const QString text = a.text.isEmpty() ? QStringLiteral("执行失败") : a.text;
    setLastError(text);
    if (a.status == Status::Transport)
        return ExecOutcome::transport(text);
    return ExecOutcome::failed(text, a.errorNumber);
}

QString valueText(const QVariant &v)
{
    return v.isNull() ? QStringLiteral("(空)") : v.toString();
}

} // namespace

// ------------------------------------------------------------------ connection

namespace {
// Starts at 1 and is atomic, because dataConnectionEpoch reads it without taking the lock.
std::atomic<quint64> g_connectionEpoch{1};
} // namespace

quint64 dataConnectionEpoch() { return g_connectionEpoch.load(); }

dataserver::InProcessServer &createTDmServer(const QString &databasePath)
{
    Connections &c = connections();
    std::lock_guard lock(c.mutex);
    // Only the first call creates a server; later calls return that server whatever path they
    // pass.
    if (!c.server) {
        c.server = std::make_shared<dataserver::InProcessServer>(databasePath);
        ++g_connectionEpoch;
    }
    return *c.server;
}

void setTDmServer(std::unique_ptr<dataserver::InProcessServer> server)
{
    Connections &c = connections();
    std::lock_guard lock(c.mutex);
    // The cached in-process channel is dropped, so the next call connects to the new server. A
    // null server makes channel() report that the service has not started.
    c.inProcess.reset();
    c.server = std::move(server);
    ++g_connectionEpoch;
}

dataserver::InProcessServer *TDmServer()
{
    Connections &c = connections();
    std::lock_guard lock(c.mutex);
    return c.server.get();
}

QString standAloneDatabasePath()
{
    const dataserver::InProcessServer *server = TDmServer();
    return server ? server->databasePath() : QString();
}

// The server is kept, but the saved login is cleared, so worker connections then refuse with "not
// logged in". Only the calling thread's last error is cleared.
void resetDataConnections()
{
    Connections &c = connections();
    std::lock_guard lock(c.mutex);
    c.inProcess.reset();
    c.tcp.reset();
    c.tcpClient = nullptr;
    c.login.reset();
    t_lastError.clear();
    ++g_connectionEpoch;
}

// ------------------------------------------------------------------ worker connections

struct WorkerConnection::State {
    std::mutex mutex;
    std::shared_ptr<dataserver::Channel> channel;
    bool cancelled = false;
};

WorkerConnection::WorkerConnection() : state_(std::make_unique<State>()) {}

WorkerConnection::~WorkerConnection() = default;

// The flag is set and the channel copied under the lock, but the channel is cancelled outside it,
// so a call blocked in the channel does not hold the lock.
void WorkerConnection::cancel()
{
    std::shared_ptr<dataserver::Channel> ch;
    {
        std::lock_guard lock(state_->mutex);
        state_->cancelled = true;
        ch = state_->channel;
    }
    if (ch)
        ch->cancel();
}

bool WorkerConnection::cancelled() const
{
    std::lock_guard lock(state_->mutex);
    return state_->cancelled;
}

// A worker gets a channel of its own rather than the shared one: a new in-process connection, or a
// fresh TcpChannel on G_DBTCP's endpoint or the global server and port. It then replays the saved
// login on that channel.
std::shared_ptr<dataserver::Channel> WorkerConnection::channel(QString *error)
{
    {
        std::lock_guard lock(state_->mutex);
        if (state_->cancelled) {
            *error = dataserver::Channel::cancelledText();
            return nullptr;
        }
        if (state_->channel)
            return state_->channel;
    }
    Connections &c = connections();
    GlobalState &g = U_glo();
    std::shared_ptr<dataserver::Channel> ch;
    std::optional<Request> login;
    {
        std::lock_guard lock(c.mutex);
        login = c.login;
        if (g.g_net != 0) {
            if (!c.server || !c.server->started()) {
                *error = c.server ? c.server->startError() : QStringLiteral("数据服务没有启动");
                return nullptr;
            }
            std::shared_ptr<dataserver::InProcessServer> server = c.server;
            ch = std::shared_ptr<dataserver::Channel>(server->connect().release(), [server](dataserver::Channel *p) { delete p; });
        }
    }
    if (!login) {
        *error = QStringLiteral("未登录:请先登录");
        return nullptr;
    }
    if (!ch) {
        auto tcp = std::make_shared<dataserver::TcpChannel>();
        if (g.G_DBTCP)
            tcp->setEndpoint(g.G_DBTCP->host(), quint16(g.G_DBTCP->port()));
        else
            tcp->setEndpoint(g.G_Server, quint16(g.G_SocketConnPort));
        ch = tcp;
    }
    {
        // A cancel from now on reaches the login and the calls after it.
        std::lock_guard lock(state_->mutex);
        state_->channel = ch;
        // Covers a cancel that arrived between the first check and the storing of the channel.
        if (state_->cancelled)
            ch->cancel();
    }
    const Response a = ch->call(*login);
    // A login that goes through but is not authenticated counts as an expired session; the channel
    // is dropped so the next call starts over.
    if (!a.ok() || !a.authenticated) {
        *error = a.ok() ? QStringLiteral("登录已失效,请重新登录!") : a.text;
        std::lock_guard lock(state_->mutex);
        state_->channel.reset();
        return nullptr;
    }
    return ch;
}

// Restores the previous worker on destruction, so Use objects nest on a thread.
WorkerConnection::Use::Use(WorkerConnection &connection) : previous_(t_worker)
{
    t_worker = &connection;
}

WorkerConnection::Use::~Use()
{
    t_worker = previous_;
}

QString lastDataError()
{
    return t_lastError;
}

// ------------------------------------------------------------------ calls

QueryParts::QueryParts() = default;

QueryParts::~QueryParts()
{
    close();
}

// The channel is kept for the whole fetch, because FetchPart and CloseResult carry no query text
// and must go to the connection that holds the open result.
int QueryParts::open(const QString &modId, const QString &sqlText, int firstRows, ResultSet &part)
{
    close();
    QString error;
    channel_ = t_worker ? t_worker->channel(&error) : channel(&error);
    if (!channel_) {
        setLastError(error);
        return 0;
    }
    Request q;
    q.type = MessageType::Query;
    q.moduleId = modId;
    q.sql = sqlText;
    q.flags = dataserver::FlagInParts;
    // At least one row is asked for, even for zero or negative counts.
    q.partRows = quint32(qMax(1, firstRows));
    Response a = channel_->call(q);
    if (!a.ok()) {
        setLastError(a.text);
        channel_.reset();
        return 0;
    }
    part = a.rows ? std::move(*a.rows) : ResultSet{};
    more_ = a.moreRows;
    // Totals from an earlier query are cleared first, since the server may send them with any
    // later part.
    totalsKnown_ = false;
    totalRows_ = 0;
    totals_ = ResultSet{};
    takeTotals(a);
    return 1;
}

void QueryParts::takeTotals(dataserver::Response &a)
{
    // Totals count only when a total row count came with the part; a part without one keeps the
    // earlier totals.
    if (!a.totalRows)
        return;
    totalsKnown_ = true;
    totalRows_ = *a.totalRows;
    totals_ = a.totals ? std::move(*a.totals) : ResultSet{};
}

int QueryParts::next(int rows, ResultSet &part)
{
    // Fails when open() was never called or succeeded, or after the last part has been read.
    if (!channel_ || !more_) {
        setLastError(QStringLiteral("没有待取的查询结果"));
        return 0;
    }
    Request q;
    q.type = MessageType::FetchPart;
    q.partRows = quint32(qMax(1, rows));
    Response a = channel_->call(q);
    if (!a.ok()) {
        setLastError(a.text);
        // A failed part ends the fetch; the channel is released only by close().
        more_ = false;
        return 0;
    }
    part = a.rows ? std::move(*a.rows) : ResultSet{};
    more_ = a.moreRows;
    takeTotals(a);
    return 1;
}

void QueryParts::close()
{
    // CloseResult is sent only while the server still holds unread rows and the channel is not
    // cancelled.
    if (channel_ && more_ && !channel_->cancelled()) {
        Request q;
        q.type = MessageType::CloseResult;
        (void)channel_->call(q); // a connection that failed has dropped them with itself
    }
    more_ = false;
    channel_.reset();
}

// The extra parameters are ignored, and the query runs with timeout 0.
int opensql(ResultSet &dataSet, const QString &modId, const QString &sqlText, int, int, const QString &, const QString &,
            bool)
{
    return runQuery(dataSet, modId, sqlText, 0);
}

QString ExecSql(const QString &modId, const QString &key, const QString &op, const QString &sqlText, quint16 mark,
                bool flag1, bool flag2, bool flag3, bool flag4)
{
    return runExec(modId, key, op, sqlText, mark, flagBits(flag1, flag2, flag3, flag4), 0).text;
}

QString POSExecSql(const QString &modId, const QString &key, const QString &op, const QString &sqlText, quint16 mark,
                   bool flag1, bool flag2, bool flag3, bool flag4, int timeoutSeconds)
{
    return runExec(modId, key, op, sqlText, mark, flagBits(flag1, flag2, flag3, flag4), timeoutSeconds).text;
}

ExecOutcome execSqlOutcome(const QString &modId, const QString &key, const QString &op, const QString &sqlText,
                           quint16 mark, bool flag1, bool flag2, bool flag3, bool flag4, int timeoutSeconds)
{
    return runExec(modId, key, op, sqlText, mark, flagBits(flag1, flag2, flag3, flag4), timeoutSeconds);
}

int POSOpenSql(ResultSet &dataSet, const QString &modId, const QString &sqlText, int, int, const QString &,
               const QString &, bool, int timeoutSeconds)
{
    return runQuery(dataSet, modId, sqlText, timeoutSeconds);
}

int ThrGetLogin(ResultSet &dataSet, const QString &userCode, const QString &md5, const QString &dbName,
                const QString &adapter)
{
    dataSet = ResultSet{};
    QString error;
    // In in-process mode, a server that did not start is reported as a login row (ERRID 1, ERRMSG
    // the reason) with result 1, so the login screen shows the reason.
    if (U_glo().g_net != 0 && !channel(&error)) {
        // The in-process server did not start: the login row says why.
        dataSet.columns = {{QStringLiteral("ERRID"), tovix::ColumnType::Integer}, {QStringLiteral("ERRMSG"), tovix::ColumnType::Text}};
        dataSet.rows.push_back({qlonglong(1), error});
        return 1;
    }
    Request q;
    q.type = MessageType::Login;
    q.user = userCode;
    q.digest = md5;
    q.database = dbName;
    q.adapter = adapter;
    q.computer = GetLocalName().left(50);
    Response a = call(q);
    if (!a.ok()) {
        setLastError(a.text);
        return 0;
    }
    // Only authenticated logins on the shared connection are saved; worker connections replay this
    // saved login.
    if (a.authenticated && !t_worker) {
        Connections &c = connections();
        std::lock_guard lock(c.mutex);
        c.login = q;
    }
    dataSet = a.rows ? std::move(*a.rows) : ResultSet{};
    return 1;
}

void passwordChanged(const QString &userCode, const QString &digest)
{
    // User codes are compared trimmed and case-insensitively. The new digest reaches the global
    // password, the saved login used by worker replays, and the shared TCP channel.
    const auto same = [&](const QString &user) { return user.trimmed().compare(userCode.trimmed(), Qt::CaseInsensitive) == 0; };
    GlobalState &g = U_glo();
    if (same(g.G_UserId))
        g.G_Pwd = digest;
    std::shared_ptr<dataserver::TcpChannel> tcp;
    {
        Connections &c = connections();
        std::lock_guard lock(c.mutex);
        if (c.login && same(c.login->user))
            c.login->digest = digest;
        tcp = c.tcp;
    }
    if (tcp)
        tcp->renewDigest(userCode, digest);
}

QString getserver(const QString &serverText)
{
    // Keeps only the text before the first comma; for example, "db1, 1433" gives "db1".
    const QString host = serverText.section(QLatin1Char(','), 0, 0).trimmed();
    U_glo().G_Server = host;
    return host;
}

QString GetNOID(const QString &modId, const QString &group, int digits)
{
    Request q;
    q.type = MessageType::NextNumber;
    q.moduleId = modId;
    q.group = group;
    q.digits = digits;
    Response a = call(q);
    if (!a.ok()) {
        setLastError(a.text);
        return {};
    }
    return a.text;
}

QString ExecSqlNumbered(const QString &modId, const QString &group, int digits, const QString &op,
                        const QString &sqlText, QString *number, quint16 mark, bool flag1, bool flag2, bool flag3,
                        bool flag4)
{
    Request q;
    q.type = MessageType::NumberedExec;
    q.moduleId = modId;
    q.group = group;
    q.digits = digits;
    q.operation = op;
    q.sql = sqlText;
    q.mark = mark;
    q.flags = flagBits(flag1, flag2, flag3, flag4);
    Response a = call(q);
    // Success needs both an ok answer and a non-empty number; an ok answer without a number counts
    // as a failure.
    if (a.ok() && !a.text.isEmpty()) {
        *number = a.text;
        return QStringLiteral("Y");
    }
    const QString text = a.text.isEmpty() ? QStringLiteral("执行失败") : a.text;
    setLastError(text);
    return text;
}

// Needs a unique key, since pages follow its ascending order. For example, pageSize 20 and page 3
// take the TOP 20 rows whose key is above the largest of the first 40 keys. A pageSize below 1
// counts as 1, and a page of 1 or less gives the first page.
QString TOPageSql(const QString &keyField, const QString &sqlText, int pageSize, int page)
{
    const int n = qMax(1, pageSize);
    if (page <= 1)
        return QStringLiteral("SELECT TOP %1 * FROM (%2) TOPAGE ORDER BY %3").arg(QString::number(n), sqlText, keyField);
    return QStringLiteral("SELECT TOP %1 * FROM (%2) TOPAGE WHERE %3 > (SELECT MAX(%3) FROM (SELECT TOP %4 %3 FROM (%2) "
                          "TOPAGE1 ORDER BY %3) TOPAGE2) ORDER BY %3")
        .arg(QString::number(n), sqlText, keyField, QString::number(qlonglong(n) * (page - 1)));
}

// ------------------------------------------------------------------ checks

QVariant ResultSetRows::value(int row, const QString &field) const
{
    // A negative row gives a null value.
    return row < 0 ? QVariant() : rs_.value(size_t(row), field);
}

void checkDatamore(const RowAccess &rows, const QString &field, const QString &)
{
    std::map<QString, int> seen; // value -> first row (1-based)
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QVariant v = rows.value(r, field);
        // Values are compared trimmed and uppercased, so " ab" and "AB" clash. Nulls get a marker
        // of their own, so they clash only with other nulls.
        const QString key = v.isNull() ? QStringLiteral("\x01null") : v.toString().trimmed().toUpper();
        auto [it, fresh] = seen.emplace(key, r + 1);
        if (!fresh)
            failWith(QStringLiteral("明细第%1行与第%2行的【%3】重复:%4,不能保存!")
                         .arg(QString::number(r + 1), QString::number(it->second), field, valueText(v)));
    }
}

void checkCoSeng(const RowAccess &rows, const QString &linkField, const QString &itemField)
{
    std::map<std::pair<QString, QString>, int> seen;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QVariant link = rows.value(r, linkField);
        bool isNumber = false;
        const double linkValue = link.toString().trimmed().toDouble(&isNumber);
        // A line whose link is null, not a number or not above zero ("", "abc", "0") refers to no
        // source record and is skipped.
        if (link.isNull() || !isNumber || linkValue <= 0)
            continue; // a free line
        const QString item = rows.value(r, itemField).toString().trimmed();
        if (item.isEmpty())
            failWith(QStringLiteral("明细第%1行引用了源单记录,但没有商品编号!").arg(r + 1));
        // The pair is the trimmed link text and the uppercased item, so the same item may appear
        // under different source records.
        auto [it, fresh] = seen.emplace(std::make_pair(link.toString().trimmed(), item.toUpper()), r + 1);
        if (!fresh)
            failWith(QStringLiteral("明细第%1行与第%2行引用同一源单记录的同一商品:%3,不能保存!").arg(QString::number(r + 1), QString::number(it->second), item));
    }
}

// ------------------------------------------------------------------ writing back

QString changeLogSql(const QString &table, const QString &keyField, const ChangeLog &log, QString *error)
{
    // Returns a null string, with the reason in *error when it is given.
    auto refuse = [error](const QString &why) {
        if (error)
            *error = QStringLiteral("无法保存:") + why;
        return QString();
    };
    if (!isSqlIdentifier(table) || !isSqlIdentifier(keyField))
        return refuse(QStringLiteral("表名 %1 或关键字段名 %2 无效").arg(table, keyField));
    int key = -1;
    // Key matching ignores case, and the loop does not stop, so when two names match, the later
    // field is the key.
    for (size_t i = 0; i < log.fields.size(); ++i)
        if (log.fields[i].compare(keyField, Qt::CaseInsensitive) == 0)
            key = int(i);
    if (key < 0)
        return refuse(QStringLiteral("表 %1 的关键字段 %2 不在数据中").arg(table, keyField));
    // A field the table has (not joined or calculated); a value for one whose
    // name cannot be written is refused, never dropped.
    auto tableField = [&](size_t i) { return log.updatable.empty() || (i < log.updatable.size() && log.updatable[i]); };
    auto at = [](const std::vector<QVariant> &v, size_t i) { return i < v.size() ? v[i] : QVariant(); };
    auto badName = [&](size_t i) { return refuse(QStringLiteral("字段名 %1 无效").arg(log.fields[i])); };
    // A NULL key matches no row: the statement would write nothing.
    auto keyValue = [&](const ChangeLog::Row &row, QString *out) {
        const QVariant v = at(row.oldValues, size_t(key));
        if (v.isNull())
            return false;
        *out = sqlValue(v);
        return true;
    };
    QString out;
    int n = 0;
    for (const ChangeLog::Row &row : log.rows) {
        ++n;
        switch (row.kind) {
        case ChangeLog::Kind::Inserted: {
            QStringList names, values;
            for (size_t i = 0; i < log.fields.size(); ++i) {
                if (!tableField(i))
                    continue;
                const QVariant v = at(row.newValues, i);
                // A field with an unwritable name is skipped in an INSERT only while its value is
                // null; any value for it refuses the whole batch.
                if (!isSqlIdentifier(log.fields[i])) {
                    if (v.isNull())
                        continue;
                    return badName(i);
                }
                names << log.fields[i];
                values << sqlValue(v);
            }
            out += QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);\n").arg(table, names.join(QLatin1Char(',')), values.join(QLatin1Char(',')));
            break;
        }
        case ChangeLog::Kind::Modified: {
            QStringList sets;
            for (size_t i = 0; i < log.fields.size(); ++i) {
                // Only fields flagged as changed are written; a row whose changed list is shorter
                // than the fields leaves the rest untouched.
                if (!tableField(i) || i >= row.changed.size() || !row.changed[i])
                    continue;
                if (!isSqlIdentifier(log.fields[i]))
                    return badName(i);
                sets << log.fields[i] + QLatin1Char('=') + sqlValue(at(row.newValues, i));
            }
            if (sets.isEmpty())
                break; // only joined or calculated fields changed
            QString where;
            if (!keyValue(row, &where))
                return refuse(QStringLiteral("修改的第%1条记录没有关键字段 %2 的值").arg(QString::number(n), keyField));
            out += QStringLiteral("UPDATE %1 SET %2 WHERE %3=%4;\n").arg(table, sets.join(QLatin1Char(',')), keyField, where);
            break;
        }
        case ChangeLog::Kind::Deleted: {
            QString where;
            if (!keyValue(row, &where))
                return refuse(QStringLiteral("删除的第%1条记录没有关键字段 %2 的值").arg(QString::number(n), keyField));
            out += QStringLiteral("DELETE FROM %1 WHERE %2=%3;\n").arg(table, keyField, where);
            break;
        }
        }
    }
    return out;
}

QString ApplyUpdate(const QString &modId, const QString &table, const QString &keyField, const ChangeLog &log)
{
    // Runs the batch through ExecSql with an empty key and operation.
    return ApplyUpdate(table, keyField, log,
                       [&](const QString &batch) { return ExecSql(modId, QString(), QString(), batch); });
}

QString ApplyUpdate(const QString &table, const QString &keyField, const ChangeLog &log,
                    const std::function<QString(const QString &batch)> &exec)
{
    // An empty log succeeds without running anything.
    if (log.rows.empty())
        return QStringLiteral("Y");
    QString error;
    const QString batch = changeLogSql(table, keyField, log, &error);
    QString result;
    if (batch.isNull())
        result = error;
    else if (batch.isEmpty())
        return QStringLiteral("Y"); // only joined or calculated fields changed
    else
        result = exec(batch);
    // Any result other than "Y" is a failure. It is shown with showFailure, with an empty result
    // replaced by a generic message first.
    if (result != QLatin1String("Y")) {
        if (result.isEmpty())
            result = QStringLiteral("保存失败!");
        showFailure(result);
    }
    return result;
}

QString Applyupdatapict(const QByteArray &picture, const QString &table, const QString &keyField, const QString &keyValue,
                        const QString &field)
{
    // Names are checked before being put into the statement. An empty picture stores NULL, and
    // keyValue is quoted with QuotedStr and also passed as the statement's key.
    if (!isSqlIdentifier(table) || !isSqlIdentifier(keyField) || !isSqlIdentifier(field))
        return QStringLiteral("无法保存图片");
    const QString value = picture.isEmpty() ? QStringLiteral("NULL") : sqlValue(picture);
    return ExecSql(QString(), keyValue, QString(),
                   QStringLiteral("UPDATE %1 SET %2=%3 WHERE %4=%5").arg(table, field, value, keyField, QuotedStr(keyValue)));
}

} // namespace tovix::basekit
