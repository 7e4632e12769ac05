/*
 * Tests the input checks, each of which either returns quietly or shows exactly one notice and
 * stops with tovix::SilentAbort. The fixture resets the globals and installs a recording sink. The
 * refusal helper runs a check and returns the notice text, or an empty text when nothing was
 * shown. That lets each case state the exact message it expects, with "" meaning the input passed.
 */
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/basekit/validators.h"
#include "platform/core/silent_abort.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tovix::basekit;

namespace {

class Validators : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetGlobals();
        sink = std::make_shared<RecordingSink>();
        setMessageSink(sink);
    }
    void TearDown() override
    {
        setMessageSink(nullptr);
        resetGlobals();
    }
    // The message shown, or "" when the check let the text pass.
    QString refusal(const std::function<void()> &check)
    {
        // Clearing first makes each case count only its own messages.
        sink->clear();
        try {
            check();
        } catch (const tovix::SilentAbort &) {
            EXPECT_EQ(sink->messages().size(), 1u);
            EXPECT_EQ(sink->messages().back().kind, MsgNotice);
            return sink->lastText();
        }
        EXPECT_TRUE(sink->messages().empty());
        return QString();
    }
    std::shared_ptr<RecordingSink> sink;
};

TEST_F(Validators, TextChecks)
{
    struct Case {
        std::function<void()> check;
        const char *message;
    } cases[] = {
        {[] { CheckBlank("A01", "商品编号"); }, ""},
        {[] { CheckBlank("  ", "商品编号"); }, "【商品编号】不能为空!"},
        {[] { CheckBlank(""); }, "该项不能为空!"},
        {[] { CheckBlankInstr("A01", "单    号"); }, ""},
        {[] { CheckBlankInstr("A 01", "单    号"); }, "【单号】不能包含空格!"},
        {[] { CheckBlankInstr("A01\t", "单号"); }, "【单号】不能包含空格!"},
        {[] { CheckText("A-01_中", "用户编号"); }, ""},
        {[] { CheckText("A'01", "用户编号"); }, "【用户编号】不能带有单引号!"},
        {[] { CheckText("A\"01", "用户编号"); }, "【用户编号】不能带有双引号!"},
        {[] { CheckText("A\n01", "用户编号"); }, "【用户编号】不能带有控制字符!"},
    };
    // The field name is shown inside 【】 with its inner blanks removed, and a check called without
    // a name uses a generic message. CheckBlankInstr refuses a tab as well as a space.
    for (const Case &c : cases)
        EXPECT_EQ(refusal(c.check), QString::fromUtf8(c.message));
}

TEST_F(Validators, NumberChecks)
{
    struct Case {
        std::function<double()> check;
        const char *message;
        double value;
    } cases[] = {
        {[] { return CheckFloat("0.35", "提成比"); }, "", 0.35},
        {[] { return CheckFloat(" -2 ", "数量"); }, "", -2},
        {[] { return CheckFloat("0", "数量"); }, "", 0},
        {[] { return CheckFloat("", "数量"); }, "【数量】必须是数字!", 0},
        {[] { return CheckFloat("1,5", "数量"); }, "【数量】必须是数字!", 0},
        {[] { return CheckFloat("abc"); }, "输入值必须是数字!", 0},
        {[] { return CheckFloatCanZero("", "期初现金"); }, "", 0},
        {[] { return CheckFloatCanZero("100.5", "期初现金"); }, "", 100.5},
        {[] { return CheckFloatCanZero("x", "期初现金"); }, "【期初现金】必须是数字!", 0},
    };
    for (const Case &c : cases) {
        // v starts at -99 so a stopped check cannot pass by accident. CheckFloat refuses an empty
        // text and a comma decimal, while CheckFloatCanZero reads an empty text as 0.
        double v = -99;
        EXPECT_EQ(refusal([&] { v = c.check(); }), QString::fromUtf8(c.message));
        if (!*c.message) {
            EXPECT_EQ(v, c.value);
        }
    }
}

TEST_F(Validators, DateChecks)
{
    const QDate periodStart(2024, 3, 1);
    struct Case {
        bool periodCheck;
        const char *text;
        const char *message;
    } cases[] = {
        {false, "2024-02-28", ""},
        {true, "2024-03-01", ""},
        {true, "2024-02-29", "【开单日期】不能早于进销存期间开始日期【2024-03-01】!"},
        {true, "2024-02-30", "【开单日期】不是有效的日期!"},
        {false, "    -  -  ", "【开单日期】不是有效的日期!"},
        {false, "", "【开单日期】不是有效的日期!"},
    };
    for (const Case &c : cases) {
        // G_CHECKDATE decides whether a date before periodStart is refused. An impossible, blank
        // or mask-only date is refused whatever the flag.
        U_glo().G_CHECKDATE = c.periodCheck;
        EXPECT_EQ(refusal([&] { CheckDateCk(c.text, periodStart, "开单日期"); }), QString::fromUtf8(c.message))
            << c.text;
    }
    // CheckDate accepts year-month-day without leading zeros but refuses day.month.year order.
    EXPECT_EQ(refusal([] { EXPECT_EQ(CheckDate("2024-3-5"), QDate(2024, 3, 5)); }), "");
    EXPECT_EQ(refusal([] { CheckDate("5.3.2024"); }), "请输入有效的日期!");
}

} // namespace
