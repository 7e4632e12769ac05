#include "platform/dataserver/tcp_server.h"

#include "platform/dataserver/socket_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tovix::dataserver {

namespace {

using Clock = std::chrono::steady_clock;
constexpr Clock::time_point kNever = Clock::time_point::max();
// A call asked to stop is asked again after this long while it runs on (an
// interrupt that comes between two statements is lost).
constexpr std::chrono::milliseconds kInterruptAgain{250};

// Keepalive: the first probe after a minute of silence, then one every 10 s;
// six unanswered probes end a connection whose peer has gone (a till
// switched off) even while it is idle and logged in.
constexpr int kKeepAliveIdleS = 60, kKeepAliveIntervalS = 10, kKeepAliveProbes = 6;
// The share of the frame memory an inflated message first gets; one that
// needs more waits for the whole of its limit.
constexpr qint64 kFirstInflateShare = 64 << 10;
constexpr qint64 kFirstInflateRatio = 16;

int msUntil(Clock::time_point deadline)
{
    if (deadline == kNever)
        return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::clamp<qint64>(left, 0, std::numeric_limits<int>::max()));
}

QString seconds(int ms)
{
    return QString::number(ms / 1000.0);
}

// A share of the frame memory, given back when it goes out of scope.
class Held {
public:
    explicit Held(ByteBudget &budget) : budget_(budget) {}
    ~Held() { budget_.give(bytes_); }
    Held(const Held &) = delete;
    Held &operator=(const Held &) = delete;
    bool take(qint64 n, Clock::time_point deadline)
    {
        if (!budget_.take(n, deadline))
            return false;
        bytes_ += n;
        return true;
    }
    void keep(qint64 n) // gives back all but n
    {
        if (n < bytes_) {
            budget_.give(bytes_ - n);
            bytes_ = n;
        }
    }

private:
    ByteBudget &budget_;
    qint64 bytes_ = 0;
};

} // namespace

// ---------------------------------------------------------------- ByteBudget

qint64 ByteBudget::inUse() const
{
    std::lock_guard lock(mutex_);
    return used_;
}

bool ByteBudget::take(qint64 n, Clock::time_point deadline)
{
    if (n <= 0)
        return true;
    std::unique_lock lock(mutex_);
    if (n > total_)
        return false;
    while (!closed_ && used_ + n > total_) {
        if (deadline == kNever)
            freed_.wait(lock);
        else if (freed_.wait_until(lock, deadline) == std::cv_status::timeout && used_ + n > total_)
            return false;
    }
    if (closed_)
        return false;
    used_ += n;
    return true;
}

void ByteBudget::give(qint64 n)
{
    if (n <= 0)
        return;
    {
        std::lock_guard lock(mutex_);
        used_ -= n;
    }
    freed_.notify_all();
}

void ByteBudget::setClosed(bool closed)
{
    {
        std::lock_guard lock(mutex_);
        closed_ = closed;
    }
    freed_.notify_all();
}

// ---------------------------------------------------------------- TcpServer

TcpServer::TcpServer(DataService &service, TcpServerOptions options)
    : service_(service), options_(std::move(options)), memory_(options_.frameMemoryBytes)
{
}

TcpServer::~TcpServer()
{
    stop();
}

bool TcpServer::start(QString *error)
{
    addrinfo hints{};
    hints.ai_family = options_.bindAddress.isEmpty() ? AF_INET6 : AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo *list = nullptr;
    const QByteArray host = options_.bindAddress.toUtf8();
    const QByteArray port = QByteArray::number(options_.port);
    int rc = ::getaddrinfo(host.isEmpty() ? nullptr : host.constData(), port.constData(), &hints, &list);
    if (rc != 0 && host.isEmpty()) {
        hints.ai_family = AF_INET; // no IPv6 on this machine
        rc = ::getaddrinfo(nullptr, port.constData(), &hints, &list);
    }
    if (rc != 0) {
        *error = QStringLiteral("cannot resolve bind address %1").arg(options_.bindAddress);
        return false;
    }
    QString last;
    for (addrinfo *ai = list; ai && listenFd_ < 0; ai = ai->ai_next) {
        int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0)
            continue;
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (ai->ai_family == AF_INET6) {
            int zero = 0; // IPv4 too, on the one socket
            ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero);
        }
        if (::bind(fd, ai->ai_addr, ai->ai_addrlen) == 0 && ::listen(fd, std::max(256, options_.maxClients)) == 0) {
            listenFd_ = fd;
            break;
        }
        last = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
    }
    ::freeaddrinfo(list);
    if (listenFd_ < 0) {
        *error = QStringLiteral("cannot listen on %1:%2: %3").arg(options_.bindAddress, QString::number(options_.port), last);
        return false;
    }
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr *>(&ss), &len);
    port_ = ss.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6 *>(&ss)->sin6_port)
                                     : ntohs(reinterpret_cast<sockaddr_in *>(&ss)->sin_port);
    if (::pipe2(wakePipe_, O_CLOEXEC) != 0) {
        *error = QStringLiteral("cannot create pipe");
        ::close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    stopping_ = false;
    memory_.setClosed(false);
    acceptThread_ = std::thread([this] { acceptLoop(); });
    service_.log().write(QStringLiteral("listening on %1 port %2")
                             .arg(options_.bindAddress.isEmpty() ? QStringLiteral("all interfaces") : options_.bindAddress,
                                  QString::number(port_)));
    return true;
}

