#include "platform/dataserver/protocol.h"

#include "platform/net/frame.h"
#include "platform/sqltext/sql_literal.h"
#include "platform/text/gbk.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <zlib.h>

namespace tovix::dataserver {

const QByteArray kProtocolDictionary = QByteArrayLiteral("TovixData/2");

namespace {

const QString kOverLimit = QStringLiteral("inflated message larger than the limit");

constexpr quint8 kResponseBit = 0x80;
// The has-rows byte of an answer: a result set follows; rows are left for
// FetchPart; the row count and totals of a Query in parts come first.
constexpr quint8 kHasRows = 1, kMoreRows = 2, kPartsHead = 4;
constexpr quint32 kMaxColumns = 4096;


QString decodeText(const char *data, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i)
        if (static_cast<unsigned char>(data[i]) >= 0x80)
            return text::fromGbk(data, n);
    return QString::fromLatin1(data, n);
}

class Writer {
public:
    QByteArray buf;
    void u8(quint8 v) { buf.append(char(v)); }
    void u16(quint16 v)
    {
        const char b[2] = {char(v >> 8), char(v)};
        buf.append(b, 2);
    }
    void u32(quint32 v)
    {
        const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        buf.append(b, 4);
    }
    void i32(qint32 v) { u32(quint32(v)); }
    void u64(quint64 v)
    {
        char b[8];
        for (int i = 0; i < 8; ++i)
            b[i] = char(v >> (56 - 8 * i));
        buf.append(b, 8);
    }
    void i64(qint64 v) { u64(quint64(v)); }
    void f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        u64(bits);
    }
    void bytes(const QByteArray &b)
    {
        u32(quint32(b.size()));
        buf.append(b);
    }
    void text(const QString &s)
    {
        // Plain ASCII (SQL, codes) goes in as it is, without the codec.
        const QChar *p = s.constData();
        const qsizetype n = s.size();
        for (qsizetype i = 0; i < n; ++i)
            if (p[i].unicode() >= 0x80) {
                bytes(text::toGbk(s));
                return;
            }
        u32(quint32(n));
        const qsizetype at = buf.size();
        buf.resize(at + n);
        char *out = buf.data() + at;
        for (qsizetype i = 0; i < n; ++i)
            out[i] = char(p[i].unicode());
    }
};

