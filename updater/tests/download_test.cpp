// The download: the address, the edition commands, the TCP update host and
// the HTTP download, each against a local server.
#include "platform/net/streams.h"
#include "tests/support/local_server.h"
#include "updater/tests/http_responder.h"
#include "updater/tests/program_folder.h"

#include <QtEndian>

#include <thread>

using namespace tovix::updater;
using namespace tovix::updater::testing;

namespace {

UpdaterSetup setupFor(const ProgramFolder &folder, const QString &base = QStringLiteral("https://u.example"))
{
    UpdaterSetup s;
    s.programDir = folder.path();
    s.baseAddress = base;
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
    Updater u(setupFor(folder));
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
