#include "platform/net/frame.h"

#include "platform/os/adapter.h"
#include "platform/os/cipher.h"
#include "platform/net/streams.h"
#include "platform/core/silent_abort.h"
#include "platform/text/gbk.h"

#include <QtEndian>

#include <zlib.h>

#include <mutex>

namespace tovix::net {

std::atomic<bool> SendFailed{false};

namespace {

std::atomic<qint64> lastFrameMs{-1};
std::atomic<qint64> lastShortFrameMs{-1};

std::mutex providerMutex;
std::function<ConnectInfo()> connectInfoProvider;

QDateTime fromMs(qint64 ms)
{
    return ms < 0 ? QDateTime() : QDateTime::fromMSecsSinceEpoch(ms);
}

bool isShortCommand(const QString &command)
{
    return command == u"0" || command == u"00";
}

// As much text as the start of a cut zlib stream gives.
QByteArray inflatePrefix(const QByteArray &body)
{
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return {};
    char out[256];
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(body.constData()));
    zs.avail_in = static_cast<uInt>(body.size());
    zs.next_out = reinterpret_cast<Bytef *>(out);
    zs.avail_out = sizeof out;
    const int r = inflate(&zs, Z_SYNC_FLUSH);
    const qsizetype n = static_cast<qsizetype>(sizeof out - zs.avail_out);
    inflateEnd(&zs);
    if (r != Z_OK && r != Z_BUF_ERROR && r != Z_STREAM_END)
        return {};
    return QByteArray(out, n);
}

} // namespace

QByteArray messageText(const QString &command, const MessageFields &fields)
{
    QByteArray text = text::toGbk(command);
    for (const QString &f : fields) {
        text += kFieldSeparator;
        text += text::toGbk(f);
    }
    return text;
}

FrameMessage parseMessageText(const QByteArray &text)
{
    FrameMessage m;
    const QString s = text::fromGbk(text);
    const QString sep = QString::fromLatin1(kFieldSeparator);
    qsizetype from = 0;
    qsizetype at = s.indexOf(sep);
    m.command = at < 0 ? s : s.left(at);
    for (size_t i = 0; i < m.fields.size() && at >= 0; ++i) {
        from = at + sep.size();
        at = i + 1 < m.fields.size() ? s.indexOf(sep, from) : -1;
        m.fields[i] = at < 0 ? s.mid(from) : s.mid(from, at - from);
    }
    return m;
}

QByteArray encodeFrame(const QString &command, const MessageFields &fields)
{
    QByteArray body;
    ZipStream(messageText(command, fields), body, true);
    if (isShortCommand(command))
        body.truncate(kShortFrameLength);
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<qint32>(static_cast<qint32>(body.size()), frame.data());
    return frame + body;
}

FrameStatus decodeFrame(const QByteArray &buffer, FrameMessage *message, qsizetype *consumed,
                        qsizetype maxBody)
{
    if (buffer.size() < 4)
        return FrameStatus::Incomplete;
    const qint32 length = qFromBigEndian<qint32>(buffer.constData());
    if (length <= 0 || length > maxBody)
        return FrameStatus::Invalid;
    if (buffer.size() < 4 + length)
        return FrameStatus::Incomplete;
    const QByteArray body = buffer.mid(4, length);
    QByteArray text;
    FrameMessage m;
    if (DecompressStream(body, text, maxBody * 16)) {
        m = parseMessageText(text);
    } else if (length == kShortFrameLength) {
        m = parseMessageText(inflatePrefix(body));
        if (!isShortCommand(m.command))
            return FrameStatus::Invalid;
        m.fields = {};
        m.shortFrame = true;
    } else {
        return FrameStatus::Invalid;
    }
    *message = m;
    *consumed = 4 + length;
    return FrameStatus::Complete;
}

void setConnectInfoProvider(std::function<ConnectInfo()> provider)
{
    std::lock_guard guard(providerMutex);
    connectInfoProvider = std::move(provider);
}

MessageFields connectFields(const ConnectInfo &info, int clientTag, const QString &adapterText)
{
    return {info.userId + u' ' + info.userName,
            info.dbName + u' ' + info.version,
            QString::number(clientTag),
            os::EnCryptStr(adapterText, info.cipherKey),
            info.pos,
            info.guid,
            QString(),
            QString(),
            QString()};
}

void TCPsend(net::TcpClient &client, const QString &command, const QString &f1, const QString &f2,
             const QString &f3, const QString &f4, const QString &f5, const QString &f6,
             const QString &f7, const QString &f8, const QString &f9)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    (command == u"00" ? lastShortFrameMs : lastFrameMs).store(now);

    const QByteArray frame = encodeFrame(command, {f1, f2, f3, f4, f5, f6, f7, f8, f9});

    bool ok = true;
    if (!client.connected()) {
        ok = client.connectWithTimeout(kConnectTimeoutMs);
        if (ok) {
            std::function<ConnectInfo()> provider;
            {
                std::lock_guard guard(providerMutex);
                provider = connectInfoProvider;
            }
            const ConnectInfo info = provider ? provider() : ConnectInfo();
            const MessageFields c = connectFields(info, client.tag(), os::GetAdapterAddress(0));
            TCPsend(client, QStringLiteral("Connect"), c[0], c[1], c[2], c[3], c[4], c[5], c[6],
                    c[7], c[8]);
        }
    }
    if (ok)
        ok = client.writeAll(frame);
    if (!ok) {
        SendFailed = true;
        client.disconnect();
        throw SilentAbort();
    }
}

QDateTime LastFrameTime()
{
    return fromMs(lastFrameMs);
}

QDateTime LastShortFrameTime()
{
    return fromMs(lastShortFrameMs);
}

} // namespace tovix::net
