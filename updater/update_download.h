#pragma once
// Fetching the package into a file, without blocking the window's thread:
// over one TCP request to the update host, or by an HTTP GET. Each writes
// what arrives straight into the file, stops at the first failed write and
// at more than its bound of bytes, and ends once with finished(); every wait
// is bounded.
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;

namespace tovix::updater {

// How a download ended.
enum class DownloadEnd {
    Done,
    Failed,      // connection, time-out, HTTP status
    TooLarge,    // more than the bound announced or received
    NotWritten,  // the file could not be written
};

// The TCP update host: connect (bounded), send the framed request "UPDATE"
// with nine empty fields, write every byte received into the file until the
// host closes; a silence longer than the idle time-out fails, and so do more
// than maxBytes.
class TcpDownload : public QObject {
    Q_OBJECT
public:
    explicit TcpDownload(QObject *parent = nullptr);
    ~TcpDownload() override;

    void start(const QString &host, int port, const QString &file, int connectTimeoutMs, int idleTimeoutMs,
               qint64 maxBytes);

signals:
    void progress(qint64 received, qint64 total);  // total -1: not known
    void finished(tovix::updater::DownloadEnd end, const QString &error);

private:
    void work(QString host, int port, QString file, int connectTimeoutMs, int idleTimeoutMs, qint64 maxBytes);

    std::thread worker_;
    std::atomic<bool> stop_{false};
};

// The HTTP download: a GET with the system's request headers, Qt's redirect
// policy, and a transfer time-out (no progress for that long fails). Only a
// 2xx answer is written into the file; an announced length or a body of
// more than maxBytes is refused.
class HttpDownload : public QObject {
    Q_OBJECT
public:
    explicit HttpDownload(QObject *parent = nullptr);
    ~HttpDownload() override;

    void start(const QString &address, const QString &file, int transferTimeoutMs, qint64 maxBytes);

signals:
    void progress(qint64 received, qint64 total);
    void finished(tovix::updater::DownloadEnd end, const QString &error);

private:
    bool succeeding() const;
    void take();
    void stop(DownloadEnd end, const QString &error);
    void end(DownloadEnd end, const QString &error);

    QNetworkAccessManager *manager_ = nullptr;
    QNetworkReply *reply_ = nullptr;
    std::unique_ptr<QFile> file_;
    qint64 maxBytes_ = 0;
    qint64 received_ = 0;
};

// What the network keeps of a reply not yet written.
inline constexpr qint64 kHttpReadBuffer = qint64(1) << 20;

inline constexpr const char *kHttpAccept = "text/html, */*";
inline constexpr const char *kHttpUserAgent = "Mozilla/3.0 (compatible; Indy Library)";

} // namespace tovix::updater
