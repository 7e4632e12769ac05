#include "cashier/sale/sale_rules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tovix::cashier {
namespace {

TEST(SaleRules, CommandPrefixesInTheirOrder)
{
    struct Case {
        const char *text;
        SaleCommand command;
    } cases[] = {
        {"..80", SaleCommand::BillDiscount}, {"++5", SaleCommand::ChangeAmount},
        {"00123", SaleCommand::NoBarcodeItem}, {"0012345678905", SaleCommand::NoBarcodeItem},
        {"--", SaleCommand::Redemption},     {".80", SaleCommand::LineDiscount},
        {"**100", SaleCommand::TopUp},       {"*+", SaleCommand::NewMember},
        {"*138", SaleCommand::MemberCard},   {"*", SaleCommand::MemberCard},
        {"/01", SaleCommand::Salesman},      {"+-2", SaleCommand::Quantity},
        {"+3", SaleCommand::Quantity},       {"6901234567892", SaleCommand::ItemLookup},
        {"0", SaleCommand::ItemLookup},      {"  ..5  ", SaleCommand::BillDiscount},
    };
    for (const Case &c : cases)
        EXPECT_EQ(commandOf(splitInput(QString::fromUtf8(c.text))), c.command) << c.text;
}

TEST(SaleRules, InputParts)
{
    const InputParts p = splitInput(QStringLiteral(" +-2 "));
    EXPECT_EQ(p.t, "+-2");
    EXPECT_EQ(p.p1, "+");
    EXPECT_EQ(p.p2, "+-");
    EXPECT_EQ(p.r1, "-2");
    EXPECT_EQ(p.r2, "2");
    const InputParts one = splitInput(QStringLiteral("*"));
    EXPECT_EQ(one.p1, "*");
    EXPECT_TRUE(one.p2.isEmpty());
    EXPECT_TRUE(one.r1.isEmpty());
}

TEST(SaleRules, ReadNumber)
{
    EXPECT_EQ(readNumber(QStringLiteral("12.5")), 12.5);
    EXPECT_EQ(readNumber(QStringLiteral("-3")), -3.0);
    EXPECT_FALSE(readNumber(QStringLiteral("abc")));
    EXPECT_FALSE(readNumber(QStringLiteral("")));
    EXPECT_FALSE(readNumber(QStringLiteral("1,5")));
    EXPECT_FALSE(readNumber(QStringLiteral("inf")));
}

TEST(SaleRules, Hints)
{
    TillState till;
    struct Case {
        const char *text;
        const char *hint;
    } cases[] = {
        {"00", "无码商品,后面输入无码商品的价格"},
        {"A1", "计次卡充值，请直接回车确认!"},
        {"B1", "计次卡消费，请直接回车确认!"},
        {"++", "金额更改,后面请输入金额"},
        {"+-", "退货功能,后面请输入退货数量"},
        {"..", "整单打折，后面输入折扣，折扣格式 8 折-> .80"},
        {".", "当前商品打折，后面输入折扣，折扣格式 8 折-> .80"},
        {"*", "后面请录入 卡号，称呼，电话，生日 进行检索 ! 留空为清空本单会员号"},
        {"**", "会员充值金额，后面输入充值的金额"},
        {"+", "数量更改，后面输入数量 "},
        {"/", "请输入营业员号,不输为清空营业员号"},
        {"99", "称重码=标识码+商品码+价格99 99999 999999"},
        {"123", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(inputHint(QString::fromUtf8(c.text), till, QStringLiteral("A1"), QStringLiteral("B1")),
                  QString::fromUtf8(c.hint))
            << c.text;
    till.WeighingOn = false;
    EXPECT_TRUE(inputHint(QStringLiteral("99"), till, {}, {}).isEmpty());
}

TEST(SaleRules, WeighingCodes)
{
    TillState till;
    struct Case {
        const char *text;
        const char *item;
        double price;
        const char *error;
    } cases[] = {
        {"9912345001234", "12345", 12.34, ""},
        {"991234500123499", "12345", 12.34, ""}, // characters after the price are ignored
        {"9912345123", "12345", 123, ""},         // three digits: a whole number
        {"991234512", "", 0, "单价位不足三位"},
        {"9912345ab1234", "", 0, "条码单价位无法转换"},
    };
    for (const Case &c : cases) {
        const auto w = parseWeighCode(QString::fromUtf8(c.text), till, 1, 2);
        ASSERT_TRUE(w) << c.text;
        EXPECT_EQ(w->itemCode, QString::fromUtf8(c.item)) << c.text;
        EXPECT_DOUBLE_EQ(w->price, c.price) << c.text;
        EXPECT_EQ(w->error, QString::fromUtf8(c.error)) << c.text;
    }
    EXPECT_FALSE(parseWeighCode(QStringLiteral("6901234567892"), till, 1, 2));
    till.WeighingOn = false;
    EXPECT_FALSE(parseWeighCode(QStringLiteral("9912345001234"), till, 1, 2));
}

TEST(SaleRules, DiscountAmountAndQuantityMath)
{
    double zk = 1, dj = 3, money = 6;
    applyDiscount(zk, dj, money, 3, 2, 80, 1);
    EXPECT_DOUBLE_EQ(zk, 0.8);
    EXPECT_DOUBLE_EQ(dj, 2.4);
    EXPECT_DOUBLE_EQ(money, 4.8);

    struct AmountCase {
        double sl, odj, dj, amount;
        bool changed;
        double wantSl, wantDj, wantZk, wantMoney;
    } amounts[] = {
        {2, 3, 3, 5, true, 2, 2.5, 0.83, 5},
        {-2, 3, 3, 5, true, 2, 3, 1, 5}, // a return line: DJ kept, ZK from it, SL flipped
        {2, 3, 3, 0, false, 2, 3, 1, 0},
        {2, 3, 3, -3, false, 2, 3, 1, 0},
    };
    for (const auto &c : amounts) {
        double sl = c.sl, d = c.dj, z = 1, m = 0;
        EXPECT_EQ(applyAmount(sl, d, z, m, c.odj, c.amount, 1), c.changed);
        EXPECT_DOUBLE_EQ(sl, c.wantSl);
        EXPECT_DOUBLE_EQ(d, c.wantDj);
        EXPECT_DOUBLE_EQ(z, c.wantZk);
        EXPECT_DOUBLE_EQ(m, c.wantMoney);
    }

    struct Q {
        double q;
        bool allowed;
    } qs[] = {{0.005, false}, {-0.005, false}, {0, false}, {0.01, true}, {-0.01, true}, {3, true}};
    for (const auto &c : qs)
        EXPECT_EQ(quantityAllowed(c.q), c.allowed) << c.q;

    double sl = 0, m = 0;
    applyQuantity(sl, m, 2.5, -2, 1);
    EXPECT_DOUBLE_EQ(sl, -2);
    EXPECT_DOUBLE_EQ(m, -5);

    const std::vector<TillState::CountCardPrice> packages{{3, 90}, {10, 250}};
    EXPECT_EQ(countCardPackage(packages, 3), 90.0);
    EXPECT_EQ(countCardPackage(packages, 10), 250.0);
    EXPECT_FALSE(countCardPackage(packages, 4));
    EXPECT_FALSE(countCardPackage(packages, 3.5));
}

TEST(SaleRules, NewLinePricing)
{
    struct Case {
        double sj, vipsj, odj, sjt, vipsjt;
        int kind;
        bool member;
        double dj;
        std::optional<double> zk;
    } cases[] = {
        {10, 9, 10, 1, 1, 0, true, 9, 0.9},
        {10, 9, 10, 1, 1, 0, false, 10, 1},
        {10, 9, 0, 1, 1, 0, false, 10, 1},  // no list price: the division leaves 1
        {8, 7, 0, 1, 1, 1, false, 8, 0},    // kind 1 without a list price
        {8, 7, 10, 1, 1, 1, true, 7, 0.7},
        {9, 8, 10, 0.9, 0.8, 2, false, 9, 0.9},
        {9, 8, 10, 0.9, 0.8, 3, true, 8, 0.8},
        {9, 8, 10, 0.9, 0.8, 7, false, 9, std::nullopt}, // unknown kind: no discount
    };
    for (const Case &c : cases) {
        ItemRow row;
        row.SJ = c.sj;
        row.VIPSJ = c.vipsj;
        row.ODJ = c.odj;
        row.SJT = c.sjt;
        row.VIPSJT = c.vipsjt;
        row.I = c.kind;
        const NewLinePrice p = priceNewLine(row, c.member);
        EXPECT_DOUBLE_EQ(p.DJ, c.dj) << c.kind;
        EXPECT_EQ(p.ZK, c.zk) << c.kind << " " << c.member;
    }
    double dj = 0, money = 0, zk = 0;
    repriceLine(dj, money, zk, 2, 0, 10, 9, true, 1);
    EXPECT_DOUBLE_EQ(dj, 9);
    EXPECT_DOUBLE_EQ(money, 18);
    EXPECT_DOUBLE_EQ(zk, 0);
}

TEST(SaleRules, TypedTextStaysInsideItsLiterals)
{
    const QString sql = memberSearchSql(QStringLiteral("a'b%"));
    EXPECT_TRUE(sql.contains(QStringLiteral("VIPID = 'a''b%'"))) << sql.toStdString();
    EXPECT_TRUE(sql.contains(QStringLiteral("like '%a''b\\%%' ESCAPE '\\'"))) << sql.toStdString();
    EXPECT_TRUE(billHeadSql(QStringLiteral("1' OR '1'='1"), QStringLiteral("001"))
                    .contains(QStringLiteral("NOID='1'' OR ''1''=''1'")));
    EXPECT_TRUE(itemServerSql(QStringLiteral(" 69'01 "), QStringLiteral("001"))
                    .startsWith(QStringLiteral("EXEC SYS_POS @TM='69''01',@ZD_ID='001'")));
}

TEST(SaleRules, HotKeyDecisions)
{
    const HotKeyState base{true, 3, 114, true, false, false, false};
    struct Case {
        const char *name;
        HotKeyState state;
        HotKeyAction action;
    } cases[] = {
        {"shown", base, HotKeyAction::Minimise},
        {"nobody logged in", {false, 3, 114, true, false, false, false}, HotKeyAction::Ignore},
        {"no hot key", {true, 0, 111, true, false, false, false}, HotKeyAction::Ignore},
        {"another key", {true, 3, 115, true, false, false, false}, HotKeyAction::Ignore},
        {"a dialog showing", {true, 3, 114, true, false, true, false}, HotKeyAction::Ignore},
        {"inside the key handler", {true, 3, 114, true, false, false, true}, HotKeyAction::Ignore},
        {"minimised", {true, 3, 114, true, true, false, false}, HotKeyAction::Restore},
        {"hidden", {true, 3, 114, false, false, true, false}, HotKeyAction::Restore},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hotKeyAction(c.state), c.action) << c.name;
}

} // namespace
} // namespace tovix::cashier
