#pragma once
// A download peer on its own thread for the bound tests: takes one request
// (an HTTP head or the framed TCP request), answers with a head and a body
// of a set length or without end, and notes whether the client closed the
// connection before the body was all sent.
#include "tests/support/local_server.h"

#include <QByteArray>
#include <QtEndian>

#include <poll.h>

#include <atomic>
#include <thread>

namespace tovix::updater::testing {

class StreamSender {
public:
    enum Request { HttpRequest, TcpRequest };
    enum Body { Plain, Chunked };
    static constexpr qint64 kEndless = -1;

    // Sends head, then bodyBytes bytes (kEndless: until the client closes,
    // at most cap bytes) and closes; with no body at all, waits for the
    // client to close.
    StreamSender(Request request, QByteArray head, qint64 bodyBytes, Body body = Plain,
                 qint64 cap = qint64(256) << 20)
        : thread_([this, request, head = std::move(head), bodyBytes, body, cap] {
              run(request, head, bodyBytes, body, cap);
          })
    {
    }
    ~StreamSender() { join(); }

    int port() const { return server_.port(); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.port()); }

    // Waits for the peer's end; true when the client closed the connection
    // before everything (or anything, for an endless body) was sent.
    bool closedByClient()
    {
        join();
        return closedByClient_;
    }

private:
    void join()
    {
        if (thread_.joinable())
            thread_.join();
    }

    static bool readRequest(int fd, Request request)
    {
        QByteArray got;
        for (;;) {
            if (request == HttpRequest && got.contains("\r\n\r\n"))
                return true;
            if (request == TcpRequest && got.size() >= 4 && got.size() >= 4 + qFromBigEndian<qint32>(got.constData()))
                return true;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0)
                return false;
            char buf[4096];
            const ssize_t r = ::recv(fd, buf, sizeof buf, 0);
            if (r <= 0)
                return false;
            got.append(buf, r);
        }
    }

    // false once the client has gone (or stays stuck for 5 s).
    static bool sendAll(int fd, const QByteArray &bytes)
    {
        qsizetype at = 0;
        while (at < bytes.size()) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 5000) <= 0 || (p.revents & (POLLERR | POLLHUP)))
                return false;
            const ssize_t w = ::send(fd, bytes.constData() + at, bytes.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (w < 0 && errno != EAGAIN)
                return false;
            if (w > 0)
                at += w;
        }
        return true;
    }

    // Whether the client closes within 5 s (what it sends is dropped).
    static bool waitForClose(int fd)
    {
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0)
                return false;
            char buf[4096];
            if (::recv(fd, buf, sizeof buf, 0) <= 0)
                return true;
        }
    }

    void run(Request request, const QByteArray &head, qint64 bodyBytes, Body body, qint64 cap)
    {
        const int fd = server_.acceptConnection();
        if (fd < 0)
            return;
        bool gone = !readRequest(fd, request) || !sendAll(fd, head);
        if (!gone && bodyBytes == 0) {
            closedByClient_ = waitForClose(fd);
            ::close(fd);
            return;
        }
        const QByteArray piece(64 * 1024, 'x');
        qint64 sent = 0;
        const qint64 limit = bodyBytes == kEndless ? cap : bodyBytes;
        while (!gone && sent < limit) {
            const QByteArray part = piece.left(qsizetype(std::min<qint64>(piece.size(), limit - sent)));
            gone = !sendAll(fd, body == Chunked ? QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n" : part);
            if (!gone)
                sent += part.size();
        }
        if (!gone && body == Chunked)
            gone = !sendAll(fd, "0\r\n\r\n");
        closedByClient_ = gone;
        if (!gone)
            ::shutdown(fd, SHUT_WR);
        waitForClose(fd);  // the client reads to the end before the socket goes
        ::close(fd);
    }

    tovix::testing::LocalServer server_;
    bool closedByClient_ = false;
    std::thread thread_;
};

} // namespace tovix::updater::testing
