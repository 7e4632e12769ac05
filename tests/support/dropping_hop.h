#pragma once
// The lost answer of the tests: the server stored a call, the client never heard.
#include "platform/dataserver/protocol.h"
#include "tests/support/local_server.h"

#include <QString>
#include <atomic>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tovix::testing {

// A loopback hop in front of the data server that passes every frame both
// ways, except that once an execute call holding `marker` went through, the
// server's answer to it is swallowed and the till's connection closed
// (the server has done what the call says; the till never hears of it).
class DroppingHop {
public:
    DroppingHop(quint16 serverPort, QString marker) : serverPort_(serverPort), marker_(std::move(marker))
    {
        thread_ = std::thread([this] { run(); });
    }
    ~DroppingHop()
    {
        stop_ = true;
        thread_.join();
    }
    quint16 port() const { return quint16(listener_.port()); }
    bool dropped() const { return dropped_; }

private:
    struct Pipe {
        int till = -1, server = -1;
        QByteArray fromTill, fromServer;
        qint64 dropAnswerTo = -1; // the id of the call whose answer is swallowed
    };

    void run()
    {
        std::vector<Pipe> pipes;
        while (!stop_) {
            std::vector<pollfd> fds{{listener_.listeningFd(), POLLIN, 0}};
            for (const Pipe &p : pipes) {
                fds.push_back({p.till, POLLIN, 0});
                fds.push_back({p.server, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), 50) <= 0)
                continue;
            const size_t polled = pipes.size();
            if (fds[0].revents & POLLIN)
                pipes.push_back(open());
            for (size_t i = 0; i < polled; ++i) {
                Pipe &p = pipes[i];
                bool alive = true;
                if (fds[1 + 2 * i].revents)
                    alive = pass(p.till, p.server, p.fromTill, p, true);
                if (alive && fds[2 + 2 * i].revents)
                    alive = pass(p.server, p.till, p.fromServer, p, false);
                if (!alive) {
                    ::close(p.till);
                    ::close(p.server);
                    p.till = p.server = -1;
                }
            }
            std::erase_if(pipes, [](const Pipe &p) { return p.till < 0; });
        }
        for (Pipe &p : pipes) {
            ::close(p.till);
            ::close(p.server);
        }
    }

    Pipe open()
    {
        Pipe p;
        p.till = listener_.acceptConnection(0);
        p.server = tovix::testing::connectToLocalPort(serverPort_);
        if (p.till < 0 || p.server < 0) {
            for (int fd : {p.till, p.server})
                if (fd >= 0)
                    ::close(fd);
            p.till = p.server = -1;
        }
        return p;
    }

    // Reads what arrived on from and passes its complete frames to to; false
    // when the pipe is to be closed.
    bool pass(int from, int to, QByteArray &buffer, Pipe &p, bool tillSide)
    {
        char buf[65536];
        const ssize_t n = ::recv(from, buf, sizeof buf, 0);
        if (n <= 0)
            return false;
        buffer.append(buf, n);
        for (;;) {
            quint32 length = 0;
            if (buffer.size() < 4 || !tovix::dataserver::frameLength(buffer.constData(), &length)
                || buffer.size() < 4 + qsizetype(length))
                return true;
            const QByteArray frame = buffer.left(4 + qsizetype(length));
            buffer.remove(0, frame.size());
            const auto inbound = tovix::dataserver::classifyFrame(frame.mid(4));
            if (inbound.kind == tovix::dataserver::InboundFrame::Message) {
                try {
                    if (tillSide) {
                        const auto q = tovix::dataserver::decodeRequest(inbound.payload);
                        if (!dropped_ && q.type == tovix::dataserver::MessageType::Exec && q.sql.contains(marker_))
                            p.dropAnswerTo = q.id;
                    } else if (p.dropAnswerTo >= 0
                               && tovix::dataserver::decodeResponse(inbound.payload).id == quint32(p.dropAnswerTo)) {
                        dropped_ = true; // stored on the server; the till never hears of it
                        return false;
                    }
                } catch (const tovix::dataserver::ProtocolError &) {
                }
            }
            if (::send(to, frame.constData(), size_t(frame.size()), MSG_NOSIGNAL) != frame.size())
                return false;
        }
    }

    tovix::testing::LocalServer listener_;
    quint16 serverPort_;
    QString marker_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> dropped_{false};
    std::thread thread_;
};

} // namespace tovix::testing
