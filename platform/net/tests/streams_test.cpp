#include "platform/net/streams.h"
#include "tests/support/qt_printers.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace tovix::net;

namespace {

QByteArray randomBytes(qsizetype n)
{
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator gen(42);
    for (char &c : b)
        c = static_cast<char>(gen.bounded(256));
    return b;
}

} // namespace

TEST(Streams, RoundTrip)
{
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("x"),
        QByteArray("0<:><:><:><:><:><:><:><:><:>"),
        QByteArray(1 << 20, 'a'),
        randomBytes(300000),
    };
    for (const QByteArray &src : cases) {
        QByteArray packed, unpacked;
        ASSERT_TRUE(ZipStream(src, packed, true));
        EXPECT_EQ(packed.left(2), QByteArray::fromHex("789c"));  // zlib, default level
        ASSERT_TRUE(ZipStream(packed, unpacked, false));
        EXPECT_EQ(unpacked, src) << src.size();
    }
}

TEST(Streams, DamagedStreamFailsAndLeavesTargetAlone)
{
    QByteArray packed;
    const QByteArray src = randomBytes(50000);
    ASSERT_TRUE(CompressStream(src, packed));
    QByteArray flipped = packed;
    flipped[packed.size() / 2] = static_cast<char>(flipped[packed.size() / 2] ^ 0x55);
    QByteArray badChecksum = packed;
    badChecksum[packed.size() - 1] = static_cast<char>(badChecksum[packed.size() - 1] ^ 1);

    struct Case { const char *what; QByteArray data; };
    const Case cases[] = {
        {"cut", packed.left(packed.size() - 5)},
        {"header only", packed.left(2)},
        {"flipped byte", flipped},
        {"bad checksum", badChecksum},
        {"not zlib", QByteArray("plain text, not a stream")},
        {"zeros", QByteArray(100, '\0')},
    };
    for (const Case &c : cases) {
        QByteArray target("untouched");
        EXPECT_FALSE(DecompressStream(c.data, target)) << c.what;
        EXPECT_EQ(target, QByteArray("untouched")) << c.what;
    }
}

TEST(Streams, EmptySourceAndLimits)
{
    QByteArray target("kept");
    EXPECT_TRUE(DecompressStream(QByteArray(), target));
    EXPECT_EQ(target, QByteArray("kept"));

    QByteArray packed;
    ASSERT_TRUE(CompressStream(QByteArray(100000, 'z'), packed));
    EXPECT_FALSE(DecompressStream(packed, target, 99999));
    EXPECT_EQ(target, QByteArray("kept"));
    EXPECT_TRUE(DecompressStream(packed, target, 100000));
    EXPECT_EQ(target.size(), 100000);

    // Bytes after the end of the stream are not part of it.
    EXPECT_TRUE(DecompressStream(packed + "trailing", target));
    EXPECT_EQ(target.size(), 100000);
}

TEST(Streams, InflateStreamHandsOverPiecesAndReportsDamage)
{
    const QByteArray src = randomBytes(100000);
    QByteArray packed;
    ASSERT_TRUE(CompressStream(src, packed));
    QByteArray flipped = packed;
    flipped[packed.size() / 2] = static_cast<char>(flipped[packed.size() / 2] ^ 0x55);

    struct Case {
        const char *what;
        QByteArray bytes;     // what the device holds
        qint64 sourceSize;    // how many of them are the stream
        qint64 maxOutput;
        bool ok;
    };
    const Case cases[] = {
        {"whole", packed + "next", packed.size(), -1, true},
        {"bytes after the end belong to it", packed + "next", packed.size() + 2, -1, true},
        {"at the bound", packed, packed.size(), src.size(), true},
        {"past the bound", packed, packed.size(), src.size() - 1, false},
        {"cut", packed, packed.size() - 5, -1, false},
        {"device ends early", packed.left(packed.size() - 5), packed.size(), -1, false},
        {"damaged", flipped, flipped.size(), -1, false},
        {"no stream", QByteArray(), 0, -1, false},
    };
    for (const Case &c : cases) {
        QBuffer device;
        device.setData(c.bytes);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        QByteArray out;
        qint64 inflated = -1;
        const bool ok = InflateStream(device, c.sourceSize, [&](const char *d, qsizetype n) {
            EXPECT_LE(n, 16384) << c.what;
            out.append(d, n);
            return true;
        }, c.maxOutput, &inflated);
        EXPECT_EQ(ok, c.ok) << c.what;
        if (c.maxOutput >= 0 && !c.ok) {
            EXPECT_GT(inflated, c.maxOutput) << c.what;
        } else {
            EXPECT_EQ(inflated, out.size()) << c.what;
        }
        if (c.ok) {
            EXPECT_EQ(out, src) << c.what;
            EXPECT_EQ(device.pos(), c.sourceSize) << c.what;  // the next stream starts here
        }
    }

    // A sink that refuses (a full disk) ends the inflation as a failure.
    QBuffer device;
    device.setData(packed);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    EXPECT_FALSE(InflateStream(device, packed.size(), [](const char *, qsizetype) { return false; }));
}
