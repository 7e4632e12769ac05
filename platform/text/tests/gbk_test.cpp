/*
 * Checks the code page 936 helpers: conversion both ways, lead-byte detection, byte cuts that keep
 * characters whole, '?' for unmappable characters, and conversions that carry no state between
 * calls. Each cut case runs through both cutGbkBytes and leftStored, so the byte-level and
 * text-level cuts must agree.
 */
#include "platform/text/gbk.h"
#include "platform/text/stored_length.h"
#include "tests/support/qt_printers.h"
#include <gtest/gtest.h>

using namespace tovix::text;

TEST(Gbk, RoundTripsChinese)
{
    const QString s = QString::fromUtf8("收银台 POS-01");
    const QByteArray b = toGbk(s);
    EXPECT_EQ(b.left(2).toHex(), QByteArray("cad5"));
    EXPECT_EQ(fromGbk(b), s);
    // Three Chinese characters at two bytes each plus seven ASCII characters give 13.
    EXPECT_EQ(storedLength(s), 13);
}

TEST(Gbk, LeadBytes)
{
    EXPECT_FALSE(isGbkLeadByte(0x41));
    // 0x80 is a single-byte character in this code page, so lead bytes run only from 0x81 to 0xFE.
    EXPECT_FALSE(isGbkLeadByte(0x80));
    EXPECT_TRUE(isGbkLeadByte(0x81));
    EXPECT_TRUE(isGbkLeadByte(0xFE));
    EXPECT_FALSE(isGbkLeadByte(0xFF));
}

TEST(Gbk, CutNeverSplitsACharacter)
{
    struct Case {
        const char *text;
        int n;
        const char *expected;
    };
    const Case cases[] = {
        {"ab收银", 0, ""},
        {"ab收银", -3, ""},
        {"ab收银", 1, "a"},
        {"ab收银", 2, "ab"},
        {"ab收银", 3, "ab"},   // would split 收
        {"ab收银", 4, "ab收"},
        {"ab收银", 5, "ab收"},
        {"ab收银", 6, "ab收银"},
        {"ab收银", 99, "ab收银"},
        {"收a银", 3, "收a"},
        {"a收b", 2, "a"},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        // Odd limits such as 3 fall inside a two-byte character and stop before it.
        EXPECT_EQ(fromGbk(cutGbkBytes(toGbk(text), c.n)), QString::fromUtf8(c.expected))
            << c.text << " / " << c.n;
        EXPECT_EQ(leftStored(text, c.n), QString::fromUtf8(c.expected)) << c.text << " / " << c.n;
    }
}

TEST(Gbk, CutKeepsALoneTrailingLeadByte)
{
    // A damaged text ending in a lead byte: the byte counts alone.
    const QByteArray b("ab\xC9", 3);
    // With no trail byte after 0xC9 it counts as one byte, so a limit of 3 keeps it and 2 drops
    // it.
    EXPECT_EQ(cutGbkBytes(b, 3), b);
    EXPECT_EQ(cutGbkBytes(b, 2), QByteArray("ab"));
}

TEST(Gbk, UnmappableBecomesQuestionMark)
{
    const QByteArray b = toGbk(QString::fromUtf8("a😀b"));
    EXPECT_EQ(b, QByteArray("a?b"));
}

// Each call converts on its own: a text cut inside a character leaves
// nothing behind for the next call.
TEST(Gbk, NoStateCarriedBetweenCalls)
{
    const QByteArray cut("\xca", 1);
    const QByteArray whole = toGbk(QString::fromUtf8("收银"));
    const QString alone = fromGbk(whole);
    const QString cutAlone = fromGbk(cut);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(fromGbk(cut), cutAlone);
        EXPECT_EQ(fromGbk(whole), alone);
        EXPECT_EQ(fromGbk(whole.constData(), whole.size()), alone);
    }
    // A lone surrogate must encode the same each time, and the character converted between its
    // encodings must still come out as its normal two bytes.
    const QString lone(QChar(0xD800));
    const QByteArray loneAlone = toGbk(lone);
    EXPECT_EQ(toGbk(QString::fromUtf8("收")), QByteArray("\xca\xd5"));
    EXPECT_EQ(toGbk(lone), loneAlone);
}