class Reader {
public:
    // Reading a message the result's rows may keep, from offset on.
    explicit Reader(const QByteArray &b, qsizetype offset = 0)
        : p_(b.constData() + offset), end_(b.constData() + b.size()), message_(&b)
    {
    }
    Reader(const char *p, size_t n) : p_(p), end_(p + n) {}
    const QByteArray *message() const { return message_; }
    void need(size_t n) const
    {
        if (size_t(end_ - p_) < n)
            throw ProtocolError("message ends early");
    }
    size_t left() const { return size_t(end_ - p_); }
    const char *at() const { return p_; }
    void skip(size_t n)
    {
        need(n);
        p_ += n;
    }
    quint8 u8()
    {
        need(1);
        return quint8(*p_++);
    }
    quint16 u16()
    {
        quint16 hi = u8();
        return quint16(hi << 8 | u8());
    }
    quint32 u32()
    {
        quint32 hi = u16();
        return hi << 16 | u16();
    }
    qint32 i32() { return qint32(u32()); }
    quint64 u64()
    {
        quint64 hi = u32();
        return hi << 32 | u32();
    }
    qint64 i64() { return qint64(u64()); }
    double f64()
    {
        quint64 bits = u64();
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    QByteArray bytes()
    {
        quint32 n = u32();
        need(n);
        QByteArray b(p_, qsizetype(n));
        p_ += n;
        return b;
    }
    QString text()
    {
        quint32 n = u32();
        need(n);
        QString s = decodeText(p_, qsizetype(n));
        p_ += n;
        return s;
    }
    void end() const
    {
        if (p_ != end_)
            throw ProtocolError("trailing bytes after the message");
    }

private:
    const char *p_;
    const char *end_;
    const QByteArray *message_ = nullptr;
};

// The columns of a result set; its rows follow as the result holds them (no
// cell is encoded one by one).
void writeColumns(Writer &w, const tovix::ResultSet &rs)
{
    w.u32(quint32(rs.columns.size()));
    for (const auto &c : rs.columns) {
        w.text(c.name);
        w.u8(quint8(c.type));
        w.i32(c.size);
        w.i32(c.scale);
    }
}

tovix::ResultSet readRows(Reader &r)
{
    tovix::ResultSet rs;
    quint32 ncol = r.u32();
    if (ncol > kMaxColumns)
        throw ProtocolError("too many columns");
    rs.columns.resize(ncol);
    for (auto &c : rs.columns) {
        c.name = r.text();
        quint8 t = r.u8();
        if (t > quint8(tovix::ColumnType::Blob))
            throw ProtocolError("unknown column type");
        c.type = tovix::ColumnType(t);
        c.size = r.i32();
        c.scale = r.i32();
    }
    size_t used = 0;
    const bool read = r.message() ? rs.rows.read(*r.message(), size_t(r.at() - r.message()->constData()), &used)
                                  : rs.rows.read(r.at(), r.left(), &used);
    if (!read)
        throw ProtocolError("damaged rows");
    if (rs.rows.width() > kMaxColumns)
        throw ProtocolError("too many columns");
    r.skip(used);
    return rs;
}

// Compressors per thread, reset for every message: setting up a zlib stream
// costs far more than compressing a small message. Most messages are small:
// a stream with a small window and hash table compresses them as well, and
// its reset clears a few KiB instead of the 64 KiB hash table of a full one
// (every connection has a thread, so this is paid per call and per thread).
struct Deflater {
    z_stream zs{};
    bool ready = false;
    Deflater(int windowBits, int memLevel)
    {
        ready = deflateInit2(&zs, 1, Z_DEFLATED, windowBits, memLevel, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Deflater()
    {
        if (ready)
            deflateEnd(&zs);
    }
};

// The frame's length field, in front of its body.
void putLength(QByteArray &frame, quint32 n)
{
    frame[0] = char(n >> 24);
    frame[1] = char(n >> 16);
    frame[2] = char(n >> 8);
    frame[3] = char(n);
}

// Messages up to this size fit the small stream's window whole.
constexpr qsizetype kSmallMessage = 4096;

QByteArray deflateWithDictionary(const char *payload, qsizetype size)
{
    thread_local Deflater small(12, 3);
    thread_local std::unique_ptr<Deflater> large; // made the first time a thread sends a large message
    Deflater *d = &small;
    if (size > kSmallMessage) {
        if (!large)
            large = std::make_unique<Deflater>(15, 8);
        d = large.get();
    }
    if (!d->ready || deflateReset(&d->zs) != Z_OK)
        throw ProtocolError("zlib init failed");
    z_stream &zs = d->zs;
    deflateSetDictionary(&zs, reinterpret_cast<const Bytef *>(kProtocolDictionary.constData()),
                         uInt(kProtocolDictionary.size()));
    QByteArray out;
    out.resize(4 + qsizetype(deflateBound(&zs, uLong(size))) + 16);
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(payload));
    zs.avail_in = uInt(size);
    zs.next_out = reinterpret_cast<Bytef *>(out.data() + 4);
    zs.avail_out = uInt(out.size() - 4);
    int rc = deflate(&zs, Z_FINISH);
    const qsizetype bodyLen = qsizetype(zs.total_out);
    if (rc != Z_STREAM_END)
        throw ProtocolError("zlib compression failed");
    if (quint64(bodyLen) > kMaxFrameBody)
        throw ProtocolError("message larger than the frame limit");
    out.resize(4 + bodyLen);
    putLength(out, quint32(bodyLen));
    return out;
}

QByteArray deflateWithDictionary(const QByteArray &payload)
{
    return deflateWithDictionary(payload.constData(), payload.size());
}

struct Inflater {
    z_stream zs{};
    bool ready = false;
    Inflater() { ready = inflateInit(&zs) == Z_OK; }
    ~Inflater()
    {
        if (ready)
            inflateEnd(&zs);
    }
};

} // namespace

QByteArray encodeRequest(const Request &q)
{
    Writer w;
    w.u8(quint8(q.type));
    w.u32(q.id);
    switch (q.type) {
    case MessageType::Login:
        w.text(q.user);
        w.text(q.answer);
        w.text(q.database);
        w.text(q.adapter);
        w.text(q.computer);
        break;
    case MessageType::Query:
        w.text(q.moduleId);
        w.text(q.sql);
        w.i32(q.timeoutSeconds);
        w.u8(q.flags);
        if (q.flags & FlagInParts)
            w.u32(q.partRows);
        break;
    case MessageType::FetchPart:
        w.u32(q.partRows);
        w.u8(q.flags);
        break;
    case MessageType::CloseResult:
        break;
    case MessageType::Exec:
        w.text(q.moduleId);
        w.text(q.key);
        w.text(q.operation);
        w.text(q.sql);
        w.u16(q.mark);
        w.u8(q.flags);
        w.i32(q.timeoutSeconds);
        break;
    case MessageType::NextNumber:
        w.text(q.moduleId);
        w.text(q.group);
        w.i32(q.digits);
        break;
    case MessageType::NumberedExec:
        w.text(q.moduleId);
        w.text(q.group);
        w.i32(q.digits);
        w.text(q.operation);
        w.text(q.sql);
        w.u16(q.mark);
        w.u8(q.flags);
        w.i32(q.timeoutSeconds);
        break;
    case MessageType::Challenge:
        break;
    }
    return deflateWithDictionary(w.buf);
}

QString loginAnswer(const QString &digest, const QString &nonce)
{
    const QByteArray key = digest.trimmed().toUpper().toLatin1();
    const QByteArray data = nonce.toLatin1();
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.constData(), int(key.size()), reinterpret_cast<const unsigned char *>(data.constData()),
              size_t(data.size()), mac, &length))
        return {};
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(mac), int(length)).toHex().toUpper());
}

