// The sale screen's keys, commands and item look-up on the real schema.
#include "cashier/sale/tests/sale_fixture.h"

#include "platform/net/tcp_client.h"
#include "platform/sqltext/sql_literal.h"
#include "tests/support/local_server.h"
#include "tests/support/qt_printers.h"

using namespace tovix::cashier;
using tovix::basekit::U_glo;
using tovix::testing::Rows;
using tovix::testing::SaleTest;
using tovix::ResultSet;
using tovix::sqltext::QuotedStr;

namespace {

// The hint every refused right produces; the rights tests compare against it.
const QString kNoRight = QStringLiteral("您无权使用该功能!");

} // namespace

TEST_F(SaleTest, ScannedBarcodeBecomesALineOnlineAndOffline)
{
    // Runs once online and once with ftj set. ResetBill empties the previous round's line, so one
    // scan of 6901 gives exactly one line at price 10, quantity 1 and ZK 1, making MONEY and the
    // total label 10.
    for (bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "offline" : "online");
        U_glo().ftj = offline;
        logic->ResetBill(0, false);
        enter(QStringLiteral("6901"));
        ASSERT_EQ(bill.recordCount(), 1);
        EXPECT_EQ(f("WL_ID"), "A1");
        EXPECT_EQ(f("TM"), "6901");
        EXPECT_EQ(f("WL_NAME"), "可乐");
        EXPECT_EQ(f("DW_NAME"), "个");
        EXPECT_EQ(n("SL"), 1);
        EXPECT_EQ(n("DJ"), 10);
        EXPECT_EQ(n("ZK"), 1);
        EXPECT_EQ(n("MONEY"), 10);
        EXPECT_EQ(bill.fieldByName("AUTOID")->asInteger(), 1);
        EXPECT_EQ(logic->labels.Total, "10");
        EXPECT_TRUE(logic->input.isEmpty());
        EXPECT_FALSE(hooks.called("ChooseItem")); // the exact barcode wins over the 25 containing it
        EXPECT_FALSE(till.Busy);
    }
}

TEST_F(SaleTest, PartialCodeOpensTheChooserWithTwentyInBarcodeOrder)
{
    for (bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "offline" : "online");
        U_glo().ftj = offline;
        // Per-round reset of the call log and of the choice, -1 acting as cancel.
        hooks.calls.clear();
        hooks.itemChoice = -1;
        enter(QStringLiteral("6901 1"));
        // 9011 occurs only in 690110..690119, so the chooser gets ten rows.
        enter(QStringLiteral("9011"));
        EXPECT_TRUE(hooks.called("ChooseItem"));
        EXPECT_EQ(hooks.itemRowsShown, 10); // 690110..690119
        EXPECT_TRUE(bill.isEmpty());        // cancelled: nothing added
        EXPECT_EQ(logic->input, "9011");

        // 901 occurs in 6901 and in all 25 barcodes 690100..690124, 26 matches in all, capped at
        // 20 rows.
        enter(QStringLiteral("901"));
        EXPECT_EQ(hooks.itemRowsShown, 20);
        hooks.itemChoice = 2;
        // 9010 matches 690100..690109; index 2 in barcode order is 690102, item B02.
        enter(QStringLiteral("9010"));
        ASSERT_EQ(bill.recordCount(), 1);
        EXPECT_EQ(f("TM"), "690102"); // the found barcode is longer than the input
        EXPECT_EQ(f("WL_ID"), "B02");
        // Empties the bill so the offline round starts without lines.
        logic->ResetBill(0, false);
    }
}

