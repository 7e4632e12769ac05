#include "platform/dataserver/protocol.h"
#include "platform/core/wall_clock.h"
#include "platform/net/frame.h"
#include "tests/support/time_zone.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <random>
#include <zlib.h>

using namespace tovix::dataserver;
using tovix::ColumnType;

namespace {

QByteArray cashierFrame(const QStringList &parts)
{
    tovix::net::MessageFields f;
    for (int i = 0; i < 9; ++i)
        f[size_t(i)] = parts.value(i + 1);
    return tovix::net::encodeFrame(parts.value(0), f);
}

QByteArray bodyOf(const QByteArray &frame)
{
    quint32 n = 0;
    EXPECT_TRUE(frameLength(frame.constData(), &n));
    EXPECT_EQ(qsizetype(n), frame.size() - 4);
    return frame.mid(4);
}

QStringList tenParts(const QString &command, const QStringList &fields = {})
{
    QStringList p{command};
    for (int i = 0; i < 9; ++i)
        p << fields.value(i);
    return p;
}

Request sampleRequest(MessageType t)
{
    Request q;
    q.type = t;
    q.id = 77;
    q.user = QStringLiteral("001");
    q.digest = QStringLiteral("900150983CD24FB0D6963F7D28E17F72");
    q.answer = loginAnswer(q.digest, QStringLiteral("0011223344556677"));
    q.database = QStringLiteral("RV");
    q.adapter = QStringLiteral("AA-BB");
    q.computer = QStringLiteral("收银机1");
    q.moduleId = QStringLiteral("719");
    q.key = QStringLiteral("10110000001");
    q.operation = QStringLiteral("Add");
    q.sql = QStringLiteral("insert into D712 (NOID, NOTE) values ('1', '单''引号')");
    q.group = QStringLiteral("01");
    q.mark = 0xFFFF;
    q.flags = FlagNoTimeout | Flag1;
    q.timeoutSeconds = 3;
    q.digits = 6;
    return q;
}

} // namespace

TEST(Protocol, RequestsRoundTripByType)
{
    for (MessageType t : {MessageType::Login, MessageType::Query, MessageType::Exec, MessageType::NextNumber, MessageType::Challenge,
                          MessageType::NumberedExec}) {
        SCOPED_TRACE(int(t));
        const Request q = sampleRequest(t);
        const InboundFrame f = classifyFrame(bodyOf(encodeRequest(q)));
        ASSERT_EQ(f.kind, InboundFrame::Message) << f.error.toStdString();
        const Request back = decodeRequest(f.payload);
        EXPECT_EQ(back.type, t);
        EXPECT_EQ(back.id, 77u);
        if (t == MessageType::Login) {
            EXPECT_EQ(back.computer, q.computer);
            EXPECT_EQ(back.answer, q.answer);
            EXPECT_TRUE(back.digest.isEmpty()); // the digest never goes on the wire
            EXPECT_FALSE(f.payload.contains(q.digest.toLatin1()));
            EXPECT_EQ(back.adapter, q.adapter);
        } else if (t != MessageType::Challenge) {
            EXPECT_EQ(back.moduleId, q.moduleId);
        }
        if (t == MessageType::Exec || t == MessageType::NumberedExec) {
            EXPECT_EQ(back.sql, q.sql);
            EXPECT_EQ(back.mark, 0xFFFF);
            EXPECT_EQ(back.flags, q.flags);
            EXPECT_EQ(back.timeoutSeconds, 3);
            EXPECT_EQ(back.operation, QStringLiteral("Add"));
        }
        if (t == MessageType::NextNumber || t == MessageType::NumberedExec) {
            EXPECT_EQ(back.group, QStringLiteral("01"));
            EXPECT_EQ(back.digits, 6);
        }
    }
}