QString newNonce()
{
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw std::runtime_error("no random bytes for a login challenge");
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes).toHex());
}

QString numberedBatch(const QString &number, const QString &sql)
{
    return QStringLiteral("DECLARE @NOID varchar(120) = ") + sqltext::QuotedStr(number) + QStringLiteral(";\n") + sql;
}

Response answerTo(const Request &request, Status status, const QString &text, int errorNumber)
{
    Response a;
    a.type = request.type;
    a.id = request.id;
    a.status = status;
    a.text = text;
    a.errorNumber = errorNumber;
    return a;
}

OutFrame encodeResponseFrame(const Response &a, bool plain, quint32 plainFrame)
{
    // A plain frame's length field and zero byte come first: the head is
    // sent as it is, the rows from where the result holds them.
    constexpr qsizetype kPlainHead = 5;
    Writer w;
    if (a.rows && !plain)
        w.buf.reserve(kPlainHead + 64 + 2 * a.text.size() + 64 * qsizetype(a.rows->columns.size())
                      + qsizetype(a.rows->rows.wireSize()));
    w.buf.append(kPlainHead, '\0');
    w.u8(quint8(a.type) | kResponseBit);
    w.u32(a.id);
    w.u8(quint8(a.status == Status::Transport ? Status::Failed : a.status));
    w.text(a.text);
    w.i32(a.errorNumber);
    w.u8(a.authenticated ? 1 : 0);
    w.u8(quint8((a.rows ? kHasRows : 0) | (a.moreRows ? kMoreRows : 0) | (a.totalRows ? kPartsHead : 0)));
    if (a.totalRows) {
        w.u64(*a.totalRows);
        w.u8(a.totals ? 1 : 0);
        if (a.totals) {
            writeColumns(w, *a.totals);
            a.totals->rows.write(w.buf);
        }
    }
    OutFrame frame;
    if (a.rows) {
        writeColumns(w, *a.rows);
        if (plain)
            a.rows->rows.write(frame.rows);
        else
            a.rows->rows.write(w.buf);
    }
    const size_t size = size_t(w.buf.size() - kPlainHead) + frame.rows.size();
    if (!plain || size <= kPlainAnswerAbove) {
        frame.rows.appendTo(w.buf);
        frame.rows = {};
        frame.head = deflateWithDictionary(w.buf.constData() + kPlainHead, w.buf.size() - kPlainHead);
        return frame;
    }
    if (quint64(size) + 1 <= plainFrame) {
        putLength(w.buf, quint32(size + 1));
        frame.head = std::move(w.buf);
        return frame;
    }
    if (qint64(size) + 1 > kMaxPlainAnswer || plainFrame < 2)
        throw ProtocolError("message larger than the frame limit");
    // in several frames, each with its own prefix
    frame.head = w.buf.mid(kPlainHead);
    frame.partMessage = plainFrame - 1;
    for (size_t left = size; left > 0;) {
        const size_t n = std::min(left, frame.partMessage);
        left -= n;
        std::array<char, 5> prefix{};
        const quint32 length = quint32(n + 1);
        prefix[0] = char(length >> 24);
        prefix[1] = char(length >> 16);
        prefix[2] = char(length >> 8);
        prefix[3] = char(length);
        prefix[4] = left > 0 ? kPlainMore : '\0';
        frame.parts.push_back(prefix);
    }
    return frame;
}

