#include "platform/dataserver/tcp_server.h"

#include "platform/dataserver/socket_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tovix::data {

TcpServer::TcpServer(DataService &service, TcpServerOptions options) : service_(service), options_(std::move(options)) {}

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

void TcpServer::acceptLoop()
{
    while (!stopping_) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        int rc = ::poll(fds, 2, 1000);
        reap(false);
        if (rc <= 0 || stopping_ || (fds[1].revents & POLLIN))
            continue;
        if (!(fds[0].revents & POLLIN))
            continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::lock_guard lock(connectionsMutex_);
        if (int(connections_.size()) >= options_.maxClients) {
            service_.log().write(QStringLiteral("connection from %1 refused: %2 clients").arg(net::peerName(fd), QString::number(options_.maxClients)));
            ::close(fd);
            continue;
        }
        net::setNoDelay(fd);
        auto conn = std::make_unique<Connection>();
        conn->fd = fd;
        conn->session = service_.open(net::peerName(fd));
        Connection *raw = conn.get();
        connections_.push_back(std::move(conn));
        raw->thread = std::thread([this, raw] { serve(raw); });
    }
}

void TcpServer::serve(Connection *c)
{
    ClientSession &session = *c->session;
    const QString who = QStringLiteral("client %1 %2").arg(QString::number(session.id()), net::peerName(c->fd));
    service_.log().write(who + QStringLiteral(": connected"));
    QString reason = QStringLiteral("closed by the client");
    for (;;) {
        char header[4];
        // Until it logs in, a peer holds its thread only while it keeps sending.
        const int idleMs = session.authenticated() || options_.loginIdleTimeoutMs <= 0 ? -1 : options_.loginIdleTimeoutMs;
        net::IoResult r = net::readExact(c->fd, header, 1, idleMs);
        if (r == net::IoResult::Timeout) {
            reason = QStringLiteral("not logged in and silent for %1 s").arg(idleMs / 1000.0);
            break;
        }
        if (r == net::IoResult::Ok)
            r = net::readExact(c->fd, header + 1, 3, options_.frameTimeoutMs);
        if (r != net::IoResult::Ok) {
            if (r == net::IoResult::Timeout)
                reason = QStringLiteral("incomplete frame header");
            else if (stopping_)
                reason = QStringLiteral("server stopping");
            break;
        }
        quint32 length = 0;
        if (!frameLength(header, &length)) {
            reason = QStringLiteral("frame length %1 refused").arg(qint64(qint32(length)));
            break;
        }
        QByteArray body(qsizetype(length), Qt::Uninitialized);
        r = net::readExact(c->fd, body.data(), length, options_.frameTimeoutMs);
        if (r != net::IoResult::Ok) {
            reason = r == net::IoResult::Timeout ? QStringLiteral("incomplete frame") : QStringLiteral("closed inside a frame");
            break;
        }
        InboundFrame f = classifyFrame(body);
        if (f.kind == InboundFrame::Malformed) {
            reason = QStringLiteral("malformed frame: ") + f.error;
            break;
        }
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
        const Response response = session.handle(request);
        QByteArray out;
        try {
            out = encodeResponse(response);
        } catch (const ProtocolError &e) {
            out = encodeResponse(answerTo(request, Status::Failed,
                                          QStringLiteral("结果太大,无法传送: ") + QString::fromLocal8Bit(e.what())));
        }
        if (net::writeAll(c->fd, out.constData(), size_t(out.size()), options_.sendTimeoutMs) != net::IoResult::Ok) {
            reason = QStringLiteral("answer not delivered");
            break;
        }
    }
    service_.log().write(who + QStringLiteral(": disconnected (") + reason + QLatin1Char(')'));
    ::shutdown(c->fd, SHUT_RDWR); // the socket is closed by reap() after the join
    c->session.reset();
    c->done = true;
}

} // namespace tovix::data
