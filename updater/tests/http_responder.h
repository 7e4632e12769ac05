#pragma once
// A small HTTP responder on 127.0.0.1 for the download tests: answers every
// GET with one set response and keeps the requests' header blocks.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

namespace tovix::updater::testing {

class HttpResponder : public QObject {
public:
    enum Mode {
        Ok,        // 200, the body with its length
        NotFound,  // 404 with a short page
        Stall,     // 200 announcing the body's length, then only its first bytes
    };

    HttpResponder()
    {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server_.nextPendingConnection()) {
                s->setParent(this);
                connect(s, &QTcpSocket::readyRead, this, [this, s] { answer(s); });
            }
        });
    }

    QString url(const QString &path = QStringLiteral("/Downloads/update")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

    Mode mode = Ok;
    QByteArray body;
    QList<QByteArray> requests;  // the header blocks received

private:
    void answer(QTcpSocket *s)
    {
        QByteArray &buffer = pending_[s];
        buffer += s->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        requests << buffer.left(end);
        buffer.clear();
        switch (mode) {
        case Ok:
            s->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                     + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            s->disconnectFromHost();
            break;
        case NotFound:
            s->write("HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: 9\r\n"
                     "Connection: close\r\n\r\nnot found");
            s->disconnectFromHost();
            break;
        case Stall:
            s->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size() + 1000) + "\r\n\r\n"
                     + body);
            break;  // the rest never comes
        }
    }

    QTcpServer server_;
    QHash<QTcpSocket *, QByteArray> pending_;
};

} // namespace tovix::updater::testing
