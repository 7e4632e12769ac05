#include "platform/dataserver/socket_io.h"

#include <algorithm>
#include <arpa/inet.h>
#include <climits>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tovix::dataserver::net {

namespace {

using Clock = std::chrono::steady_clock;

int remainingMs(Clock::time_point deadline, bool unlimited)
{
    if (unlimited)
        return -1;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : int(left);
}

IoResult waitFor(int fd, short events, Clock::time_point deadline, bool unlimited)
{
    for (;;) {
        pollfd p{fd, events, 0};
        int ms = remainingMs(deadline, unlimited);
        int rc = ::poll(&p, 1, ms);
        if (rc > 0)
            return IoResult::Ok;
        if (rc == 0)
            return IoResult::Timeout;
        if (errno != EINTR)
            return IoResult::Error;
    }
}

} // namespace

IoResult readExact(int fd, char *buf, size_t n, int timeoutMs)
{
    const bool unlimited = timeoutMs < 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(unlimited ? 0 : timeoutMs);
    size_t got = 0;
    while (got < n) {
        if (!unlimited) {
            IoResult w = waitFor(fd, POLLIN, deadline, false);
            if (w != IoResult::Ok)
                return w;
        }
        ssize_t r = ::recv(fd, buf + got, n - got, 0);
        if (r > 0) {
            got += size_t(r);
            continue;
        }
        if (r == 0)
            return IoResult::Closed;
        if (errno == EINTR || errno == EAGAIN)
            continue;
        return errno == ECONNRESET ? IoResult::Closed : IoResult::Error;
    }
    return IoResult::Ok;
}

IoResult writeAll(int fd, const char *buf, size_t n, int timeoutMs)
{
    const bool unlimited = timeoutMs < 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(unlimited ? 0 : timeoutMs);
    size_t sent = 0;
    while (sent < n) {
        ssize_t r = ::send(fd, buf + sent, n - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (r > 0) {
            sent += size_t(r);
            continue;
        }
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            IoResult w = waitFor(fd, POLLOUT, deadline, unlimited);
            if (w != IoResult::Ok)
                return w;
            continue;
        }
        if (r < 0 && errno == EINTR)
            continue;
        return (errno == EPIPE || errno == ECONNRESET) ? IoResult::Closed : IoResult::Error;
    }
    return IoResult::Ok;
}

IoResult writeAll(int fd, std::vector<iovec> pieces, int timeoutMs)
{
    const bool unlimited = timeoutMs < 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(unlimited ? 0 : timeoutMs);
    size_t first = 0;
    while (first < pieces.size()) {
        if (pieces[first].iov_len == 0) {
            ++first;
            continue;
        }
        msghdr m{};
        m.msg_iov = pieces.data() + first;
        m.msg_iovlen = std::min<size_t>(pieces.size() - first, IOV_MAX);
        ssize_t r = ::sendmsg(fd, &m, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (r > 0) {
            // Past what went: whole pieces, then part of one.
            size_t sent = size_t(r);
            while (sent > 0 && sent >= pieces[first].iov_len)
                sent -= pieces[first++].iov_len;
            if (sent > 0) {
                pieces[first].iov_base = static_cast<char *>(pieces[first].iov_base) + sent;
                pieces[first].iov_len -= sent;
            }
            continue;
        }
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            IoResult w = waitFor(fd, POLLOUT, deadline, unlimited);
            if (w != IoResult::Ok)
                return w;
            continue;
        }
        if (r < 0 && errno == EINTR)
            continue;
        return (errno == EPIPE || errno == ECONNRESET) ? IoResult::Closed : IoResult::Error;
    }
    return IoResult::Ok;
}

int connectTo(const QString &host, quint16 port, int timeoutMs, QString *error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *list = nullptr;
    const QByteArray h = host.trimmed().toUtf8();
    const QByteArray p = QByteArray::number(port);
    int rc = ::getaddrinfo(h.constData(), p.constData(), &hints, &list);
    if (rc != 0) {
        *error = QStringLiteral("无法解析服务器地址 %1").arg(host);
        return -1;
    }
    int fd = -1;
    QString last = QStringLiteral("连接服务器失败!");
    for (addrinfo *ai = list; ai; ai = ai->ai_next) {
        fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
        if (fd < 0)
            continue;
        int c = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
        if (c != 0 && errno == EINPROGRESS) {
            pollfd pf{fd, POLLOUT, 0};
            int w;
            do
                w = ::poll(&pf, 1, timeoutMs);
            while (w < 0 && errno == EINTR);
            int soerr = 0;
            socklen_t len = sizeof soerr;
            if (w > 0 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soerr, &len) == 0 && soerr == 0)
                c = 0;
        }
        if (c == 0) {
            int flags = ::fcntl(fd, F_GETFL);
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
            setNoDelay(fd);
            break;
        }
        ::close(fd);
        fd = -1;
    }
    ::freeaddrinfo(list);
    if (fd < 0)
        *error = last;
    return fd;
}

void setNoDelay(int fd)
{
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

void setKeepAlive(int fd, int idleSeconds, int intervalSeconds, int count)
{
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idleSeconds, sizeof idleSeconds);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &intervalSeconds, sizeof intervalSeconds);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}

namespace {

// The peer's address text (an IPv4 peer on the dual-stack socket as plain
// IPv4) and port.
bool peerOf(int fd, QString *address, quint16 *port)
{
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    if (::getpeername(fd, reinterpret_cast<sockaddr *>(&ss), &len) != 0)
        return false;
    char host[INET6_ADDRSTRLEN] = {};
    if (ss.ss_family == AF_INET) {
        auto *a = reinterpret_cast<sockaddr_in *>(&ss);
        ::inet_ntop(AF_INET, &a->sin_addr, host, sizeof host);
        *port = ntohs(a->sin_port);
    } else if (ss.ss_family == AF_INET6) {
        auto *a = reinterpret_cast<sockaddr_in6 *>(&ss);
        if (IN6_IS_ADDR_V4MAPPED(&a->sin6_addr))
            ::inet_ntop(AF_INET, &a->sin6_addr.s6_addr[12], host, sizeof host);
        else
            ::inet_ntop(AF_INET6, &a->sin6_addr, host, sizeof host);
        *port = ntohs(a->sin6_port);
    }
    *address = QString::fromLatin1(host);
    return true;
}

} // namespace

QString peerName(int fd)
{
    QString address;
    quint16 port = 0;
    if (!peerOf(fd, &address, &port))
        return QStringLiteral("?");
    return address + QLatin1Char(':') + QString::number(port);
}

QString peerAddress(int fd)
{
    QString address;
    quint16 port = 0;
    return peerOf(fd, &address, &port) ? address : QStringLiteral("?");
}

bool peerIsLoopback(int fd)
{
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    if (::getpeername(fd, reinterpret_cast<sockaddr *>(&ss), &len) != 0)
        return false;
    if (ss.ss_family == AF_INET)
        return (ntohl(reinterpret_cast<sockaddr_in *>(&ss)->sin_addr.s_addr) >> 24) == 127;
    if (ss.ss_family == AF_INET6) {
        const in6_addr &a = reinterpret_cast<sockaddr_in6 *>(&ss)->sin6_addr;
        return IN6_IS_ADDR_LOOPBACK(&a) || (IN6_IS_ADDR_V4MAPPED(&a) && a.s6_addr[12] == 127);
    }
    return false;
}

} // namespace tovix::dataserver::net
