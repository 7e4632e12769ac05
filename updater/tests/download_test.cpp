// The download: the address, the edition commands, the TCP update host and
// the HTTP download, each against a local server.
#include "platform/net/streams.h"
#include "tests/support/local_server.h"
#include "updater/tests/http_responder.h"
#include "updater/tests/program_folder.h"
#include "updater/tests/stream_sender.h"

#include <QtEndian>

#include <thread>

using namespace tovix::updater;
using namespace tovix::updater::testing;

namespace {

UpdaterSetup setupFor(ProgramFolder &folder, const QString &base = QStringLiteral("https://u.example"))
{
    folder.set("sys", "updateurl", base);
    UpdaterSetup s;
    s.programDir = folder.path();
    s.locale = QLocale(QLocale::Chinese, QLocale::China);
    s.timings = shortTimings();
    return s;
}

const QByteArray kPackage = package({{QStringLiteral("a.txt"), "new"}, {QStringLiteral("b\\c.txt"), "c"}});

} // namespace

TEST(UpdateDownload, AddressFromLanguageSettingsAndCommandLine)
{
    ProgramFolder folder;
    folder.set("sys", "UpdateYw", QStringLiteral("YW7"));
    const struct {
        QLocale locale;
        const char *digit;
    } languages[] = {
        {QLocale(QLocale::Chinese, QLocale::China), "0"},
        {QLocale(QLocale::Chinese, QLocale::Taiwan), "1"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "1"},
    };
    for (const auto &l : languages) {
        UpdaterSetup s = setupFor(folder);
        s.locale = l.locale;
        Updater u(s);
        EXPECT_EQ(u.address(), QStringLiteral("https://u.example/Downloads/update%1YW7").arg(QLatin1String(l.digit)));
    }

    Updater u(setupFor(folder));
    u.SetStartParams({}, {}, QStringLiteral("ignored"));
    EXPECT_EQ(u.address(), QStringLiteral("https://u.example/Downloads/update0YW7"));
    EXPECT_EQ(u.mode(), QString());
    u.SetStartParams(QStringLiteral("YW1"), QStringLiteral("AUTO"), {});
    EXPECT_EQ(u.address(), QStringLiteral("https://u.example/Downloads/update0YW1"));
    EXPECT_EQ(u.mode(), QStringLiteral("AUTO"));
}

TEST(UpdateDownload, EditionCommands)
{
    struct Case {
        const char *typed;
        const char *net;  // NET afterwards
        const char *caption;
    };
    const Case cases[] = {
        {" net=1 ", "1", kStandAloneCaption},
        {"NET=0", "0", kNetworkedCaption},
        {"Net=0\t", "0", kNetworkedCaption},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        ProgramFolder folder;
        folder.set("sys", "NET", QStringLiteral("5"));
        folder.set("sys", "updatehost", QStringLiteral("127.0.0.1"));
        folder.set("other", "key", QStringLiteral("kept"));
        tovix::testing::LocalServer host;  // no connection may come
        folder.set("sys", "updateport", QString::number(host.port()));
        Updater u(setupFor(folder));
        u.setAddress(QString::fromLatin1(c.typed));
        EXPECT_FALSE(download(u));
        EXPECT_EQ(folder.settings().readString(QStringLiteral("sys"), QStringLiteral("NET")), QLatin1String(c.net));
        EXPECT_EQ(folder.settings().readString(QStringLiteral("other"), QStringLiteral("key")), QStringLiteral("kept"));
        EXPECT_EQ(u.buttonCaption(), QString::fromUtf8(c.caption));
        EXPECT_FALSE(u.downloaded());
        EXPECT_FALSE(folder.exists(QStringLiteral("update")));
        EXPECT_FALSE(host.accept(0));
    }

    // A settings file that cannot be written is reported.
    ProgramFolder folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("TOVIX.DLL")));
    UpdaterSetup s;
    s.programDir = folder.path();
    s.timings = shortTimings();
    Updater u(s);
    u.setAddress(QStringLiteral("NET=1"));
    EXPECT_FALSE(download(u));
    EXPECT_EQ(u.buttonCaption(), QString::fromUtf8(kSettingsNotWritten));
}

