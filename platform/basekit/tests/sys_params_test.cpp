/*
 * Tests the comma text of system parameters: splitting and joining it, the thirty places of
 * SystemParams, and their typed readings and writes. It also covers the till settings read from
 * those places, and applySystemParams, which copies the places into the global state. Places are
 * indexed from 0, and each reading falls back to a default when the text does not fit. The
 * ApplySystemParams fixture resets the globals around each test because the state belongs to the
 * whole process.
 */
#include "platform/basekit/sys_params.h"
#include "platform/basekit/u_glo.h"

#include <gtest/gtest.h>

using namespace tovix::basekit;

namespace {

// Fields are trimmed, and runs of spaces, tabs or line breaks separate values just as commas do.
// Empty fields between commas are kept. Double quotes enclose a value, and a doubled quote inside
// stands for one quote. An unclosed quote runs to the end, and text after a closing quote starts a
// new value.
TEST(SplitCommaText, Splits)
{
    const struct {
        const char *text;
        QStringList values;
    } cases[] = {
        {"", {}},
        {"1,0,1", {"1", "0", "1"}},
        {"a,,b", {"a", "", "b"}},
        {",a", {"", "a"}},
        {"a,", {"a", ""}},
        {"a b", {"a", "b"}},
        {"  a , b  ", {"a", "b"}},
        {"a\tb\r\nc", {"a", "b", "c"}},
        {"\"a b\",c", {"a b", "c"}},
        {"\"x,y\",z", {"x,y", "z"}},
        {"\"say \"\"hi\"\"\",2", {"say \"hi\"", "2"}},
        {"\"\",1", {"", "1"}},
        {"\"open", {"open"}},
        {"\"ab\"cd", {"ab", "cd"}},
        {"无码商品,99", {"无码商品", "99"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(splitCommaText(QString::fromUtf8(c.text)), c.values) << c.text;
}

// Joining must quote any value holding a comma, blank, control character or quote so splitting
// gives the same list back. A lone empty value must come back as one empty value, not as an empty
// list.
TEST(JoinCommaText, RoundTripsValuesThatWouldShiftPlaces)
{
    const QStringList cases[] = {
        {"1", "0", "99"},
        {"a,b", "c"},
        {"无码 商品", "x"},
        {"say \"hi\"", ""},
        {"", "", ""},
        {""},
        {"tab\there", "line\nbreak"},
    };
    for (const QStringList &values : cases)
        EXPECT_EQ(splitCommaText(joinCommaText(values)), values) << joinCommaText(values).toStdString();
}

TEST(JoinCommaText, PlainValuesStayUnquoted)
{
    // Values that need no quoting are joined with bare commas.
    EXPECT_EQ(joinCommaText({"1", "0", "", "99"}), "1,0,,99");
}

TEST(SystemParams, EmptyParamReadsAsThirtyOnes)
{
    for (const char *param : {"", "   "}) {
        // A text that trims to nothing gives the default list, and text() writes all thirty places
        // back.
        const SystemParams p = SystemParams::parse(param);
        EXPECT_EQ(p.places(), QStringList(QList<QString>(30, "1")));
        EXPECT_EQ(p.text(), QStringList(QList<QString>(30, "1")).join(','));
    }
}

TEST(SystemParams, ShortListIsPaddedLongListCut)
{
    // Missing places read as "1", places past the thirtieth are dropped, and text() writes exactly
    // thirty.
    const SystemParams shortList = SystemParams::parse("0,0,8");
    EXPECT_EQ(shortList.place(2), "8");
    EXPECT_EQ(shortList.place(3), "1");
    EXPECT_EQ(shortList.place(29), "1");

    QStringList many;
    for (int i = 0; i < 35; ++i)
        many << QString::number(i);
    const SystemParams longList = SystemParams::parse(many.join(','));
    EXPECT_EQ(longList.place(29), "29");
    EXPECT_EQ(splitCommaText(longList.text()).size(), 30);
}

// Each of these names would break the list if written bare; the places after it must still read
// back after a round trip through text().
TEST(SystemParams, NoBarcodeNameWithCommaBlankOrQuoteKeepsLaterPlaces)
{
    for (const QString &name : {QStringLiteral("散装,称重"), QStringLiteral("无码 商品"),
                               QStringLiteral("\"特价\""), QStringLiteral("")}) {
        SystemParams p;
        p.setPlace(place::NoBarcodeName, name);
        p.setPlace(place::PointsRate, "10");
        p.setDoubleQuantity(true);
        const SystemParams back = SystemParams::parse(p.text());
        EXPECT_EQ(back.place(place::NoBarcodeName), name);
        EXPECT_EQ(back.pointsRate(), 10);
        EXPECT_TRUE(back.doubleQuantity());
    }
}

struct ReadCase {
    int place;
    const char *value;
    bool flag;          // on unless "0"
    bool exactlyOne;    // on only when "1"
};

TEST(SystemParams, FlagReadings)
{
    // The place number does not change how a value is read; only the text matters.
    const ReadCase cases[] = {
        {0, "0", false, false}, {0, "1", true, true}, {0, "", true, false},
        {24, "2", true, false}, {25, "yes", true, false}, {24, "1", true, true},
    };
    for (const ReadCase &c : cases) {
        SystemParams p;
        p.setPlace(c.place, c.value);
        EXPECT_EQ(p.flag(c.place), c.flag) << c.value;
        EXPECT_EQ(p.flagExactlyOne(c.place), c.exactlyOne) << c.value;
    }
}

TEST(SystemParams, NumberReadings)
{
    struct Case {
        int place;
        const char *value;
        int minimum;
        int expected;
    } cases[] = {
        {2, "8", 6, 8}, {2, "4", 6, 6}, {2, "5", 6, 6}, {2, "x", 6, 6},
        {2, "", 6, 6}, {2, "7.5", 6, 6}, {16, "5", 4, 5}, {16, "3", 4, 4}, {16, " 6 ", 4, 6},
    };
    for (const Case &c : cases) {
        SystemParams p;
        p.setPlace(c.place, c.value);
        // digits reads a trimmed whole number and raises anything smaller to the minimum. For
        // example "4" with minimum 6 gives 6, and " 6 " with minimum 4 gives 6. Text that is not a
        // whole number, such as "7.5" or "x", gives the minimum.
        EXPECT_EQ(p.digits(c.place, c.minimum), c.expected) << c.value;
    }
}

TEST(SystemParams, ChoiceFallsBackToOne)
{
    struct Case {
        int place;
        const char *value;
        const char *expected;
    } cases[] = {
        {19, "3", "3"}, {19, "0", "1"}, {19, "x", "1"},
        {22, "0", "0"}, {22, "2", "2"}, {22, "3", "1"}, {26, "0", "0"},
    };
    for (const Case &c : cases) {
        SystemParams p;
        p.setPlace(c.place, c.value);
        // Which values stand differs by place. At 19, "3" stands but "0" falls back to "1"; at 22,
        // "0" and "2" stand but "3" falls back.
        EXPECT_EQ(p.choice(c.place), c.expected) << c.place << " " << c.value;
    }
}

TEST(SystemParams, MemberNumberDigits)
{
    struct Case {
        const char *value;
        int loginDigits;
        bool dialogOn;
    } cases[] = {
        {"0", 0, false}, {"1", 0, false}, {"2", 4, true}, {"5", 5, true},
        {"7", 7, true}, {"x", 4, false}, {"-3", 4, false},
    };
    for (const Case &c : cases) {
        SystemParams p;
        p.setPlace(place::MemberNumberDigits, c.value);
        // "0" and "1" turn numbering off with 0 digits. A number of 2 or more turns it on with at
        // least 4 digits, and text that is not a positive number turns it off yet still reads 4
        // digits.
        EXPECT_EQ(p.memberNumberDigits(), c.loginDigits) << c.value;
        EXPECT_EQ(p.memberNumberingOn(), c.dialogOn) << c.value;
    }
}

TEST(SystemParams, WriteRules)
{
    SystemParams p;
    p.setFlag(place::MultiUnit, false);
    p.setDoubleQuantity(true);
    p.setMemberNumbering(true, "5");
    EXPECT_EQ(p.place(place::MultiUnit), "0");
    // setDoubleQuantity stores the inverse, so true writes "0" and false writes "1".
    // setMemberNumbering writes its digits only when turned on, and "0" otherwise.
    EXPECT_EQ(p.place(place::DoubleQuantity), "0");
    EXPECT_EQ(p.place(place::MemberNumberDigits), "5");
    p.setDoubleQuantity(false);
    p.setMemberNumbering(false, "5");
    EXPECT_EQ(p.place(place::DoubleQuantity), "1");
    EXPECT_EQ(p.place(place::MemberNumberDigits), "0");
}

TEST(TillParams, DefaultsAndReadings)
{
    // A list padded with "1" still gives the weighing defaults of 99, 5 and 6 rather than the
    // padded text.
    const TillParams padded = readTillParams(SystemParams::parse("1,1,6"));
    EXPECT_TRUE(padded.discountColumn);
    EXPECT_EQ(padded.weighPrefix, "99");
    EXPECT_EQ(padded.weighItemDigits, 5);
    EXPECT_EQ(padded.weighPriceDigits, 6);

    SystemParams p;
    p.setPlace(place::TillDiscount, "0");
    p.setPlace(place::TillShowsBarcode, "0");
    p.setPlace(place::WeighPrefix, "28");
    p.setPlace(place::WeighItemDigits, "6");
    p.setPlace(place::WeighPriceDigits, "3");
    p.setPlace(place::NoBarcodeName, "散货");
    const TillParams t = readTillParams(p);
    EXPECT_FALSE(t.discountColumn);
    EXPECT_FALSE(t.barcodeColumn);
    EXPECT_EQ(t.weighPrefix, "28");
    EXPECT_EQ(t.weighItemDigits, 6);
    // A price width of three is raised to five, while six item digits stand; text that is not a
    // number falls back to five.
    EXPECT_EQ(t.weighPriceDigits, 5);
    EXPECT_EQ(t.noBarcodeName, "散货");

    p.setPlace(place::WeighItemDigits, "abc");
    EXPECT_EQ(readTillParams(p).weighItemDigits, 5);
}

class ApplySystemParams : public ::testing::Test {
protected:
    void SetUp() override { resetGlobals(); }
    void TearDown() override { resetGlobals(); }
};

TEST_F(ApplySystemParams, EmptyParamGivesTheDocumentedDefaults)
{
    GlobalState &g = U_glo();
    // g_net 1 is the stand-alone edition, where the date check follows place 20 rather than being
    // forced on.
    g.g_net = 1;
    applySystemParams(SystemParams::parse(""), g);
    EXPECT_TRUE(g.GPARAM0);
    EXPECT_TRUE(g.GPARAM1);
    EXPECT_EQ(g.GPARAM2, 6);
    EXPECT_TRUE(g.GPARAM4);
    EXPECT_EQ(g.GPARAM6, 4);
    EXPECT_TRUE(g.GPARAM22);
    EXPECT_EQ(g.GPARAM23, "1");
    EXPECT_TRUE(g.GPARAM24);
    EXPECT_TRUE(g.GPARAM25);
    EXPECT_EQ(g.GPARAM26, "1");
    EXPECT_FALSE(g.GPARAM28);
    EXPECT_EQ(g.GPARAM29, 0);
    EXPECT_TRUE(g.gwl_id);
    EXPECT_TRUE(g.G_CHECKDATE);
    EXPECT_EQ(g.G_VIPF, 1);
}

TEST_F(ApplySystemParams, GlobalsComeFromTheirPlaces)
{
    // A place list where every place differs from its neighbours' readings.
    QStringList v(30, "1");
    v[2] = "8";
    v[15] = "1";
    v[16] = "5";
    v[20] = "0";
    v[21] = "0";  // GPARAM22
    v[22] = "0";  // GPARAM23
    v[24] = "0";
    v[25] = "1";
    v[26] = "2";
    v[27] = "10";
    v[28] = "0";
    v[29] = "6";
    GlobalState &g = U_glo();
    g.g_net = 1;
    g.GPARAM20 = 3;
    applySystemParams(SystemParams::parse(v.join(',')), g);
    EXPECT_EQ(g.GPARAM2, 8);
    // GPARAM6 reads place 16 with a minimum of 4 while place 15 is on; turning place 15 off sets
    // it to 0, as shown below.
    EXPECT_EQ(g.GPARAM6, 5);
    EXPECT_FALSE(g.GPARAM22);
    EXPECT_EQ(g.GPARAM23, "0");
    EXPECT_FALSE(g.GPARAM24);
    EXPECT_TRUE(g.GPARAM25);
    EXPECT_EQ(g.GPARAM26, "2");
    // Place 28 is stored inverted, so "0" turns double-quantity entry on.
    EXPECT_TRUE(g.GPARAM28);
    EXPECT_EQ(g.GPARAM29, 6);
    EXPECT_EQ(g.G_VIPF, 10);
    EXPECT_FALSE(g.G_CHECKDATE);
    EXPECT_EQ(g.GPARAM20, 3) << "the till's rounding is not a place of param";

    v[15] = "0";
    applySystemParams(SystemParams::parse(v.join(',')), g);
    EXPECT_EQ(g.GPARAM6, 0);
}

TEST_F(ApplySystemParams, NetworkedEditionAlwaysChecksDates)
{
    GlobalState &g = U_glo();
    QStringList v(30, "1");
    v[20] = "0";
    g.g_net = 0;
    applySystemParams(SystemParams::parse(v.join(',')), g);
    EXPECT_TRUE(g.G_CHECKDATE);
}

TEST_F(ApplySystemParams, PointsRateNeverBelowOne)
{
    GlobalState &g = U_glo();
    // A place 27 text that is zero, negative, not a number or empty leaves the points rate at one.
    for (const char *rate : {"0", "-5", "x", ""}) {
        QStringList v(30, "1");
        v[27] = rate;
        applySystemParams(SystemParams::parse(v.join(',')), g);
        EXPECT_EQ(g.G_VIPF, 1) << rate;
    }
}

TEST(NumberFormats, DecimalsOfFormat)
{
    const std::pair<int, const char *> cases[] = {{0, "0"}, {1, "0.0"}, {2, "0.00"}, {4, "0.0000"}};
    // numberFormatFor writes n zeros after "0." and decimalsOf counts them back; a format of "0"
    // or an empty one has none.
    for (const auto &[n, fmt] : cases) {
        EXPECT_EQ(numberFormatFor(n), fmt);
        EXPECT_EQ(decimalsOf(fmt), n);
    }
    EXPECT_EQ(decimalsOf(""), 0);
}

} // namespace
