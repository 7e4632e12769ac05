/*
 * Tests the text cipher. It covers a known cipher text and how FoldKeyText folds a key of any
 * length into eight bytes. It also covers the hex length and round trip of EnCryptStr and
 * DeCryptStr, the refusal of malformed cipher text, and reading the key from the settings file.
 */
#include "platform/os/cipher.h"
#include "platform/text/ini_file.h"
#include "tests/support/qt_printers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tovix::os;

TEST(Cipher, KnownAnswer)
{
    // Pins the output for one input, so any change to the cipher or its key folding shows up.
    EXPECT_EQ(EnCryptStr("", "QUERN"), "F4C87DFD97E1253F");
    EXPECT_EQ(DeCryptStr("F4C87DFD97E1253F", "QUERN"), "");
}

TEST(Cipher, FoldsTheKeyText)
{
    struct Case { const char *key; DesKey expected; };
    // Character i is added to byte (i + 1) mod 8, so "ABCDEFGH" puts H in byte 0. For 17 'z'
    // (0x7a), byte 0 gets characters 7 and 15, giving 0xf4; byte 1 gets characters 0, 8 and 16,
    // giving 0x16e, which wraps to 0x6e.
    const Case cases[] = {
        {"", {0, 0, 0, 0, 0, 0, 0, 0}},
        {"QUERN", {0, 'Q', 'U', 'E', 'R', 'N', 0, 0}},
        {"ABCDEFGH", {'H', 'A', 'B', 'C', 'D', 'E', 'F', 'G'}},
        // the ninth character lands on byte 1 again
        {"ABCDEFGHI", {'H', 'A' + 'I', 'B', 'C', 'D', 'E', 'F', 'G'}},
        // sums wrap at 256
        {"\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f", {0x7f, 0xfe, 0x7f, 0x7f, 0x7f, 0x7f, 0x7f, 0x7f}},
        {"zzzzzzzzzzzzzzzzz", {0xf4, 0x6e, 0xf4, 0xf4, 0xf4, 0xf4, 0xf4, 0xf4}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FoldKeyText(QString::fromLatin1(c.key)), c.expected) << c.key;
    // A 9-character key differs from its first 8 characters.
    EXPECT_NE(EnCryptStr("abc", "ABCDEFGHI"), EnCryptStr("abc", "ABCDEFGH"));
}

TEST(Cipher, BlockCountAndRoundTrip)
{
    struct Case { const char *plain; const char *key; int digits; };
    // There is one 16-digit block per 8 bytes begun, and one for empty text: 8 bytes give 16
    // digits, 9 give 32, the 26-character address text gives 64, and the five Chinese characters
    // give 32.
    const Case cases[] = {
        {"", "QUERN", 16},
        {"1", "QUERN", 16},
        {"12345678", "QUERN", 16},
        {"123456789", "QUERN", 32},
        {"0016D3A1B2C3-0016D3A1B2C4-", "QUERN", 64},
        {"收银台一号", "QUERN", 32},       // 10 GBK bytes
        {"abc", "ABCDEFGHI", 16},
        {"abc", "", 16},
        {"abc", "密钥", 16},
    };
    for (const Case &c : cases) {
        const QString plain = QString::fromUtf8(c.plain);
        const QString key = QString::fromUtf8(c.key);
        const QString cipher = EnCryptStr(plain, key);
        EXPECT_EQ(cipher.size(), c.digits) << c.plain;
        EXPECT_EQ(cipher, cipher.toUpper()) << c.plain;
        EXPECT_EQ(DeCryptStr(cipher, key), plain) << c.plain;
        // Lower-case hex decrypts as well.
        EXPECT_EQ(DeCryptStr(cipher.toLower(), key), plain) << c.plain;
        if (!plain.isEmpty()) {
            // Adding a character to the key must change what comes back.
            EXPECT_NE(DeCryptStr(cipher, key + u'x'), plain) << c.plain;
        }
    }
}

TEST(Cipher, BadCipherTextGivesEmpty)
{
    // Text that is not all hex digits, such as one with a G, a blank or a minus sign, gives empty
    // text, as does empty input.
    const char *cases[] = {"", "XYZ", "F4C87DFD97E1253G", "F4C8 7DFD", "-1"};
    for (const char *c : cases)
        EXPECT_EQ(DeCryptStr(c, "QUERN"), "") << c;
    // A cut cipher text is still read block by block, zero-filled.
    EXPECT_EQ(DeCryptStr(EnCryptStr("12345678abc", "k").left(16), "k"), "12345678");
    // An odd number of digits must not throw.
    EXPECT_NO_THROW(DeCryptStr("ABC", "k"));
}

TEST(Cipher, KeyComesFromTheSettings)
{
    QTemporaryDir dir;
    tovix::text::IniFile ini(dir.filePath("TOVIX.DLL"));
    // With no CIPHERKEY, or an empty one, the key is QUERN; section and key names match regardless
    // of case.
    EXPECT_EQ(cipherKeyText(ini), "QUERN");
    ini.writeString("sys", "CIPHERKEY", "");
    EXPECT_EQ(cipherKeyText(ini), "QUERN");
    ini.writeString("SYS", "cipherkey", "Other");
    EXPECT_EQ(cipherKeyText(ini), "Other");
}
