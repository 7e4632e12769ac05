// The month-end statements on the engine: the period each button leaves,
// the statements and flags of the recomputes, the labels and the answers.
#include "modules/stock/closing/closing_logic.h"
#include "platform/sqlserver/engine.h"
#include "platform/sqlserver/engine_testing.h"
#include "tests/support/form_testing/form_test.h"

#include <QDate>

using namespace tovix::stock;
using tovix::basekit::ExecFlags;

namespace {

class ClosingStatements : public tovix::testing::DbFormTest {
protected:
    // The period after a statement runs on start.
    QString periodAfter(const QString &statement, const QString &start)
    {
        db->run("UPDATE sys_co SET CK_END_DATE = '" + start + "'");
        db->run(statement);
        return db->value("SELECT CONVERT(varchar(10), CK_END_DATE, 120) FROM sys_co");
    }
};

TEST_F(ClosingStatements, CloseAndReopenMoveThePeriodToAFirstDay)
{
    const struct {
        const char *start, *closed, *reopened;
    } cases[] = {
        {"2024-03-01", "2024-04-01", "2024-02-01"},
        {"2024-12-01", "2025-01-01", "2024-11-01"},
        {"2024-03-15", "2024-04-01", "2024-02-01"},
        {"2024-01-31", "2024-02-01", "2023-12-01"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.start);
        const QDate start = QDate::fromString(QString::fromLatin1(c.start), Qt::ISODate);
        EXPECT_EQ(periodAfter(closingAction(CloseMonth, start).statement, c.start), c.closed);
        EXPECT_EQ(periodAfter(closingAction(ReopenMonth, start).statement, c.start), c.reopened);
        // The recompute and close: its close after the recompute's call.
        const QString both = closingAction(RecomputeAndClose, start).statement;
        const QString recompute = QStringLiteral("EXEC SYS_CBKS @BDATE='%1';").arg(QString::fromLatin1(c.start));
        const qsizetype at = both.indexOf(recompute);
        ASSERT_GT(at, 0);
        EXPECT_EQ(periodAfter(both.left(at) + both.mid(at + recompute.size()), c.start), c.closed);
    }
}

TEST_F(ClosingStatements, EachButtonHasItsStatementWordAndFlags)
{
    const QDate start(2024, 3, 15);
    const ExecFlags plain{.mark = 0, .flag1 = false, .flag2 = true, .flag3 = false, .flag4 = true};
    const ExecFlags noTimeOut{.mark = 0, .flag1 = false, .flag2 = true, .flag3 = true, .flag4 = true};
    const struct {
        int tag;
        const char *statementStart, *word;
        ExecFlags flags;
    } cases[] = {
        {RecomputeAll, "EXEC SYS_CBKS", "全部成本重算", noTimeOut},
        {RecomputePeriod, "EXEC SYS_CBKS @BDATE='2024-03-15'", "仅本期成本重算", noTimeOut},
        {RecomputeAndClose, "EXEC SYS_CBKS @BDATE='2024-03-15';UPDATE sys_CO SET", "成本重算并月结", noTimeOut},
        {CloseMonth, "UPDATE sys_CO  SET CK_END_DATE", "月结", plain},
        {ReopenMonth, "UPDATE sys_CO  SET CK_END_DATE", "反月结", plain},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tag);
        const ClosingAction a = closingAction(c.tag, start);
        // the moves behind the guard of the shown period
        const QString statement = QString::fromUtf8(c.statementStart);
        EXPECT_TRUE(movesPeriod(c.tag) ? a.statement.startsWith("IF NOT EXISTS") && a.statement.contains(statement)
                                       : a.statement.startsWith(statement))
            << a.statement.toStdString();
        EXPECT_EQ(a.word, QString::fromUtf8(c.word));
        EXPECT_EQ(closingFlags(c.tag), c.flags);
    }
    EXPECT_EQ(closingAction(RecomputeAll, start).statement, "EXEC SYS_CBKS");
    // Without a period start the period's recompute is never a full one.
    EXPECT_TRUE(closingAction(RecomputePeriod, QDate()).statement.isEmpty());
    EXPECT_TRUE(closingAction(RecomputeAndClose, QDate()).statement.isEmpty());
    // Nor is a close or reopening sent without the period it moves.
    EXPECT_TRUE(closingAction(CloseMonth, QDate()).statement.isEmpty());
    EXPECT_TRUE(closingAction(ReopenMonth, QDate()).statement.isEmpty());
}