// The answer to a challenge as a client written from the README computes it.
TEST(Protocol, LoginAnswerIsHmacOfTheNonceKeyedByTheDigest)
{
    const QString digest = QStringLiteral("900150983CD24FB0D6963F7D28E17F72");
    const QString nonce = QStringLiteral("0011223344556677");
    const QString expected = QStringLiteral("AA3F407E0378E135DD370CAC42651AA1011C5CD6CD7342D28F01B13DE24402E4");
    EXPECT_EQ(loginAnswer(digest, nonce), expected);
    EXPECT_EQ(loginAnswer(digest.toLower() + QStringLiteral("  "), nonce), expected); // as the database compares
    EXPECT_NE(loginAnswer(digest, QStringLiteral("0011223344556678")), expected);
    const QString a = newNonce(), b = newNonce();
    EXPECT_EQ(a.size(), 64);
    EXPECT_NE(a, b);
}

TEST(Protocol, ResultSetKeepsTypesAndNullApartFromEmpty)
{
    Response a;
    a.type = MessageType::Query;
    a.id = 5;
    a.text = QStringLiteral("Y");
    tovix::ResultSet rs;
    rs.columns = {{QStringLiteral("T"), ColumnType::Boolean},
                  {QStringLiteral("N"), ColumnType::Integer},
                  {QStringLiteral("DJ"), ColumnType::Decimal, 0, 2},
                  {QStringLiteral("BDATE"), ColumnType::DateTime},
                  {QStringLiteral("NAME"), ColumnType::Text, 30},
                  {QStringLiteral("PICT"), ColumnType::Blob}};
    const QDateTime when = tovix::wallClock(QDate(2024, 2, 29), QTime(23, 59, 58, 123));
    rs.rows.push_back({true, qlonglong(-9000000000LL), 12.35, when, QStringLiteral("可乐 330ml"), QByteArray("\x00\x01\xff", 3)});
    rs.rows.push_back({QVariant(), QVariant(), QVariant(), QVariant(), QString(""), QByteArray()});
    a.rows = rs;
    const InboundFrame f = classifyFrame(bodyOf(encodeResponse(a)));
    ASSERT_EQ(f.kind, InboundFrame::Message);
    const Response b = decodeResponse(f.payload);
    ASSERT_TRUE(b.rows);
    ASSERT_EQ(b.rows->columns.size(), 6u);
    EXPECT_EQ(b.rows->columns[2].scale, 2);
    EXPECT_EQ(b.rows->columns[4].size, 30);
    EXPECT_EQ(b.rows->columns[3].type, ColumnType::DateTime);
    const auto &r0 = b.rows->rows[0];
    EXPECT_EQ(r0[0].typeId(), QMetaType::Bool);
    EXPECT_EQ(r0[0].toBool(), true);
    EXPECT_EQ(r0[1].toLongLong(), -9000000000LL);
    EXPECT_DOUBLE_EQ(r0[2].toDouble(), 12.35);
    EXPECT_EQ(r0[3].toDateTime(), when);
    EXPECT_EQ(r0[4].toString(), QStringLiteral("可乐 330ml"));
    EXPECT_EQ(r0[5].toByteArray(), QByteArray("\x00\x01\xff", 3));
    const auto &r1 = b.rows->rows[1];
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(r1[size_t(i)].isNull()) << i;
    EXPECT_FALSE(r1[4].isNull());
    EXPECT_EQ(r1[4].toString(), QString());
}

// A date-time crosses the wire as its date and time of day: one that the
// local zone skips (daylight saving) arrives as it was stored.
TEST(Protocol, DateTimesCrossAsWallClockValues)
{
    tovix::testing::ScopedTimeZone berlin("Europe/Berlin");
    Response a;
    a.type = MessageType::Query;
    tovix::ResultSet rs;
    rs.columns = {{QStringLiteral("BDATE"), ColumnType::DateTime}};
    for (const QTime &t : {QTime(2, 30), QTime(1, 59, 59, 999), QTime(3, 0)})
        rs.rows.push_back({tovix::wallClock(QDate(2026, 3, 29), t)});
    a.rows = rs;
    const Response b = decodeResponse(classifyFrame(bodyOf(encodeResponse(a))).payload);
    ASSERT_TRUE(b.rows);
    ASSERT_EQ(b.rows->rows.size(), 3u);
    EXPECT_EQ(b.rows->text(0, QStringLiteral("bdate")), "2026-03-29 02:30:00");
    for (size_t r = 0; r < 3; ++r)
        EXPECT_EQ(b.rows->rows[r][0], rs.rows[r][0]) << r;
}

