// The logs' filters and purges built without a window: conditions and
// descriptions from what was typed and ticked, refusals, purge statements.
#include "modules/system/logs/log_logic.h"

#include <gtest/gtest.h>

using namespace tovix::sys;
using tovix::basekit::FilterInput;
using tovix::basekit::FilterOutcome;
using tovix::basekit::filterCondition;

namespace {

// March 2024; both days are inside the range.
const QDate kFrom(2024, 3, 1), kTo(2024, 3, 31);

TEST(LogFilter, ConditionsAndDescriptions)
{
    struct Case {
        const char *name;
        const LogDescriptor &log;
        FilterInput in;
        const char *condition;
        const char *description;
    };
    // Worked cases: a to-date of 31 March becomes <'2024-04-01'. The Add tick matches both Add and
    // Copy. " 201 " is trimmed, and X'1 has its quote doubled. A '%' in a number is escaped with a
    // backslash and an ESCAPE clause. With no kind ticked, the error log writes no kind condition
    // but keeps "操作方式 []". The login log ignores the module, so "9a" is not refused, and it
    // ignores the kinds.
    const Case cases[] = {
        {"operation, every kind",
         operationLog(),
         {.from = kFrom, .to = kTo},
         "(sys_LOG_IUD.wdatetime>='2024-03-01') AND (sys_LOG_IUD.wdatetime<'2024-04-01') and "
         "((sys_LOG_IUD.eid='Add') or (sys_LOG_IUD.eid='Copy') or (sys_LOG_IUD.eid='Edit') or "
         "(sys_LOG_IUD.eid='D'))",
         " 记录时间 [2024-03-01至2024-03-31] 操作方式 [-新增-修改-删除]"},
        {"operation, edits only, every entry",
         operationLog(),
         {.from = kFrom,
          .to = kTo,
          .texts = {{"USER_ID", "U1"}, {"mod_id", " 201 "}, {"NOID", "X'1"}},
          .unticked = {"Chk_Add", "Chk_DEL"}},
         "(sys_LOG_IUD.wdatetime>='2024-03-01') AND (sys_LOG_IUD.wdatetime<'2024-04-01') and "
         "((sys_LOG_IUD.eid='Edit')) and (sys_LOG_IUD.USER_ID='U1') and (sys_LOG_IUD.modid='201') and "
         "(sys_LOG_IUD.NOID like '%X''1%')",
         " 编号/单号  包含[X'1] 用户编号=[U1] 模块编号=[201] 记录时间 [2024-03-01至2024-03-31] 操作方式 [-修改]"},
        {"operation, a number with a pattern character",
         operationLog(),
         {.from = kTo, .to = kTo, .texts = {{"NOID", "5%"}}, .unticked = {"Chk_Edit", "Chk_DEL"}},
         "(sys_LOG_IUD.wdatetime>='2024-03-31') AND (sys_LOG_IUD.wdatetime<'2024-04-01') and "
         "((sys_LOG_IUD.eid='Add') or (sys_LOG_IUD.eid='Copy')) and (sys_LOG_IUD.NOID like '%5\\%%' ESCAPE '\\')",
         " 编号/单号  包含[5%] 记录时间 [2024-03-31至2024-03-31] 操作方式 [-新增]"},
        {"error, no kind ticked: no kind part",
         errorLog(),
         {.from = kFrom,
          .to = kTo,
          .texts = {{"USER_ID", "U1"}, {"mod_id", "201"}, {"COMPUTERID", "PC1"}},
          .unticked = {"Chk_Add", "Chk_Edit", "Chk_DEL"}},
         "(sys_LOG_ERR.errdatetime>='2024-03-01') AND (sys_LOG_ERR.errdatetime<'2024-04-01') and "
         "(sys_LOG_ERR.USER_ID='U1') and (sys_LOG_ERR.modid='201') and (sys_LOG_ERR.computerid like '%PC1%')",
         " 用户编号=[U1] 模块编号=[201] 登录电脑 包含[PC1] 日记时间=[2024-03-01至2024-03-31] 操作方式 []"},
        {"error, deletes",
         errorLog(),
         {.from = kFrom, .to = kTo, .unticked = {"Chk_Add", "Chk_Edit"}},
         "(sys_LOG_ERR.errdatetime>='2024-03-01') AND (sys_LOG_ERR.errdatetime<'2024-04-01') and "
         "((sys_LOG_ERR.errid='D'))",
         " 日记时间=[2024-03-01至2024-03-31] 操作方式 [-删除]"},
        {"login: user and computer only; module and kinds ignored",
         loginLog(),
         {.from = kFrom,
          .to = kTo,
          .texts = {{"USER_ID", "U1"}, {"mod_id", "9a"}, {"Computer", "PC"}},
          .unticked = {"Chk_Add", "Chk_Edit", "Chk_DEL"}},
         "(sys_LOG_LOGIN.BEGINDATE>='2024-03-01') AND (sys_LOG_LOGIN.BEGINDATE<'2024-04-01') and "
         "(sys_LOG_LOGIN.USER_ID='U1') and (sys_LOG_LOGIN.COMPUTER like '%PC%')",
         " 用户编号=[U1] 登录电脑 包含[PC] 登录日期[2024-03-01至2024-03-31]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The outcome carries the SQL condition and the text the list shows above its rows.
        const FilterOutcome r = filterCondition(c.log.filter, c.in);
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(r.condition, QString::fromUtf8(c.condition));
        EXPECT_EQ(r.description, QString::fromUtf8(c.description));
    }
}

// A refusal names the control that takes the focus and the message shown, and it builds no
// condition.
TEST(LogFilter, Refusals)
{
    struct Case {
        const char *name;
        const LogDescriptor &log;
        FilterInput in;
        const char *refused; // the control that takes the focus
        const char *message;
    };
    // "1.5" is refused as well as "9a". When the module and the kinds are both wrong, only the
    // module is reported, because it is checked first.
    const Case cases[] = {
        {"operation, module not a number", operationLog(), {.from = kFrom, .to = kTo, .texts = {{"mod_id", "9a"}}},
         "mod_id",
         "模块编号必须是数字!"},
        {"error, module not a number", errorLog(), {.from = kFrom, .to = kTo, .texts = {{"mod_id", "1.5"}}}, "mod_id",
         "模块编号必须是数字!"},
        {"operation, no kind", operationLog(),
         {.from = kFrom, .to = kTo, .unticked = {"Chk_Add", "Chk_Edit", "Chk_DEL"}}, "Chk_Add",
         "您至少选择一种操作方式"},
        {"the module is checked before the kinds", operationLog(),
         {.from = kFrom, .to = kTo, .texts = {{"mod_id", "x"}}, .unticked = {"Chk_Add", "Chk_Edit", "Chk_DEL"}},
         "mod_id",
         "模块编号必须是数字!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const FilterOutcome r = filterCondition(c.log.filter, c.in);
        EXPECT_EQ(r.refusedObject, c.refused);
        EXPECT_EQ(r.refusal, QString::fromUtf8(c.message));
        EXPECT_TRUE(r.condition.isEmpty());
    }
}

TEST(LogPurge, DefaultRangeIsTheLast31Days)
{
    // The from-date is today less 30 days, so the range holds 31 days with both ends included.
    // From 1 March, going back 30 days crosses 29 February to reach 31 January.
    EXPECT_EQ(defaultPurgeRange(QDate(2024, 3, 31)), std::make_pair(QDate(2024, 3, 1), QDate(2024, 3, 31)));
    EXPECT_EQ(defaultPurgeRange(QDate(2024, 3, 1)), std::make_pair(QDate(2024, 1, 31), QDate(2024, 3, 1)));
}

TEST(LogPurge, Statements)
{
    const QString condition = "(sys_user.user_id='U1') and (SYS_USER.x=1) and (sys_user.user_name='sys_user.')";
    // Only the lower-case "sys_user." is blanked, even inside a quoted string. "SYS_USER." stays
    // as it is.
    const QString kept = "( user_id='U1') and (SYS_USER.x=1) and ( user_name=' ')";
    EXPECT_EQ(purgeListCondition(condition), kept);
    struct Case {
        const LogDescriptor &log;
        QString condition;
        QString statement;
    };
    // The to-date becomes an exclusive next day. The error purge leaves the list condition out. An
    // empty or blank condition adds no "and" clause.
    const Case cases[] = {
        {operationLog(), condition,
         "delete from sys_log_iud where (wdatetime>='2024-03-01') and (wdatetime<'2024-04-01') and " + kept},
        {operationLog(), "", "delete from sys_log_iud where (wdatetime>='2024-03-01') and (wdatetime<'2024-04-01')"},
        {errorLog(), condition,
         "delete from sys_log_err where  (errdatetime>='2024-03-01') and (errdatetime<'2024-04-01')"},
        {loginLog(), condition,
         "delete from sys_log_login where (begindate>='2024-03-01') and (begindate<'2024-04-01') and " + kept},
        {loginLog(), " ", "delete from sys_log_login where (begindate>='2024-03-01') and (begindate<'2024-04-01')"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.log.code);
        EXPECT_EQ(purgeStatement(c.log.purge, kFrom, kTo, c.condition), c.statement);
    }
}

} // namespace
