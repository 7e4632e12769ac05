/*
 * Tests the message layer, with a recording sink standing in for the display so that questions get
 * scripted answers. It also tests runAction, which returns false when its action stops. A failWith
 * call shows one notice and logs nothing, while any other thrown value goes to the error handler
 * as an ErrorInfo. The fixture installs a fresh sink and a collecting handler before each test and
 * removes both afterwards, so no test sees another's messages or errors.
 */
#include "platform/basekit/messages.h"
#include "platform/core/silent_abort.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tovix::basekit;

namespace {

class Messages : public ::testing::Test {
protected:
    void SetUp() override
    {
        sink = std::make_shared<RecordingSink>();
        setMessageSink(sink);
        // The handler captures this, so TearDown must clear it before the fixture goes away.
        setErrorHandler([this](const ErrorInfo &e) { errors.push_back(e); });
    }
    void TearDown() override
    {
        setMessageSink(nullptr);
        setErrorHandler(nullptr);
    }
    std::shared_ptr<RecordingSink> sink;
    std::vector<ErrorInfo> errors;
};

TEST_F(Messages, QuestionsTakeScriptedAnswers)
{
    sink->answer("y");
    EXPECT_EQ(DISPINFO("删除吗?", MsgQuestion), "y");
    EXPECT_EQ(DISPINFO("再删除吗?", MsgQuestion), "n") << "an unscripted question is answered no";
    EXPECT_EQ(DISPINFO("保存成功!", MsgSuccess), "");
    // Every call is recorded in order, questions as well as plain notices.
    const std::vector<RecordingSink::Message> expected = {
        {"删除吗?", 2}, {"再删除吗?", 2}, {"保存成功!", 3}};
    EXPECT_EQ(sink->messages(), expected);
}

TEST_F(Messages, FailWithShowsANoticeThenStopsSilently)
{
    bool after = false;
    // failWith leaves the lambda at once, so the assignment after it never runs and runAction
    // reports false.
    EXPECT_FALSE(runAction([&] {
        failWith("数量必须大于0");
        after = true;
    }));
    EXPECT_FALSE(after);
    ASSERT_EQ(sink->messages().size(), 1u);
    EXPECT_EQ(sink->messages()[0].kind, MsgNotice);
    EXPECT_TRUE(errors.empty()) << "a silent stop is not an error";
}

TEST_F(Messages, OtherExceptionsReachTheErrorLog)
{
    EXPECT_TRUE(runAction([] {}));
    EXPECT_FALSE(runAction([] { throw std::runtime_error("disk full"); }));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].className, "std::runtime_error");
    EXPECT_EQ(errors[0].message, "disk full");

    // A thrown value that is not an exception class is still caught and logged under the name of
    // its type.
    EXPECT_FALSE(runAction([] { throw 42; }));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1].className, "int");
}

TEST_F(Messages, AFailingErrorLogDoesNotEscape)
{
    // The handler itself throws here; runAction must still return false rather than let that
    // exception out.
    setErrorHandler([](const ErrorInfo &) { throw std::runtime_error("log broken"); });
    EXPECT_FALSE(runAction([] { throw std::logic_error("x"); }));
}

} // namespace

namespace {

// ScopedRecordingSink installs its own sink for its lifetime and then puts back whatever sink was
// set before, so the outer sink must see only the message sent after the scope closes.
TEST(ScopedRecordingSink, RecordsAndRestoresThePreviousSink)
{
    auto outer = std::make_shared<RecordingSink>();
    setMessageSink(outer);
    {
        ScopedRecordingSink inner;
        DISPINFO("inner", MsgNotice);
        EXPECT_EQ(inner->lastText(), "inner");
    }
    DISPINFO("outer", MsgNotice);
    EXPECT_EQ(outer->messages().size(), 1u);
    EXPECT_EQ(outer->lastText(), "outer");
    // Clears the global sink so the outer one does not stay installed for later tests.
    setMessageSink(nullptr);
}

} // namespace