TEST_F(SaleTest, LocalLookUpOverTheFoundUnitsGivesTheSameRows)
{
    // A special price on unit 1 and a second barcode of unit 3.
    ASSERT_EQ(LocalExec(QStringLiteral("INSERT INTO D704 (findex, I, BDATE) VALUES (1, 1, NULL);"
                                       "INSERT INTO D704A (ID, I, ADW, SJT, VIPSJT) VALUES (1, 1, 1, 7.5, NULL);"
                                       "INSERT INTO D1801DW (ADW, WL_ID, DW_ID, ABASE, SJ, VIPSJ, TM) "
                                       "VALUES (3, 'B00', '01', 1, 5, 4.5, '77001')"),
                        false),
              "Y");
    ASSERT_EQ(LocalExec(QString(), true), "Y");
    // Turns each row into cells joined by | and sorts the lines, so comparisons ignore row order.
    const auto rowsOf = [](const ResultSet &rs) {
        QStringList out;
        for (const auto &r : rs.rows) {
            QStringList cells;
            for (const QVariant &v : r)
                cells << v.toString();
            out << cells.join(u'|');
        }
        out.sort();
        return out;
    };
    // Covers an exact barcode, a partial code with more than 20 hits, the added second barcode of
    // unit 3, a code with a space, and one with no match.
    for (const char *code : {"6901", "901", "77001", "6901 00", "777"}) {
        SCOPED_TRACE(code);
        // itemPrepSql fills the work table d1801dwtmp for the code and must answer Y.
        ASSERT_EQ(PosExec(QStringLiteral("711"), QString(), QString(), itemPrepSql(QString::fromUtf8(code)), false,
                          false, false, true),
                  "Y");
        // The work table: the exact barcode alone, else the first 20 barcodes that contain the code.
        ResultSet staged, exact;
        PosOpen(staged, QStringLiteral("select TM from d1801dwtmp order by TM"), true);
        PosOpen(exact, QStringLiteral("select TM from d1801dw where TM = ") + QuotedStr(QString::fromUtf8(code)) +
                           QStringLiteral(" order by TM"), true);
        // The fallback runs only when the exact query is empty, matching the rule the work table
        // is checked against.
        if (exact.rows.empty())
            PosOpen(exact, QStringLiteral("select top 20 TM from d1801dw where TM like ") +
                               QuotedStr(QStringLiteral("%") + QString::fromUtf8(code) + QStringLiteral("%")) +
                               QStringLiteral(" order by TM"), true);
        EXPECT_EQ(rowsOf(staged), rowsOf(exact));
        ResultSet all, found, only;
        // The local item query over everything staged must equal the same query restricted to the
        // unit ids that itemUnitsSql reports, so the restriction drops no rows.
        PosOpen(all, itemLocalSql(), true);
        PosOpen(found, itemUnitsSql(), true);
        std::vector<qint64> units;
        for (const auto &r : found.rows)
            units.push_back(r.at(0).toLongLong());
        PosOpen(only, itemLocalSql(&units), true);
        EXPECT_EQ(rowsOf(only), rowsOf(all));
        // For 6901, which is unit 1, the rows must carry the special price 7.5 inserted above.
        if (QByteArray(code) == "6901") {
            EXPECT_TRUE(rowsOf(all).join(u'\n').contains(QStringLiteral("7.5")));
        }
    }
}

TEST_F(SaleTest, UnknownCodeKeepsTheTextAndSaysSo)
{
    // 777 matches no barcode: no line is added, a hint is set, and the text stays for correction.
    enter(QStringLiteral("777"));
    EXPECT_TRUE(bill.isEmpty());
    EXPECT_EQ(logic->labels.Hint, "未检索到相关的商品信息!");
    EXPECT_EQ(logic->input, "777");
}

TEST_F(SaleTest, WeighingBarcodeCarriesItemAndPrice)
{
    enter(QStringLiteral("9912345001234"));
    ASSERT_EQ(bill.recordCount(), 1);
    EXPECT_EQ(f("WL_ID"), "W1");
    EXPECT_EQ(f("TM"), "9912345001234");
    EXPECT_EQ(n("DJ"), 12.34);
    EXPECT_EQ(n("MONEY"), 12.34);
    EXPECT_TRUE(bill.fieldByName("ODJ")->isNull());
    EXPECT_TRUE(bill.fieldByName("ZK")->isNull());
    EXPECT_EQ(bill.fieldByName("I")->asInteger(), 0);

    // This shorter code is refused with a hint and adds no line.
    enter(QStringLiteral("991234512"));
    EXPECT_EQ(logic->labels.Hint, "单价位不足三位");
    EXPECT_EQ(bill.recordCount(), 1);
}

TEST_F(SaleTest, MemberPricesFollowTheMember)
{
    // V1001 has VIP_SJ set, so entering the card turns on member prices and reprices the existing
    // line: DJ 9 from VIPSJ, and ZK 9 / 10 = 0.9.
    enter(QStringLiteral("6901"));
    enter(QStringLiteral("*V1001"));
    EXPECT_EQ(logic->labels.MemberCard, "V1001");
    EXPECT_EQ(logic->labels.MemberName, "张三");
    EXPECT_EQ(logic->MemberPoints, 500);
    EXPECT_TRUE(till.MemberPrice);
    EXPECT_EQ(n("DJ"), 9);
    EXPECT_EQ(n("ZK"), 0.9);
    EXPECT_EQ(logic->labels.Total, "9");

    enter(QStringLiteral("6901")); // a new line at member prices
    EXPECT_EQ(n("DJ"), 9);
    EXPECT_EQ(n("MONEY"), 9);

    // The rule the fake returns adds one line with WL_ID Z and the rule's first value as TM.
    hooks.rule = RedemptionRule{-500, 5};
    enter(QStringLiteral("--"));
    ASSERT_EQ(bill.recordCount(), 3);
    EXPECT_EQ(f("WL_ID"), "Z");
    EXPECT_EQ(f("TM"), "-500");
    enter(QStringLiteral("--")); // at most one redemption line
    EXPECT_EQ(bill.recordCount(), 3);

    // Clearing the member drops the redemption line and restores list prices: two lines at 10 give
    // 20.
    enter(QStringLiteral("*")); // clears the member and the redemption line
    EXPECT_TRUE(logic->labels.MemberCard.isEmpty());
    EXPECT_FALSE(till.MemberPrice);
    EXPECT_EQ(bill.recordCount(), 2);
    EXPECT_EQ(logic->labels.Total, "20");
}