void OutFrame::forEach(const std::function<void(const char *, size_t)> &f) const
{
    if (parts.empty()) {
        f(head.constData(), size_t(head.size()));
        rows.forEach(f);
        return;
    }
    size_t next = 0, room = 0;
    auto message = [&](const char *p, size_t n) {
        while (n > 0) {
            if (room == 0) {
                f(parts[next].data(), parts[next].size());
                ++next;
                room = partMessage;
            }
            const size_t k = std::min(n, room);
            f(p, k);
            p += k;
            n -= k;
            room -= k;
        }
    };
    message(head.constData(), size_t(head.size()));
    rows.forEach(message);
}

QByteArray encodeResponse(const Response &a, bool plain)
{
    const OutFrame frame = encodeResponseFrame(a, plain);
    if (frame.parts.empty() && frame.rows.size() == 0)
        return frame.head;
    QByteArray out;
    out.reserve(qsizetype(frame.size()));
    frame.forEach([&](const char *p, size_t n) { out.append(p, qsizetype(n)); });
    return out;
}

bool PlainAnswer::add(const QByteArray &body)
{
    if (body.isEmpty() || (body.at(0) != kPlainMore && body.at(0) != '\0'))
        throw ProtocolError("not a part of a plain answer");
    if (qint64(body_.size()) + body.size() > kMaxPlainAnswer)
        throw ProtocolError("answer larger than the client takes");
    if (body_.isEmpty())
        body_.append('\0');
    body_.append(body.constData() + 1, body.size() - 1);
    return body.at(0) == '\0';
}

Request decodeRequest(const QByteArray &payload)
{
    Reader r(payload);
    Request q;
    quint8 t = r.u8();
    if (t < 1 || t > 8)
        throw ProtocolError("unknown request type");
    q.type = MessageType(t);
    q.id = r.u32();
    switch (q.type) {
    case MessageType::Login:
        q.user = r.text();
        q.answer = r.text();
        q.database = r.text();
        q.adapter = r.text();
        q.computer = r.text();
        break;
    case MessageType::Query:
        q.moduleId = r.text();
        q.sql = r.text();
        q.timeoutSeconds = r.i32();
        q.flags = r.u8();
        if (q.flags & FlagInParts)
            q.partRows = r.u32();
        break;
    case MessageType::FetchPart:
        q.partRows = r.u32();
        q.flags = r.u8();
        break;
    case MessageType::CloseResult:
        break;
    case MessageType::Exec:
        q.moduleId = r.text();
        q.key = r.text();
        q.operation = r.text();
        q.sql = r.text();
        q.mark = r.u16();
        q.flags = r.u8();
        q.timeoutSeconds = r.i32();
        break;
    case MessageType::NextNumber:
        q.moduleId = r.text();
        q.group = r.text();
        q.digits = r.i32();
        break;
    case MessageType::NumberedExec:
        q.moduleId = r.text();
        q.group = r.text();
        q.digits = r.i32();
        q.operation = r.text();
        q.sql = r.text();
        q.mark = r.u16();
        q.flags = r.u8();
        q.timeoutSeconds = r.i32();
        break;
    case MessageType::Challenge:
        break;
    }
    r.end();
    if (q.timeoutSeconds < 0)
        throw ProtocolError("negative time-out");
    return q;
}

