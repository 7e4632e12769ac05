#include "platform/net/tcp_client.h"

#include <arpa/inet.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tovix::net {

namespace {

using Clock = std::chrono::steady_clock;

// What a socket error means, in the words the shop reads.
QString errnoText(int err)
{
    switch (err) {
    case ECONNREFUSED:
        return QStringLiteral("对方拒绝连接");
    case ETIMEDOUT:
        return QStringLiteral("连接超时");
    case ECONNRESET:
        return QStringLiteral("连接被对方重置");
    case EPIPE:
    case ENOTCONN:
    case ESHUTDOWN:
        return QStringLiteral("连接已断开");
    case ECONNABORTED:
        return QStringLiteral("连接被中止");
    case EHOSTUNREACH:
    case EHOSTDOWN:
        return QStringLiteral("无法到达主机");
    case ENETUNREACH:
    case ENETDOWN:
    case ENETRESET:
        return QStringLiteral("网络不通");
    case EADDRNOTAVAIL:
        return QStringLiteral("地址不可用");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有权限 (可能被防火墙阻止)");
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
        return QStringLiteral("系统资源不足");
    default:
        return QStringLiteral("网络错误 (错误号 %1)").arg(err);
    }
}

// Why a host name did not resolve.
QString lookupText(int gai)
{
    switch (gai) {
    case EAI_NONAME:
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
        return QStringLiteral("找不到该主机名");
    case EAI_AGAIN:
        return QStringLiteral("暂时无法解析主机名 (域名服务器没有回应)");
    case EAI_FAIL:
        return QStringLiteral("无法解析主机名 (域名服务器出错)");
    case EAI_MEMORY:
        return QStringLiteral("系统资源不足");
    default:
        return QStringLiteral("无法解析主机名 (错误号 %1)").arg(gai);
    }
}

int remainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// A large buffer about to be written for the first time: each first touch
// of a page costs a fault, so the 2 MiB stretches inside it are asked for in
// large pages (a fault each instead of 512). Only an advice: where the system
// has none, pages come as before.
void adviseLargePages(char *data, size_t n)
{
    constexpr uintptr_t kLarge = uintptr_t(2) << 20;
    if (n < 4 * kLarge)
        return;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(data) + kLarge - 1) & ~(kLarge - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(data) + n) & ~(kLarge - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
}

// Waits until fd is ready for `events`; timeoutMs < 0 waits forever.
// Returns >0 ready, 0 time-out, <0 error (errno set).
int waitFor(int fd, short events, int timeoutMs)
{
    pollfd p{fd, events, 0};
    for (;;) {
        const int r = ::poll(&p, 1, timeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        return r;
    }
}

// Connects one address with a time-out; returns the socket or -1.
int connectOne(const addrinfo *ai, int timeoutMs, int *err)
{
    const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                            ai->ai_protocol);
    if (fd < 0) {
        *err = errno;
        return -1;
    }
    int r = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
    if (r < 0 && errno == EINPROGRESS) {
        r = waitFor(fd, POLLOUT, timeoutMs);
        if (r == 0) {
            *err = ETIMEDOUT;
            ::close(fd);
            return -1;
        }
        if (r > 0) {
            int soErr = 0;
            socklen_t len = sizeof soErr;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soErr, &len);
            if (soErr == 0) {
                r = 0;
            } else {
                errno = soErr;
                r = -1;
            }
        }
    }
    if (r < 0) {
        *err = errno;
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

} // namespace

TcpClient::~TcpClient()
{
    closeSocket();
}

void TcpClient::setError(const QString &text, bool timedOut)
{
    lastError_ = text;
    timedOut_ = timedOut;
}

void TcpClient::setHost(const QString &host)
{
    std::lock_guard guard(hostMutex_);
    host_ = host;
}

QString TcpClient::host() const
{
    std::lock_guard guard(hostMutex_);
    return host_;
}

bool TcpClient::connectWithTimeout(int timeoutMs)
{
    disconnect();
    setError({});
    const QString host = this->host();
    const int port = port_;
    connectFailure_ = ConnectFailure::None;
    if (host.isEmpty() || port <= 0 || port > 65535) {
        setError(QStringLiteral("没有设置服务器地址或端口"));
        connectFailure_ = ConnectFailure::Other;
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *list = nullptr;
    const QByteArray service = QByteArray::number(port);
    const int gai = ::getaddrinfo(host.toUtf8().constData(), service.constData(), &hints, &list);
    if (gai != 0) {
        setError(lookupText(gai));
        connectFailure_ = ConnectFailure::UnknownHost;
        return false;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int err = ETIMEDOUT;
    int fd = -1;
    for (const addrinfo *ai = list; ai && fd < 0; ai = ai->ai_next) {
        const int left = remainingMs(deadline);
        if (left <= 0)
            break;
        fd = connectOne(ai, left, &err);
    }
    ::freeaddrinfo(list);
    if (fd < 0) {
        setError(errnoText(err), err == ETIMEDOUT);
        connectFailure_ = err == ECONNREFUSED ? ConnectFailure::Refused
                          : err == ETIMEDOUT  ? ConnectFailure::TimedOut
                                              : ConnectFailure::Other;
        return false;
    }
    if (ioTimeoutMs_ > 0) {
        timeval tv{ioTimeoutMs_ / 1000, (ioTimeoutMs_ % 1000) * 1000};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    }
    fd_ = fd;
    ++serial_;
    if (onConnected_)
        onConnected_();
    return true;
}

bool TcpClient::connected() const
{
    const int fd = fd_;
    if (fd < 0)
        return false;
    char c;
    const ssize_t r = ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
    if (r > 0)
        return true;
    if (r == 0)
        return false;  // the peer closed
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

bool TcpClient::writeAll(const QByteArray &data)
{
    const int fd = fd_;
    if (fd < 0) {
        setError(QStringLiteral("没有连接到服务器"));
        return false;
    }
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::send(fd, data.constData() + done, static_cast<size_t>(data.size() - done),
                                 MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            if (err == EAGAIN || err == EWOULDBLOCK)
                setError(QStringLiteral("发送超时"), true);
            else
                setError(errnoText(err), err == ETIMEDOUT);
            return false;
        }
        done += n;
    }
    return true;
}

qsizetype TcpClient::receive(char *to, qsizetype maxBytes, int timeoutMs, bool *closed)
{
    *closed = false;
    const int fd = fd_;
    if (fd < 0 || maxBytes <= 0) {
        *closed = fd < 0;
        return 0;
    }
    const int w = waitFor(fd, POLLIN, timeoutMs);
    if (w == 0)
        return 0;
    ssize_t n;
    do {
        n = ::recv(fd, to, static_cast<size_t>(maxBytes), MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return 0;
    if (n <= 0 || w < 0) {
        const int err = errno;
        if (n == 0)
            setError(QStringLiteral("对方关闭了连接"));
        else
            setError(errnoText(err), err == ETIMEDOUT);
        *closed = true;
        return 0;
    }
    return qsizetype(n);
}

QByteArray TcpClient::readSome(qsizetype maxBytes, int timeoutMs, bool *closed)
{
    bool gone = false;
    QByteArray buf(std::max<qsizetype>(0, maxBytes), Qt::Uninitialized);
    buf.truncate(receive(buf.data(), maxBytes, timeoutMs, &gone));
    if (closed)
        *closed = gone;
    return buf;
}

bool TcpClient::readExactly(qsizetype n, int timeoutMs, QByteArray *out)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Straight into one buffer of the whole size: a large answer is neither
    // gathered in pieces nor copied again.
    QByteArray got(n, Qt::Uninitialized);
    adviseLargePages(got.data(), size_t(n));
    qsizetype have = 0;
    while (have < n) {
        const int left = remainingMs(deadline);
        if (left <= 0) {
            setError(QStringLiteral("接收超时"), true);
            return false;
        }
        bool closed = false;
        have += receive(got.data() + have, n - have, left, &closed);
        if (closed)
            return false;
    }
    *out = std::move(got);
    return true;
}

void TcpClient::disconnect()
{
    if (fd_ < 0)
        return;
    closeSocket();
    if (onDisconnected_)
        onDisconnected_();
}

void TcpClient::abort()
{
    std::lock_guard guard(fdMutex_);
    const int fd = fd_.load();
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
}

void TcpClient::closeSocket()
{
    std::lock_guard guard(fdMutex_);
    const int fd = fd_.exchange(-1);
    if (fd >= 0) {
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
}

} // namespace tovix::net
