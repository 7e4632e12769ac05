#pragma once
// Wire format of the data connection (see README.md in this folder).
//
// Every message, ours and the cashier's, is a frame: a 4-byte big-endian body
// length and the body, a zlib stream. Our bodies are compressed with a preset
// dictionary (FDICT set, dictionary "TovixData/2"); the cashier's "<:>" frames
// never use one. The server tells them apart by the zlib header alone, which
// also works for the heartbeat's truncated 10-byte bodies.
#include "platform/core/result_set.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>
#include <stdexcept>

namespace tovix::dataserver {

inline constexpr quint32 kMaxFrameBody = 32u << 20;       // compressed body, either kind
inline constexpr quint32 kMaxMessageSize = 128u << 20;    // one inflated message of ours
inline constexpr quint32 kMaxCashierFrameBody = 64u << 10; // one "<:>" frame of the cashier
inline constexpr quint32 kMaxCashierText = 64u << 10;      // its inflated text
extern const QByteArray kProtocolDictionary;               // "TovixData/2": the version

class ProtocolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class MessageType : quint8 {
    Login = 1,      // user, answer, database, adapter, computer -> login row
    Query = 2,      // module id, SQL, time-out -> rows
    Exec = 3,       // module id, key, operation word, SQL, mark, flags, time-out -> "Y" / error
    NextNumber = 4, // module id, group, digits -> the next document number
    Challenge = 5,  // nothing -> a fresh nonce for the next Login of this connection
    NumberedExec = 6, // module id, group, digits, operation word, SQL, mark, flags, time-out
                      // -> the number drawn / error: NextNumber and Exec in one transaction
    FetchPart = 7,    // rows, flags -> the next part of the rows a Query in parts keeps
    CloseResult = 8,  // nothing -> "Y": the rows kept are dropped
};

enum class Status : quint8 {
    Ok = 0,
    Failed = 1,      // the call ran and failed; text is the error text
    NotLoggedIn = 2, // refused: the connection has not logged in
    BadRequest = 3,  // refused: the message made no sense
    Transport = 100, // client side only, never on the wire: no answer from the server
};

// Flags of an execute call, as the callers pass them; FlagPlainAnswer is the
// TCP channel's own, never a caller's: on a Query it says that the client
// reads plain answers (see encodeResponse).
// FlagInParts (Query): the answer holds the first partRows rows; the server
// keeps the rest for this connection until FetchPart has taken them,
// CloseResult drops them or any other request comes. The answer that ends
// the result carries its row count and column totals.
enum ExecFlag : quint8 { Flag1 = 1, Flag2 = 2, FlagNoTimeout = 4, Flag4 = 8, FlagInParts = 0x40, FlagPlainAnswer = 0x80 };
// Rows of a part when the request names none.
inline constexpr quint32 kDefaultPartRows = 50000;

// A plain answer: a frame body of a zero byte (no zlib stream starts with
// one) and the message as it is, up to the inflated limit. Compressing a
// large result costs more time than carrying it to a peer on the same host.
inline constexpr quint32 kPlainAnswerAbove = 256u << 10; // smaller answers are compressed all the same
inline constexpr quint32 kMaxPlainBody = kMaxMessageSize + 1;
// A plain answer larger than one frame goes in several: each frame's body
// starts with kPlainMore but the last one's, which starts with the zero
// byte; joined (the first byte of each dropped) they are the message. The
// client takes such an answer up to kMaxPlainAnswer.
inline constexpr char kPlainMore = '\x01';
inline constexpr qint64 kMaxPlainAnswer = qint64(2) << 30;

struct Request {
    MessageType type = MessageType::Query;
    quint32 id = 0;
    // Login. The caller gives the digest; the channel asks for a challenge
    // and sends only the answer to it (the digest never goes on the wire).
    QString user, digest, database, adapter, computer;
    QString answer;
    // Query, Exec, NextNumber, NumberedExec
    QString moduleId, key, operation, sql, group;
    quint16 mark = 0;
    quint8 flags = 0;
    qint32 timeoutSeconds = 0; // 0: the database's default
    qint32 digits = 0;
    quint32 partRows = 0; // Query in parts, FetchPart: the most rows of the part (0: kDefaultPartRows)
};

struct Response {
    MessageType type = MessageType::Query;
    quint32 id = 0;
    Status status = Status::Ok;
    QString text;                      // "Y", the error text, or the number (NextNumber, NumberedExec)
    qint32 errorNumber = 0;            // Failed: SQL Server's number of the error (0: none)
    std::optional<tovix::ResultSet> rows; // Query and Login; a Query in parts, FetchPart: the part
    bool authenticated = false;        // Login: the connection is logged in now
    // A Query in parts and FetchPart: rows are left for the next FetchPart.
    bool moreRows = false;
    // A Query in parts or FetchPart, on the answer that ends the result: the
    // whole result's rows, and one row of its columns' totals (numbers
    // summed over every row; NULL under the other columns).
    std::optional<quint64> totalRows;
    std::optional<tovix::ResultSet> totals;

