#include "platform/text/stored_length.h"
#include "platform/text/gbk.h"
#include "tests/support/qt_printers.h"
#include <gtest/gtest.h>

using namespace tovix::text;

namespace {

struct Case {
    const char *text; // UTF-8
    int bytes;        // stored length
};

const Case kCases[] = {
    {"", 0},
    {"abc", 3},
    {"收银台 POS-01", 13},
    {"abcde€", 6},      // '€' is 0x80, one byte
    {"a😀b", 3},        // outside the code page: '?'
    {"·é", 4},
    {"ａｂ", 4},        // full-width letters
    {"a\u200Bb", 2},    // a zero-width space is dropped
    {"\u00AD", 0},
};

} // namespace

// Both measures agree with the encoder's answer, for QString and UTF-8.
TEST(StoredLength, IsTheSizeOfTheGbkText)
{
    for (const Case &c : kCases) {
        const QString s = QString::fromUtf8(c.text);
        EXPECT_EQ(storedLength(s), c.bytes) << c.text;
        EXPECT_EQ(storedLength(std::string_view(c.text)), std::size_t(c.bytes)) << c.text;
        EXPECT_EQ(toGbk(s).size(), c.bytes) << c.text;
    }
}

TEST(StoredLength, LeftStoredNeverSplitsACharacter)
{
    struct Cut {
        const char *text;
        int n;
        const char *expected;
    };
    const Cut cuts[] = {
        {"ab收银", 0, ""},     {"ab收银", -1, ""},     {"ab收银", 3, "ab"},
        {"ab收银", 4, "ab收"}, {"ab收银", 6, "ab收银"}, {"abcde€x", 6, "abcde€"},
        {"a😀b", 2, "a😀"},    {"a😀b", 1, "a"},        {"收a银", 3, "收a"},
    };
    for (const Cut &c : cuts) {
        EXPECT_EQ(leftStored(QString::fromUtf8(c.text), c.n), QString::fromUtf8(c.expected)) << c.text << " / " << c.n;
        if (c.n >= 0) {
            EXPECT_EQ(leftStored(std::string_view(c.text), std::size_t(c.n)), std::string_view(c.expected))
                << c.text << " / " << c.n;
        }
    }
}

// A damaged UTF-8 byte reads back as U+FFFD, stored as '?'.
TEST(StoredLength, BrokenUtf8CountsOneByteEach)
{
    const std::string broken("a\xE6\x94", 3);
    EXPECT_EQ(storedLength(std::string_view(broken)), 3u);
    EXPECT_EQ(leftStored(std::string_view(broken), 2), std::string_view("a\xE6", 2));
}