namespace {

Response readResponse(Reader &r)
{
    Response a;
    quint8 t = r.u8();
    if (!(t & kResponseBit) || (t & ~kResponseBit) < 1 || (t & ~kResponseBit) > 8)
        throw ProtocolError("unknown response type");
    a.type = MessageType(t & ~kResponseBit);
    a.id = r.u32();
    quint8 s = r.u8();
    if (s > quint8(Status::BadRequest))
        throw ProtocolError("unknown status");
    a.status = Status(s);
    a.text = r.text();
    a.errorNumber = r.i32();
    a.authenticated = r.u8() != 0;
    const quint8 has = r.u8();
    if (has & ~(kHasRows | kMoreRows | kPartsHead))
        throw ProtocolError("unknown rows flags");
    a.moreRows = (has & kMoreRows) != 0;
    if (has & kPartsHead) {
        a.totalRows = r.u64();
        if (r.u8())
            a.totals = readRows(r);
    }
    if (has & kHasRows)
        a.rows = readRows(r);
    r.end();
    return a;
}

} // namespace

Response decodeResponse(const QByteArray &payload)
{
    Reader r(payload);
    return readResponse(r);
}

Response decodeResponse(const char *payload, size_t size)
{
    Reader r(payload, size);
    return readResponse(r);
}

Response decodeResponseBody(const QByteArray &body)
{
    if (!body.isEmpty() && body.at(0) == '\0') {
        Reader r(body, 1);
        return readResponse(r);
    }
    InboundFrame f = classifyFrame(body);
    if (f.kind != InboundFrame::Message)
        throw ProtocolError(f.kind == InboundFrame::Malformed ? f.error.toStdString() : "not an answer");
    // The answer keeps the message: no room to spare in it.
    if (f.payload.capacity() - f.payload.size() > f.payload.size() / 8)
        f.payload.squeeze();
    return decodeResponse(f.payload);
}

bool frameLength(const char header[4], quint32 *length, quint32 maxBody)
{
    const auto *b = reinterpret_cast<const unsigned char *>(header);
    quint32 n = quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | quint32(b[3]);
    *length = n;
    return n >= 2 && n <= maxBody;
}