    bool ok() const { return status == Status::Ok; }
};

// The answer to a login challenge: HMAC-SHA256 of the nonce keyed by the
// password digest (upper-case hex, as SYS_USER holds it), in hex.
QString loginAnswer(const QString &digest, const QString &nonce);
// A fresh random nonce for a challenge (hex).
QString newNonce();

// The batch of a NumberedExec as it runs: the number drawn is declared as
// the variable @NOID in front of the caller's statements, which read it there.
QString numberedBatch(const QString &number, const QString &sql);

// An answer made up for a request (its type and id) by the server or the
// client: a status and its text, no rows.
Response answerTo(const Request &request, Status status, const QString &text, int errorNumber = 0);

// Full frames (length prefix included). plain: the client asked for plain
// answers and is on the server's host; an answer larger than
// kPlainAnswerAbove then goes plain.
QByteArray encodeRequest(const Request &request);
QByteArray encodeResponse(const Response &response, bool plain = false);

// A frame in the pieces it is sent from (a gather write): head, then a
// plain answer's rows where its result holds them (empty for any other
// answer). rows refers into the response, which must outlive the frame.
struct OutFrame {
    QByteArray head;
    tovix::ResultImage rows;
    // A plain answer in several frames: the prefix of each (length and
    // first byte), head and rows then hold the message alone.
    std::vector<std::array<char, 5>> parts;
    size_t partMessage = 0; // the message's bytes in each frame but the last
    size_t size() const { return size_t(head.size()) + rows.size() + 5 * parts.size(); }
    // f(const char *data, size_t n) for each piece to send, in order.
    void forEach(const std::function<void(const char *, size_t)> &f) const;
};
// plainFrame: the largest frame body of a plain answer (tests make it small).
OutFrame encodeResponseFrame(const Response &response, bool plain = false, quint32 plainFrame = kMaxPlainBody);

// The frames of a plain answer as the client reads them, body after body.
class PlainAnswer {
public:
    // True when body was the last: body() is then the answer's plain body.
    // Throws ProtocolError on a body of another kind or beyond kMaxPlainAnswer.
    bool add(const QByteArray &body);
    QByteArray body() const { return body_; }

private:
    QByteArray body_;
};

// Payload (inflated body) parsers; throw ProtocolError on any inconsistency.
// An answer decoded from a QByteArray keeps it: its rows are read where they
// lie in it, not copied out.
Request decodeRequest(const QByteArray &payload);
Response decodeResponse(const QByteArray &payload);
Response decodeResponse(const char *payload, size_t size);
// The answer in a frame body from the server, plain or compressed (the
// answer keeps the body or its inflated message); throws ProtocolError on
// anything else.
Response decodeResponseBody(const QByteArray &body);

// What arrived in one frame body.
struct InboundFrame {
    enum Kind {
        Message,    // one of ours: payload holds the inflated message
        Announce,   // a complete "<:>" frame of the cashier: parts holds its ten texts
        Heartbeat,  // a "0"/"00" frame, short or complete: parts[0] is the command
        Malformed,  // anything else: error says what; the connection is closed
    };
    Kind kind = Malformed;
    QByteArray payload;
    QStringList parts;
    QString error;
    bool overLimit = false; // Malformed only because it inflates beyond the limit
};

// How large a frame may be, raw and inflated.
struct FrameLimits {
    quint32 maxBody = kMaxFrameBody;          // compressed body, either kind
    quint32 maxMessage = kMaxMessageSize;     // inflated message of ours
    quint32 maxCashierText = kMaxCashierText; // inflated text of a "<:>" frame
};
// Before login a peer may send only what a login or a "Connect" needs.
inline constexpr FrameLimits kLimitsBeforeLogin{4u << 10, 4u << 10, 4u << 10};

InboundFrame classifyFrame(const QByteArray &body, const FrameLimits &limits = {});

// Decodes the length field of a frame; false when it is out of range (a
// client that asked for plain answers allows up to kMaxPlainBody).
bool frameLength(const char header[4], quint32 *length, quint32 maxBody = kMaxFrameBody);

// Inflates a zlib stream; with a dictionary when the stream asks for one.
// complete is false when the input ends before the stream does (the output
// then holds what the input gave).
QByteArray inflateBody(const QByteArray &body, quint32 maxOutput, bool *complete,
                       QString *error, const QByteArray &dictionary = {});

} // namespace tovix::dataserver
