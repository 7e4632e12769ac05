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
#include <utility>

namespace tovix::updater {

namespace {

QString tooLarge(qint64 maxBytes)
{
    return QStringLiteral("更新文件超过 %1 字节").arg(maxBytes);
}

} // namespace

TcpDownload::TcpDownload(QObject *parent) : QObject(parent) {}

TcpDownload::~TcpDownload()
{
    stop_ = true;
    if (worker_.joinable())
        worker_.join();
}

void TcpDownload::start(const QString &host, int port, const QString &file, int connectTimeoutMs, int idleTimeoutMs,
                        qint64 maxBytes)
{
    if (worker_.joinable())
        worker_.join();
    stop_ = false;
    worker_ = std::thread(&TcpDownload::work, this, host, port, file, connectTimeoutMs, idleTimeoutMs, maxBytes);
}

void TcpDownload::work(QString host, int port, QString file, int connectTimeoutMs, int idleTimeoutMs, qint64 maxBytes)
{
    // Results go to the owner's thread; a download destroyed meanwhile gets none.
    auto report = [this](DownloadEnd end, const QString &error) {
        QMetaObject::invokeMethod(this, [this, end, error] { emit finished(end, error); }, Qt::QueuedConnection);
    };
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return report(DownloadEnd::NotWritten, QStringLiteral("%1: %2").arg(file, out.errorString()));
    net::TcpClient client;
    client.setHost(host);
    client.setPort(port);
    client.setIoTimeout(idleTimeoutMs);
    if (!client.connectWithTimeout(connectTimeoutMs))
        return report(DownloadEnd::Failed, client.lastError());
    try {
        net::TCPsend(client, QStringLiteral("UPDATE"));
    } catch (const SilentAbort &) {
        return report(DownloadEnd::Failed, client.lastError());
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
            if (piece.size() > maxBytes - received)
                return report(DownloadEnd::TooLarge, tooLarge(maxBytes));
            if (out.write(piece) != piece.size())
                return report(DownloadEnd::NotWritten, out.errorString());
            received += piece.size();
            lastByte = std::chrono::steady_clock::now();
            QMetaObject::invokeMethod(this, [this, received] { emit progress(received, -1); }, Qt::QueuedConnection);
        }
        if (closed)
            break;
        if (piece.isEmpty() && std::chrono::steady_clock::now() - lastByte >= std::chrono::milliseconds(idleTimeoutMs))
            return report(DownloadEnd::Failed, QStringLiteral("%1 毫秒内没有收到数据").arg(idleTimeoutMs));
    }
    out.close();
    report(DownloadEnd::Done, {});
}

HttpDownload::HttpDownload(QObject *parent) : QObject(parent), manager_(new QNetworkAccessManager(this)) {}

HttpDownload::~HttpDownload()
{
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
    }
}

void HttpDownload::start(const QString &address, const QString &file, int transferTimeoutMs, qint64 maxBytes)
{
    file_ = std::make_unique<QFile>(file);
    maxBytes_ = maxBytes;
    received_ = 0;
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        const QString why = QStringLiteral("%1: %2").arg(file, file_->errorString());
        QMetaObject::invokeMethod(this, [this, why] { end(DownloadEnd::NotWritten, why); }, Qt::QueuedConnection);
        return;
    }
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    QNetworkRequest request(url);
    request.setRawHeader("Accept", kHttpAccept);
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(kHttpUserAgent));
    request.setTransferTimeout(transferTimeoutMs);
    reply_ = manager_->get(request);
    // The network reads no further ahead than this of what is written.
    reply_->setReadBufferSize(kHttpReadBuffer);
    connect(reply_, &QNetworkReply::metaDataChanged, this, [this] {
        bool known = false;
        const qint64 length = reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && length > maxBytes_ && succeeding())
            stop(DownloadEnd::TooLarge, tooLarge(maxBytes_));
    });
    connect(reply_, &QNetworkReply::readyRead, this, &HttpDownload::take);
    connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        emit progress(received, total);
    });
    connect(reply_, &QNetworkReply::finished, this, [this] {
        take();
        if (!reply_)
            return;  // stopped
        const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        DownloadEnd how = DownloadEnd::Done;
        QString why;
        if (reply_->error() != QNetworkReply::NoError) {
            how = DownloadEnd::Failed;
            why = reply_->errorString();
        } else if (!succeeding()) {
            how = DownloadEnd::Failed;
            why = QStringLiteral("HTTP %1").arg(status);
        } else if (bool known = false;
                   reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known) != received_ && known) {
            // a sender that closes early is not always told apart from the end of the answer
            how = DownloadEnd::Failed;
            why = QStringLiteral("收到 %1 字节,应为 %2 字节")
                      .arg(received_)
                      .arg(reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong());
        }
        reply_->deleteLater();
        reply_ = nullptr;
        end(how, why);
    });
}

bool HttpDownload::succeeding() const
{
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return reply_->error() == QNetworkReply::NoError && status >= 200 && status < 300;
}

// Writes what has arrived (a failed answer's body is read and dropped).
void HttpDownload::take()
{
    if (!reply_ || !reply_->isOpen())
        return;
    const QByteArray piece = reply_->readAll();
    if (piece.size() > maxBytes_ - received_)
        return stop(succeeding() ? DownloadEnd::TooLarge : DownloadEnd::Failed, tooLarge(maxBytes_));
    received_ += piece.size();
    if (succeeding() && file_->write(piece) != piece.size())
        stop(DownloadEnd::NotWritten, file_->errorString());
}

// Ends the transfer before its time.
void HttpDownload::stop(DownloadEnd how, const QString &error)
{
    QNetworkReply *reply = std::exchange(reply_, nullptr);
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    end(how, error);
}

void HttpDownload::end(DownloadEnd how, const QString &error)
{
    file_.reset();
    emit finished(how, error);
}

} // namespace tovix::updater
