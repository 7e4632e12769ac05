#include "platform/dataserver/service.h"
#include "platform/core/clock.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace tovix::dataserver {

DataService::DataService(SessionFactory newSession, ServiceOptions options)
    : newSession_(std::move(newSession)), options_(std::move(options)), log_(options_.log),
      logins_({.delayMs = options_.loginDelayMs, .delayMaxMs = options_.loginDelayMaxMs, .clock = options_.loginClock})
{
    if (!log_)
        log_ = std::make_shared<ServerLog>();
    if (options_.readySessions > 0)
        opener_ = std::thread([this] { openAhead(); });
}

DataService::~DataService()
{
    {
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

int defaultReadySessions()
{
    return std::clamp(int(std::thread::hardware_concurrency()), 4, 16);
}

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
            if (me.woken.wait_for(lock, kWaitForSession, [&me] { return bool(me.session); })) {
                ++lent_;
                return std::move(me.session);
            }
            if (returned_ == seen && opening_ == 0)
                break;
        }
        waiters_.erase(std::find(waiters_.begin(), waiters_.end(), &me));
    }
    ++lent_;
    lock.unlock();
    try {
        return newSession_();
    } catch (...) {
        lock.lock();
        --lent_;
        throw;
    }
}

void DataService::offerLocked(std::unique_ptr<sql::Session> session)
{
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
    if (!session || (waiters_.empty() && int(idle_.size()) >= std::max(options_.readySessions, kMaxIdleSessions))) {
        lock.unlock();
        return; // closed outside the lock
    }
    offerLocked(std::move(session));
}

std::unique_ptr<sql::Session> DataService::openReadySession()
{
    std::unique_ptr<sql::Session> s = newSession_();
    // A first statement makes the engine read the database's schema now
    // rather than in a client's first call.
    s->run(QStringLiteral("SELECT TOP 1 user_id FROM SYS_USER WHERE 1 = 0"));
    return s;
}

void DataService::openAhead()
{
    for (int i = 0; i < options_.readySessions; ++i) {
        {
            std::lock_guard lock(poolMutex_);
            if (stopping_)
                break;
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
    return tovix::now();
}

void DataService::update(quint64 id, const std::function<void(ClientInfo &)> &change)
{
    std::lock_guard lock(clientsMutex_);
    auto it = clients_.find(id);
    if (it == clients_.end())
        return;
    it->second.lastActivity = QDateTime::currentDateTimeUtc(); // no time zone read on every call
    change(it->second);
}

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

} // namespace tovix::dataserver