// The dialog shows March; another user has moved the stored start since:
// each move is refused in its batch and the period stays where it was.
TEST_F(ClosingStatements, AMoveOfAPeriodThatIsNoLongerTheShownOneIsRefused)
{
    const QDate shown(2024, 3, 1);
    for (const char *stored : {"2024-04-01", "2024-02-01", "2024-03-02"}) {
        for (const int tag : {CloseMonth, ReopenMonth, RecomputeAndClose}) {
            SCOPED_TRACE(::testing::Message() << stored << " tag " << tag);
            db->run(QStringLiteral("UPDATE sys_co SET CK_END_DATE = '%1'").arg(QString::fromLatin1(stored)));
            try {
                db->run(closingAction(tag, shown).statement);
                ADD_FAILURE() << "the move went through";
            } catch (const std::exception &e) {
                EXPECT_NE(QString::fromUtf8(e.what()).indexOf(periodMovedText()), -1) << e.what();
            }
            EXPECT_EQ(db->value("SELECT CONVERT(varchar(10), CK_END_DATE, 120) FROM sys_co"), stored);
        }
    }
    // A stored start with a time of day is still the shown day.
    EXPECT_EQ(periodAfter(closingAction(CloseMonth, shown).statement, "2024-03-01 08:30:00"), "2024-04-01");
}

// The recompute lets other sessions write while it computes: a period another
// user closes meanwhile is not closed again after it, the close is refused
// and the period stays where the other user put it.
TEST_F(ClosingStatements, APeriodClosedWhileTheRecomputeComputesIsNotClosedAgain)
{
    db->run(QStringLiteral("UPDATE sys_co SET CK_END_DATE = '2024-03-01'"));
    auto other = db->database().newSession();
    int calls = 0;
    tovix::sql::detail::setSnapshotTurnHook([&] {
        if (calls++ == 0) {
            EXPECT_TRUE(other->run(QStringLiteral("UPDATE sys_co SET CK_END_DATE = '2024-04-01'")).ok);
        }
    });
    try {
        db->run(closingAction(RecomputeAndClose, QDate(2024, 3, 1)).statement);
        ADD_FAILURE() << "the period was moved again";
    } catch (const std::exception &e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(periodMovedText()), -1) << e.what();
    }
    tovix::sql::detail::setSnapshotTurnHook({});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(db->value("SELECT CONVERT(varchar(10), CK_END_DATE, 120) FROM sys_co"), "2024-04-01");
}

TEST(ClosingRules, OnlyAMonthThatHasEndedCloses)
{
    const struct {
        QDate start, today;
        const char *refusal; // empty: it closes
    } cases[] = {
        {QDate(2026, 11, 1), QDate(2026, 12, 15), ""},
        {QDate(2026, 12, 1), QDate(2026, 12, 15), "12月份尚未结束,不能月结!"},
        {QDate(2026, 12, 1), QDate(2026, 12, 31), ""}, // its last day
        {QDate(2026, 12, 1), QDate(2026, 12, 30), "12月份尚未结束,不能月结!"},
        {QDate(2027, 2, 1), QDate(2026, 12, 15), "2月份尚未结束,不能月结!"},
        {QDate(2024, 2, 15), QDate(2024, 2, 29), ""}, // a start inside the month: the month's last day
        {QDate(2024, 2, 15), QDate(2024, 2, 28), "2月份尚未结束,不能月结!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.start.toString(Qt::ISODate).toStdString() + " on " + c.today.toString(Qt::ISODate).toStdString());
        for (const int tag : {CloseMonth, RecomputeAndClose})
            EXPECT_EQ(closeRefusal(tag, c.start, c.today).value_or(QString()), QString::fromUtf8(c.refusal));
        // recomputes and the reopening are not closes
        for (const int tag : {RecomputeAll, RecomputePeriod, ReopenMonth})
            EXPECT_FALSE(closeRefusal(tag, c.start, c.today).has_value());
    }
}

TEST_F(ClosingStatements, LabelsAndAnswers)
{
    const struct {
        QDate start;
        const char *open, *next;
    } cases[] = {
        {QDate(2024, 3, 1), "3月份", "4月份"},
        {QDate(2024, 12, 1), "12月份", "1月份"},
        {QDate(2024, 1, 31), "1月份", "2月份"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(openMonthLabel(c.start), QString::fromUtf8(c.open));
        EXPECT_EQ(nextMonthLabel(c.start), QString::fromUtf8(c.next));
    }
    EXPECT_EQ(closingDoneText("月结"), "月结->>操作完成!");
    EXPECT_EQ(closingFailedText("反月结"), "反月结->>操作失败!");
}

} // namespace