QByteArray inflateBody(const QByteArray &body, quint32 maxOutput, bool *complete, QString *error,
                       const QByteArray &dictionary)
{
    *complete = false;
    thread_local Inflater inflater;
    if (!inflater.ready || inflateReset(&inflater.zs) != Z_OK) {
        *error = QStringLiteral("zlib init failed");
        return {};
    }
    z_stream &zs = inflater.zs;
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(body.constData()));
    zs.avail_in = uInt(body.size());
    QByteArray out;
    qsizetype chunk = qMax<qsizetype>(256, qMin<qsizetype>(qsizetype(maxOutput), body.size() * 4 + 64));
    for (;;) {
        if (out.size() >= qsizetype(maxOutput)) {
            *error = kOverLimit;
            return {};
        }
        qsizetype old = out.size();
        qsizetype grow = qMin<qsizetype>(chunk, qsizetype(maxOutput) - old + 1);
        out.resize(old + grow);
        zs.next_out = reinterpret_cast<Bytef *>(out.data() + old);
        zs.avail_out = uInt(grow);
        int rc = inflate(&zs, Z_NO_FLUSH);
        out.resize(old + grow - qsizetype(zs.avail_out));
        if (rc == Z_NEED_DICT) {
            if (dictionary.isEmpty()
                || inflateSetDictionary(&zs, reinterpret_cast<const Bytef *>(dictionary.constData()),
                                        uInt(dictionary.size())) != Z_OK) {
                *error = QStringLiteral("unknown preset dictionary");
                return {};
            }
            continue;
        }
        if (rc == Z_STREAM_END) {
            *complete = true;
            if (zs.avail_in != 0) {
                *error = QStringLiteral("bytes after the end of the zlib stream");
                return {};
            }
            break;
        }
        if (rc == Z_BUF_ERROR && zs.avail_in == 0)
            break; // input ends inside the stream
        if (rc != Z_OK) {
            *error = QStringLiteral("damaged zlib stream");
            return {};
        }
        if (zs.avail_in == 0 && zs.avail_out != 0)
            break;
        chunk *= 2;
    }
    if (out.size() > qsizetype(maxOutput)) {
        *error = kOverLimit;
        return {};
    }
    return out;
}

InboundFrame classifyFrame(const QByteArray &body, const FrameLimits &limits)
{
    InboundFrame f;
    if (quint64(body.size()) > limits.maxBody) {
        f.error = QStringLiteral("frame body larger than the limit");
        f.overLimit = true;
        return f;
    }
    if (body.size() < 2) {
        f.error = QStringLiteral("frame body too short");
        return f;
    }
    const auto *b = reinterpret_cast<const unsigned char *>(body.constData());
    const unsigned cmf = b[0], flg = b[1];
    if ((cmf & 0x0F) != 8 || (cmf >> 4) > 7 || (cmf * 256 + flg) % 31 != 0) {
        f.error = QStringLiteral("frame body is not a zlib stream");
        return f;
    }
    QString err;
    bool complete = false;
    if (flg & 0x20) {
        // Preset dictionary: one of our messages; its id names the protocol version.
        if (body.size() < 6) {
            f.error = QStringLiteral("frame body too short");
            return f;
        }
        const quint32 dictId = quint32(b[2]) << 24 | quint32(b[3]) << 16 | quint32(b[4]) << 8 | quint32(b[5]);
        const quint32 ours = quint32(adler32(adler32(0, nullptr, 0),
                                             reinterpret_cast<const Bytef *>(kProtocolDictionary.constData()),
                                             uInt(kProtocolDictionary.size())));
        if (dictId != ours) {
            f.error = QStringLiteral("unsupported protocol version");
            return f;
        }
        f.payload = inflateBody(body, limits.maxMessage, &complete, &err, kProtocolDictionary);
        if (!err.isEmpty() || !complete) {
            f.overLimit = err == kOverLimit;
            f.error = err.isEmpty() ? QStringLiteral("truncated message") : err;
            f.payload.clear();
            return f;
        }
        f.kind = InboundFrame::Message;
        return f;
    }
    // The cashier's frame: the frame decoder of the client utilities reads it
    // (the short heartbeat bodies included), once its text is known to fit.
    inflateBody(body, limits.maxCashierText, &complete, &err);
    if (err == kOverLimit) {
        f.error = err;
        f.overLimit = true;
        return f;
    }
    QByteArray whole;
    const quint32 n = quint32(body.size());
    whole.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n)).append(body);
    net::FrameMessage m;
    qsizetype consumed = 0;
    if (net::decodeFrame(whole, &m, &consumed, kMaxCashierFrameBody) != net::FrameStatus::Complete
        || consumed != whole.size()) {
        f.error = QStringLiteral("damaged or truncated frame");
        return f;
    }
    f.parts = QStringList{m.command};
    for (const QString &field : m.fields)
        f.parts << field;
    f.kind = (m.command == QLatin1String("0") || m.command == QLatin1String("00")) ? InboundFrame::Heartbeat
                                                                                 : InboundFrame::Announce;
    return f;
}

} // namespace tovix::dataserver
