// The payment dialog's rules: change, Enter, leaving a field, keys, the ring
// and the full-amount key.
#include "cashier/payment/payment_rules.h"

#include <gtest/gtest.h>

using namespace tovix::cashier;

namespace {

PaymentRules shown(const char *due, const char *balance = "0", PaymentRows rows = {}, bool online = true,
                   bool redemption = false, bool limit = true)
{
    PaymentRules r;
    r.show(QString::fromLatin1(due), QString::fromLatin1(balance), rows, online, redemption, 2, limit);
    return r;
}

} // namespace

TEST(PaymentRules, AmountOfReadsTrimmedNumbersAndTakesTheRestAsZero)
{
    const struct {
        const char *text;
        double value;
    } cases[] = {{"  12.50 ", 12.5}, {"", 0}, {"abc", 0}, {"1.2.3", 0}, {"-3", -3}, {".5", 0.5}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(AmountOf(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(PaymentRules, ChangeAndEnterFollowThePaymentAndTheChangeLimit)
{
    const struct {
        const char *due;
        int field;
        const char *typed;
        bool limit;
        const char *change;
        bool closes;
    } cases[] = {
        {"35", Cash, "50", true, "15.00", true},
        {"35", Cash, "200", true, "165.00", false},  // change of 100 or more with OT2 on
        {"35", Cash, "200", false, "165.00", true},
        {"35", Cash, "134.99", true, "99.99", true},
        {"35", Cash, "135", true, "100.00", false},
        {"35", Cash, "20", true, "-15.00", false},   // not yet paid
        {"35", Cash, "", true, "-35.00", false},     // empty field
        {"35", WriteOff, "40", false, "5.00", false}, // write-off above due
        {"35", WriteOff, "0.5", true, "-34.50", false},
        {"-5", Cash, "0", true, "5.00", true},       // a return closes at once
        {"0.3", Cash, "0.1", true, "-0.20", false},
    };
    for (const auto &c : cases) {
        PaymentRules r = shown(c.due, "0", {}, true, false, c.limit);
        r.setField(c.field, QString::fromLatin1(c.typed));
        EXPECT_EQ(r.text(6).trimmed(), QString::fromLatin1(c.change)) << c.due << " " << c.typed;
        EXPECT_EQ(r.enterCloses(c.field), c.closes) << c.due << " " << c.typed;
    }
}

TEST(PaymentRules, ShowingSetsTheStoredValueDefaultAndResetsEverything)
{
    const struct {
        const char *due, *balance;
        bool row, online;
        const char *stored, *change;
    } cases[] = {
        {"35", "20", true, true, "20.00", "-15.00"},
        {"35", "50", true, true, "35.00", "0.00"},
        {"35", "35", true, true, "35.00", "0.00"},
        {"35", "20", true, false, "0.00", "-35.00"}, // offline
        {"35", "20", false, true, "0.00", "-35.00"}, // row hidden
        {"35", "-4", true, true, "0.00", "-35.00"},
        {"-5", "20", true, true, "0.00", "5.00"},
    };
    for (const auto &c : cases) {
        PaymentRows rows;
        rows.storedValue = c.row;
        PaymentRules r = shown(c.due, c.balance, rows, c.online);
        EXPECT_EQ(r.field(StoredValue).trimmed(), QString::fromLatin1(c.stored)) << c.due << " " << c.balance;
        EXPECT_EQ(r.text(6).trimmed(), QString::fromLatin1(c.change)) << c.due << " " << c.balance;
        EXPECT_EQ(r.field(Cash), QStringLiteral("      0.00"));
        EXPECT_EQ(r.text(0).size(), 10);
        EXPECT_DOUBLE_EQ(AmountOf(r.text(0)), QString::fromLatin1(c.due).toDouble());
    }
    // A second showing keeps nothing of the first.
    PaymentRules r = shown("35");
    r.setField(Coupon, QStringLiteral("10"));
    r.show(QStringLiteral("12"), QStringLiteral("0"), {}, true, false, 2, true);
    EXPECT_EQ(r.field(Coupon).trimmed(), QStringLiteral("0.00"));
    EXPECT_EQ(r.text(6).trimmed(), QStringLiteral("-12.00"));
}

TEST(PaymentRules, LeavingAFieldRefusesNegativesAndAWriteOffAboveDue)
{
    PaymentRules r = shown("35");
    r.setField(WriteOff, QStringLiteral("40"));
    EXPECT_FALSE(r.leave(WriteOff));
    EXPECT_EQ(r.field(WriteOff), QStringLiteral("40"));
    r.setField(Cash, QStringLiteral("-1"));
    EXPECT_FALSE(r.leave(Cash));
    r.setField(Cash, QStringLiteral("50"));
    EXPECT_TRUE(r.leave(Cash));
    EXPECT_EQ(r.field(Cash), QStringLiteral("50.00"));
    r.setField(WriteOff, QStringLiteral("0.5"));
    EXPECT_TRUE(r.leave(WriteOff));
    EXPECT_EQ(r.field(WriteOff), QStringLiteral("0.50"));
}

TEST(PaymentRules, KeyFilter)
{
    using K = PaymentRules::Key;
    const PaymentRules r = shown("35");
    const struct {
        QChar key;
        const char *text;
        K verdict;
    } cases[] = {
        {QChar(8), "1.5", K::Pass}, {u'7', "1", K::Pass},   {u'.', "1", K::Pass},  {u'.', "1.5", K::Drop},
        {u'a', "", K::Drop},        {u'-', "", K::Drop},    {u' ', "12", K::Clear}, {u'+', "", K::Drop},
    };
    for (const auto &c : cases)
        EXPECT_EQ(r.filterKey(c.key, QString::fromLatin1(c.text)), c.verdict) << int(c.key.unicode());

    // A redemption bill with nothing due: only Backspace, and Enter closes.
    const PaymentRules z = shown("0", "0", {}, true, true);
    EXPECT_EQ(z.filterKey(u'5', QString()), K::Drop);
    EXPECT_EQ(z.filterKey(u' ', QString()), K::Drop);
    EXPECT_EQ(z.filterKey(QChar(8), QString()), K::Pass);
    EXPECT_TRUE(z.enterCloses(Cash));
    EXPECT_EQ(z.text(0), z.field(Cash));
    EXPECT_EQ(z.text(6), z.field(Cash));
}

TEST(PaymentRules, UpAndDownRingOverTheVisibleFields)
{
    PaymentRows rows;
    rows.coupon = false;
    const PaymentRules r = shown("35", "0", rows);
    EXPECT_EQ(r.next(Cash, true), WriteOff);
    EXPECT_EQ(r.next(WriteOff, true), StoredValue);
    EXPECT_EQ(r.next(WriteOff, false), Cash);
    EXPECT_EQ(r.next(StoredValue, false), WriteOff);

    const PaymentRules cashOnly = shown("35", "0", PaymentRows{false, false, false, false});
    EXPECT_EQ(cashOnly.next(Cash, true), Cash);
    EXPECT_EQ(cashOnly.next(Cash, false), Cash);
}

TEST(PaymentRules, FullAmountKeyPaysWhatIsOpen)
{
    PaymentRules r = shown("35");
    r.setField(Coupon, QStringLiteral("10"));
    r.setField(Cash, QStringLiteral("3"));
    EXPECT_TRUE(r.fullAmount(Cash));
    EXPECT_EQ(r.field(Cash), QStringLiteral("25.00"));
    EXPECT_EQ(r.text(6).trimmed(), QStringLiteral("0.00"));

    // The others already pay more than due: the value stays negative and the dialog open.
    PaymentRules over = shown("35");
    over.setField(Coupon, QStringLiteral("50"));
    EXPECT_FALSE(over.fullAmount(Cash));
    EXPECT_EQ(over.field(Cash), QStringLiteral("-15.00"));
}
