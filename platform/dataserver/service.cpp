/*
 * Serves the data connection's requests on an embedded SQL engine. DataService keeps a pool of
 * engine sessions, the table of connected clients, the login throttle and the lock on number
 * draws; ClientSession handles one connection. A login consumes the nonce of the last Challenge
 * and checks the answer against SYS_USER. Each later Query, Exec, NextNumber or NumberedExec
 * borrows a pooled session through a Lease, rechecks the user at most every userCheckSeconds, and
 * gives the session back after the answer. The file also holds ServerLog and the number-scheme
 * helpers.
 */
#include "platform/dataserver/service.h"

#include "platform/sqltext/sql_literal.h"
#include "platform/text/gbk.h"

#include <QRegularExpression>
#include <openssl/crypto.h>
#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

namespace tovix::data {

using sqltext::isSqlIdentifier;
using sqltext::QuotedStr;

namespace {

// Counter of handed-out document numbers, one row per numbering key. The
// schema files create it (schema/10_tables.sql); databases made before that
// get it on the first GetNOID.
const char *const kNumberTableDdl =
    "CREATE TABLE sys_NOID (NKEY varchar(120) NOT NULL, LASTNO int NOT NULL DEFAULT (0), "
    "CONSTRAINT PK_sys_NOID PRIMARY KEY (NKEY))";

// Longest login field accepted; a longer one is refused as a bad request before any SQL runs.
constexpr int kMaxLoginField = 64;
// A number as @NOID and the counter's key hold it (varchar(120)).
constexpr int kMaxNumberBytes = 120;
// Length kept per field of a "Connect" announcement in the client list.
constexpr int kMaxAnnouncedField = 128;

// Uses the same test as escaped in the log: a value failing it is refused rather than escaped.
bool hasControlCharacter(const QString &s)
{
    for (const QChar c : s)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return true;
    return false;
}

// The result goes unquoted into SQL, so only a number may come out: " 12 " gives "12" and "A1"
// gives "0".
QString moduleNumber(const QString &moduleId)
{
    bool ok = false;
    const int n = moduleId.trimmed().toInt(&ok);
    return QString::number(ok ? n : 0);
}

// The low four flag bits, bit 0 first: flags 5 gives "1010".
QString flagText(quint8 flags)
{
    QString s;
    for (int i = 0; i < 4; ++i)
        s += (flags & (1 << i)) ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

// First row only; a column index of -1 (column not found) or no rows gives an empty string.
QString cellText(const sql::ResultSet &rs, int col)
{
    if (rs.rows.empty() || col < 0)
        return {};
    return rs.rows[0][size_t(col)].toString();
}

// A timeout of 0 leaves the database's default; FlagNoTimeout sets noTimeout.
sql::CallOptions optionsOf(const Request &q)
{
    sql::CallOptions o;
    o.timeoutSeconds = q.timeoutSeconds;
    o.noTimeout = (q.flags & FlagNoTimeout) != 0;
    return o;
}

} // namespace

// ---------------------------------------------------------------- ServerLog

ServerLog::ServerLog(const QString &path)
{
    // An empty path logs to stderr, which the destructor leaves open because own_ stays false.
    if (path.isEmpty()) {
        file_ = stderr;
        return;
    }
    file_ = std::fopen(path.toLocal8Bit().constData(), "a");
    own_ = file_ != nullptr;
}

ServerLog::~ServerLog()
{
    if (own_)
        std::fclose(file_);
}

namespace {

// Addresses whose shares are kept; beyond it, full shares are forgotten, and
// while there are still too many, new addresses share one.
constexpr size_t kMaxShares = 1024;

QString escaped(const QString &line)
{
    QString out;
    out.reserve(qMin<qsizetype>(line.size(), ServerLog::kMaxLine) + 16);
    qsizetype i = 0;
    // Stops at kMaxLine output characters; the rest is only counted in the note added after the
    // loop.
    for (; i < line.size() && out.size() < ServerLog::kMaxLine; ++i) {
        const QChar c = line[i];
        if (c == u'\n')
            out += QLatin1String("\\n");
        else if (c == u'\r')
            out += QLatin1String("\\r");
        else if (c == u'\t')
            out += QLatin1String("\\t");
        else if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    if (i < line.size())
        out += QStringLiteral("...(%1 more characters)").arg(line.size() - i);
    return out;
}

// The address part of "address:port" (IPv6 addresses hold colons too).
QString addressOf(const QString &peer)
{
    const qsizetype colon = peer.lastIndexOf(QLatin1Char(':'));
    return colon > 0 ? peer.left(colon) : peer;
}

} // namespace

QString logField(const QString &text, int max)
{
    return text.size() <= max ? text : text.left(max) + QStringLiteral("...");
}

void ServerLog::write(const QString &line)
{
    put(escaped(line));
}

void ServerLog::writeFor(const QString &peer, const QString &line)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point now = Clock::now();
    QString address = addressOf(peer);
    quint64 dropped = 0;
    {
        std::lock_guard lock(sharesMutex_);
        // At the cap, shares that are full and owe no report are dropped; if none can go, new
        // addresses share one entry.
        if (shares_.size() >= kMaxShares && !shares_.contains(address)) {
            for (auto it = shares_.begin(); it != shares_.end();) {
                const double ms = std::chrono::duration<double, std::milli>(now - it->second.at).count();
                if (it->second.lines + ms / kPeerLineEveryMs >= kPeerBurst && it->second.dropped == 0)
                    it = shares_.erase(it);
                else
                    ++it;
            }
            if (shares_.size() >= kMaxShares)
                address = QStringLiteral("(other addresses)");
        }
        auto [it, added] = shares_.try_emplace(address);
        Share &share = it->second;
        if (added)
            share.at = now;
        const double ms = std::chrono::duration<double, std::milli>(now - share.at).count();
        share.lines = std::min<double>(kPeerBurst, share.lines + ms / kPeerLineEveryMs);
        share.at = now;
        if (share.lines < 1) {
            ++share.dropped;
            return;
        }
        share.lines -= 1;
        dropped = std::exchange(share.dropped, 0);
    }
    if (dropped > 0)
        put(escaped(QStringLiteral("%1 lines of %2 not logged: too many").arg(QString::number(dropped), address)));
    put(escaped(line));
}

void ServerLog::put(const QString &line)
{
    if (!file_)
        return;
    // The timestamp is local time with milliseconds; the lock covers only the write and flush.
    const QByteArray text = (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz "))
                             + line + QLatin1Char('\n'))
                                .toUtf8();
    std::lock_guard lock(mutex_);
    std::fwrite(text.constData(), 1, size_t(text.size()), file_);
    std::fflush(file_);
}

// ---------------------------------------------------------------- numbering

QString numberBase(const NumberScheme &scheme, const QString &group, const QDate &date)
{
    // Classes 1 to 4 build the base from the trimmed prefix and today's date: class 3 with prefix
    // "PO" gives "PO" and four digits of year and month. Every other class, 0 and 5 among them,
    // uses the caller's group instead.
    const QString prefix = scheme.prefix.trimmed();
    switch (scheme.schemeClass) {
    case 1:
        return prefix;
    case 2:
        return prefix + date.toString(QStringLiteral("yy"));
    case 3:
        return prefix + date.toString(QStringLiteral("yyMM"));
    case 4:
        return prefix + date.toString(QStringLiteral("yyMMdd"));
    default:
        return group.trimmed();
    }
}

// The digits the caller asks for win. Otherwise class 5 reads the width from the prefix, and if
// that is still 0 the default fills the document length: with kDocumentNumberLength 12, a base of
// 9 characters gives 3 and a base of 6 gives 4.
int numberWidth(const NumberScheme &scheme, int digits, int baseLength)
{
    int width = digits;
    if (width <= 0 && scheme.schemeClass == 5)
        width = scheme.prefix.trimmed().toInt();
    // Document numbers are keys of at most 12 characters: the default serial
    // is shortened (to 3 digits at least) so prefix, date and serial fit.
    if (width <= 0)
        width = qBound(3, kDocumentNumberLength - baseLength, 4);
    // At most 18 digits, so the serial fits a qlonglong.
    return qBound(1, width, 18);
}

// ---------------------------------------------------------------- DataService

DataService::DataService(SessionFactory newSession, ServiceOptions options)
    : newSession_(std::move(newSession)), options_(std::move(options)), log_(options_.log),
      logins_({.delayMs = options_.loginDelayMs, .delayMaxMs = options_.loginDelayMaxMs, .clock = options_.loginClock})
{
    // Without a log in the options a default ServerLog is made, so log_ is never null.
    if (!log_)
        log_ = std::make_shared<ServerLog>();
    // Sessions are opened ahead on a separate thread, so the constructor does not wait for the
    // engine.
    if (options_.readySessions > 0)
        opener_ = std::thread([this] { openAhead(); });
}

DataService::~DataService()
{
    {
        // openAhead checks stopping_ before each open, so the join waits at most for the session
        // being opened.
        std::lock_guard lock(poolMutex_);
        stopping_ = true;
    }
    if (opener_.joinable())
        opener_.join();
}

// ---------------------------------------------------------------- session pool

namespace {

// A call that finds no session free waits for one to come back (calls are
// short: sooner than opening a new one and reading the schema); when none has
// come back for this long, long calls hold them all and it opens one more.
constexpr auto kWaitForSession = std::chrono::milliseconds(100);
// Sessions kept beyond the ones held ready, after a rush.
constexpr int kMaxIdleSessions = 64;

} // namespace

// hardware_concurrency may return 0 when unknown; the clamp makes that 4.
int defaultReadySessions()
{
    return std::clamp(int(std::thread::hardware_concurrency()), 4, 16);
}

// Takes an idle session first. Otherwise, while sessions are lent or being opened, it queues as a
// waiter; only when none came back during a whole wait and none is being opened does it open a new
// session through the factory.
std::unique_ptr<sql::Session> DataService::borrowSession()
{
    std::unique_lock lock(poolMutex_);
    if (!idle_.empty()) {
        ++lent_;
        std::unique_ptr<sql::Session> s = std::move(idle_.back()); // the most recently used: its caches are warm
        idle_.pop_back();
        return s;
    }
    // Sessions going round (a rush of short calls): wait in line for one; a
    // session given back goes to the call that has waited longest, so no call
    // waits behind later ones. None coming back for a while (long calls hold
    // them all): open one more.
    if (lent_ > 0 || opening_ > 0) {
        SessionWaiter me;
        waiters_.push_back(&me);
        for (;;) {
            const quint64 seen = returned_;
            // The predicate holds once offerLocked has handed this waiter a session; lent_ then
            // counts it for this call.
            if (me.woken.wait_for(lock, kWaitForSession, [&me] { return bool(me.session); })) {
                ++lent_;
                return std::move(me.session);
            }
            // If a session came back during the wait but went to an earlier waiter, returned_ has
            // moved and it waits again; it only gives up after a full quiet interval.
            if (returned_ == seen && opening_ == 0)
                break;
        }
        // Leaving the queue under the lock means no later offerLocked can hand a session to a
        // waiter that has gone.
        waiters_.erase(std::find(waiters_.begin(), waiters_.end(), &me));
    }
    // lent_ is raised before the lock is released, so concurrent callers see a session in flight
    // and wait rather than all opening new ones.
    ++lent_;
    lock.unlock();
    try {
        return newSession_();
    } catch (...) {
        lock.lock();
        // A failed open takes its count back and passes the exception on to handle's catch.
        --lent_;
        throw;
    }
}

// Needs poolMutex_ held. A session goes to the oldest waiter first, so callers are served in the
// order they came.
void DataService::offerLocked(std::unique_ptr<sql::Session> session)
{
    // returned_ counts every handover; a waiter compares it to tell a quiet pool from one whose
    // sessions went to others.
    ++returned_;
    if (waiters_.empty()) {
        idle_.push_back(std::move(session));
        return;
    }
    SessionWaiter *first = waiters_.front();
    waiters_.pop_front();
    first->session = std::move(session);
    first->woken.notify_one();
}

void DataService::giveBack(std::unique_ptr<sql::Session> session)
{
    std::unique_lock lock(poolMutex_);
    --lent_;
    // A null session (dropped after an exception) is only uncounted. With no waiter and at least
    // max(readySessions, 64) sessions idle, a returned session is closed rather than kept.
    if (!session || (waiters_.empty() && int(idle_.size()) >= std::max(options_.readySessions, kMaxIdleSessions))) {
        lock.unlock();
        return; // closed outside the lock
    }
    offerLocked(std::move(session));
}

std::unique_ptr<sql::Session> DataService::openReadySession()
{
    // The factory may throw; openAhead logs that and stops opening ahead.
    std::unique_ptr<sql::Session> s = newSession_();
    // A first statement makes the engine read the database's schema now
    // rather than in a client's first call.
    s->run(QStringLiteral("SELECT TOP 1 user_id FROM SYS_USER WHERE 1 = 0"));
    return s;
}

void DataService::openAhead()
{
    // Opens up to readySessions sessions one by one, each handed straight to a waiter or the idle
    // list.
    for (int i = 0; i < options_.readySessions; ++i) {
        {
            std::lock_guard lock(poolMutex_);
            if (stopping_)
                break;
            // While opening_ is above 0, borrowers wait for this session instead of opening their
            // own.
            ++opening_;
        }
        std::unique_ptr<sql::Session> s;
        try {
            s = openReadySession();
        } catch (const std::exception &e) {
            log_->write(QStringLiteral("cannot open an engine session ahead: ") + QString::fromLocal8Bit(e.what()));
        }
        std::lock_guard lock(poolMutex_);
        --opening_;
        if (!s)
            break; // calls open their own
        offerLocked(std::move(s));
    }
    // Calls waiting for the sessions opened ahead look again.
    std::lock_guard lock(poolMutex_);
    // Waking early makes each waiter without a session recheck: with opening_ now 0 and no session
    // returned, it stops waiting and opens its own.
    for (SessionWaiter *w : waiters_)
        w->woken.notify_one();
}

int DataService::idleSessions() const
{
    std::lock_guard lock(poolMutex_);
    return int(idle_.size());
}

int DataService::sessionsInUse() const
{
    std::lock_guard lock(poolMutex_);
    return lent_;
}

std::unique_ptr<ClientSession> DataService::open(const QString &peer)
{
    // The client is registered before its ClientSession exists; the ClientSession's destructor
    // removes the entry through drop.
    const quint64 id = nextId_++;
    ClientInfo info;
    info.id = id;
    info.peer = peer;
    info.connectedAt = info.lastActivity = QDateTime::currentDateTimeUtc();
    {
        std::lock_guard lock(clientsMutex_);
        clients_[id] = info;
    }
    return std::unique_ptr<ClientSession>(new ClientSession(*this, id, peer));
}

std::vector<ClientInfo> DataService::clients() const
{
    std::lock_guard lock(clientsMutex_);
    std::vector<ClientInfo> list;
    list.reserve(clients_.size());
    for (const auto &[id, info] : clients_)
        list.push_back(info);
    return list;
}

QDateTime DataService::now() const
{
    // options_.now, when set, replaces the system clock for the dates in document numbers.
    return options_.now ? options_.now() : QDateTime::currentDateTime();
}

void DataService::update(quint64 id, const std::function<void(ClientInfo &)> &change)
{
    std::lock_guard lock(clientsMutex_);
    auto it = clients_.find(id);
    if (it == clients_.end())
        return;
    // Every update also marks activity, so an empty change only refreshes lastActivity.
    it->second.lastActivity = QDateTime::currentDateTimeUtc(); // no time zone read on every call
    change(it->second);
}

// Returns -1 when the connection is admitted, or when it is no longer registered. Otherwise it
// returns how many other logged-in connections hold the same user, compared trimmed and
// case-insensitive. With maxPerUser 2 and two such connections it returns 2 and leaves this one
// logged out.
int DataService::admitUser(quint64 id, const QString &user, const QString &computer)
{
    std::lock_guard lock(clientsMutex_);
    const auto self = clients_.find(id);
    if (self == clients_.end())
        return -1;
    if (options_.maxPerUser > 0) {
        int held = 0;
        for (const auto &[other, info] : clients_)
            if (other != id && info.authenticated && info.user.trimmed().compare(user.trimmed(), Qt::CaseInsensitive) == 0)
                ++held;
        if (held >= options_.maxPerUser)
            return held;
    }
    self->second.lastActivity = QDateTime::currentDateTimeUtc();
    self->second.authenticated = true;
    self->second.user = user;
    self->second.computer = computer;
    return -1;
}

void DataService::drop(quint64 id)
{
    std::lock_guard lock(clientsMutex_);
    clients_.erase(id);
}

// Tests for the table with a SELECT and creates it only if that fails. Once it has succeeded,
// numberTableReady_ skips the test for every later call.
bool DataService::ensureNumberTable(sql::Session &session)
{
    // Called with numberMutex_ held.
    if (numberTableReady_)
        return true;
    if (!session.run(QStringLiteral("SELECT TOP 1 NKEY FROM sys_NOID")).ok) {
        const sql::CallResult made = session.run(QString::fromLatin1(kNumberTableDdl));
        if (!made.ok) {
            log_->write(QStringLiteral("cannot create sys_NOID: ") + made.error);
            return false;
        }
    }
    numberTableReady_ = true;
    return true;
}

// ---------------------------------------------------------------- ClientSession

ClientSession::ClientSession(DataService &service, quint64 id, QString peer)
    : service_(service), id_(id), peer_(std::move(peer))
{
}

ClientSession::~ClientSession()
{
    // Removes the client's entry, so the client list holds only live connections.
    service_.drop(id_);
}

sql::Session *ClientSession::session()
{
    // Non-null only while a Lease is held, that is, during a call that needs the database.
    return session_;
}

// sessionMutex_ keeps session_ from being cleared by a finishing Lease while it is interrupted.
// The flag and the throttle's wake end a login that is still waiting for its turn.
void ClientSession::interrupt()
{
    {
        std::lock_guard lock(sessionMutex_);
        if (session_)
            session_->interrupt();
    }
    interrupted_ = true;
    service_.logins_.wake();
}

// The user of this connection is still valid (t=1) in SYS_USER; read again
// at most every userCheckSeconds. A failed read lets the call go on and is
// tried again on the next call.
bool ClientSession::userStillValid()
{
    const auto now = std::chrono::steady_clock::now();
    // Within userCheckSeconds of the last check the user is taken as valid without a query.
    if (now - userCheckedAt_ < std::chrono::seconds(service_.options_.userCheckSeconds))
        return true;
    const sql::CallResult r =
        session()->run(QStringLiteral("SELECT user_id FROM SYS_USER WHERE (t=1) AND user_id=") + QuotedStr(user_));
    if (!r.ok)
        return true;
    userCheckedAt_ = now;
    if (r.rows && !r.rows->rows.empty())
        return true;
    // A removed or disabled user logs the connection out; its next request is answered
    // NotLoggedIn.
    authenticated_ = false;
    service_.update(id_, [](ClientInfo &c) { c.authenticated = false; });
    service_.log().writeFor(peer_, QStringLiteral("client %1 %2: user %3 disabled or deleted, logged out")
                             .arg(QString::number(id_), peer_, user_));
    return false;
}

void ClientSession::frame(const InboundFrame &f)
{
    // A heartbeat only counts; it runs no SQL.
    if (f.kind == InboundFrame::Heartbeat) {
        service_.update(id_, [](ClientInfo &c) { ++c.heartbeats; });
        return;
    }
    if (f.kind != InboundFrame::Announce)
        return;
    // "Connect" fields are stored truncated and logged truncated further by logField.
    if (f.parts.value(0) == QLatin1String("Connect")) {
        // Kept for the client list at a length the announcement needs.
        const auto field = [&](int i) { return f.parts.value(i).left(kMaxAnnouncedField); };
        service_.update(id_, [&](ClientInfo &c) {
            c.announcedUser = field(1);
            c.announcedDatabase = field(2);
            c.tag = field(3);
            c.adapterCipher = field(4);
            c.pos = field(5);
            c.guid = field(6);
        });
        service_.log().writeFor(peer_, QStringLiteral("client %1 %2: Connect %3 %4 %5")
                                 .arg(QString::number(id_), peer_, logField(f.parts.value(1)), logField(f.parts.value(2)),
                                      logField(f.parts.value(6))));
        return;
    }
    // Any other announcement only refreshes the client's activity and is logged as ignored.
    service_.update(id_, [](ClientInfo &) {});
    service_.log().writeFor(peer_, QStringLiteral("client %1 %2: frame \"%3\" ignored").arg(QString::number(id_), peer_, logField(f.parts.value(0), 20)));
}

// The engine session of one call: borrowed from the pool, given back after
// the answer (dropped when the call ended by an exception).
class ClientSession::Lease {
public:
    // If borrowSession throws, the constructor exits and no session is recorded; the destructor
    // does not run.
    explicit Lease(ClientSession &owner) : owner_(owner), session_(owner.service_.borrowSession())
    {
        std::lock_guard lock(owner_.sessionMutex_);
        owner_.session_ = session_.get();
    }
    ~Lease()
    {
        {
            std::lock_guard lock(owner_.sessionMutex_);
            owner_.session_ = nullptr;
        }
        // exceptions_ was taken at construction. More exceptions in flight now means the call is
        // unwinding, so the session may be in an unknown state and is dropped rather than pooled.
        if (std::uncaught_exceptions() > exceptions_)
            session_.reset();
        owner_.service_.giveBack(std::move(session_));
    }
    Lease(const Lease &) = delete;
    Lease &operator=(const Lease &) = delete;

private:
    ClientSession &owner_;
    std::unique_ptr<sql::Session> session_;
    int exceptions_ = std::uncaught_exceptions();
};

Response ClientSession::handle(const Request &q)
{
    service_.update(id_, [](ClientInfo &c) { ++c.requests; });
    try {
        // Only Login and Challenge are served before a successful login.
        if (q.type != MessageType::Login && q.type != MessageType::Challenge && !authenticated_)
            return answerTo(q, Status::NotLoggedIn, QStringLiteral("未登录:请先登录"));
        const auto refusedUser = [&] { return answerTo(q, Status::NotLoggedIn, QStringLiteral("用户已停用或删除,请重新登录")); };
        switch (q.type) {
        case MessageType::Challenge:
            // Each Challenge replaces the previous nonce, so only an answer to the latest one can
            // log in.
            nonce_ = newNonce();
            return answerTo(q, Status::Ok, nonce_);
        case MessageType::Login:
            return login(q);
        case MessageType::Query: {
            // The Lease comes first because the user check runs SQL on the leased session.
            Lease lease(*this);
            return userStillValid() ? query(q) : refusedUser();
        }
        case MessageType::Exec: {
            Lease lease(*this);
            return userStillValid() ? exec(q) : refusedUser();
        }
        case MessageType::NextNumber: {
            Lease lease(*this);
            return userStillValid() ? nextNumber(q) : refusedUser();
        }
        case MessageType::NumberedExec: {
            Lease lease(*this);
            return userStillValid() ? numberedExec(q) : refusedUser();
        }
        default:
            break;
        }
        return answerTo(q, Status::BadRequest, QStringLiteral("unknown request"));
    } catch (const std::exception &e) {
        service_.log().writeFor(peer_, QStringLiteral("client %1: request failed: %2").arg(QString::number(id_), QString::fromLocal8Bit(e.what())));
        // A peer that has not logged in learns nothing of the server's insides.
        return answerTo(q, Status::Failed, authenticated_ ? QString::fromLocal8Bit(e.what()) : QStringLiteral("登录失败"));
    }
}

Response ClientSession::login(const Request &q)
{
    // Logged out first, so a failed or refused login never leaves an earlier login standing.
    authenticated_ = false;
    service_.update(id_, [](ClientInfo &c) { c.authenticated = false; });
    // A challenge answers one login only: a replayed answer meets a new nonce.
    const QString nonce = std::exchange(nonce_, QString());
    for (const QString *field : {&q.user, &q.answer, &q.database, &q.adapter, &q.computer}) {
        if (field->size() > kMaxLoginField)
            return answerTo(q, Status::BadRequest, QStringLiteral("login field too long"));
        // A NUL would cut the statement inside a literal, a newline forge log lines.
        if (hasControlCharacter(*field))
            return answerTo(q, Status::BadRequest, QStringLiteral("登录信息无效"));
    }
    Response a = answerTo(q, Status::Ok, QString());
    a.rows = sql::ResultSet{};
    // An empty user or answer returns Ok with no rows and authenticated false, without taking a
    // throttle turn.
    if (q.user.trimmed().isEmpty() || q.answer.isEmpty())
        return a;

    // Failed logins of this user or from this address slow the next ones down.
    const QString address = peer_.left(peer_.lastIndexOf(QLatin1Char(':')));
    // Two throttle keys: the upper-cased user and the peer's address without its port. Failures of
    // either one delay the next attempt.
    const QStringList keys{QStringLiteral("U") + q.user.trimmed().toUpper(),
                           QStringLiteral("P") + (address.isEmpty() ? peer_ : address)};
    // Reset here; interrupt sets it to end the wait for the turn.
    interrupted_ = false;
    switch (service_.logins_.take(keys, [this] { return interrupted_.load(); })) {
    case LoginThrottle::Turn::Granted:
        break;
    case LoginThrottle::Turn::Interrupted:
        return answerTo(q, Status::Failed, QStringLiteral("登录已中断"));
    case LoginThrottle::Turn::TooLong:
        service_.log().writeFor(peer_, QStringLiteral("client %1 %2: login %3 gave up waiting for its turn")
                                           .arg(QString::number(id_), peer_, q.user.left(20)));
        return answerTo(q, Status::Failed, QStringLiteral("登录尝试过多,请稍后再试"));
    }
    // The turn ends with the attempt; one the check below did not decide
    // (the database failed) changes no count.
    struct TurnEnd {
        LoginThrottle &logins;
        const QStringList &keys;
        bool ended = false;
        int end(LoginThrottle::Outcome outcome)
        {
            ended = true;
            return logins.finish(keys, outcome);
        }
        ~TurnEnd()
        {
            if (!ended)
                logins.finish(keys, LoginThrottle::Outcome::Undecided);
        }
    } turn{service_.logins_, keys};

    Lease lease(*this);
    QString stored;
    // Without a challenge stored stays empty, so the login fails and is logged as " without a
    // challenge".
    if (!nonce.isEmpty()) {
        const sql::CallResult u = session()->run(
            QStringLiteral("SELECT password FROM SYS_USER WHERE (t=1) AND user_id=") + QuotedStr(q.user.trimmed()));
        if (!u.ok) {
            service_.log().writeFor(peer_, QStringLiteral("client %1 %2: login query failed: %3").arg(QString::number(id_), peer_, u.error));
            return answerTo(q, Status::Failed, QStringLiteral("登录失败"));
        }
        // A digest that is empty once trimmed (blanks, tabs) never logs in:
        // the answer's key is the trimmed digest, which anyone can compute.
        if (u.rows && u.rows->rows.size() == 1 && !u.rows->rows[0][0].toString().trimmed().isEmpty()) {
            // loginAnswer yields upper-case hex; the given answer is upper-cased so lower-case hex
            // matches too. CRYPTO_memcmp compares every byte whatever the first difference.
            const QByteArray expected = loginAnswer(u.rows->rows[0][0].toString(), nonce).toLatin1();
            const QByteArray given = q.answer.toUpper().toLatin1();
            if (expected.size() == given.size() && CRYPTO_memcmp(expected.constData(), given.constData(), size_t(given.size())) == 0)
                stored = u.rows->rows[0][0].toString();
        }
    }
    if (!stored.isEmpty()) {
        // The user (valid users only) with the terminal bound to this machine's
        // adapter text, the system parameters and the server's clock.
        const QString text =
            QStringLiteral(
                "SELECT TOP 1 A.user_id, A.user_NAME, A.POS_QS, C.PARAM, C.CI, C.CU, C.CM, "
                "Z.zd_id, Z.zd_name, Z.ck_id, Z.ck_name, Z.db, Z.ZD_T, Z.ZD_KEY, GETDATE() AS serverdate "
                "FROM (SELECT 0 AS I, user_id, user_name, pos_qs FROM SYS_USER WHERE (t=1) AND user_id=%1 AND password=%2) A "
                "LEFT JOIN (SELECT TOP 1 0 AS J, D701.ZD_ID, D701.ZD_NAME, D701.CK_ID, D1007.CK_NAME, D701.DB, "
                "D701.T AS ZD_T, D701.ZD_KEY FROM D701 LEFT JOIN D1007 ON D701.CK_ID = D1007.CK_ID "
                "WHERE D701.ZD_KEY=%3) Z ON A.I = Z.J "
                "LEFT JOIN (SELECT TOP 1 0 AS K, PARAM, CI, CU, CM FROM SYS_CO) C ON A.I = C.K")
                .arg(QuotedStr(q.user.trimmed()), QuotedStr(stored), QuotedStr(q.adapter));
        // The LEFT JOINs on constant keys keep one row for the user even when no terminal matches
        // the adapter or SYS_CO is empty; those columns are then NULL. The password condition
        // repeats the matched digest.
        sql::CallResult r = session()->run(text);
        if (!r.ok) {
            // The engine's text may quote the statement, digest and all: it goes
            // neither to the peer nor, unmasked, to the log.
            QString error = r.error;
            error.replace(stored, QStringLiteral("<digest>"), Qt::CaseInsensitive);
            service_.log().writeFor(peer_, QStringLiteral("client %1 %2: login query failed: %3").arg(QString::number(id_), peer_, error));
            return answerTo(q, Status::Failed, QStringLiteral("登录失败"));
        }
        a.rows = r.rows ? std::move(*r.rows) : sql::ResultSet{};
        // TOP 1 in each subquery already limits the rows; the resize keeps the answer to exactly
        // one row.
        if (a.rows->rows.size() > 1)
            a.rows->rows.resize(1);
    }
    if (!a.rows->rows.empty()) {
        // The throttle counts the attempt as a success even if admitUser refuses it just below.
        turn.end(LoginThrottle::Outcome::Succeeded);
        const QString user = cellText(*a.rows, a.rows->columnIndex(QStringLiteral("user_id")));
        const QString computer = q.computer.isEmpty() ? peer_ : q.computer;
        // One user cannot take every place of the server.
        const int held = service_.admitUser(id_, user, computer);
        // A refused connection stays logged out, because admitUser sets nothing when it returns a
        // count.
        if (held >= 0) {
            service_.log().writeFor(peer_, QStringLiteral("client %1 %2: login %3 from %4 refused: the user holds %5 connections")
                                               .arg(QString::number(id_), peer_, q.user.left(20), q.computer.left(40), QString::number(held)));
            return answerTo(q, Status::Failed,
                            QStringLiteral("用户%1的连接已达上限(%2个),请先退出不用的程序再登录").arg(logField(user, 20), QString::number(held)));
        }
        user_ = user;
        computer_ = computer;
    }
    authenticated_ = !a.rows->rows.empty();
    a.authenticated = authenticated_;
    if (authenticated_) {
        userCheckedAt_ = std::chrono::steady_clock::now();
        service_.log().writeFor(peer_, QStringLiteral("client %1 %2: login %3 from %4 accepted")
                                 .arg(QString::number(id_), peer_, q.user.left(20), q.computer.left(40)));
    } else {
        // finish returns the failures in a row for the keys; delay turns that count into the next
        // attempt's wait, which goes in the log.
        const int failures = turn.end(LoginThrottle::Outcome::Failed);
        service_.log().writeFor(peer_, QStringLiteral("client %1 %2: login %3 from %4 refused%5 (%6 failed in a row, the next waits %7 ms)")
                                 .arg(QString::number(id_), peer_, q.user.left(20), q.computer.left(40),
                                      nonce.isEmpty() ? QStringLiteral(" without a challenge") : QString(),
                                      QString::number(failures), QString::number(service_.logins_.delay(failures).count())));
    }
    return a;
}

Response ClientSession::query(const Request &q)
{
    // The caller's SQL runs as given; callOptions decides only the timeout and whether BACKUP is
    // allowed.
    sql::CallResult r = session()->run(q.sql, callOptions(q));
    if (!r.ok) {
        logError(q, r.error);
        // An empty engine error is replaced by a fixed text, so a failed answer never carries
        // empty text.
        return answerTo(q, Status::Failed, r.error.isEmpty() ? QStringLiteral("查询失败") : r.error);
    }
    Response a = answerTo(q, Status::Ok, QStringLiteral("Y"));
    a.rows = r.rows ? std::move(*r.rows) : sql::ResultSet{};
    return a;
}

// With an operation word, the call becomes one batch with its log row. "UPDATE t SET a=1" becomes
// "UPDATE t SET a=1;\n" followed by the INSERT. The operation word, key and computer are cut to 4,
// 100 and 50 GBK bytes.
QString ClientSession::withOperationLog(const QString &sql, const Request &q, const QString &key) const
{
    QString batch = sql;
    if (!q.operation.isEmpty()) {
        // The operation log row commits or rolls back with the call.
        batch += batch.trimmed().endsWith(QLatin1Char(';')) ? QStringLiteral("\n") : QStringLiteral(";\n");
        batch += QStringLiteral("INSERT INTO sys_LOG_IUD (eid, modid, noid, user_id, computerid, wdatetime) "
                                "VALUES (%1, %2, %3, %4, %5, GETDATE())")
                     .arg(QuotedStr(tovix::text::leftGbk(q.operation, 4)), moduleNumber(q.moduleId), QuotedStr(tovix::text::leftGbk(key, 100)),
                          QuotedStr(user_), QuotedStr(tovix::text::leftGbk(computer_, 50)));
    }
    return batch;
}

Response ClientSession::exec(const Request &q)
{
    // A failed batch writes no operation log row; its error goes to sys_LOG_ERR through logError.
    sql::CallResult r = session()->run(withOperationLog(q.sql, q, q.key), callOptions(q));
    if (r.ok)
        return answerTo(q, Status::Ok, QStringLiteral("Y"));
    const QString error = r.error.isEmpty() ? QStringLiteral("执行失败") : r.error;
    logError(q, error);
    return answerTo(q, Status::Failed, error);
}

// The system menu's backup module (sys_MODUL 931, 数据库备份).
constexpr int kBackupModule = 931;

sql::CallOptions ClientSession::callOptions(const Request &q)
{
    sql::CallOptions o = optionsOf(q);
    // Only a batch that names BACKUP can hold the statement; for one that
    // does, the user (or one of the user's roles) must have the module's
    // read right.
    o.mayBackup = false;
    // Any occurrence of "backup" in any case triggers the rights query, a column name included;
    // the query only decides mayBackup.
    if (q.sql.contains(QLatin1String("backup"), Qt::CaseInsensitive)) {
        const QString user = QuotedStr(user_), module = QString::number(kBackupModule);
        auto reads = [](const QString &t) {
            return QStringLiteral(" AND (") + t + QStringLiteral("READER_ALL='1' OR ") + t + QStringLiteral("READER_BM='1' OR ") + t +
                   QStringLiteral("READER_ME='1')");
        };
        const sql::CallResult r = session()->run(
            QStringLiteral("SELECT 1 AS r FROM sys_USER_LIST WHERE USER_ID=") + user + QStringLiteral(" AND MOD_ID=") + module +
            reads({}) +
            QStringLiteral(" UNION ALL SELECT 1 FROM sys_USER_SP_LIST L INNER JOIN sys_USER_SPA A ON L.SP_ID=A.SP_ID "
                           "WHERE A.USER_ID=") +
            user + QStringLiteral(" AND L.MOD_ID=") + module + reads(QStringLiteral("L.")));
        // Allowed when the user's own rights or any of the user's roles grant one of the three
        // read flags on module 931.
        o.mayBackup = r.ok && r.rows && !r.rows->rows.empty();
    }
    return o;
}

// Writes the failure to sys_LOG_ERR on the call's session. If that write fails, the server log
// records it; with --verbose every failure is logged as well.
void ClientSession::logError(const Request &q, const QString &error)
{
    // Exec and NumberedExec record key, mark and flags; a Query records only "query".
    const QString param = q.type == MessageType::Exec || q.type == MessageType::NumberedExec
                              ? QStringLiteral("key=%1 mark=%2 flags=%3").arg(q.key, QString::number(q.mark), flagText(q.flags))
                              : QStringLiteral("query");
    const QString text = QStringLiteral("INSERT INTO sys_LOG_ERR (errid, modid, user_id, computerid, errdatetime, "
                                        "sqltext, modparam, errormessage) VALUES (%1, %2, %3, %4, GETDATE(), %5, %6, %7)")
                             .arg(QuotedStr(tovix::text::leftGbk(q.operation, 4)), moduleNumber(q.moduleId), QuotedStr(user_),
                                  QuotedStr(tovix::text::leftGbk(computer_, 50)), QuotedStr(q.sql), QuotedStr(param), QuotedStr(error));
    const sql::CallResult r = session()->run(text);
    if (!r.ok)
        service_.log().writeFor(peer_, QStringLiteral("client %1: error log row not written: %2").arg(QString::number(id_), r.error));
    if (service_.options_.logRequests)
        service_.log().writeFor(peer_, QStringLiteral("client %1: module %2 %3 failed: %4").arg(QString::number(id_), logField(q.moduleId, 20), logField(q.operation, 20), error));
}

// Finds the module's numbering scheme and the table and field holding its numbers, builds the base
// and width, then raises the counter in sys_NOID. The new value goes one above both the counter
// and the highest number already in the table.
bool ClientSession::drawNumber(sql::Session &s, const Request &q, QString *number, QString *error)
{
    NumberScheme scheme;
    QString table, field;
    bool isNumber = false;
    // A module id that is not a number skips sys_MODUL: class 0 applies, so the group is the base
    // and the counter key is "MOD" plus the id.
    const int moduleCode = q.moduleId.trimmed().toInt(&isNumber);
    if (isNumber) {
        sql::CallResult r = s.run(QStringLiteral("SELECT AUID_CLASS, AUID_FIRST, TABLENAME, FIELDNAME FROM sys_MODUL "
                                                 "WHERE MOD_ID=%1")
                                      .arg(moduleCode));
        if (!r.ok) {
            *error = r.error;
            return false;
        }
        if (r.rows && !r.rows->rows.empty()) {
            const auto &row = r.rows->rows[0];
            scheme.schemeClass = row[0].toInt();
            scheme.prefix = row[1].toString().trimmed();
            table = row[2].toString().trimmed();
            field = row[3].toString().trimmed();
        }
    }
    if (scheme.schemeClass < 0 || scheme.schemeClass > 5)
        scheme.schemeClass = 0;
    // A number is stored as drawn or not at all: no control character that
    // would cut it, no length a column would cut.
    if (hasControlCharacter(q.group)) {
        *error = QStringLiteral("编号分组含有控制字符");
        return false;
    }
    const QString base = numberBase(scheme, q.group, service_.now().date());
    const int width = numberWidth(scheme, q.digits, base.size());
    // Lengths are in GBK bytes: a base of 116 bytes takes a width of 4 but not 5.
    if (tovix::text::gbkLength(base) + width > kMaxNumberBytes) {
        *error = QStringLiteral("编号太长:最多%1个字节(一个汉字两个字节)").arg(kMaxNumberBytes);
        return false;
    }
    // Characters with a meaning in LIKE patterns or in quotes stop the table scan, and only the
    // counter decides.
    static const QRegularExpression patternCharacters(QStringLiteral("[%_\\[\\]']"));
    const bool scanTable = isSqlIdentifier(table) && isSqlIdentifier(field) && !base.contains(patternCharacters);
    // A table "d301" and base "PO" give the key "D301|PO"; cut to 120 bytes like the column.
    const QString counterKey = tovix::text::leftGbk(
        (isSqlIdentifier(table) ? table.toUpper() : QStringLiteral("MOD") + q.moduleId.trimmed()) + QLatin1Char('|') + base,
        kMaxNumberBytes);

    if (!service_.ensureNumberTable(s)) {
        *error = QStringLiteral("单号计数表不可用");
        return false;
    }
    // Up to 20 tries: each reads the counter and writes it only if it has not changed since.
    for (int attempt = 0; attempt < 20; ++attempt) {
        sql::CallResult cur = s.run(QStringLiteral("SELECT LASTNO FROM sys_NOID WHERE NKEY=%1").arg(QuotedStr(counterKey)));
        if (!cur.ok) {
            *error = cur.error;
            return false;
        }
        const bool haveRow = cur.rows && !cur.rows->rows.empty();
        // A missing row counts as 0, so the first number drawn is 1 unless the table already holds
        // higher ones.
        const qlonglong last = haveRow ? cur.rows->rows[0][0].toLongLong() : 0;
        qlonglong highest = last;
        if (scanTable) {
            // Numbers already in the table (typed by hand or made elsewhere) are
            // skipped. A range on the base lets the key's index find the highest
            // one without reading the table; a code in the range that is not all
            // digits moves the range's top below it.
            QString top = QStringLiteral("<=") + QuotedStr(base + QString(width, QLatin1Char('9')));
            for (int step = 0; step < 20; ++step) {
                sql::CallResult mx = s.run(
                    QStringLiteral("SELECT TOP 1 %1 AS M FROM %2 WHERE %1 >= %3 AND %1 %4 AND %1 LIKE %5 ORDER BY %1 DESC")
                        .arg(field, table, QuotedStr(base + QString(width, QLatin1Char('0'))), top,
                             QuotedStr(base + QString(width, QLatin1Char('_')))));
                if (!mx.ok || !mx.rows || mx.rows->rows.empty())
                    break;
                const QString found = mx.rows->rows[0][0].toString();
                const QString tail = found.mid(base.size());
                bool ok = !tail.isEmpty();
                for (QChar c : tail)
                    ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
                if (ok) {
                    highest = std::max(highest, tail.toLongLong());
                    break;
                }
                // A code such as 'PO12A5' is not all digits; the next step looks below it, for at
                // most 20 steps.
                top = QStringLiteral("<") + QuotedStr(found);
            }
        }
        const qlonglong next = highest + 1;
        // The UPDATE succeeds only while LASTNO still holds the value read. The INSERT fails if
        // another process inserted the key first, since NKEY is the primary key.
        sql::CallResult w =
            haveRow ? s.run(QStringLiteral("UPDATE sys_NOID SET LASTNO=%1 WHERE NKEY=%2 AND LASTNO=%3")
                                .arg(QString::number(next), QuotedStr(counterKey), QString::number(last)))
                    : s.run(QStringLiteral("INSERT INTO sys_NOID (NKEY, LASTNO) VALUES (%1, %2)").arg(QuotedStr(counterKey), QString::number(next)));
        if (w.ok && (!haveRow || w.rowsAffected == 1)) {
            *number = base + QStringLiteral("%1").arg(next, width, 10, QLatin1Char('0'));
            return true;
        }
        // Another server process took this number first: read again.
    }
    *error = QStringLiteral("无法取得新单号");
    return false;
}

Response ClientSession::nextNumber(const Request &q)
{
    // numberMutex_ makes draws in this process one at a time; the counter's check covers other
    // processes.
    std::lock_guard lock(service_.numberMutex_);
    QString number, error;
    if (!drawNumber(*session(), q, &number, &error))
        return answerTo(q, Status::Failed, error);
    return answerTo(q, Status::Ok, number);
}

Response ClientSession::numberedExec(const Request &q)
{
    sql::Session &s = *session();
    Request logged = q;
    auto failed = [&](const QString &text) {
        const QString error = text.isEmpty() ? QStringLiteral("执行失败") : text;
        logError(logged, error);
        return answerTo(q, Status::Failed, error);
    };
    // The answer is the number stored: the batch reads @NOID, never sets it.
    if (sql::assignedVariables(q.sql).contains(QLatin1String("@noid")))
        return failed(QStringLiteral("语句不能给 @NOID 赋值"));
    std::unique_lock lock(service_.numberMutex_);
    // Made before the transaction: no table is created inside one.
    if (!service_.ensureNumberTable(s))
        return failed(QStringLiteral("单号计数表不可用"));
    // The draw and the caller's statements share one transaction: a failed batch rolls back the
    // counter too, and no number is used up.
    const sql::CallResult began = s.beginTransaction();
    if (!began.ok)
        return failed(began.error);
    QString number, error;
    if (!drawNumber(s, q, &number, &error)) {
        s.rollbackTransaction();
        return failed(error);
    }
    // From here the transaction holds the database's write turn; a number
    // drawn elsewhere meanwhile is turned down by the counter's check.
    lock.unlock();
    // The error row of a failed batch then names the number drawn as its key.
    logged.key = number;
    // The batch runs as @NOID's declaration, then the caller's statements, then the operation log
    // row, all inside the open transaction.
    sql::CallResult r = s.run(withOperationLog(numberedBatch(number, q.sql), q, number), callOptions(q));
    if (!r.ok) {
        s.rollbackTransaction();
        return failed(r.error);
    }
    r = s.commitTransaction();
    // A failed commit is answered and logged like any other failure; no rollback is sent.
    if (!r.ok)
        return failed(r.error);
    return answerTo(q, Status::Ok, number);
}


} // namespace tovix::data
