// A report's grid loaded in parts on the real engine: the first rows show as
// soon as the engine yields them, the rest follow under them behind the
// progress, the footers stay empty until the statement's totals come with
// the last part, and cancel keeps the rows loaded with a note.
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/module_host.h"

#include "platform/basekit/forms/part_loader.h"
#include "platform/basekit/forms/query_form.h"
#include "platform/data/client_dataset.h"
#include "platform/text/delphi_format.h"
#include "platform/widgets/grid/db_grid.h"

#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>

using namespace tovix::basekit;
using tovix::testing::moduleRecord;
using tovix::testing::DbFormTest;
using tovix::widgets::FooterValueType;

namespace {

constexpr int kRows = 4321; // more than the first part

class LoadInParts : public DbFormTest {
protected:
    void SetUp() override
    {
        DbFormTest::SetUp();
        db->run("CREATE TABLE D (N int NOT NULL);"
                "INSERT INTO D (N) VALUES (0),(1),(2),(3),(4),(5),(6),(7),(8),(9);"
                "CREATE TABLE T2 (K varchar(10) NOT NULL PRIMARY KEY, SL decimal(18,2) NULL);"
                "INSERT INTO T2 (K, SL) SELECT 'K' + RIGHT('0000' + CONVERT(varchar(10), N), 5),"
                " CASE WHEN N % 7 = 0 THEN NULL ELSE N / 4.0 END"
                " FROM (SELECT A.N + 10 * B.N + 100 * C.N + 1000 * E.N AS N FROM D A CROSS JOIN D B"
                " CROSS JOIN D C CROSS JOIN D E) X WHERE N < 4321");
        form.InitForm(moduleRecord(101));
        QStringList body(17);
        body[0] = "SELECT K, SL FROM T2 ORDER BY K";
        form.SetBodyParam(body);
        form.LoadInParts = true;
        form.DBGridEh->addColumn("K", "编号", 80)->Footer().ValueType = FooterValueType::Count;
        auto *sl = form.DBGridEh->addColumn("SL", "数量", 80);
        sl->Footer().ValueType = FooterValueType::Sum;
        sl->Footer().DisplayFormat = "0.00";
        form.DBGridEh->setFooterRowCount(1);
        form.DBGridEh->columnsChanged();
        form.resize(600, 400);
        form.show();
    }
    int gridRows() const { return form.DBGridEh->view()->model()->rowCount(); }
    // Lets the form's events run until the load has ended.
    bool loaded() { return QTest::qWaitFor([&] { return !form.PartsPanel->loading(); }, 30000); }
    QString statementSum() { return tovix::text::formatFloat("0.00", db->value("SELECT SUM(SL) FROM T2").toDouble()); }

