/*
 * Tests the INI reader and writer against files written byte for byte, with a fresh temporary
 * directory per test. Reads ignore case in section and key names, trim spaces around names and
 * values, and strip surrounding quotes. Writes rewrite the file with CRLF line ends, keep
 * comments, blank lines and other entries in place, and store text in code page 936. Every write
 * reports failure through its return value.
 */
#include "platform/text/ini_file.h"
#include "platform/text/gbk.h"

#include <QFile>
#include <QTemporaryDir>
#include "tests/support/qt_printers.h"
#include <gtest/gtest.h>

using namespace tovix::text;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    // QTemporaryDir removes the folder and its file when the fixture is destroyed, so tests never
    // see each other's files.
    QTemporaryDir dir;
    QString path() const { return dir.filePath("TOVIX.DLL"); }

    void writeRaw(const QByteArray &bytes)
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray readRaw() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(IniFileTest, ReadsWithoutRegardToCase)
{
    // Mixes CRLF and LF line ends, spaces around key and value, and a quoted value whose inner
    // spaces must survive.
    writeRaw("[sys]\r\nNET=0\r\n DataPort = 8601 \r\n[Login]\nuser=\"  quoted \"\n");
    IniFile ini(path());
    EXPECT_EQ(ini.readInteger("SYS", "net", 1), 0);
    EXPECT_EQ(ini.readInteger("Sys", "DATAPORT", 0), 8601);
    EXPECT_EQ(ini.readString("login", "USER", "x"), "  quoted ");
    EXPECT_EQ(ini.readString("login", "missing", "dflt"), "dflt");
    EXPECT_EQ(ini.readString("nosuch", "NET", "dflt"), "dflt");
    EXPECT_TRUE(ini.sectionExists("LOGIN"));
    EXPECT_FALSE(ini.sectionExists("POS"));
    EXPECT_TRUE(ini.valueExists("sys", "dataport"));
    EXPECT_FALSE(ini.valueExists("sys", "user"));
    // Names keep the spelling found in the file and come back in file order; values are rejoined
    // as key=value without the padding.
    EXPECT_EQ(ini.readSection("sys"), QStringList({"NET", "DataPort"}));
    EXPECT_EQ(ini.readSectionValues("sys"), QStringList({"NET=0", "DataPort=8601"}));
    EXPECT_EQ(ini.readSections(), QStringList({"sys", "Login"}));
}

TEST_F(IniFileTest, NumbersFallBackToTheDefault)
{
    writeRaw("[n]\r\nint=42\r\nneg=-7\r\nhex=0x1F\r\ndollar=$10\r\nbad=12a\r\nempty=\r\n"
             "big=99999999999\r\nreal=3.25\r\ncomma=3,25\r\nexp=1e3\r\nbool1=1\r\nbool0=0\r\n"
             "bool2=2\r\nboolx=yes\r\n");
    IniFile ini(path());
    struct IntCase { const char *key; int def; int expected; };
    // Integers accept decimal text and the 0x and $ hex prefixes (0x1F is 31, $10 is 16). Trailing
    // junk, empty text, values beyond the int range and decimals all fall back to the default.
    const IntCase ints[] = {
        {"int", 5, 42}, {"neg", 5, -7}, {"hex", 5, 31}, {"dollar", 5, 16}, {"bad", 5, 5},
        {"empty", 5, 5}, {"big", 5, 5}, {"real", 5, 5}, {"missing", 5, 5},
    };
    for (const auto &c : ints)
        EXPECT_EQ(ini.readInteger("N", c.key, c.def), c.expected) << c.key;

    struct FloatCase { const char *key; double expected; };
    const FloatCase reals[] = {
        {"real", 3.25}, {"int", 42}, {"exp", 1000}, {"comma", -1}, {"bad", -1}, {"empty", -1},
    };
    for (const auto &c : reals)
        EXPECT_DOUBLE_EQ(ini.readFloat("n", c.key, -1), c.expected) << c.key;

    struct BoolCase { const char *key; bool def; bool expected; };
    // Any nonzero number is true (2 gives true), while non-numeric text such as yes returns the
    // default.
    const BoolCase bools[] = {
        {"bool1", false, true}, {"bool0", true, false}, {"bool2", false, true},
        {"boolx", true, true}, {"boolx", false, false}, {"missing", true, true},
    };
    for (const auto &c : bools)
        EXPECT_EQ(ini.readBool("n", c.key, c.def), c.expected) << c.key;
}

TEST_F(IniFileTest, WritesKeepEverythingElse)
{
    writeRaw("; settings\n[sys]\nNET=1\nPOS_IniFile=pos.ini\n\n[Login]\nUSER=01\n");
    IniFile ini(path());
    ASSERT_TRUE(ini.writeString("SYS", "net", "0"));        // existing key, other case
    ASSERT_TRUE(ini.writeString("sys", "CIPHERKEY", "k"));  // new key in a section
    ASSERT_TRUE(ini.writeInteger("POS", "ZD", 7));          // new section
    // An existing key keeps its spelling (NET) and changes in place. A new key goes at the end of
    // its section, before the blank line, and a new section at the end of the file. Every line end
    // becomes CRLF.
    EXPECT_EQ(readRaw(),
              "; settings\r\n[sys]\r\nNET=0\r\nPOS_IniFile=pos.ini\r\nCIPHERKEY=k\r\n\r\n"
              "[Login]\r\nUSER=01\r\n[POS]\r\nZD=7\r\n");

    ASSERT_TRUE(ini.deleteKey("sys", "pos_inifile"));
    ASSERT_TRUE(ini.eraseSection("login"));
    EXPECT_EQ(readRaw(), "; settings\r\n[sys]\r\nNET=0\r\nCIPHERKEY=k\r\n\r\n[POS]\r\nZD=7\r\n");
}

TEST_F(IniFileTest, RoundTrips)
{
    // The first write creates the file.
    IniFile ini(path());  // no file yet
    const QString chinese = QString::fromUtf8("收银台一号");
    ASSERT_TRUE(ini.writeString(QString::fromUtf8("小票"), "Title", chinese));
    ASSERT_TRUE(ini.writeFloat("n", "rate", 0.1 + 0.2));
    ASSERT_TRUE(ini.writeBool("n", "on", true));
    ASSERT_TRUE(ini.writeBool("n", "off", false));
    ASSERT_TRUE(ini.writeString("n", "lines", "a\r\nb"));

    IniFile again(path());
    EXPECT_EQ(again.readString(QString::fromUtf8("小票"), "TITLE"), chinese);
    EXPECT_DOUBLE_EQ(again.readFloat("n", "rate"), 0.3);
    EXPECT_TRUE(again.readBool("n", "on"));
    EXPECT_FALSE(again.readBool("n", "off", true));
    // The stored value reads back with CR and LF each turned into a space.
    EXPECT_EQ(again.readString("n", "lines"), "a  b");

    const QByteArray raw = readRaw();
    EXPECT_TRUE(raw.contains(toGbk(chinese)));  // stored as GBK
    // 0.1+0.2 is written as its 15-digit text 0.3, and booleans as 1 and 0.
    EXPECT_TRUE(raw.contains("rate=0.3\r\non=1\r\noff=0\r\n"));
}

TEST_F(IniFileTest, UnwritableFileReportsFailure)
{
    IniFile ini(dir.filePath("no/such/folder/x.ini"));
    // The missing folders make the write fail, and the read still returns the default.
    EXPECT_FALSE(ini.writeString("a", "b", "c"));
    EXPECT_EQ(ini.readString("a", "b", "d"), "d");
}

} // namespace
