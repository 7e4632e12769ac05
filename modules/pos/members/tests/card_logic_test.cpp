// The member card's rules without a window; the statement on the real engine.
#include "modules/pos/members/card_logic.h"

#include "platform/basekit/forms/dialog_form.h"
#include "tests/support/form_testing/test_database.h"
#include "tests/support/qt_printers.h"
#include "tests/support/result_rows.h"

#include <gtest/gtest.h>

using namespace tovix::pos;
using tovix::testing::Rows;
using tovix::testing::rowsOf;

namespace {

// Each case normalises a typed birthday, compares the result with the stored text, and then checks
// whether that text passes as a date. Leading zeros go from both parts, so "02.05" becomes "2.5"
// and "10.05" becomes "10.5", but "10.10" keeps its inner zero. Spaces anywhere are dropped. An
// empty text is accepted. A day made only of a zero becomes empty ("1.0" to "1.") and is rejected.
TEST(VipBirthday, StoredAsMonthDotDayAndCheckedInTheYear2001)
{
    struct Case {
        QString typed, stored;
        bool accepted;
    };
    const Case cases[] = {
        {"02.05", "2.5", true},
        {"2.5", "2.5", true},
        {"12.31", "12.31", true},
        {"10.10", "10.10", true},
        {"10.05", "10.5", true},
        {" 1.5", "1.5", true},
        {" 3.1", "3.1", true},
        {"1 .5", "1.5", true},
        {"", "", true},
        {"2.29", "2.29", false}, // 2001 is no leap year
        {"2.30", "2.30", false},
        {"13.1", "13.1", false},
        {"1.0", "1.", false},
        {"0.5", ".5", false},
        {"2", "2", false},
        {"2.5.1", "2.5.1", false},
        {"a.b", "a.b", false},
        {"2-5", "2-5", false},
    };
    for (const auto &c : cases) {
        // The trace labels any failed expectation with the typed text, so the failing case in the
        // loop can be identified.
        SCOPED_TRACE(c.typed.toStdString());
        const QString stored = normalizeBirthday(c.typed);
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(birthdayAccepted(stored), c.accepted);
    }
}

// A day's birthday is written as the card stores a typed one.
TEST(VipBirthday, ADayIsWrittenAsTheCardStoresIt)
{
    // The dates span two years and both one- and two-digit months and days. Each must come out as
    // month.day without leading zeros, which is the same form normalizeBirthday gives a typed
    // text.
    const std::pair<QDate, const char *> cases[] = {{QDate(2027, 2, 5), "2.5"},
                                                    {QDate(2026, 12, 31), "12.31"},
                                                    {QDate(2027, 1, 10), "1.10"},
                                                    {QDate(2027, 10, 1), "10.1"}};
    for (const auto &[day, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(birthdayText(day), text);
        // Normalising the produced text must leave it unchanged, so a birthday taken from a date
        // compares equal to one typed on the card.
        EXPECT_EQ(normalizeBirthday(birthdayText(day)), text);
        EXPECT_TRUE(birthdayAccepted(birthdayText(day)));
    }
}

// Only a nonzero digit count together with one of the two new-member modes draws a number. Edit
// never draws, and zero digits turn drawing off even for Add.
TEST(VipNumber, DrawnOnlyForNewMembersWithDigitsSet)
{
    using namespace tovix::basekit;
    struct Case {
        int digits;
        QString mode;
        bool draws;
    };
    const Case cases[] = {
        {0, kModeAdd, false}, {5, kModeAdd, true}, {5, kModeCopyAdd, true}, {5, kModeEdit, false}, {0, kModeEdit, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode.toStdString() + " " + std::to_string(c.digits));
        EXPECT_EQ(drawsNumber(c.digits, c.mode), c.draws);
    }
}

// The quotes and non-ASCII text in the values check that the generated statement escapes and
// carries them intact.
TEST(VipInsert, WritesTheMemberWithBalancesAtTheirOpeningValues)
{
    tovix::testing::TestDatabase db;
    VipCardValues v;
    v.vipId = "V'1";
    v.name = "O'Neil 张";
    v.idNumber = "110";
    v.phone = "138";
    v.fax = "fax";
    v.email = "a@b";
    v.address = "路'1号";
    v.issued = QDate(2026, 12, 13);
    v.validUntil = QDate(); // none given
    v.birthday = "2.5";
    v.grade = 2;
    v.state = 1;
    v.discount = 0.95;
    v.openingPoints = 100;
    v.openingBalance = 50.5;
    v.openingUses = 3;
    v.note = "备注";
    v.memberPrice = false;
    db.run(vipInsertSql(v));

    // CONVERT with style 120 renders BDATE as yyyy-mm-dd, so the issue date compares as plain
    // text.
    const auto rs = db.rows("SELECT VIPID, VIPNAME, PYM, VIPTEL, VIPFAX, VIPADD, VIPEMAIL, VIPNUM, "
                            "CONVERT(varchar(10), BDATE, 120), EDATE, BIRDATE, VIPGRARD, VIPZK, VIPF, VIPF_B, "
                            "VIPM, VIPM_B, VIPC, VIPC_B, VIPNOTE, T, VIP_SJ FROM D702");
    // The expected row holds the name's code without its quote or space ("ONeilZ") and SQL NULL
    // for the null validUntil. Each opening value is written twice, as the balance and its _B
    // column: 100/100, 50.5/50.5 and 3/3. The state 1 goes to T, and a false memberPrice is
    // written as 0.
    const Rows expected{{"V'1", "O'Neil 张", "ONeilZ", "138", "fax", "路'1号", "a@b", "110", "2026-12-13", "NULL",
                         "2.5", "2", "0.95", "100", "100", "50.5", "50.5", "3", "3", "备注", "1", "0"}};
    EXPECT_EQ(rowsOf(rs), expected) << tovix::testing::show(rowsOf(rs));

    // The look-up of a number finds exactly that member.
    EXPECT_EQ(db.rows(vipExistsSql("V'1")).rows.size(), 1u);
    // "V" is a prefix of the stored "V'1", so finding no row shows that the look-up matches the
    // whole number and not a pattern.
    EXPECT_EQ(db.rows(vipExistsSql("V")).rows.size(), 0u);
}

} // namespace
