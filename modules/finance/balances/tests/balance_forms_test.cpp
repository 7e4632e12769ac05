// The opening-balance registers, each case over both: the cursor stays in
// BEGIN_MONEY, a save writes exactly the typed balances, a refused save
// keeps them pending.
#include "modules/finance/balances/balance_forms.h"
#include "modules/finance/tests/finance_form_test.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"

#include <QAction>
#include <QTableView>
#include <QTest>

using namespace tovix::basekit;
using tovix::finance::OpeningBalances;
using tovix::testing::locateRow;
using tovix::testing::typeCell;

namespace {

// One register under test: its module code, its table and three seeded partner ids. Balances are
// typed into the first two; the third must stay exactly as it was.
struct Side {
    int code;
    const char *table;
    const char *first, *second, *untouched; // partners of the seed
};

class BalanceForms : public tovix::finance::testing::FinanceFormTest, public ::testing::WithParamInterface<Side> {
protected:
    // Besides the shared fixture, this adds supplier G3 to D1103 with a balance of 5, to serve as
    // the payables case's untouched row. A nonzero value shows whether a save rewrites rows nobody
    // typed into.
    void SetUp() override
    {
        FinanceFormTest::SetUp();
        db->run("INSERT INTO D1103 (KH_GYS_ID, KG_NAME, FULL_NAME, BEGIN_MONEY) VALUES ('G3','己商行','己商行',5)");
    }
    OpeningBalances *open()
    {
        // Opens the form by module code. A null result makes each test stop at its ASSERT_TRUE
        // instead of dereferencing null.
        auto *form = openHosted<OpeningBalances>(GetParam().code);
        if (!form)
            return nullptr;
        activate(form);
        settle();
        return form;
    }
    QString rowsOf(const char *who)
    {
        // Renders one partner's row, including PYM, as text. The save test keeps the first three
        // colon-separated sections of the earlier text and expects the typed balance and a null
        // PYM after them.
        return db->table(QStringLiteral("SELECT KH_GYS_ID, KG_NAME, FULL_NAME, BEGIN_MONEY, PYM FROM %1 "
                                        "WHERE KH_GYS_ID='%2'")
                             .arg(QLatin1String(GetParam().table), QLatin1String(who)));
    }
};

TEST_P(BalanceForms, TheCursorAlwaysEndsInTheBalance)
{
    OpeningBalances *form = open();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Tag, GetParam().code);
    EXPECT_EQ(form->DBGridEh->SelectedIndex(), tovix::finance::kBalanceColumn);
    form->DBGridEh->view()->setFocus();
    // Each key, including Home, End and Tab, must leave the cursor in BEGIN_MONEY.
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Left, Qt::Key_Home, Qt::Key_Right, Qt::Key_End, Qt::Key_Tab}) {
        QTest::keyClick(form->DBGridEh->view(), key);
        EXPECT_EQ(form->DBGridEh->SelectedIndex(), tovix::finance::kBalanceColumn) << key;
    }
    // A direct move to column 0 must also end back in column 3.
    form->DBGridEh->setSelectedIndex(0);
    EXPECT_EQ(form->DBGridEh->SelectedIndex(), tovix::finance::kBalanceColumn);
    // Rows come with the partner registers.
    EXPECT_FALSE(form->Act_Add->isEnabled());
    EXPECT_FALSE(form->Act_Delete->isEnabled());
}

TEST_P(BalanceForms, ASaveWritesExactlyTheTypedBalances)
{
    const Side side = GetParam();
    const QString before = rowsOf(side.untouched);
    const QString first = rowsOf(side.first), second = rowsOf(side.second);
    OpeningBalances *form = open();
    ASSERT_TRUE(form);
    ASSERT_TRUE(locateRow(*form->AdoQry_Main, "KH_GYS_ID", side.first));
    ASSERT_TRUE(typeCell(form->DBGridEh, "BEGIN_MONEY", "1234.5"));
    ASSERT_TRUE(locateRow(*form->AdoQry_Main, "KH_GYS_ID", side.second));
    ASSERT_TRUE(typeCell(form->DBGridEh, "BEGIN_MONEY", "-20"));
    form->Act_Save->trigger();
    // No message may be shown; if one is, the last one is printed with the failure.
    EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();

    // Only BEGIN_MONEY may change, for example K1 becomes id:name:name:1234.5:null. The untouched
    // partner must match its earlier text exactly, and a single recorded exec means both rows went
    // out in one write.
    EXPECT_EQ(rowsOf(side.first), first.section(':', 0, 2) + ":1234.5:null");
    EXPECT_EQ(rowsOf(side.second), second.section(':', 0, 2) + ":-20:null");
    EXPECT_EQ(rowsOf(side.untouched), before);
    EXPECT_EQ(calls->execs.size(), 1);
}

TEST_P(BalanceForms, ARefusedSaveIsShownAndKeepsTheChangesPending)
{
    const Side side = GetParam();
    OpeningBalances *form = open();
    ASSERT_TRUE(form);
    ASSERT_TRUE(locateRow(*form->AdoQry_Main, "KH_GYS_ID", side.first));
    ASSERT_TRUE(typeCell(form->DBGridEh, "BEGIN_MONEY", "77"));
    // Makes the next write fail with this text. The user must see it, the table must still hold 0
    // and the dataset must keep its pending changes.
    calls->failWith = QStringLiteral("连接已断开");
    form->Act_Save->trigger();
    ASSERT_FALSE(sink->messages().empty());
    EXPECT_TRUE(sink->lastText().contains(QStringLiteral("连接已断开"))) << sink->lastText().toStdString();
    EXPECT_EQ(db->value(QStringLiteral("SELECT BEGIN_MONEY FROM %1 WHERE KH_GYS_ID='%2'")
                            .arg(QLatin1String(side.table), QLatin1String(side.first)))
                  .toDouble(),
              0.0);
    EXPECT_GT(form->AdoQry_Main->changeCount(), 0);

    // Once the connection is back the same save writes them.
    calls->failWith.clear();
    sink->clear();
    // Same form, same pending edit: once the failure is cleared, saving again must write 77 with
    // no message.
    form->Act_Save->trigger();
    EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
    EXPECT_EQ(db->value(QStringLiteral("SELECT BEGIN_MONEY FROM %1 WHERE KH_GYS_ID='%2'")
                            .arg(QLatin1String(side.table), QLatin1String(side.first)))
                  .toDouble(),
              77.0);
}

// Runs every case once per register; the name generator labels the runs Receivables and Payables
// instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(BothRegisters, BalanceForms,
                         ::testing::Values(Side{628, "D1102", "K1", "K3", "K2"}, Side{629, "D1103", "G1", "G2", "G3"}),
                         [](const auto &info) { return info.param.code == 628 ? "Receivables" : "Payables"; });

} // namespace
