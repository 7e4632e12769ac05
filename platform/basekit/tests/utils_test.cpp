/*
 * Tests assorted helpers: pinyin initials for names, an upper-case MD5 digest, money rounding (1
 * half up, 2 up, 3 cut) on doubles and on decimal text, and splitting and code extraction. It also
 * covers GUIDs and machine names, GBK text files, file versions, and building SQL condition terms.
 * Each test is independent; the file tests use a temporary folder that is removed afterwards.
 */
#include "platform/basekit/utils.h"
#include "platform/text/gbk.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tovix::basekit;

namespace {

TEST(GetPY, Initials)
{
    // Chinese characters become the capital initial of their reading, ASCII letters and digits
    // stay as they are, and full-width digits become ASCII. Every other character is dropped,
    // blanks and punctuation included.
    const std::pair<const char *, const char *> cases[] = {
        {"", ""},
        {"中国", "ZG"},
        {"可口可乐", "KKKL"},
        {"商品 A-1号", "SPA1H"},
        {"iPhone手机", "iPhoneSJ"},
        {"康师傅（红烧）", "KSFHS"},
        {"O'Neil牛奶", "ONeilNN"},
        {"\"特价\"", "TJ"},
        {"１２３", "123"},
        {"绿茶500ml", "LC500ml"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(GetPY(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(GetPY, OutputIsAlwaysSafeLetters)
{
    const QRegularExpression safe("^[A-Za-z0-9]*$");
    // Quotes, SQL punctuation, Greek letters, a character outside the basic plane and control
    // characters must all leave only ASCII letters and digits, or nothing.
    for (const char *in : {"'; drop --", "‘单’“双”", "α+β=γ", "𠀀字", "\t\r\n"})
        EXPECT_TRUE(safe.match(GetPY(QString::fromUtf8(in))).hasMatch()) << in;
}

TEST(GetMD5, UpperHexOfGbkBytes)
{
    const std::pair<const char *, const char *> cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"123", "202CB962AC59075B964B07152D234B70"},
        {"admin", "21232F297A57A5A743894A0E4A801FC3"},
        {"中文", "BCCE109775E8E1972E9F5FCDA3E12895"},
    };
    // The digest is written in upper-case hexadecimal, and the empty text has one too.
    for (const auto &[in, out] : cases)
        EXPECT_EQ(GetMD5(QString::fromUtf8(in)), out) << in;
}

TEST(Convertmon, Methods)
{
    struct Case {
        int method;
        int decimals;
        double amount;
        double expected;
    } cases[] = {
        {1, 2, 2.345, 2.35},    {1, 2, 1.005, 1.01},   {1, 2, 2.344, 2.34},
        {1, 2, 3 * 0.35, 1.05}, {1, 0, 2.5, 3},        {1, 1, 0.05, 0.1},
        {2, 2, 2.341, 2.35},    {2, 2, 2.34, 2.34},    {2, 0, 0.001, 1},
        {3, 2, 2.349, 2.34},    {3, 0, 9.99, 9},       {3, 2, 0.1 + 0.2, 0.3},
        // returns mirror the sale
        {1, 2, -2.345, -2.35},  {2, 2, -2.341, -2.35}, {3, 2, -2.349, -2.34},
        {3, 0, -0.4, 0},
        // edge decimals and methods
        {1, -1, 2.5, 3},        {9, 2, 2.345, 2.35},   {1, 4, 12.34567, 12.3457},
        {1, 2, 1e-7, 0},        {1, 2, 123456789012.345, 123456789012.35},
        {1, 2, 1e20, 1e20},     {2, 0, -1e-20, -1},
    };
    // Results must equal the rounded decimal exactly. So 1.005 and 3 * 0.35, which sit just below
    // their half in binary, must still round up to 1.01 and 1.05. Negative amounts mirror positive
    // ones, and decimals below zero act as 0. Method 9 rounds like method 1, and method 2 with 0
    // decimals turns -1e-20 into -1.
    for (const Case &c : cases)
        EXPECT_EQ(convertmon(c.method, c.decimals, c.amount), c.expected)
            << c.method << " " << c.decimals << " " << c.amount;
}

TEST(Convertmon, DecimalText)
{
    struct Case {
        int method;
        int decimals;
        const char *amount;
        const char *expected;
    } cases[] = {
        {1, 2, "2.345", "2.35"},     {1, 2, "0.995", "1.00"},   {1, 0, "99.5", "100"},
        {2, 2, "0.0001", "0.01"},    {3, 2, "-0.001", "0.00"},  {1, 2, "7", "7.00"},
        {1, 3, "1.5e-3", "0.002"},   {1, 2, " 12.3 ", "12.30"}, {1, 2, "abc", ""},
        {1, 2, "", ""},              {1, 2, "1.2.3", ""},
        {1, 2, "12345678901234567890.125", "12345678901234567890.13"},
    };
    // The text variant trims blanks, accepts exponents, and pads the result to the requested
    // decimals. It keeps all twenty integer digits, so ".125" rounds to ".13" there. A cut
    // negative that reaches zero is written without a sign, and text that is not one number gives
    // an empty result.
    for (const Case &c : cases)
        EXPECT_EQ(convertmonText(c.method, c.decimals, c.amount), c.expected) << c.amount;
}

TEST(SmallUtilities, PiecesCodesAndFlags)
{
    // Pieces are counted from 1, and separators may be several characters long; piece 0, a piece
    // past the last, or an empty text gives an empty result.
    EXPECT_EQ(getno("d:\\back;e:\\copy", ";", 1), "d:\\back");
    EXPECT_EQ(getno("d:\\back;e:\\copy", ";", 2), "e:\\copy");
    EXPECT_EQ(getno("d:\\back;e:\\copy", ";", 3), "");
    EXPECT_EQ(getno("", ";", 1), "");
    EXPECT_EQ(getno("a;b", ";", 0), "");
    EXPECT_EQ(getno("a<:>b", "<:>", 2), "b");

    // getcode trims the text and keeps what comes before the first blank.
    EXPECT_EQ(getcode("0101 饮料(12)"), "0101");
    EXPECT_EQ(getcode("  02 "), "02");
    EXPECT_EQ(getcode(""), "");

    EXPECT_EQ(boltos(true), "1");
    EXPECT_EQ(boltos(false), "0");
}

TEST(SmallUtilities, GuidsAndNames)
{
    const QString g = GetGuid();
    // GetGuid gives a braced upper-case GUID and GetnewCName 32 upper-case hex digits; each call
    // must give a new value.
    EXPECT_TRUE(QRegularExpression("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$").match(g).hasMatch()) << g.toStdString();
    EXPECT_NE(GetGuid(), g);
    const QString n = GetnewCName();
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{32}$").match(n).hasMatch()) << n.toStdString();
    EXPECT_NE(GetnewCName(), n);
    EXPECT_FALSE(GetLocalName().isEmpty());
}

TEST(TextFiles, NewTxtKeepsAndAppendTxtAddsGbkLines)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("LOG/POS20240305.TXT");
    // NewTxt creates the missing folder and the file but keeps the content of an existing file, so
    // both lines survive. AppendTxt writes each line in GBK ending in CR LF.
    ASSERT_TRUE(NewTxt(file)) << "the folder is created too";
    ASSERT_TRUE(AppendTxt("错误一", file));
    ASSERT_TRUE(NewTxt(file));
    ASSERT_TRUE(AppendTxt("line 2", file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), tovix::text::toGbk("错误一\r\nline 2\r\n"));

    EXPECT_TRUE(AppendTxt("x", dir.filePath("new.txt"))) << "append creates a missing file";
    EXPECT_FALSE(NewTxt(dir.path())) << "a folder is not a text file";
}

TEST(SmallUtilities, FileVersion)
{
    QTemporaryDir dir;
    const QString prog = dir.filePath("tovixz");
    // getfilever gives 0 for a missing file and a positive value once the file exists, even when
    // it is empty.
    EXPECT_EQ(getfilever(prog), 0);
    QFile f(prog);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_GT(getfilever(prog), 0);
}

TEST(ConditionT, Terms)
{
    struct Case {
        const char *op, *field, *value, *term;
    } cases[] = {
        {"=", "D1007.CK_ID", "01", "(D1007.CK_ID='01')"},
        {"=", "D1007.CK_ID", "  ", ""},
        {"=", "D1007.CK_ID", " 01 ", "(D1007.CK_ID='01')"},
        {"LIKE", "D1801.WL_NAME", "可乐", "(D1801.WL_NAME like '%可乐%')"},
        {"like", "sys_LOG_IUD.NOID", "A_1%", "(sys_LOG_IUD.NOID like '%A\\_1\\%%' ESCAPE '\\')"},
        {"=", "D1102.KH_gys_ID", "x' or '1'='1", "(D1102.KH_gys_ID='x'' or ''1''=''1')"},
        {">=", "D8102.NOID", "S001", "(D8102.NOID>='S001')"},
    };
    // conditionTerm trims the value and gives an empty term for a blank one. It doubles
    // apostrophes and writes LIKE in lower case with the value between percent signs. A value
    // holding _ or % gets backslash escapes and an ESCAPE clause.
    for (const Case &c : cases)
        EXPECT_EQ(conditionTerm(c.op, c.field, QString::fromUtf8(c.value)), QString::fromUtf8(c.term)) << c.value;

    QString cond;
    // Condition_t appends each term to cond, joining terms with " and " and skipping empty ones.
    Condition_t(cond, "=", "a", "1");
    Condition_t(cond, "like", "b", "");
    Condition_t(cond, "like", "c", "x");
    EXPECT_EQ(cond, "(a='1') and (c like '%x%')");
}

} // namespace