TEST_F(SaleTest, MemberSearchOneHitSeveralHitsNone)
{
    // 2222 is only in V1002's telephone; a single hit is taken without the chooser.
    enter(QStringLiteral("*2222")); // by telephone, one hit
    EXPECT_EQ(logic->labels.MemberCard, "V1002");
    EXPECT_FALSE(till.MemberPrice); // VIP_SJ off
    EXPECT_FALSE(hooks.called("ChooseMember"));

    hooks.memberChoice = 0;
    // 13800 is in both telephones, so the chooser gets two rows, and choice 0 is V1001.
    enter(QStringLiteral("*13800"));
    EXPECT_TRUE(hooks.called("ChooseMember"));
    EXPECT_EQ(hooks.memberRowsShown, 2);
    EXPECT_EQ(logic->labels.MemberCard, "V1001");

    // An unknown card leaves the current member in place.
    enter(QStringLiteral("*nobody"));
    EXPECT_EQ(logic->labels.Hint, "该会员卡号无效");
    EXPECT_EQ(logic->labels.MemberCard, "V1001");

    enter(QStringLiteral("*50%")); // a pattern character is searched for literally
    EXPECT_EQ(logic->labels.Hint, "该会员卡号无效");
}

TEST_F(SaleTest, LineCommands)
{
    // Two lines of A1 at 10; the second is current after the next enter.
    enter(QStringLiteral("6901"));
    enter(QStringLiteral("6901"));
    // ..80 applies to every line: ZK 0.8 and DJ 10 × 0.8 = 8.
    enter(QStringLiteral("..80"));
    for (int r : {1, 2}) {
        bill.setRecNo(r);
        EXPECT_EQ(n("ZK"), 0.8);
        EXPECT_EQ(n("DJ"), 8);
    }
    enter(QStringLiteral(".50"));
    EXPECT_EQ(n("DJ"), 5); // the current line only
    bill.setRecNo(1);
    EXPECT_EQ(n("DJ"), 8);
    enter(QStringLiteral("..ab")); // no number: nothing happens, the text stays
    EXPECT_EQ(logic->input, "..ab");

    bill.setRecNo(2);
    // The quantity must lie outside -0.01..0.01, so 0.005 is refused.
    enter(QStringLiteral("+0.005"));
    EXPECT_EQ(logic->labels.Hint, "数量必须 小于-0.01 且大于0.01");
    // Quantity 2 at DJ 5 gives MONEY 10.
    enter(QStringLiteral("+2"));
    EXPECT_EQ(n("SL"), 2);
    EXPECT_EQ(n("MONEY"), 10);
    // ++ sets the line amount and derives the rest: 5 / 2 = DJ 2.5, and ZK 2.5 / 10 = 0.25.
    enter(QStringLiteral("++5"));
    EXPECT_EQ(n("MONEY"), 5);
    EXPECT_EQ(n("DJ"), 2.5);
    EXPECT_EQ(n("ZK"), 0.25);
    // An amount of 0 leaves the line unchanged.
    enter(QStringLiteral("++0"));
    EXPECT_EQ(n("MONEY"), 5);

    // A negative quantity needs RightReturn; once granted, -2 × 2.5 gives MONEY -5.
    till.RightReturn = false;
    enter(QStringLiteral("+-2"));
    EXPECT_EQ(logic->labels.Hint, kNoRight);
    till.RightReturn = true;
    enter(QStringLiteral("+-2"));
    EXPECT_EQ(n("SL"), -2);
    EXPECT_EQ(n("MONEY"), -5);

    // Input starting with 00 adds a line without a barcode: WL_ID 00, the rest of the input as the
    // price, and ADW -1.
    enter(QStringLiteral("00123"));
    EXPECT_EQ(f("WL_ID"), "00");
    EXPECT_EQ(n("DJ"), 123);
    EXPECT_EQ(bill.fieldByName("ADW")->asInteger(), -1);
    till.AllowNoBarcode = false;
    enter(QStringLiteral("0012"));
    EXPECT_EQ(logic->labels.Hint, "系统设定不可使用无码功能!");

    // / picks a salesman; 07 exists, 99 does not, and the previous one stays.
    enter(QStringLiteral("/07"));
    EXPECT_EQ(logic->labels.Salesman, "07");
    enter(QStringLiteral("/99"));
    EXPECT_EQ(logic->labels.Hint, "该营业员号无效");
    EXPECT_EQ(logic->labels.Salesman, "07");

    // A single quote in the input is refused before any look-up.
    enter(QStringLiteral("69'01"));
    EXPECT_EQ(logic->labels.Hint, "不能带有单引号!");
    // Enter on an empty input with lines on the bill goes to CloseSale.
    logic->InputChanged(QString());
    key(Qt::Key_Return);
    EXPECT_TRUE(hooks.called("CloseSale"));
}