TEST(UpdateDownload, FromTheTcpUpdateHost)
{
    enum Host { Sends, Silent, Refuses };
    for (const Host kind : {Sends, Silent, Refuses}) {
        SCOPED_TRACE(int(kind));
        ProgramFolder folder;
        folder.write(QStringLiteral("update"), "an old package");
        tovix::testing::LocalServer host;
        folder.set("sys", "updatehost", QStringLiteral("127.0.0.1"));
        folder.set("sys", "updateport", QString::number(host.port()));
        if (kind == Refuses)
            host.stopListening();
        QByteArray request;
        std::thread server([&] {
            if (kind == Refuses || !host.accept())
                return;
            request = host.read(4);
            if (request.size() == 4)
                request += host.read(qFromBigEndian<qint32>(request.constData()));
            if (kind == Sends) {
                for (qsizetype at = 0; at < kPackage.size(); at += 7)  // in small pieces
                    host.write(kPackage.mid(at, 7));
                host.closePeer();
            } else {
                host.readAll(5000);  // silent until the client gives up
            }
        });
        Updater u(setupFor(folder));
        QSignalSpy progress(&u, &Updater::progressChanged);
        const bool ok = download(u);
        server.join();
        EXPECT_EQ(ok, kind == Sends);
        EXPECT_EQ(u.downloaded(), kind == Sends);
        if (kind != Refuses) {
            // big-endian length, then zlib of "UPDATE" and nine separators
            QByteArray text;
            ASSERT_GE(request.size(), 4);
            EXPECT_EQ(qFromBigEndian<qint32>(request.constData()), request.size() - 4);
            ASSERT_TRUE(tovix::net::DecompressStream(request.mid(4), text));
            EXPECT_EQ(text, QByteArray("UPDATE<:><:><:><:><:><:><:><:><:>"));
        }
        if (kind == Sends) {
            EXPECT_EQ(readFile(folder.file(QStringLiteral("update"))), kPackage);
            EXPECT_EQ(u.buttonCaption(), QString::fromUtf8(kDownloadedCaption));
            ASSERT_FALSE(progress.isEmpty());
            EXPECT_EQ(progress.last().at(0).toLongLong(), kPackage.size());
        } else {
            EXPECT_EQ(readFile(folder.file(QStringLiteral("update"))), QByteArray());
            EXPECT_EQ(u.buttonCaption(), QString::fromUtf8(kDownloadFailedCaption));
        }
    }
}

TEST(UpdateDownload, OverHttp)
{
    for (const HttpResponder::Mode mode : {HttpResponder::Ok, HttpResponder::NotFound, HttpResponder::Stall}) {
        SCOPED_TRACE(int(mode));
        ProgramFolder folder;
        HttpResponder responder;
        responder.mode = mode;
        responder.body = kPackage;
        Updater u(setupFor(folder, responder.base()));
        u.SetStartParams(QStringLiteral("YW1"), {}, {});
        QSignalSpy progress(&u, &Updater::progressChanged);
        const bool ok = download(u);
        EXPECT_EQ(ok, mode == HttpResponder::Ok);
        EXPECT_EQ(u.downloaded(), mode == HttpResponder::Ok);
        ASSERT_EQ(responder.requests.size(), 1);
        const QByteArray head = responder.requests.first();
        EXPECT_TRUE(head.startsWith("GET /Downloads/update0YW1 HTTP/1.1")) << head.constData();
        EXPECT_TRUE(head.contains("\r\nAccept: text/html, */*")) << head.constData();
        EXPECT_TRUE(head.contains("\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)")) << head.constData();
        if (mode == HttpResponder::Ok) {
            EXPECT_EQ(readFile(folder.file(QStringLiteral("update"))), kPackage);
            ASSERT_FALSE(progress.isEmpty());
            EXPECT_EQ(progress.last().at(0).toLongLong(), kPackage.size());
            EXPECT_EQ(progress.last().at(1).toLongLong(), kPackage.size());
        } else {
            EXPECT_EQ(readFile(folder.file(QStringLiteral("update"))), QByteArray());
            EXPECT_EQ(u.buttonCaption(), QString::fromUtf8(kDownloadFailedCaption));
        }
    }
}

// An emptied address box is filled again at download time.
TEST(UpdateDownload, EmptyBoxFilledAgain)
{
    ProgramFolder folder;
    HttpResponder responder;
    responder.body = kPackage;
    Updater u(setupFor(folder, responder.base()));
    u.SetStartParams(QStringLiteral("YW2"), {}, {});
    u.setAddress(QString());
    EXPECT_TRUE(download(u));
    EXPECT_EQ(u.address(), responder.url() + QStringLiteral("0YW2"));
    EXPECT_EQ(readFile(folder.file(QStringLiteral("update"))), kPackage);
}

TEST(UpdateDownload, ServerAddressFromTheSettings)
{
    const struct {
        const char *url;  // nullptr: no key
        QString base;
    } addresses[] = {
        {nullptr, QString::fromLatin1(kDefaultBaseAddress)},
        {"", QString::fromLatin1(kDefaultBaseAddress)},
        {"http://updates.shop.lan:8080", QStringLiteral("http://updates.shop.lan:8080")},
        {" http://10.0.0.5/tovix// ", QStringLiteral("http://10.0.0.5/tovix")},
    };
    for (const auto &a : addresses) {
        SCOPED_TRACE(a.url ? a.url : "no key");
        ProgramFolder folder;
        folder.set("sys", "UpdateYw", QStringLiteral("YW3"));
        if (a.url)
            folder.set("sys", "updateurl", QString::fromLatin1(a.url));
        EXPECT_EQ(baseAddress(folder.path()), a.base);
        UpdaterSetup s;
        s.programDir = folder.path();
        s.locale = QLocale(QLocale::Chinese, QLocale::China);
        EXPECT_EQ(Updater(s).address(), a.base + QStringLiteral("/Downloads/update0YW3"));
    }
}