TEST(Protocol, TellsCashierFramesFromOurs)
{
    struct Case {
        const char *name;
        QByteArray body;
        InboundFrame::Kind kind;
        QString command;
    };
    const QByteArray ours = bodyOf(encodeRequest(sampleRequest(MessageType::Query)));
    const QByteArray connect = bodyOf(cashierFrame(
        tenParts(QStringLiteral("Connect"), {QStringLiteral("001 张三"), QStringLiteral("RV 3.05"), QStringLiteral("7"),
                                             QStringLiteral("F4C8"), QStringLiteral("*"), QStringLiteral("G1")})));
    const QByteArray otherHeader = [] {
        QByteArray b = bodyOf(encodeRequest(sampleRequest(MessageType::Query)));
        b[5] = char(b[5] ^ 0x55); // another dictionary id: another protocol version
        return b;
    }();
    QByteArray damaged = connect;
    for (qsizetype i = 2; i < damaged.size(); ++i)
        damaged[i] = char(0xFF);
    const Case cases[] = {
        {"heartbeat 0, short", bodyOf(cashierFrame(tenParts(QStringLiteral("0")))), InboundFrame::Heartbeat, "0"},
        {"heartbeat 00, short", bodyOf(cashierFrame(tenParts(QStringLiteral("00")))), InboundFrame::Heartbeat, "00"},
        {"Connect", connect, InboundFrame::Announce, "Connect"},
        {"our request", ours, InboundFrame::Message, ""},
        {"our request cut short", ours.left(ours.size() - 3), InboundFrame::Malformed, ""},
        {"our request cut to 10 bytes", ours.left(10), InboundFrame::Malformed, ""},
        {"Connect cut to 10 bytes", connect.left(10), InboundFrame::Malformed, ""},
        {"Connect cut short", connect.left(connect.size() - 2), InboundFrame::Malformed, ""},
        {"other protocol version", otherHeader, InboundFrame::Malformed, ""},
        {"not zlib", QByteArray("hello world"), InboundFrame::Malformed, ""},
        {"damaged zlib", damaged, InboundFrame::Malformed, ""},
        {"one byte", QByteArray("x"), InboundFrame::Malformed, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const InboundFrame f = classifyFrame(c.body);
        EXPECT_EQ(f.kind, c.kind) << f.error.toStdString();
        if (!c.command.isEmpty()) {
            EXPECT_EQ(f.parts.value(0), c.command);
        }
    }
    const InboundFrame f = classifyFrame(connect);
    ASSERT_EQ(f.parts.size(), 10);
    EXPECT_EQ(f.parts[1], QStringLiteral("001 张三"));
    EXPECT_EQ(f.parts[6], QStringLiteral("G1"));
}

// A body of ours whose message inflates to n bytes.
QByteArray oursInflatingTo(qsizetype n)
{
    z_stream zs{};
    EXPECT_EQ(deflateInit(&zs, Z_BEST_COMPRESSION), Z_OK);
    deflateSetDictionary(&zs, reinterpret_cast<const Bytef *>(kProtocolDictionary.constData()), uInt(kProtocolDictionary.size()));
    QByteArray in(n, 'q');
    QByteArray out(int(deflateBound(&zs, uLong(n))), Qt::Uninitialized);
    zs.next_in = reinterpret_cast<Bytef *>(in.data());
    zs.avail_in = uInt(n);
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return out;
}

// A "Connect" frame body whose text is n bytes.
QByteArray connectOfText(qsizetype n)
{
    const qsizetype fixed = 7 + 9 * 3; // "Connect" and nine "<:>"
    return bodyOf(cashierFrame(tenParts(QStringLiteral("Connect"), {QString(n - fixed, QLatin1Char('x'))})));
}

TEST(Protocol, FrameLimitsRawAndInflated)
{
    const FrameLimits before = kLimitsBeforeLogin, after;
    Request login = sampleRequest(MessageType::Login);
    struct Case {
        const char *name;
        QByteArray body;
        FrameLimits limits;
        InboundFrame::Kind kind;
        bool overLimit;
    };
    const Case cases[] = {
        {"a login before login", bodyOf(encodeRequest(login)), before, InboundFrame::Message, false},
        {"a heartbeat before login", bodyOf(cashierFrame(tenParts(QStringLiteral("0")))), before, InboundFrame::Heartbeat, false},
        {"ours at the limit", oursInflatingTo(4096), before, InboundFrame::Message, false},
        {"ours a byte over", oursInflatingTo(4097), before, InboundFrame::Malformed, true},
        {"ours of 1 MiB after login", oursInflatingTo(1 << 20), after, InboundFrame::Message, false},
        {"Connect at the limit", connectOfText(4096), before, InboundFrame::Announce, false},
        {"Connect a byte over", connectOfText(4097), before, InboundFrame::Malformed, true},
        {"Connect of 64 KiB after login", connectOfText(64 << 10), after, InboundFrame::Announce, false},
        {"Connect over 64 KiB after login", connectOfText((64 << 10) + 1), after, InboundFrame::Malformed, true},
        {"raw body over the limit", QByteArray(4097, 'x'), before, InboundFrame::Malformed, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const InboundFrame f = classifyFrame(c.body, c.limits);
        EXPECT_EQ(f.kind, c.kind) << f.error.toStdString();
        EXPECT_EQ(f.overLimit, c.overLimit);
    }
}

TEST(Protocol, ShortFramesHaveLengthTen)
{
    const QByteArray frame = cashierFrame(tenParts(QStringLiteral("0")));
    EXPECT_EQ(frame.size(), 14);
    EXPECT_EQ(frame.left(4), QByteArray("\0\0\0\x0a", 4));
}

TEST(Protocol, FrameLengthLimits)
{
    struct Case {
        QByteArray header;
        bool ok;
    };
    const Case cases[] = {
        {QByteArray("\0\0\0\0", 4), false},
        {QByteArray("\0\0\0\x01", 4), false},
        {QByteArray("\0\0\0\x0a", 4), true},
        {QByteArray("\x02\0\0\0", 4), true},  // 32 MiB exactly
        {QByteArray("\x02\0\0\x01", 4), false},
        {QByteArray("\xff\xff\xff\xff", 4), false}, // negative as the system's signed field
    };
    for (const Case &c : cases) {
        quint32 n = 0;
        EXPECT_EQ(frameLength(c.header.constData(), &n), c.ok) << c.header.toHex().toStdString();
    }
    // A client that asked for plain answers takes frames up to the message limit and a byte.
    quint32 n = 0;
    EXPECT_TRUE(frameLength(QByteArray("\x08\0\0\x01", 4).constData(), &n, kMaxPlainBody));
    EXPECT_FALSE(frameLength(QByteArray("\x08\0\0\x02", 4).constData(), &n, kMaxPlainBody));
}

// An answer goes plain only when asked and large; either form decodes to the
// same answer, and the server never takes a plain frame for one of ours.
TEST(Protocol, LargeAnswersGoPlainWhenAsked)
{
    auto answer = [](int rows) {
        Response a;
        a.type = MessageType::Query;
        a.id = 9;
        a.text = QStringLiteral("Y");
        tovix::ResultSet rs;
        rs.columns = {{QStringLiteral("N"), ColumnType::Integer}, {QStringLiteral("CODE"), ColumnType::Text, 20}};
        for (int i = 0; i < rows; ++i)
            rs.rows.push_back({qlonglong(i), i % 4 ? QVariant(QStringLiteral("编号%1").arg(i)) : QVariant()});
        a.rows = rs;
        return a;
    };
    const struct {
        int rows;
        bool askPlain;
        bool plain;
    } cases[] = {{10, true, false}, {30000, false, false}, {30000, true, true}};
    for (const auto &c : cases) {
        const Response a = answer(c.rows);
        const QByteArray body = bodyOf(encodeResponse(a, c.askPlain));
        EXPECT_EQ(body.at(0) == '\0', c.plain) << c.rows << c.askPlain;
        const Response b = decodeResponseBody(body);
        EXPECT_EQ(b.id, a.id);
        EXPECT_EQ(b.text, a.text);
        ASSERT_TRUE(b.rows);
        EXPECT_TRUE(b.rows->rows == a.rows->rows) << c.rows << c.askPlain;
        if (c.plain) {
            const InboundFrame f = classifyFrame(body);
            EXPECT_EQ(f.kind, InboundFrame::Malformed);
            EXPECT_THROW(decodeResponseBody(body.left(body.size() - 1)), ProtocolError);
        }
    }
    EXPECT_THROW(decodeResponseBody(bodyOf(encodeRequest(sampleRequest(MessageType::Query)))), ProtocolError);
}

// A plain answer larger than a frame goes in frames of at most the frame's
// size, each but the last marked; the client joins them into the answer. A
// body that is not such a part, or a part after the last, is refused.
TEST(Protocol, PlainAnswersLargerThanAFrameGoInSeveral)
{
    Response a;
    a.type = MessageType::Query;
    a.id = 5;
    a.text = QStringLiteral("Y");
    tovix::ResultSet rs;
    rs.columns = {{QStringLiteral("N"), ColumnType::Integer}, {QStringLiteral("CODE"), ColumnType::Text, 20}};
    for (int i = 0; i < 40000; ++i)
        rs.rows.push_back({qlonglong(i), i % 4 ? QVariant(QStringLiteral("编号%1").arg(i)) : QVariant()});
    a.rows = rs;
    const QByteArray whole = encodeResponse(a, true);
    const struct {
        quint32 frame;
        bool split;
    } cases[] = {{kMaxPlainBody, false}, {quint32(whole.size() - 4), false}, {quint32(whole.size() - 5), true},
                 {64 << 10, true}, {4096, true}};
    for (const auto &c : cases) {
        const OutFrame out = encodeResponseFrame(a, true, c.frame);
        EXPECT_EQ(!out.parts.empty(), c.split) << c.frame;
        QByteArray joined;
        out.forEach([&](const char *p, size_t n) { joined.append(p, qsizetype(n)); });
        EXPECT_EQ(size_t(joined.size()), out.size()) << c.frame;
        PlainAnswer answer;
        bool last = false;
        int frames = 0;
        for (qsizetype at = 0; at < joined.size(); ++frames) {
            ASSERT_FALSE(last) << "a frame after the last";
            quint32 n = 0;
            ASSERT_TRUE(frameLength(joined.constData() + at, &n, c.frame)) << c.frame;
            last = answer.add(joined.mid(at + 4, qsizetype(n)));
            at += 4 + qsizetype(n);
        }
        EXPECT_TRUE(last) << c.frame;
        EXPECT_EQ(frames > 1, c.split) << c.frame;
        EXPECT_EQ(answer.body(), bodyOf(whole)) << c.frame;
        const Response b = decodeResponseBody(answer.body());
        ASSERT_TRUE(b.rows);
        EXPECT_TRUE(b.rows->rows == a.rows->rows) << c.frame;
    }
    // a marked part alone is no answer; a compressed body is no part
    const OutFrame split = encodeResponseFrame(a, true, 4096);
    QByteArray first;
    split.forEach([&](const char *p, size_t n) {
        if (first.size() < 4096 + 4)
            first.append(p, qsizetype(std::min<size_t>(n, size_t(4096 + 4 - first.size()))));
    });
    EXPECT_EQ(first.at(4), kPlainMore);
    EXPECT_THROW(decodeResponseBody(first.mid(4)), ProtocolError);
    PlainAnswer other;
    EXPECT_THROW(other.add(bodyOf(encodeResponse(a))), ProtocolError);
}

// A plain answer is sent in pieces: the frame's head, then the rows' cells
// and texts from where the result holds them. Joined, the pieces are the
// frame encodeResponse makes, their message the one a compressed answer
// carries (what older clients read); the client's answer keeps the body it
// read and finds its texts there.
TEST(Protocol, PlainAnswersAreSentFromTheResult)
{
    // Columns 0, textEvery, 2 * textEvery ... hold texts (none when 0), the others integers.
    auto answer = [](int width, int rows, int textEvery) {
        auto isText = [&](int c) { return textEvery > 0 && c % textEvery == 0; };
        Response a;
        a.type = MessageType::Query;
        a.id = 12;
        a.text = QStringLiteral("Y");
        tovix::ResultSet rs;
        for (int c = 0; c < width; ++c)
            rs.columns.push_back({QStringLiteral("C%1").arg(c), isText(c) ? ColumnType::Text : ColumnType::Integer});
        rs.rows.setWidth(size_t(width));
        for (int r = 0; r < rows; ++r) {
            rs.rows.appendRow();
            for (int c = 0; c < width; ++c) {
                if (!isText(c)) {
                    rs.rows.setInt(size_t(r), size_t(c), r * 1000 + c);
                } else if ((r + c) % 5) {
                    const QByteArray t = QStringLiteral("品名%1-%2").arg(r).arg(c).toUtf8();
                    rs.rows.setText(size_t(r), size_t(c), t.constData(), size_t(t.size()));
                }
            }
        }
        a.rows = std::move(rs);
        return a;
    };
    // The least rows of one integer column whose answer goes plain (a row
    // adds nine bytes to the message).
    const qsizetype oneRow = classifyFrame(bodyOf(encodeResponse(answer(1, 1, 0)))).payload.size();
    const int justOver = int((qsizetype(kPlainAnswerAbove) - oneRow) / 9) + 2;
    const struct {
        const char *name;
        int width, rows, textEvery;
        bool plain;
    } cases[] = {
        {"no rows", 3, 0, 3, false},
        {"just under the plain threshold", 1, justOver - 1, 0, false},
        {"just over the plain threshold", 1, justOver, 0, true},
        {"blocks ending where the rows end", 2, 2 * 32768, 2, true},
        {"many small blocks", 2048, 100, 7, true},
        {"texts over many blocks of bytes", 3, 20000, 1, true},
    };
    for (const auto &c : cases) {
        const Response a = answer(c.width, c.rows, c.textEvery);
        const OutFrame frame = encodeResponseFrame(a, true);
        QByteArray joined = frame.head;
        frame.rows.forEach([&](const char *p, size_t n) { joined.append(p, qsizetype(n)); });
        EXPECT_EQ(size_t(joined.size()), frame.size()) << c.name;
        EXPECT_EQ(joined, encodeResponse(a, true)) << c.name;
        const QByteArray body = bodyOf(joined);
        ASSERT_EQ(body.at(0) == '\0', c.plain) << c.name;
        const QByteArray message = classifyFrame(bodyOf(encodeResponse(a))).payload;
        EXPECT_EQ(c.plain ? body.mid(1) : classifyFrame(body).payload, message) << c.name;
        const Response b = decodeResponseBody(body);
        ASSERT_TRUE(b.rows) << c.name;
        EXPECT_EQ(b.rows->columns.size(), a.rows->columns.size()) << c.name;
        EXPECT_TRUE(b.rows->rows == a.rows->rows) << c.name;
        if (!c.plain)
            continue;
        EXPECT_GT(quint64(message.size()), kPlainAnswerAbove) << c.name;
        // The cells went from the result, not from a copy of them (a text
        // in the middle lies in a full block of bytes).
        const size_t middle = size_t(c.rows / 2 + 1);
        bool referred = false;
        const std::string_view text = a.rows->rows.textBytes(middle, 0);
        frame.rows.forEach([&](const char *p, size_t n) {
            referred = referred || (!text.empty() && text.data() >= p && text.data() < p + n);
        });
        EXPECT_EQ(referred, !text.empty()) << c.name;
        const std::string_view got = b.rows->rows.textBytes(middle, 0);
        EXPECT_TRUE(got.empty() || (got.data() > body.constData() && got.data() < body.constData() + body.size()))
            << c.name;
    }
}

// Large results repeat values: shared and equal texts, the same date, and
// columns that never repeat, next to NULLs and empty texts, all come back
// cell for cell.
TEST(Protocol, RepeatedAndUniqueValuesRoundTrip)
{
    Response a;
    a.type = MessageType::Query;
    tovix::ResultSet rs;
    rs.columns = {{QStringLiteral("CLASS_NAME"), ColumnType::Text},
                  {QStringLiteral("WL_ID"), ColumnType::Text},
                  {QStringLiteral("BDATE"), ColumnType::DateTime},
                  {QStringLiteral("NOTE"), ColumnType::Text},
                  {QStringLiteral("DJ"), ColumnType::Decimal}};
    const QString shared = QStringLiteral("饮料");
    const QDateTime day = tovix::wallClock(QDate(2026, 3, 1), QTime(8, 30));
    for (int i = 0; i < 1500; ++i) {
        const QString name = i % 3 == 0 ? shared : i % 3 == 1 ? QStringLiteral("Snacks") : QStringLiteral("饮料");
        const QVariant note = i % 5 == 0 ? QVariant() : i % 5 == 1 ? QVariant(QString()) : QVariant(QStringLiteral("备注%1").arg(i % 4));
        rs.rows.push_back({name, QStringLiteral("%1编号").arg(i, 6, 10, QLatin1Char('0')),
                           i % 7 == 0 ? QVariant(day.addDays(i)) : QVariant(day), note, double(i % 10) / 4});
    }
    a.rows = rs;
    const InboundFrame f = classifyFrame(bodyOf(encodeResponse(a)));
    ASSERT_EQ(f.kind, InboundFrame::Message);
    const Response b = decodeResponse(f.payload);
    ASSERT_TRUE(b.rows);
    ASSERT_EQ(b.rows->rows.size(), rs.rows.size());
    for (size_t r = 0; r < rs.rows.size(); ++r)
        for (size_t c = 0; c < rs.columns.size(); ++c) {
            const QVariant &want = rs.rows[r][c], &got = b.rows->rows[r][c];
            ASSERT_EQ(got.isNull(), want.isNull()) << r << "," << c;
            if (!want.isNull()) {
                ASSERT_EQ(got.typeId(), want.typeId()) << r << "," << c;
                ASSERT_EQ(got, want) << r << "," << c;
            }
        }
}

TEST(Protocol, ParsersSurviveMutatedInput)
{
    // Bounded fuzz: random damage to valid frames must end in a result or a clean error.
    Response a;
    a.type = MessageType::Query;
    tovix::ResultSet rs;
    rs.columns = {{QStringLiteral("A"), ColumnType::Text}, {QStringLiteral("B"), ColumnType::Integer}};
    for (int i = 0; i < 20; ++i)
        rs.rows.push_back({QStringLiteral("行%1").arg(i), qlonglong(i)});
    a.rows = rs;
    const QList<QByteArray> seeds = {
        bodyOf(encodeResponse(a)),
        bodyOf(encodeRequest(sampleRequest(MessageType::Exec))),
        bodyOf(encodeRequest(sampleRequest(MessageType::Login))),
        bodyOf(cashierFrame(tenParts(QStringLiteral("Connect"), {QStringLiteral("x")}))),
        bodyOf(cashierFrame(tenParts(QStringLiteral("0")))),
    };
    std::mt19937 rng(12345);
    int parsed = 0;
    for (int round = 0; round < 4000; ++round) {
        QByteArray b = seeds[int(rng() % seeds.size())];
        switch (rng() % 4) {
        case 0:
            b.truncate(qsizetype(rng() % (b.size() + 1)));
            break;
        case 1:
            for (int k = 0; k < 3; ++k)
                if (!b.isEmpty())
                    b[qsizetype(rng() % b.size())] = char(rng());
            break;
        case 2:
            b.insert(qsizetype(rng() % (b.size() + 1)), char(rng()));
            break;
        default:
            if (b.size() > 6)
                b[qsizetype(6 + rng() % (b.size() - 6))] ^= char(1 << (rng() % 8));
        }
        const InboundFrame f = classifyFrame(b);
        if (f.kind != InboundFrame::Message)
            continue;
        try {
            (f.payload.at(0) & 0x80) ? (void)decodeResponse(f.payload) : (void)decodeRequest(f.payload);
            ++parsed;
        } catch (const ProtocolError &) {
        }
    }
    // Raw payload damage (the checksum would catch it on the wire).
    const InboundFrame clean = classifyFrame(seeds[0]);
    for (int round = 0; round < 4000; ++round) {
        QByteArray p = clean.payload;
        p[qsizetype(rng() % p.size())] = char(rng());
        if (rng() % 2)
            p.truncate(qsizetype(rng() % p.size()));
        try {
            (void)decodeResponse(p);
        } catch (const ProtocolError &) {
        }
    }
    SUCCEED() << parsed;
}