TEST_F(SaleTest, CountCardPackagesAndSeparateBills)
{
    // The two globals mark 690100 and 690101 as count-card items, and VIP_JC holds one package of
    // 3 at 90.
    U_glo().FcountA = QStringLiteral("690100");
    U_glo().FcountB = QStringLiteral("690101");
    till.VIP_JC = {{3, 90}};
    enter(QStringLiteral("690100"));
    // Quantity 3 matches the package, so MONEY becomes 90 and DJ 90 / 3 = 30.
    enter(QStringLiteral("+3"));
    EXPECT_EQ(n("MONEY"), 90);
    EXPECT_EQ(n("DJ"), 30);
    // A bill holding a count-card line takes no other item.
    enter(QStringLiteral("6901"));
    EXPECT_EQ(logic->labels.Hint, "当前为会员计次消费卡，请直接回车进入结算!");
    EXPECT_EQ(bill.recordCount(), 1);

    logic->ResetBill(0, false);
    // 690101 is priced at 0.
    enter(QStringLiteral("690101"));
    EXPECT_EQ(n("DJ"), 0);
    logic->ResetBill(0, false);
    enter(QStringLiteral("6901"));
    // Nor can a count-card item join a bill that already has other lines.
    enter(QStringLiteral("690101"));
    EXPECT_EQ(logic->labels.Hint, "计次卡的【充值】与【消费】要单独开一单，不能与其他商品同在一单上!");
    EXPECT_EQ(bill.recordCount(), 1);
}

TEST_F(SaleTest, TopUpStoresItsBillAndKeepsTheMember)
{
    // A top-up needs a member first.
    enter(QStringLiteral("**100"));
    EXPECT_EQ(logic->labels.Hint, "请先输入会员卡");
    enter(QStringLiteral("*V1001"));

    // A negative amount is refused before the payment hook is asked.
    enter(QStringLiteral("**-5")); // no negative top-ups
    EXPECT_FALSE(hooks.called("TopUpPayment"));
    // The fake's empty payment cancels, so nothing reaches D712.
    enter(QStringLiteral("**100")); // payment cancelled
    EXPECT_TRUE(hooks.called("TopUpPayment"));
    EXPECT_EQ(server->count("SELECT COUNT(*) FROM D712"), 0);

    // Seven different amounts: each lands in its own column.
    hooks.payment = Payment{.due = 100, .writeOff = 1, .coupon = 2, .storedValue = 3, .bankCard = 4, .cash = 96,
                            .change = 6};
    enter(QStringLiteral("**100"));
    // The seven amounts land in S1..S7 in Payment's field order, the NOID uses counter 10000001,
    // and V1001's VIPM goes from 20 to 120.
    EXPECT_EQ(remote("SELECT NOID, M, VIPID, S1, S2, S3, S4, S5, S6, S7 FROM D712"),
              (Rows{{"00110000001", "1", "V1001", "100", "1", "2", "3", "4", "96", "6"}}));
    EXPECT_EQ(remote("SELECT WL_ID, MONEY FROM D712A"), (Rows{{"000", "100"}}));
    EXPECT_EQ(server->value("SELECT VIPM FROM D702 WHERE VIPID='V1001'").toDouble(), 120);
    // Storing advances the counter at once, so the label already shows the next number.
    EXPECT_EQ(till.BillCounter, 10000002);
    EXPECT_EQ(logic->labels.BillNumber, "00110000002");
    EXPECT_EQ(logic->labels.MemberCard, "V1001");
    EXPECT_TRUE(logic->TotalsShown);
    EXPECT_TRUE(hooks.called("OpenCashDrawer"));

    key(Qt::Key_A); // dismisses the panel; a top-up leaves the number
    EXPECT_FALSE(logic->TotalsShown);
    EXPECT_EQ(till.BillCounter, 10000002);

    // Offline, a top-up is refused.
    U_glo().ftj = true;
    enter(QStringLiteral("**100"));
    EXPECT_EQ(logic->labels.Hint, "您没有权限使用该功能或是离线状态也不可使用!");
}

TEST_F(SaleTest, KeyStatesFirstThatApplies)
{
    // Busy: every key swallowed, nothing done.
    till.Busy = true;
    // The key is consumed and the print switch stays off.
    EXPECT_TRUE(key(Qt::Key_F6));
    EXPECT_FALSE(till.PrintSwitch);
    till.Busy = false;

    // Totals panel after a sale: the key dismisses it and acts on the next bill.
    struct Case {
        bool practice;
        int tag;
        bool cleared;
        qint32 counter;
    } cases[] = {{false, 0, true, 10000002}, {true, 0, true, 10000001}, {false, 99, false, 10000001}};
    for (const Case &c : cases) {
        till.BillCounter = 10000001;
        logic->ResetBill(0, false);
        enter(QStringLiteral("6901"));
        logic->Practice = c.practice;
        // Set by hand as they are after a paid bill.
        logic->TotalsShown = true;
        logic->TotalsTag = c.tag;
        hooks.counters.clear();
        const bool printing = till.PrintSwitch;
        EXPECT_FALSE(key(Qt::Key_F6));
        // F6 still toggles the print switch on the next bill in every case.
        EXPECT_NE(till.PrintSwitch, printing);
        EXPECT_FALSE(logic->TotalsShown);
        EXPECT_EQ(bill.isEmpty(), c.cleared);
        EXPECT_EQ(till.BillCounter, c.counter);
        // A counter is written exactly when it advanced.
        EXPECT_EQ(hooks.counters.empty(), c.counter == 10000001);
    }
    logic->Practice = false;
    till.PrintSwitch = false;
    logic->ResetBill(0, false);

    // The bill view: any key but F9/F10 ends it.
    hooks.payment = Payment{.due = 50, .cash = 50};
    enter(QStringLiteral("*V1001"));
    const QString stored = logic->labels.BillNumber;
    // A top-up of 50 stores a bill; Key_A then dismisses its panel.
    enter(QStringLiteral("**50"));
    key(Qt::Key_A);
    logic->ResetBill(0, false);
    // PgUp on an empty bill opens the terminal's last stored bill, here the top-up, in the view.
    key(Qt::Key_PageUp);
    EXPECT_TRUE(logic->BillViewMode);
    EXPECT_EQ(logic->labels.Hint, "查单状态,F9重打小票,F10查看付款小票,其他键返回");
    EXPECT_EQ(logic->labels.BillNumber, stored);
    ASSERT_EQ(bill.recordCount(), 1); // the top-up line of no unit is shown
    EXPECT_EQ(f("WL_ID"), "000");
    // F10 only shows the payment ticket, carrying the stored payment.
    key(Qt::Key_F10);
    ASSERT_EQ(hooks.tickets.size(), 1u);
    EXPECT_TRUE(hooks.tickets[0].showOnly);
    EXPECT_EQ(hooks.tickets[0].payment, (Payment{.due = 50, .cash = 50}));
    // Any other key just leaves the view: the print switch stays off and the bill is emptied.
    key(Qt::Key_F6);
    EXPECT_FALSE(logic->BillViewMode);
    EXPECT_FALSE(till.PrintSwitch);
    EXPECT_TRUE(bill.isEmpty());

    // Selling.
    key(Qt::Key_F6);
    EXPECT_TRUE(till.PrintSwitch);
    EXPECT_EQ(logic->labels.Hint, "打印开关已开!");
}

