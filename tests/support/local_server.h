#pragma once
// A listening socket on 127.0.0.1 for client tests: accept, read and write
// on plain file descriptors, each with a time-out.
#include <QByteArray>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tovix::testing {

class LocalServer {
public:
    LocalServer()
    {
        listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listenFd_, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(listenFd_, 8);
        socklen_t len = sizeof a;
        ::getsockname(listenFd_, reinterpret_cast<sockaddr *>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~LocalServer()
    {
        closePeer();
        if (listenFd_ >= 0)
            ::close(listenFd_);
    }
    LocalServer(const LocalServer &) = delete;
    LocalServer &operator=(const LocalServer &) = delete;

    int port() const { return port_; }

    // Stops listening: later connects are refused.
    void stopListening()
    {
        ::close(listenFd_);
        listenFd_ = -1;
    }

    // Accepts the next connection; false on time-out.
    bool accept(int timeoutMs = 5000)
    {
        const int fd = acceptConnection(timeoutMs);
        if (fd < 0)
            return false;
        closePeer();
        peerFd_ = fd;
        return true;
    }

    // For a server of several connections at once: the socket to poll for
    // new ones, and the next one handed over to the caller, who closes it
    // (-1 on time-out).
    int listeningFd() const { return listenFd_; }
    int acceptConnection(int timeoutMs = 5000)
    {
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return -1;
        return ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    }

    // Up to n bytes, stopping early at time-out or when the client closes.
    QByteArray read(qsizetype n, int timeoutMs = 5000)
    {
        QByteArray out;
        while (out.size() < n) {
            pollfd p{peerFd_, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0)
                break;
            char buf[4096];
            const ssize_t r = ::recv(peerFd_, buf, std::min<qsizetype>(n - out.size(), sizeof buf), 0);
            if (r <= 0)
                break;
            out.append(buf, r);
        }
        return out;
    }

    // Everything until the client closes or nothing comes for timeoutMs.
    QByteArray readAll(int timeoutMs = 500) { return read(1 << 24, timeoutMs); }

    bool write(const QByteArray &data)
    {
        return ::send(peerFd_, data.constData(), data.size(), MSG_NOSIGNAL) == data.size();
    }

    void closePeer()
    {
        if (peerFd_ >= 0)
            ::close(peerFd_);
        peerFd_ = -1;
    }

private:
    int listenFd_ = -1;
    int peerFd_ = -1;
    int port_ = 0;
};

// A connection to port on 127.0.0.1 (the caller closes it); -1 when refused.
inline int connectToLocalPort(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(quint16(port));
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

} // namespace tovix::testing