void TcpServer::stop()
{
    if (listenFd_ < 0)
        return;
    stopping_ = true;
    memory_.setClosed(true); // a frame waiting for memory gives up
    char c = 'x';
    [[maybe_unused]] ssize_t w = ::write(wakePipe_[1], &c, 1);
    if (acceptThread_.joinable())
        acceptThread_.join();
    {
        // Waiting readers wake up; a call in progress still sends its answer.
        std::lock_guard lock(connectionsMutex_);
        for (auto &conn : connections_)
            ::shutdown(conn->fd, SHUT_RD);
    }
    // Calls still running after the grace are interrupted (again while they
    // run on); those that run on even so lose their connection, so that no
    // answer waits on a client.
    const auto graceEnd = Clock::now() + std::chrono::milliseconds(std::max(0, options_.stopGraceMs));
    while (!allFinished() && Clock::now() < graceEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!allFinished()) {
        service_.log().write(QStringLiteral("stopping: calls still running are interrupted"));
        const auto interruptEnd = Clock::now() + std::chrono::seconds(3);
        while (!allFinished() && Clock::now() < interruptEnd) {
            {
                std::lock_guard lock(connectionsMutex_);
                for (auto &conn : connections_)
                    if (!conn->done && Clock::now() - conn->interruptedAt >= kInterruptAgain)
                        interruptCall(*conn);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::lock_guard lock(connectionsMutex_);
        for (auto &conn : connections_)
            if (!conn->done)
                ::shutdown(conn->fd, SHUT_RDWR);
    }
    reap(true);
    ::close(listenFd_);
    ::close(wakePipe_[0]);
    ::close(wakePipe_[1]);
    listenFd_ = -1;
    service_.log().write(QStringLiteral("stopped"));
}

void TcpServer::reap(bool all)
{
    std::list<std::unique_ptr<Connection>> finished;
    {
        std::lock_guard lock(connectionsMutex_);
        for (auto it = connections_.begin(); it != connections_.end();) {
            if (all || (*it)->done) {
                finished.push_back(std::move(*it));
                it = connections_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto &c : finished) {
        if (c->thread.joinable())
            c->thread.join();
        ::close(c->fd);
    }
}

// Called with connectionsMutex_ held.
void TcpServer::interruptCall(Connection &c)
{
    c.interruptedAt = Clock::now();
    if (c.session)
        c.session->interrupt();
}

bool TcpServer::allFinished()
{
    std::lock_guard lock(connectionsMutex_);
    return std::all_of(connections_.begin(), connections_.end(), [](const auto &conn) { return bool(conn->done); });
}

void TcpServer::acceptLoop()
{
    std::vector<pollfd> fds;
    std::vector<Connection *> calls;
    while (!stopping_) {
        // Besides new connections, the connections of calls in progress are
        // watched: a call whose client has gone is interrupted, since its
        // answer has nobody to go to (again while it runs on).
        fds.assign({{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}});
        calls.clear();
        bool anyBusy = false;
        {
            std::lock_guard lock(connectionsMutex_);
            const auto now = Clock::now();
            for (auto &conn : connections_) {
                if (!conn->busy || conn->done)
                    continue;
                anyBusy = true;
                if (now - conn->interruptedAt >= kInterruptAgain) {
                    fds.push_back({conn->fd, POLLRDHUP, 0});
                    calls.push_back(conn.get());
                }
            }
        }
        int rc = ::poll(fds.data(), nfds_t(fds.size()), anyBusy ? int(kInterruptAgain.count()) : 1000);
        for (size_t i = 0; i < calls.size(); ++i) {
            if (!(fds[i + 2].revents & (POLLRDHUP | POLLHUP | POLLERR)))
                continue;
            std::lock_guard lock(connectionsMutex_);
            if (calls[i]->busy && !calls[i]->done) {
                if (calls[i]->interruptedAt == Clock::time_point{})
                    service_.log().write(QStringLiteral("%1: client gone during a call, call interrupted")
                                             .arg(net::peerName(calls[i]->fd)));
                interruptCall(*calls[i]);
            }
        }
        reap(false);
        rc -= int(std::count_if(fds.begin() + 2, fds.end(), [](const pollfd &p) { return p.revents != 0; }));
        if (rc <= 0 || stopping_ || (fds[1].revents & POLLIN))
            continue;
        if (!(fds[0].revents & POLLIN))
            continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
            admit(fd);
    }
}

void TcpServer::admit(int fd)
{
    net::setNoDelay(fd);
    net::setKeepAlive(fd, kKeepAliveIdleS, kKeepAliveIntervalS, kKeepAliveProbes);
    const QString address = net::peerAddress(fd);
    std::lock_guard lock(connectionsMutex_);
    int live = 0, pendingHere = 0;
    Connection *oldestPending = nullptr;
    for (const auto &conn : connections_) {
        if (conn->done || conn->evicted)
            continue;
        ++live;
        if (conn->loggedIn)
            continue;
        if (conn->address == address)
            ++pendingHere;
        if (!conn->busy && (!oldestPending || conn->connectedAt < oldestPending->connectedAt))
            oldestPending = conn.get();
    }
    if (options_.maxPendingPerAddress > 0 && pendingHere >= options_.maxPendingPerAddress) {
        service_.log().writeFor(address, QStringLiteral("connection from %1 refused: %2 connections from that address not logged in")
                                 .arg(net::peerName(fd), QString::number(pendingHere)));
        ::close(fd);
        return;
    }
    if (live >= options_.maxClients) {
        // Logged-in tills keep their places: the peer that has waited
        // longest without logging in makes room.
        if (!oldestPending) {
            service_.log().writeFor(
                address, QStringLiteral("connection from %1 refused: %2 clients").arg(net::peerName(fd), QString::number(options_.maxClients)));
            ::close(fd);
            return;
        }
        oldestPending->evicted = true;
        ::shutdown(oldestPending->fd, SHUT_RDWR);
    }
    auto conn = std::make_unique<Connection>();
    conn->fd = fd;
    conn->address = address;
    conn->local = net::peerIsLoopback(fd);
    conn->connectedAt = Clock::now();
    conn->session = service_.open(net::peerName(fd));
    Connection *raw = conn.get();
    connections_.push_back(std::move(conn));
    raw->thread = std::thread([this, raw] { serve(raw); });
}

void TcpServer::serve(Connection *c)
{
    ClientSession &session = *c->session;
    const QString who = QStringLiteral("client %1 %2").arg(QString::number(session.id()), net::peerName(c->fd));
    service_.log().writeFor(c->address, who + QStringLiteral(": connected"));
    const Clock::time_point loginDeadline =
        options_.loginTimeoutMs > 0 ? c->connectedAt + std::chrono::milliseconds(options_.loginTimeoutMs) : kNever;
    const auto frameTime = std::chrono::milliseconds(options_.frameTimeoutMs > 0 ? options_.frameTimeoutMs : 30000);
    QString reason = QStringLiteral("closed by the client");
    auto ended = [&](net::IoResult r, const QString &timeout) {
        if (c->evicted)
            reason = QStringLiteral("not logged in, closed to make room for a new connection");
        else if (stopping_)
            reason = QStringLiteral("server stopping");
        else if (r == net::IoResult::Timeout)
            reason = timeout;
        else if (r == net::IoResult::Error)
            reason = QStringLiteral("connection lost");
    };
    const QString notLoggedIn = QStringLiteral("not logged in within %1 s").arg(seconds(options_.loginTimeoutMs));
    for (;;) {
        const bool in = session.authenticated();
        const FrameLimits limits = in ? FrameLimits{} : kLimitsBeforeLogin;
        // Until it logs in, a peer has its connection only for a while.
        const Clock::time_point waitUntil = in ? kNever : loginDeadline;
        char header[4];
        net::IoResult r = net::readExact(c->fd, header, 1, msUntil(waitUntil));
        if (r != net::IoResult::Ok) {
            ended(r, notLoggedIn);
            break;
        }
        // One deadline for the whole frame, header and body.
        const Clock::time_point frameDeadline = std::min(Clock::now() + frameTime, waitUntil);
        const QString incomplete = frameDeadline == waitUntil ? notLoggedIn : QStringLiteral("incomplete frame");
        r = net::readExact(c->fd, header + 1, 3, msUntil(frameDeadline));
        if (r != net::IoResult::Ok) {
            ended(r, incomplete);
            break;
        }
        quint32 length = 0;
        if (!frameLength(header, &length)) {
            reason = QStringLiteral("frame length %1 refused").arg(qint64(qint32(length)));
            break;
        }
        // Decided before anything is allocated.
        if (length > limits.maxBody) {
            reason = QStringLiteral("frame of %1 bytes before login refused").arg(length);
            break;
        }
        Held held(memory_);
        if (!held.take(length, frameDeadline)) {
            reason = QStringLiteral("no frame memory free for %1 bytes").arg(length);
            break;
        }
        QByteArray body(qsizetype(length), Qt::Uninitialized);
        r = net::readExact(c->fd, body.data(), length, msUntil(frameDeadline));
        if (r != net::IoResult::Ok) {
            reason = QStringLiteral("closed inside a frame");
            ended(r, incomplete);
            break;
        }
        // Most messages inflate to a few times their size: they get a share
        // of the memory for that; the rest wait for all their limit needs.
        const qint64 room = memory_.total() - length;
        const qint64 full = std::min<qint64>(limits.maxMessage, room);
        qint64 share = std::min(full, std::max(kFirstInflateShare, kFirstInflateRatio * length));
        if (!held.take(share, frameDeadline)) {
            reason = QStringLiteral("no frame memory free for %1 bytes").arg(share);
            break;
        }
        FrameLimits within = limits;
        within.maxMessage = quint32(share);
        within.maxCashierText = quint32(std::min<qint64>(limits.maxCashierText, share));
        InboundFrame f = classifyFrame(body, within);
        if (f.overLimit && share < full) {
            if (!held.take(full - share, frameDeadline)) {
                reason = QStringLiteral("no frame memory free for %1 bytes").arg(full);
                break;
            }
            within.maxMessage = quint32(full);
            within.maxCashierText = quint32(std::min<qint64>(limits.maxCashierText, full));
            f = classifyFrame(body, within);
        }
        if (f.kind == InboundFrame::Malformed) {
            reason = (!in && f.overLimit ? QStringLiteral("frame too large before login: ") : QStringLiteral("malformed frame: "))
                     + f.error;
            break;
        }
        held.keep(length + f.payload.size());
        if (f.kind != InboundFrame::Message) {
            session.frame(f);
            continue;
        }
        Request request;
        try {
            request = decodeRequest(f.payload);
        } catch (const ProtocolError &e) {
            reason = QStringLiteral("malformed message: ") + QString::fromLocal8Bit(e.what());
            break;
        }
        // A peer on this host that reads plain answers gets a large one plain.
        const bool plain = c->local && (request.type == MessageType::Query || request.type == MessageType::FetchPart) &&
                           (request.flags & FlagPlainAnswer);
        request.flags &= quint8(~FlagPlainAnswer);
        c->busy = true;
        const Response response = session.handle(request);
        c->loggedIn = session.authenticated();
        c->busy = false;
        // A plain answer's rows go from where the result holds them.
        OutFrame out;
        try {
            out = encodeResponseFrame(response, plain, options_.plainFrameBytes);
        } catch (const ProtocolError &e) {
            out = encodeResponseFrame(answerTo(request, Status::Failed,
                                               QStringLiteral("结果太大,无法传送: ") + QString::fromLocal8Bit(e.what())));
        }
        std::vector<iovec> pieces;
        pieces.reserve(1 + out.rows.pieces() + 2 * out.parts.size());
        out.forEach([&](const char *p, size_t n) { pieces.push_back({const_cast<char *>(p), n}); });
        if (net::writeAll(c->fd, std::move(pieces), options_.sendTimeoutMs) != net::IoResult::Ok) {
            reason = QStringLiteral("answer not delivered");
            ended(net::IoResult::Closed, {});
            break;
        }
    }
    service_.log().writeFor(c->address, who + QStringLiteral(": disconnected (") + reason + QLatin1Char(')'));
    ::shutdown(c->fd, SHUT_RDWR); // the socket is closed by reap() after the join
    std::unique_ptr<ClientSession> closed;
    {
        std::lock_guard lock(connectionsMutex_);
        closed = std::move(c->session);
    }
    closed.reset();
    c->done = true;
}

} // namespace tovix::dataserver