TEST_F(SaleTest, RightsOfTheKeys)
{
    // Both globals let F9 and F5 get as far as their rights check.
    U_glo().GcheckPRN = true;
    U_glo().g_net = 0;
    struct Case {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool TillState::*right;
        const char *hook;
        bool needsLine;
    } cases[] = {
        {"F3", Qt::Key_F3, Qt::NoModifier, &TillState::RightLookup, "BillLookup", false},
        {"F5", Qt::Key_F5, Qt::NoModifier, &TillState::RightOffline, "RunSync", false},
        {"F7", Qt::Key_F7, Qt::NoModifier, &TillState::RightPractice, nullptr, false},
        {"F8", Qt::Key_F8, Qt::NoModifier, &TillState::RightRedeem, "SalesList", false},
        {"F10", Qt::Key_F10, Qt::NoModifier, &TillState::RightSettings, "OpenSettings", false},
        {"F11", Qt::Key_F11, Qt::NoModifier, &TillState::RightPassword, "ChangePassword", false},
        {"PgDn", Qt::Key_PageDown, Qt::NoModifier, &TillState::RightHold, "HoldOrRecall", false},
        {"End", Qt::Key_End, Qt::NoModifier, &TillState::RightDrawer, "OpenCashDrawer", false},
        {"Ctrl+D", Qt::Key_D, Qt::ControlModifier, &TillState::RightChangeDate, "AskBillDate", false},
        {"Insert/drawer", Qt::Key_Insert, Qt::NoModifier, &TillState::RightDrawer, nullptr, true},
        {"Insert/cancel", Qt::Key_Insert, Qt::NoModifier, &TillState::RightCancelItem, nullptr, true},
        {"Delete/drawer", Qt::Key_Delete, Qt::NoModifier, &TillState::RightDrawer, nullptr, true},
        {"Delete/cancel", Qt::Key_Delete, Qt::NoModifier, &TillState::RightCancelItem, nullptr, true},
        {"F9", Qt::Key_F9, Qt::NoModifier, &TillState::RightReprint, nullptr, false},
    };
    // Each key runs with its right off, then on. grantAll comes first so only that right is off,
    // and the hint is cleared so only this key's hint counts. Insert and Delete appear twice
    // because each needs both RightDrawer and RightCancelItem, and missing either refuses.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (bool granted : {false, true}) {
            logic->ResetBill(0, false);
            // Insert and Delete act on a line, so one is added; when granted they remove it,
            // leaving the bill empty.
            if (c.needsLine)
                enter(QStringLiteral("6901"));
            grantAll(true);
            till.*c.right = granted;
            hooks.calls.clear();
            logic->labels.Hint.clear();
            key(c.key, c.modifiers);
            EXPECT_EQ(logic->labels.Hint == kNoRight, !granted) << granted;
            if (c.hook) {
                EXPECT_EQ(hooks.called(c.hook), granted);
            }
            if (c.needsLine) {
                EXPECT_EQ(bill.isEmpty(), granted);
            }
        }
    }
    // F3 and PgUp with lines: the pending sale comes first, even without the right.
    grantAll(false);
    // With a line pending and no rights, F3 reports the pending sale instead of the missing right.
    enter(QStringLiteral("6901"));
    key(Qt::Key_F3);
    EXPECT_EQ(logic->labels.Hint, "当前还有未处理的销售业务!请处理后再进行查询!");
}