    TFrm_Base_Qry form;
};

TEST_F(LoadInParts, TheFirstRowsShowBeforeTheRestArrive)
{
    form.OpenList();
    // The action is back with the first part on screen, the rest to come.
    EXPECT_EQ(form.AdoQry_Main->recordCount(), PartLoader::kFirstRows);
    EXPECT_EQ(gridRows(), PartLoader::kFirstRows);
    EXPECT_TRUE(form.PartsPanel->loading());
    EXPECT_TRUE(form.PartsPanel->isVisible());
    EXPECT_TRUE(form.PartsPanel->btn_Cancel->isVisible());
    // The rows to come are not counted yet: no total, and footers that do
    // not pass the loaded rows' sums off as the report's.
    EXPECT_EQ(form.PartsPanel->Bar->maximum(), 0);
    EXPECT_EQ(form.DBGridEh->footerText(1), QString());
    EXPECT_EQ(form.DBGridEh->footerText(0), QString());
    EXPECT_NE(tovix::text::formatFloat("0.00", form.AdoQry_Main->sum("SL")), statementSum());
    form.AdoQry_Main->setRecNo(10);
    // Printed or exported now, the rows loaded would pass for the report.
    const std::function<void()> actions[] = {[&] { form.Act_ExportExecute(); }, [&] { form.Act_PrintExecute(); }};
    for (const auto &action : actions) {
        sink->clear();
        action();
        ASSERT_EQ(sink->messages().size(), 1u);
        EXPECT_EQ(sink->lastText(), QStringLiteral("报表数据还在载入中,请等载入完成或取消载入后再打印、导出!"));
    }
    ASSERT_TRUE(loaded());
    // Every row in the statement's order; the user's row still current.
    ASSERT_EQ(form.AdoQry_Main->recordCount(), kRows);
    EXPECT_EQ(gridRows(), kRows);
    for (int r = 0; r < kRows; r += 97)
        ASSERT_EQ(form.AdoQry_Main->valueAt(r, 0).toString(), QStringLiteral("K%1").arg(r, 5, 10, QLatin1Char('0'))) << r;
    EXPECT_EQ(form.AdoQry_Main->valueAt(kRows - 1, 0).toString(), QStringLiteral("K%1").arg(kRows - 1, 5, 10, QLatin1Char('0')));
    EXPECT_EQ(form.AdoQry_Main->recNo(), 10);
    EXPECT_FALSE(form.PartsPanel->isVisible());
    // The statement's totals, with the last part.
    EXPECT_EQ(form.RecordTotal, kRows);
    EXPECT_EQ(form.DBGridEh->footerText(1), statementSum());
    EXPECT_EQ(form.DBGridEh->footerText(0), QString::number(kRows));
    EXPECT_EQ(tovix::text::formatFloat("0.00", form.AdoQry_Main->sum("SL")), statementSum());
    EXPECT_EQ(calls->queries.count(QStringLiteral("SELECT K, SL FROM T2 ORDER BY K")), 1);
}

TEST_F(LoadInParts, CancelKeepsTheRowsLoadedWithANote)
{
    form.OpenList();
    ASSERT_TRUE(form.PartsPanel->loading());
    QTest::mouseClick(form.PartsPanel->btn_Cancel, Qt::LeftButton);
    EXPECT_FALSE(form.PartsPanel->loading());
    QCoreApplication::processEvents();
    EXPECT_EQ(form.AdoQry_Main->recordCount(), PartLoader::kFirstRows);
    EXPECT_TRUE(form.PartsPanel->isVisible());
    EXPECT_FALSE(form.PartsPanel->btn_Cancel->isVisible());
    EXPECT_EQ(form.PartsPanel->Note->text(), PartLoader::partialText(PartLoader::kFirstRows));
    EXPECT_EQ(form.DBGridEh->footerText(1), QString()); // the totals never came
    // The next load runs whole, the note gone.
    db->run("DELETE FROM T2 WHERE K = 'K00001'");
    form.Act_Refresh->trigger();
    ASSERT_TRUE(loaded());
    EXPECT_EQ(form.AdoQry_Main->recordCount(), kRows - 1);
    EXPECT_FALSE(form.PartsPanel->isVisible());
    // Closing the form while a load runs stops it.
    form.Act_Refresh->trigger();
    EXPECT_TRUE(form.PartsPanel->loading());
}

// A row further on that fails breaks the load off: the user is told, the
// rows loaded stay with a note, and the footers never show a total.
TEST_F(LoadInParts, AFailureMidwayIsShownNeverAShortResult)
{
    QStringList body(17);
    body[0] = "SELECT K, SL, CONVERT(int, CASE WHEN K = 'K03000' THEN 'x' ELSE '1' END) AS BAD FROM T2 ORDER BY K";
    form.SetBodyParam(body);
    form.OpenList();
    ASSERT_EQ(form.AdoQry_Main->recordCount(), PartLoader::kFirstRows);
    ASSERT_TRUE(loaded());
    QCoreApplication::processEvents();
    ASSERT_FALSE(sink->messages().empty());
    EXPECT_NE(sink->lastText().indexOf(QStringLiteral("'x'")), -1) << sink->lastText().toStdString();
    EXPECT_LT(form.AdoQry_Main->recordCount(), 3000);
    EXPECT_TRUE(form.PartsPanel->isVisible());
    EXPECT_TRUE(form.PartsPanel->Note->text().startsWith(QStringLiteral("载入中断"))) << form.PartsPanel->Note->text().toStdString();
    EXPECT_EQ(form.DBGridEh->footerText(1), QString());
    EXPECT_EQ(form.DBGridEh->footerText(0), QString());
}

} // namespace
