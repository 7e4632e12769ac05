#include "updater/update_download.h"

#include "platform/core/silent_abort.h"
#include "platform/net/frame.h"
#include "platform/net/tcp_client.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <chrono>

namespace tovix::updater {

TcpDownload::TcpDownload(QObject *parent) : QObject(parent) {}

TcpDownload::~TcpDownload()
{
    stop_ = true;
    if (worker_.joinable())
        worker_.join();
}

void TcpDownload::start(const QString &host, int port, const QString &file, int connectTimeoutMs, int idleTimeoutMs)
{
    if (worker_.joinable())
        worker_.join();
    stop_ = false;
    worker_ = std::thread(&TcpDownload::work, this, host, port, file, connectTimeoutMs, idleTimeoutMs);
}

void TcpDownload::work(QString host, int port, QString file, int connectTimeoutMs, int idleTimeoutMs)
{
    // Results go to the owner's thread; a download destroyed meanwhile gets none.
    auto report = [this](bool ok, const QString &error) {
        QMetaObject::invokeMethod(this, [this, ok, error] { emit finished(ok, error); }, Qt::QueuedConnection);
    };
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return report(false, QStringLiteral("%1: %2").arg(file, out.errorString()));
    net::TcpClient client;
    client.setHost(host);
    client.setPort(port);
    client.setIoTimeout(idleTimeoutMs);
    if (!client.connectWithTimeout(connectTimeoutMs))
        return report(false, client.lastError());
    try {
        net::TCPsend(client, QStringLiteral("UPDATE"));
    } catch (const SilentAbort &) {
        return report(false, client.lastError());
    }
    qint64 received = 0;
    const int slice = std::min(idleTimeoutMs, 100);  // looks at stop_ this often
    auto lastByte = std::chrono::steady_clock::now();
    for (;;) {
        if (stop_)
            return;
        bool closed = false;
        const QByteArray piece = client.readSome(1 << 16, slice, &closed);
        if (!piece.isEmpty()) {
            if (out.write(piece) != piece.size())
                return report(false, out.errorString());
            received += piece.size();
            lastByte = std::chrono::steady_clock::now();
            QMetaObject::invokeMethod(this, [this, received] { emit progress(received, -1); }, Qt::QueuedConnection);
        }
        if (closed)
            break;
        if (piece.isEmpty() && std::chrono::steady_clock::now() - lastByte >= std::chrono::milliseconds(idleTimeoutMs))
            return report(false, QStringLiteral("%1 毫秒内没有收到数据").arg(idleTimeoutMs));
    }
    if (!out.flush())
        return report(false, out.errorString());
    out.close();
    report(true, {});
}

HttpDownload::HttpDownload(QObject *parent) : QObject(parent), manager_(new QNetworkAccessManager(this)) {}

HttpDownload::~HttpDownload()
{
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
    }
}

void HttpDownload::start(const QString &address, const QString &file, int transferTimeoutMs)
{
    file_ = std::make_unique<QFile>(file);
    writeFailed_ = false;
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const QString why = QStringLiteral("%1: %2").arg(file, file_->errorString());
        QMetaObject::invokeMethod(this, [this, why] { end(false, why); }, Qt::QueuedConnection);
        return;
    }
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    QNetworkRequest request(url);
    request.setRawHeader("Accept", kHttpAccept);
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(kHttpUserAgent));
    request.setTransferTimeout(transferTimeoutMs);
    reply_ = manager_->get(request);
    auto success = [this] {
        const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        return reply_->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    };
    connect(reply_, &QNetworkReply::readyRead, this, [this, success] {
        if (!success() || writeFailed_) {
            reply_->readAll();
            return;
        }
        const QByteArray piece = reply_->readAll();
        if (file_->write(piece) != piece.size())
            writeFailed_ = true;
    });
    connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        emit progress(received, total);
    });
    connect(reply_, &QNetworkReply::finished, this, [this, success] {
        const bool ok = success();
        const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        QString why;
        if (reply_->error() != QNetworkReply::NoError)
            why = reply_->errorString();
        else if (!ok)
            why = QStringLiteral("HTTP %1").arg(status);
        else if (writeFailed_)
            why = file_->errorString();
        if (ok && !writeFailed_) {
            const QByteArray rest = reply_->readAll();
            if (file_->write(rest) != rest.size() || !file_->flush()) {
                writeFailed_ = true;
                why = file_->errorString();
            }
        }
        reply_->deleteLater();
        reply_ = nullptr;
        end(ok && !writeFailed_, why);
    });
}

void HttpDownload::end(bool ok, const QString &error)
{
    if (file_)
        file_->close();
    file_.reset();
    emit finished(ok, error);
}

} // namespace tovix::updater