TEST_F(SaleTest, NavigationAndSmallKeys)
{
    // Up on an empty bill does nothing.
    key(Qt::Key_Up); // empty bill: nothing
    for (int i = 0; i < 3; ++i)
        enter(QStringLiteral("6901"));
    EXPECT_EQ(bill.recNo(), 3);
    // Down from the last line wraps to the first, and Up from the first wraps back to the last.
    key(Qt::Key_Down);
    EXPECT_EQ(bill.recNo(), 1);
    key(Qt::Key_Up);
    EXPECT_EQ(bill.recNo(), 3);
    key(Qt::Key_Up);
    EXPECT_EQ(bill.recNo(), 2);

    logic->InputChanged(QStringLiteral("12"));
    // Space clears the input and is consumed.
    EXPECT_TRUE(key(Qt::Key_Space));
    EXPECT_TRUE(logic->input.isEmpty());
    // Delete removes the current second line, leaving two at 10 for a total of 20, and returns
    // false so the input line gets the key too.
    EXPECT_FALSE(key(Qt::Key_Delete)); // reaches the input line as well
    EXPECT_EQ(bill.recordCount(), 2);
    EXPECT_EQ(logic->labels.Total, "20");

    const bool help = logic->KeyHelpShown;
    // F1 with Shift leaves the help as it was; F1 alone toggles it.
    key(Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_EQ(logic->KeyHelpShown, help);
    key(Qt::Key_F1);
    EXPECT_NE(logic->KeyHelpShown, help);

    till.HotKeyIndex = 3;
    hooks.calls.clear();
    key(Qt::Key_F3);
    EXPECT_TRUE(logic->labels.Hint.isEmpty() || logic->labels.Hint != "当前还有未处理的销售业务!请处理后再进行查询!");

    // ScrollLock toggles the black layout, in which F12 refuses to change the skin.
    key(Qt::Key_ScrollLock);
    EXPECT_TRUE(logic->BlackLayout);
    key(Qt::Key_F12);
    EXPECT_EQ(logic->labels.Hint, "黑白风格不能进行主题切换!请先切换成彩色方式");
    key(Qt::Key_ScrollLock);
    till.SkinFiles = QStringList{QStringLiteral("a.skn")};
    // With a single skin file, F12 lands on index 0.
    key(Qt::Key_F12);
    EXPECT_EQ(till.SkinIndex, 0);

    key(Qt::Key_H, Qt::ControlModifier);
    EXPECT_TRUE(hooks.called("StartCalculator"));
    key(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(hooks.called("RequestClose"));

    key(Qt::Key_PageUp); // lines on the bill
    EXPECT_EQ(logic->labels.Hint, "当前还有未处理的销售业务!请处理后再进行查询!");
    logic->ResetBill(0, false);
    key(Qt::Key_PageUp); // no stored bill
    EXPECT_EQ(logic->labels.Hint, "查无此单!");
    EXPECT_FALSE(logic->BillViewMode);
}

TEST_F(SaleTest, OfflineSwitch)
{
    // With the default g_net, F5 is refused with a hint; g_net 0 allows it, and a sync result of 1
    // reports success.
    key(Qt::Key_F5);
    EXPECT_EQ(logic->labels.Hint, "单机版本不可使用离线功能!");
    U_glo().g_net = 0;
    hooks.syncResult = 1;
    key(Qt::Key_F5);
    EXPECT_EQ(logic->labels.Hint, "成功与服务器同步离线数据!");
    // 转成离线 (F3) in the dialog: the store's switch drops the data connection
    tovix::testing::LocalServer peer;
    // A client connected to a local peer is put in G_DBTCP, so the switch to offline has a data
    // connection to drop.
    tovix::net::TcpClient client;
    client.setHost(QStringLiteral("127.0.0.1"));
    client.setPort(peer.port());
    ASSERT_TRUE(client.connectWithTimeout(2000));
    U_glo().G_DBTCP = &client;
    // Result 5 is the dialog's switch to offline.
    hooks.syncResult = 5;
    U_glo().ftjlogin = true;
    shown.clear();
    key(Qt::Key_F5);
    // Cleared right after the key so the global no longer refers to the client once it leaves
    // scope.
    U_glo().G_DBTCP = nullptr;
    EXPECT_EQ(logic->labels.Hint, "系统已切换成离线使用!");
    EXPECT_TRUE(U_glo().ftj);
    EXPECT_FALSE(U_glo().ftjlogin);
    EXPECT_FALSE(client.connected());
    EXPECT_EQ(shown, std::vector<bool>{false});
    // Offline, F5 and F11 are refused.
    key(Qt::Key_F5);
    EXPECT_EQ(logic->labels.Hint, "离线状态不可使用该功能!");
    key(Qt::Key_F11);
    EXPECT_EQ(logic->labels.Hint, "离线状态不可使用该功能!");
}

TEST_F(SaleTest, IdleLockCountsSecondsWithoutKeys)
{
    // With 120 seconds, the lock fires on the 121st tick, only after more than 120 seconds without
    // a key, and the timer keeps running.
    till.LockSeconds = 120;
    int lockedAt = 0;
    for (int s = 1; s <= 121 && !lockedAt; ++s)
        if (logic->LockTimerTick())
            lockedAt = s;
    EXPECT_EQ(lockedAt, 121);
    EXPECT_TRUE(hooks.called("LockScreen"));
    EXPECT_TRUE(logic->lockTimerRunning);

    hooks.calls.clear();
    for (int s = 1; s <= 100; ++s)
        logic->LockTimerTick();
    // A key restarts the count: after it, 120 ticks pass without locking and the 121st locks.
    key(Qt::Key_A);
    for (int s = 1; s <= 120; ++s)
        EXPECT_FALSE(logic->LockTimerTick()) << s;
    EXPECT_TRUE(logic->LockTimerTick());

    // A limit of 0 never locks and stops the timer.
    till.LockSeconds = 0;
    EXPECT_FALSE(logic->LockTimerTick());
    EXPECT_FALSE(logic->lockTimerRunning);
}

TEST_F(SaleTest, LogOutFlows)
{
    enter(QStringLiteral("6901"));
    // With lines pending, F2 refuses and no login dialog opens.
    key(Qt::Key_F2);
    EXPECT_EQ(logic->labels.Hint, "当前还有未处理的销售业务!请处理后再登出");
    EXPECT_FALSE(hooks.called("ShowLogin"));

    logic->ResetBill(0, false);
    // On an empty bill, F2 ends the shift and clears the login flag, drops the server and the
    // login log, and shows the login; the fake's refused login then ends with RequestClose.
    till.OnShift = true;
    U_glo().floginflag = true;
    key(Qt::Key_F2);
    EXPECT_FALSE(till.OnShift);
    EXPECT_FALSE(U_glo().floginflag);
    EXPECT_EQ(hooks.calls, (std::vector<QString>{"DisconnectServer", "CloseLoginLog", "ShowLogin", "RequestClose"}));

    hooks.calls.clear();
    // A successful login ends with CheckShift instead of closing.
    hooks.loginOk = true;
    key(Qt::Key_F2);
    EXPECT_EQ(hooks.calls.back(), "CheckShift");
}

TEST_F(SaleTest, NewMemberPutsTheCardIntoTheInputLine)
{
    // NewMemberCard returns an empty card here, so the input stays empty.
    enter(QStringLiteral("*+"));
    EXPECT_TRUE(logic->input.isEmpty()); // cancelled, no card ever saved
    hooks.newCard = QStringLiteral("*V2000");
    // The returned card is placed in the input line, ready for Enter.
    enter(QStringLiteral("*+"));
    EXPECT_EQ(logic->input, "*V2000");
    // Offline, creating a member is refused.
    U_glo().ftj = true;
    enter(QStringLiteral("*+"));
    EXPECT_EQ(logic->labels.Hint, "您没有权限使用该功能或是离线状态也不可使用!");
}

TEST_F(SaleTest, SettingsAfterOk)
{
    // With FF1 and FF4 off and OT3 and OT4 on, the till ends with round-off and bank-card payment
    // off, and coupon payment, total as change and the hidden logo on.
    SettingsChoice s;
    s.FF1 = false;
    s.FF4 = false;
    s.OT3 = true;
    s.OT4 = true;
    s.STR1 = QStringLiteral("欢迎");
    // NUM2 of 2 becomes LockSeconds 120 and starts the idle timer; NUM3 of 7 becomes the holder's
    // timeout of 7 seconds.
    s.NUM2 = 2;
    s.NUM3 = 7;
    logic->ApplySettings(s);
    EXPECT_FALSE(till.PayRoundOff);
    EXPECT_TRUE(till.PayCoupon);
    EXPECT_FALSE(till.PayBankCard);
    EXPECT_TRUE(till.TotalAsChange);
    EXPECT_TRUE(logic->MakerLogoHidden);
    EXPECT_EQ(logic->Welcome, "欢迎");
    EXPECT_EQ(till.LockSeconds, 120);
    EXPECT_TRUE(logic->lockTimerRunning);
    EXPECT_EQ(holder->posTimeoutSeconds(), 7);
    // NUM2 of 0 stops the timer.
    s.NUM2 = 0;
    logic->ApplySettings(s);
    EXPECT_FALSE(logic->lockTimerRunning);
}

// F9 hands the receipt the stored bill as it is now: outside the bill view the
// terminal's last bill with the member's present points and the bill's own;
// in the view the bill on the screen without member or points.
TEST_F(SaleTest, ReprintsHandTheReceiptTheStoredBill)
{
    // Two bills of terminal 001 and one of 002; F9 must pick 00110000005, never 00110000004 or the
    // 002 bill.
    server->run(QStringLiteral(
        "INSERT INTO D712 (NOID, CK_ID, ZD_ID, VIPID, VIPF, BDATE, USER_ID, S1, S2, S3, S4, S5, S6, S7) VALUES"
        " ('00110000004', '01', '001', NULL, 0, '2026-12-01 09:00:00', 'TEST', 5, 0, 0, 0, 0, 5, 0),"
        " ('00110000005', '01', '001', 'V1001', 12, '2026-12-01 10:11:12', 'TEST', 19, 1, 2, 3, 4, 20, 11),"
        " ('00210000009', '01', '002', 'V1002', 3, '2026-12-02 08:00:00', 'TEST', 7, 0, 0, 0, 0, 7, 0);"
        "INSERT INTO D712A (NOID, XH, WL_ID, ADW, CK_ID, SL, ODJ, DJ, MONEY, ZK, I) VALUES"
        " ('00110000004', 1, 'A1', 1, '01', 1, 10, 5, 5, 0.5, 0),"
        " ('00110000005', 1, 'A1', 1, '01', 2, 10, 9, 18, 0.9, 0),"
        " ('00110000005', 2, '00', NULL, '01', 1, 1, 1, 1, 1, 0)"));
    auto &g = U_glo();
    g.GcheckPRN = false;
    // With the printer check off, F9 prints nothing.
    key(Qt::Key_F9); // printer off: nothing
    EXPECT_TRUE(hooks.tickets.empty());

    g.GcheckPRN = true;
    key(Qt::Key_F9);
    ASSERT_EQ(hooks.tickets.size(), 1u);
    const TicketRequest &last = hooks.tickets[0];
    EXPECT_EQ(last.billNumber, "00110000005");
    // S1..S7 map back into Payment in the same order a top-up writes them.
    EXPECT_EQ(last.payment, (Payment{.due = 19, .writeOff = 1, .coupon = 2, .storedValue = 3, .bankCard = 4,
                                     .cash = 20, .change = 11}));
    EXPECT_EQ(last.time, "2026-12-01 10:11:12");
    EXPECT_EQ(last.terminalId, "001");
    EXPECT_EQ(last.userId, "TEST");
    EXPECT_FALSE(last.showOnly);
    EXPECT_EQ(last.memberCard, "V1001");
    EXPECT_EQ(last.memberPoints, 500); // the member's points now
    EXPECT_EQ(last.billPoints, 12);
    // Item codes come in XH order, the 00 line without a unit included.
    EXPECT_EQ(hooks.ticketItems[0], (QStringList{"A1", "00"}));
    EXPECT_TRUE(bill.isEmpty()); // the screen's bill stays as it was

    // The bill view of the same bill: F9 prints it, F10 shows it; neither carries the member.
    key(Qt::Key_PageUp);
    // PgUp opens the same bill in the view; its label shows the member, but tickets from the view
    // carry no member or points.
    ASSERT_TRUE(logic->BillViewMode);
    EXPECT_EQ(logic->labels.MemberCard, "V1001");
    for (int k : {Qt::Key_F9, Qt::Key_F10}) {
        key(k);
        const TicketRequest &t = hooks.tickets.back();
        EXPECT_EQ(t.billNumber, "00110000005");
        EXPECT_EQ(t.payment.due, 19);
        EXPECT_EQ(t.time, "2026-12-01 10:11:12");
        EXPECT_EQ(t.showOnly, k == Qt::Key_F10);
        EXPECT_TRUE(t.memberCard.isEmpty());
        EXPECT_EQ(t.memberPoints, 0);
        EXPECT_EQ(t.billPoints, 0);
        EXPECT_EQ(hooks.ticketItems.back(), (QStringList{"A1", "00"}));
        EXPECT_TRUE(logic->BillViewMode);
    }
    // One reprint, then one F9 and one F10 from the view.
    EXPECT_EQ(hooks.tickets.size(), 3u);

    // Without the reprint right neither key prints.
    logic->ResetBill(0, false);
    // The view is left by hand so F9 takes the plain reprint path and its right check.
    logic->BillViewMode = false;
    till.RightReprint = false;
    key(Qt::Key_F9);
    EXPECT_EQ(logic->labels.Hint, kNoRight);
    EXPECT_EQ(hooks.tickets.size(), 3u);
}

// The first key after a paid bill (the totals panel in front) starts the next
// bill and does what it does there: F2 logs out at once, Enter finds no bill
// to pay.
TEST_F(SaleTest, TheFirstKeyAfterAPaidBillActsOnTheNextBill)
{
    // For each key: the hook its action calls on the empty next bill, and whether it must be
    // called. Enter finds nothing to pay, so CloseSale must not run.
    struct Case {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char *call;
        bool called;
    } cases[] = {
        {"Ctrl+Q", Qt::Key_Q, Qt::ControlModifier, "RequestClose", true},
        {"Enter", Qt::Key_Return, Qt::NoModifier, "CloseSale", false},
        {"F2", Qt::Key_F2, Qt::NoModifier, "ShowLogin", true},
        {"Home", Qt::Key_Home, Qt::NoModifier, "LockScreen", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        logic->ResetBill(0, false);
        enter(QStringLiteral("6901"));
        // Set by hand as after a paid bill, with its line still on the bill.
        logic->TotalsShown = true;
        hooks.calls.clear();
        if (c.modifiers & Qt::ControlModifier) { // the keyboard sends Ctrl on its own first
            key(Qt::Key_Control, c.modifiers);
            // Ctrl alone leaves the panel and the bill untouched, so the real key still finds the
            // panel.
            EXPECT_TRUE(logic->TotalsShown);
            EXPECT_FALSE(bill.isEmpty());
        }
        key(c.key, c.modifiers);
        // The key both dismisses the panel and empties the bill before acting.
        EXPECT_FALSE(logic->TotalsShown);
        EXPECT_TRUE(bill.isEmpty());
        EXPECT_EQ(hooks.called(c.call), c.called);
    }
}
