#pragma once
// Fetching the package into a file, without blocking the window's thread:
// over one TCP request to the update host, or by an HTTP GET. Each ends once
// with finished(); every wait is bounded.
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;

namespace tovix::updater {

// The TCP update host: connect (bounded), send the framed request "UPDATE"
// with nine empty fields, write every byte received into the file until the
// host closes; a silence longer than the idle time-out fails.
class TcpDownload : public QObject {
    Q_OBJECT
public:
    explicit TcpDownload(QObject *parent = nullptr);
    ~TcpDownload() override;

    void start(const QString &host, int port, const QString &file, int connectTimeoutMs, int idleTimeoutMs);

signals:
    void progress(qint64 received, qint64 total);  // total -1: not known
    void finished(bool ok, const QString &error);

private:
    void work(QString host, int port, QString file, int connectTimeoutMs, int idleTimeoutMs);

    std::thread worker_;
    std::atomic<bool> stop_{false};
};

// The HTTP download: a GET with the system's request headers, Qt's redirect
// policy, and a transfer time-out (no progress for that long fails). Only a
// 2xx answer is written into the file.
class HttpDownload : public QObject {
    Q_OBJECT
public:
    explicit HttpDownload(QObject *parent = nullptr);
    ~HttpDownload() override;

    void start(const QString &address, const QString &file, int transferTimeoutMs);

signals:
    void progress(qint64 received, qint64 total);
    void finished(bool ok, const QString &error);

private:
    void end(bool ok, const QString &error);

    QNetworkAccessManager *manager_ = nullptr;
    QNetworkReply *reply_ = nullptr;
    std::unique_ptr<QFile> file_;
    bool writeFailed_ = false;
};

inline constexpr const char *kHttpAccept = "text/html, */*";
inline constexpr const char *kHttpUserAgent = "Mozilla/3.0 (compatible; Indy Library)";

} // namespace tovix::updater