TEST(UpdateDownload, BoundFromTheSettings)
{
    const struct {
        const char *mib;  // nullptr: no key
        qint64 bytes;
    } bounds[] = {
        {nullptr, qint64(1) << 30}, {"abc", qint64(1) << 30}, {"0", qint64(1) << 30},
        {"-3", qint64(1) << 30},    {"1", qint64(1) << 20},   {"4096", qint64(4096) << 20},
    };
    for (const auto &b : bounds) {
        SCOPED_TRACE(b.mib ? b.mib : "no key");
        ProgramFolder folder;
        if (b.mib)
            folder.set("sys", "updatemaxmb", QString::fromLatin1(b.mib));
        EXPECT_EQ(maxPackageBytes(folder.path()), b.bytes);
    }
}

// A package larger than [sys] updatemaxmb is refused, whether its length is
// announced or not, and a sender that never stops is cut off at the bound.
TEST(UpdateDownload, RefusesMoreThanTheBound)
{
    constexpr qint64 kBound = qint64(1) << 20;
    const QByteArray plainHead = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
    const QByteArray chunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    struct Case {
        const char *what;
        StreamSender::Request request;
        QByteArray head;
        qint64 body;
        StreamSender::Body coding = StreamSender::Plain;
        bool accepted = false;
    };
    const Case cases[] = {
        {"HTTP, a length over the bound announced", StreamSender::HttpRequest,
         "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(2 * kBound) + "\r\n\r\n", 0},
        {"HTTP without a length, one byte over", StreamSender::HttpRequest, plainHead, kBound + 1},
        {"HTTP without a length, without end", StreamSender::HttpRequest, plainHead, StreamSender::kEndless},
        {"HTTP chunked, without end", StreamSender::HttpRequest, chunkedHead, StreamSender::kEndless,
         StreamSender::Chunked},
        {"HTTP without a length, the bound itself", StreamSender::HttpRequest, plainHead, kBound,
         StreamSender::Plain, true},
        {"TCP, one byte over", StreamSender::TcpRequest, {}, kBound + 1},
        {"TCP without end", StreamSender::TcpRequest, {}, StreamSender::kEndless},
        {"TCP, the bound itself", StreamSender::TcpRequest, {}, kBound, StreamSender::Plain, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFolder folder;
        folder.set("sys", "updatemaxmb", QStringLiteral("1"));
        StreamSender sender(c.request, c.head, c.body, c.coding);
        if (c.request == StreamSender::TcpRequest) {
            folder.set("sys", "updatehost", QStringLiteral("127.0.0.1"));
            folder.set("sys", "updateport", QString::number(sender.port()));
        }
        Updater u(setupFor(folder, sender.base()));
        EXPECT_EQ(download(u), c.accepted);
        EXPECT_EQ(u.downloaded(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(readFile(folder.file(QStringLiteral("update"))), QByteArray(kBound, 'x'));
            continue;
        }
        EXPECT_EQ(u.buttonCaption(), QString::fromUtf8(kDownloadTooLargeCaption).arg(1));
        EXPECT_EQ(readFile(folder.file(QStringLiteral("update"))), QByteArray());
        if (c.body != kBound + 1) {
            EXPECT_TRUE(sender.closedByClient());  // cut off, not read to its end
        }
    }
}

// A write that fails (a full disk) ends the download at once.
TEST(UpdateDownload, StopsAtTheFirstFailedWrite)
{
    if (!QFileInfo(QStringLiteral("/dev/full")).exists())
        GTEST_SKIP() << "no /dev/full";
    for (const auto request : {StreamSender::HttpRequest, StreamSender::TcpRequest}) {
        SCOPED_TRACE(request == StreamSender::HttpRequest ? "HTTP" : "TCP");
        ProgramFolder folder;
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), folder.file(QStringLiteral("update"))));
        StreamSender sender(request,
                            request == StreamSender::HttpRequest ? QByteArray("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n")
                                                                 : QByteArray(),
                            StreamSender::kEndless);
        if (request == StreamSender::TcpRequest) {
            folder.set("sys", "updatehost", QStringLiteral("127.0.0.1"));
            folder.set("sys", "updateport", QString::number(sender.port()));
        }
        Updater u(setupFor(folder, sender.base()));
        EXPECT_FALSE(download(u));
        EXPECT_EQ(u.buttonCaption(), QString::fromUtf8(kDownloadNotWrittenCaption));
        EXPECT_TRUE(sender.closedByClient());
    }
}
