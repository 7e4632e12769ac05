// The member list's rules on the real engine: the search, the birthday
// conditions (alone and beside a search) and the histories' queries.
#include "modules/pos/members/member_logic.h"

#include "modules/pos/members/card_logic.h"
#include "modules/pos/tests/pos_form_test.h"
#include "platform/basekit/forms/list_logic.h"
#include "platform/basekit/sql_literal.h"
#include "tests/support/form_testing/test_database.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

using namespace tovix::pos;
using tovix::basekit::composeListSql;
using tovix::basekit::filterCondition;
using tovix::basekit::FilterOutcome;
using tovix::basekit::QuotedStr;
using tovix::testing::TestDatabase;

namespace {

QString searchFor(const QString &text)
{
    // The search text goes under the GYS_NAME key, and the returned condition is the SQL fragment
    // that composeListSql combines.
    const FilterOutcome r = filterCondition(memberSearch(), {.texts = {{"GYS_NAME", text}}});
    EXPECT_TRUE(r.ok());
    return r.condition;
}

// The members the list shows under an extra condition and a search.
QString listed(TestDatabase &db, const QString &extra, const QString &search = {})
{
    // The list query is wrapped and ordered by VIPID, so the result can be compared as one string.
    return db.table("SELECT VIPID FROM (" + composeListSql(kMemberListSql, {QString(), extra, search}) +
                    ") L ORDER BY VIPID");
}

TEST(MemberSearch, FindsTheTextInSixColumnsAndMatchesItLiterally)
{
    TestDatabase db;
    // Each member holds "13" in one column only.
    const QString rows[][8] = {
        // VIPID, VIPNAME, PYM, VIPFAX, VIPADD, VIPTEL, VIPEMAIL, VIPNUM
        {"K1", "甲", "J", "", "", "", "", ""},
        {"K2", "A13", "A", "", "", "", "", ""},
        {"K3", "乙", "Y13", "", "", "", "", ""},
        {"K4", "丙", "B", "0213", "", "", "", ""},
        {"K5", "丁", "D", "", "13号楼", "", "", ""},
        {"K6", "戊", "W", "", "", "0131", "", ""},
        {"K7", "己", "J", "", "", "", "a13@b.c", ""},
        {"K8", "庚", "G", "", "", "", "", "11013"},
        {"K9", "O'Neil", "ON", "", "50%路", "", "", ""},
        {"KA", "辛", "X", "", "500路", "", "", ""},
        {"X13", "壬", "R", "", "", "", "", ""},
    };
    // QuotedStr quotes every value, so the quote in O'Neil is inserted as data.
    for (const auto &r : rows)
        db.run(QString("INSERT INTO D702 (VIPID, VIPNAME, PYM, VIPFAX, VIPADD, VIPTEL, VIPEMAIL, VIPNUM) "
                       "VALUES (%1, %2, %3, %4, %5, %6, %7, %8)")
                   .arg(QuotedStr(r[0]), QuotedStr(r[1]), QuotedStr(r[2]), QuotedStr(r[3]), QuotedStr(r[4]),
                        QuotedStr(r[5]), QuotedStr(r[6]), QuotedStr(r[7])));
    struct Case {
        QString typed;
        const char *members;
    };
    // The rows with "13" only in e-mail (K7) or document number (K8) are not found, while X13 is
    // found by its number. Surrounding spaces are trimmed. "0%" finds "50%路" but not "500路", so %
    // is matched literally. A quote, and "o'n" against O'Neil, find K9. An empty text finds all
    // members.
    const Case cases[] = {
        {"13", "K2 K3 K4 K5 K6 X13"}, // not in e-mail or document number
        {" 13 ", "K2 K3 K4 K5 K6 X13"},
        {"0%", "K9"},
        {"'", "K9"},
        {"o'n", "K9"},
        {"", "K1 K2 K3 K4 K5 K6 K7 K8 K9 KA X13"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(listed(db, {}, searchFor(c.typed)), c.members);
    }
    const FilterOutcome r = filterCondition(memberSearch(), {.texts = {{"GYS_NAME", "13"}}});
    // The description joins the searched fields' labels, the operator and the text.
    EXPECT_EQ(r.description, "卡号/名称/拼音码/电话/传真/地址    包含   13");
}

TEST(MemberBirthdays, LinksFindTheDaysCountedFromToday)
{
    TestDatabase db;
    const QString days[] = {"12.27", "12.28", "12.29", "12.31", "1.1", "1.4", "1.5", "2.5", ""};
    int n = 0;
    for (const QString &d : days) {
        ++n;
        db.run(QString("INSERT INTO D702 (VIPID, VIPNAME, BIRDATE) VALUES ('B%1', '会员', %2)")
                   .arg(QString::number(n).rightJustified(2, u'0'), QuotedStr(d)));
    }
    const QString all = db.table("SELECT VIPID FROM D702 ORDER BY VIPID");
    const QDate dec28(2026, 12, 28);
    struct Case {
        BirthdayLink link;
        QDate today;
        const char *members;
    };
    // From 28 December, Today finds 12.28 and Tomorrow 12.29. NextWeek finds 12.29, 12.31, 1.1 and
    // 1.4, crossing the year end and leaving out today and 1.5. Tomorrow from 31 December wraps to
    // 1.1. All returns every member, including the empty birthday.
    const Case cases[] = {
        {BirthdayLink::All, dec28, nullptr},
        {BirthdayLink::Today, dec28, "B02"},
        {BirthdayLink::Tomorrow, dec28, "B03"},
        {BirthdayLink::NextWeek, dec28, "B03 B04 B05 B06"}, // 29 December to 4 January, not today
        {BirthdayLink::Today, QDate(2027, 2, 5), "B08"},
        {BirthdayLink::Tomorrow, QDate(2026, 12, 31), "B05"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.link));
        EXPECT_EQ(listed(db, birthdayCondition(c.link, c.today)), c.members ? QString(c.members) : all);
    }
    // A typed "02.05" is the stored "2.5" the link looks for.
    db.run("UPDATE D702 SET BIRDATE=" + QuotedStr(normalizeBirthday("02.05")) + " WHERE VIPID='B01'");
    EXPECT_EQ(listed(db, birthdayCondition(BirthdayLink::Today, QDate(2027, 2, 5))), "B01 B08");

    // Beside a search, the week narrows as a whole.
    db.run("UPDATE D702 SET VIPNAME='会员13' WHERE VIPID IN ('B05', 'B07')");
    // B05 (1.1) and B07 (1.5) match the search, but only B05 is in the week. B03, B04 and B06
    // match a day of the week but not the search. So the search must apply to the whole set of
    // days, not just one alternative.
    EXPECT_EQ(listed(db, birthdayCondition(BirthdayLink::NextWeek, dec28), searchFor("13")), "B05");
}

// Bills of V001 (and one of V002) around a period of 10 to 20 December.
class MemberHistories : public ::testing::Test {
protected:
    void SetUp() override
    {
        // seedPosBasics supplies the goods, units, shops and cashiers whose names the history
        // queries join in.
        tovix::pos::testing::seedPosBasics(db);
        db.run("INSERT INTO D712 (NOID, CK_ID, ZD_ID, VIPID, VIPF, BDATE, USER_ID, S1, CI, CU, F) VALUES"
               " ('B1','10','001','V001',12,'2026-12-10 00:00:00','U1',30,0,0,1),"
               " ('B2','10','001','V001',5,'2026-12-11 08:00:00','U1',9,0,0,0),"   // not uploaded
               " ('B3','20','003','V001',-100,'2026-12-20 23:59:00','U2',0,0,0,1)," // the to-date's last minute
               " ('B4','10','001','V001',7,'2026-12-21 00:00:00','U1',7,0,0,1),"   // after the period
               " ('B5','10','002','V001',0,'2026-12-12 09:00:00','U1',100,1,0,1)," // count-card top-up
               " ('B6','10','002','V001',0,'2026-12-13 09:00:00','U1',0,0,1,1),"   // count-card use
               " ('B7','10','001','V002',3,'2026-12-14 09:00:00','U1',3,0,0,1),"
               " ('B8','10','001','V001',0,'2026-12-09 23:59:59','U1',1,0,0,1)");  // before it
        db.run("INSERT INTO D712A (NOID, WL_ID, ADW, CK_ID, SL, DJ, MONEY) VALUES"
               " ('B1','A1',1,'10',2,3,6), ('B1','A1',2,'10',1,24,24), ('B2','A2',3,'10',3,3,9),"
               " ('B3','A2',3,'20',1,0,0), ('B4','A1',1,'10',1,7,7), ('B5','A3',4,'10',10,10,100),"
               " ('B6','A3',4,'10',2,0,0), ('B7','A1',1,'10',1,3,3), ('B8','A1',1,'10',1,1,1)");
    }
    TestDatabase db;
};

// B2 (not uploaded), B4 (after), B7 (V002's) and B8 (before) are absent. B3 at 23:59 on the end
// date is included, so the end date counts as a whole day. B1's two lines appear separately.
TEST_F(MemberHistories, UploadedBillsOfTheMemberWithTheToDateWhole)
{
    EXPECT_EQ(db.table("SELECT NOID, WL_NAME, SL, DW_NAME, MONEY, USER_NAME, tm FROM (" +
                       memberHistorySql(purchaseHistory(), QDate(2026, 12, 10), QDate(2026, 12, 20), "V001") +
                       ") H ORDER BY NOID, SL"),
              "B1:可乐:1:箱:24:王收银:6902 B1:可乐:2:瓶:6:王收银:6901 B3:雪碧:1:瓶:0:李收银:6903 "
              "B5:矿泉水:10:瓶:100:王收银:6904 B6:矿泉水:2:瓶:0:王收银:6904");
    EXPECT_EQ(db.table("SELECT NOID, CK_NAME, S1, VIPF FROM (" +
                       memberHistorySql(pointsHistory(), QDate(2026, 12, 10), QDate(2026, 12, 20), "V001") +
                       ") H ORDER BY NOID"),
              "B1:总店:30:12 B3:分店:0:-100 B5:总店:100:0 B6:总店:0:0");
    // Top-ups count as added uses, count-card sales as uses taken.
    EXPECT_EQ(db.table("SELECT NOID, VIPF FROM (" +
                       memberHistorySql(countCardHistory(), QDate(2026, 12, 10), QDate(2026, 12, 20), "V001") +
                       ") H ORDER BY NOID"),
              "B5:10 B6:-2");
    // A quote in a member's number is a value, not text of the query.
    EXPECT_EQ(db.table(memberHistorySql(pointsHistory(), QDate(2026, 12, 10), QDate(2026, 12, 20), "V'%1")), "");
}

} // namespace
