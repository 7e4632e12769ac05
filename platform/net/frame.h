#pragma once
// Framed messages on the data connection (client to server):
//   4 bytes  body length N, signed 32-bit, big-endian
//   N bytes  zlib stream of the message text
// The message text is GBK: the command and nine fields joined by "<:>"
// (always ten parts; empty fields stay empty). For the heartbeat commands
// "0" and "00" the length is 10 and only the first 10 body bytes are sent.
#include "platform/net/tcp_client.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <array>
#include <atomic>
#include <functional>

namespace tovix::net {

using MessageFields = std::array<QString, 9>;

struct FrameMessage {
    QString command;
    MessageFields fields;
    bool shortFrame = false;  // a heartbeat frame ("0" or "00"): only the command is known
};

inline constexpr const char *kFieldSeparator = "<:>";
inline constexpr int kShortFrameLength = 10;
inline constexpr int kConnectTimeoutMs = 5000;

// The GBK message text of a command and its fields.
QByteArray messageText(const QString &command, const MessageFields &fields);

// Splits a GBK message text into its ten parts (missing ones empty; a text
// with more separators keeps the rest in the last field).
FrameMessage parseMessageText(const QByteArray &text);

// The whole frame as sent.
QByteArray encodeFrame(const QString &command, const MessageFields &fields);

enum class FrameStatus {
    Complete,    // *message holds the frame, *consumed its size
    Incomplete,  // more bytes are needed
    Invalid,     // not a frame (bad length or body); drop the connection
};

// Reads the first frame from buffer. Bodies longer than maxBody bytes, or
// inflating to more than 16 times that, are invalid.
FrameStatus decodeFrame(const QByteArray &buffer, FrameMessage *message, qsizetype *consumed,
                        qsizetype maxBody = 16 * 1024 * 1024);

// What the "Connect" announcement carries, supplied by the login state.
struct ConnectInfo {
    QString userId;
    QString userName;
    QString dbName;
    QString version;
    QString pos;        // "*" from the cashier
    QString guid;       // fresh per login
    QString cipherKey = QStringLiteral("QUERN");  // see cipherKeyText()
};

// TCPsend asks this for the announcement when it has to connect first.
// Unset, it announces empty fields under the default key. The function may be
// called on any thread that sends.
void setConnectInfoProvider(std::function<ConnectInfo()> provider);

// The "Connect" fields: user id and name, database and version, the client's
// tag, the enciphered adapter text, the till marker and the login guid.
MessageFields connectFields(const ConnectInfo &info, int clientTag, const QString &adapterText);

// Sends one frame. A client that is not connected is connected first (5000 ms
// time-out) and sent a "Connect" frame before this one. On any failure
// SendFailed is set, the client is disconnected and tovix::SilentAbort is
// thrown. Takes no lock: callers sharing the client take client.lock()
// (the heartbeat sends with sendHeartbeat, platform/net/heartbeat.h, instead).
void TCPsend(net::TcpClient &client, const QString &command, const QString &f1 = {},
             const QString &f2 = {}, const QString &f3 = {}, const QString &f4 = {},
             const QString &f5 = {}, const QString &f6 = {}, const QString &f7 = {},
             const QString &f8 = {}, const QString &f9 = {});

// When the last frame other than "00" and the last "00" frame were sent
// (invalid until then).
QDateTime LastFrameTime();
QDateTime LastShortFrameTime();

// Set by a failed send; only the owner clears it.
extern std::atomic<bool> SendFailed;

} // namespace tovix::net
