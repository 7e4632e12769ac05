// A form's two batch calls on the real schema: ExecSql stops the save or
// action at a failed batch, with its text shown; tryExecSql hands the
// outcome (status, SQL Server's number, text) to the form and shows nothing.
#include "platform/basekit/forms/list_form.h"
#include "platform/basekit/messages.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/module_host.h"

#include <QAction>

using namespace tovix::basekit;
using tovix::testing::moduleRecord;

namespace {

// A units list with an approval button that writes two batches, as the
// trade forms' approve and void buttons do.
class ApprovingList : public TFrm_Base_List {
public:
    ApprovingList()
    {
        QStringList body(17);
        body[0] = QStringLiteral("SELECT DW_ID, DW_NAME FROM D1003");
        body[3] = QStringLiteral("DW_ID");
        SetBodyParam(body);
        SetUserParam(moduleRecord(103));
        Act_Approve = addAction(QStringLiteral("Act_Approve"), QStringLiteral("审核"), {}, [this] {
            ExecSql(QStringLiteral("01"), QStringLiteral("Check"), QStringLiteral("INSERT INTO D1003 (DW_ID, DW_NAME) VALUES ('01', '箱')"));
            ExecSql(QStringLiteral("02"), QStringLiteral("Check"), QStringLiteral("INSERT INTO D1003 (DW_ID, DW_NAME) VALUES ('02', '盒')"));
            ++finished;
        });
    }
    QAction *Act_Approve = nullptr;
    int finished = 0;
};

class ExecCalls : public tovix::testing::DbFormTest {};

} // namespace

TEST_F(ExecCalls, AnActionOutsideASaveStopsAtAFailedBatch)
{
    ApprovingList list;
    list.Act_Approve->trigger();
    EXPECT_EQ(list.finished, 1);
    EXPECT_TRUE(texts().empty());

    db->run(QStringLiteral("DELETE FROM D1003 WHERE DW_ID = '02'"));
    list.Act_Approve->trigger(); // '01' is taken now
    EXPECT_EQ(list.finished, 1) << "the action ran on after the failed batch";
    EXPECT_EQ(db->count(QStringLiteral("SELECT COUNT(*) FROM D1003 WHERE DW_ID = '02'")), 0);
    ASSERT_EQ(sink->messages().size(), 1u);
    EXPECT_TRUE(sink->lastText().contains(QStringLiteral("PK_D1003"))) << sink->lastText().toStdString();
    EXPECT_EQ(sink->messages().front().kind, MsgFailure);
}

TEST_F(ExecCalls, TryExecSqlAnswersTheOutcomeAndShowsNothing)
{
    ApprovingList list;
    const QString unit = QStringLiteral("INSERT INTO D1003 (DW_ID, DW_NAME) VALUES ('01', '箱')");
    const tovix::sql::ExecOutcome stored = list.tryExecSql(QStringLiteral("01"), QStringLiteral("Add"), unit);
    EXPECT_TRUE(stored.ok());
    EXPECT_EQ(stored.text, QStringLiteral("Y"));
    const tovix::sql::ExecOutcome taken = list.tryExecSql(QStringLiteral("01"), QStringLiteral("Add"), unit);
    EXPECT_EQ(taken.status, tovix::sql::CallStatus::Failed);
    EXPECT_EQ(taken.number, tovix::sql::errnum::kDuplicateKey);
    EXPECT_TRUE(taken.text.contains(QStringLiteral("PK_D1003")));
    const tovix::sql::ExecOutcome raised =
        list.tryExecSql(QString(), QString(), QStringLiteral("RAISERROR('单据已审核,不能作废!', 16, 1)"));
    EXPECT_EQ(raised.number, tovix::sql::errnum::kRaised);
    EXPECT_TRUE(raised.text.contains(QStringLiteral("单据已审核,不能作废!"))) << raised.text.toStdString();
    EXPECT_TRUE(texts().empty());
}
