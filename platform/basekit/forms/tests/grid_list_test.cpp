// Lists edited in the grid (save through ApplyUpdate, column-enter redirection)
// and list paging, on the real tables.
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/module_host.h"

#include "platform/basekit/forms/inner_form.h"
#include "platform/basekit/forms/query_form.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

using namespace tovix::basekit;
using tovix::testing::moduleRecord;
using tovix::testing::DbFormTest;
using tovix::testing::FormTest;

namespace {

// ------------------------------------------------------------------ in-grid register

// Opening balances of customers: only BEGIN_MONEY (the fourth column) is typed into.
class OpeningBalances : public TFrm_Base_Inner {
public:
    using TFrm_Base_Inner::TFrm_Base_Inner;
    void InitForm(const Trecord &r) override
    {
        TFrm_Base_Inner::InitForm(r);
        QStringList body(17);
        body[0] = "SELECT KH_GYS_ID,KG_NAME,FULL_NAME,BEGIN_MONEY FROM D1102 ";
        body[3] = "KH_GYS_ID";
        body[11] = "BEGIN_MONEY";
        SetBodyParam(body);
        GetData();
        DBGridEh->setSelectedIndex(3);
    }
    void SaveData() override
    {
        TFrm_Base_Inner::SaveData();
        ApplyUpdate(UserParam1, "D1102", "KH_GYS_ID", *AdoQry_Main);
    }
    void DBGridEhColEnter() override
    {
        if (DBGridEh->SelectedIndex() != 3)
            DBGridEh->setSelectedIndex(3);
    }
};

class InGrid : public DbFormTest {
protected:
    void SetUp() override
    {
        DbFormTest::SetUp();
        db->run("INSERT INTO D1102 (KH_GYS_ID, KG_NAME, FULL_NAME, BEGIN_MONEY) VALUES ('K01','甲','甲公司',0), "
                "('K02','乙','乙公司',5), ('K03','丙','丙公司',9);");
    }
    // The three customers as "code|name|full name|amount;".
    QString table()
    {
        QString out;
        const auto rs = db->rows("select KH_GYS_ID, KG_NAME, FULL_NAME, BEGIN_MONEY from D1102 order by KH_GYS_ID");
        for (const auto &r : rs.rows)
            out += QStringList{r[0].toString(), r[1].toString(), r[2].toString(),
                               QString::number(r[3].toDouble(), 'f', 1)}.join('|') + ";";
        return out;
    }
    // Types a value into BEGIN_MONEY of a row as a user does.
    static void typeAmount(OpeningBalances &f, int row, const QString &text)
    {
        f.AdoQry_Main->setRecNo(row);
        f.DBGridEh->setSelectedIndex(3);
        QTest::keyClicks(f.DBGridEh->view(), text.left(1)); // opens the cell editor
        ASSERT_TRUE(f.DBGridEh->editorShowing());
        QTest::keyClicks(f.DBGridEh->cellEditor(), text.mid(1));
        QTest::keyClick(f.DBGridEh->cellEditor(), Qt::Key_Return);
    }
};

TEST_F(InGrid, SaveWritesTheTypedAmountsOrKeepsThemPending)
{
    struct Case {
        const char *name;
        const char *failWith;  // every batch fails with this text
        const char *second;    // amount typed into the second row
        QString refusal;       // the failure shown, empty on success
    };
    const Case cases[] = {
        {"two rows written", "", "7.5", {}},
        {"server refuses the batch", "连接已断开", "7.5", QStringLiteral("连接已断开")},
        {"a constraint refuses the second row", "", "-1", QStringLiteral("期初金额不能为负")},
    };
    db->run("CREATE TRIGGER no_negative BEFORE UPDATE ON D1102 WHEN NEW.BEGIN_MONEY < 0 "
            "BEGIN SELECT RAISE(ABORT, '期初金额不能为负'); END;");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db->run("UPDATE D1102 SET BEGIN_MONEY = CASE KH_GYS_ID WHEN 'K01' THEN 0 WHEN 'K02' THEN 5 ELSE 9 END");
        const QString before = table();
        sink->clear();
        OpeningBalances f;
        f.InitForm(moduleRecord(628));
        activate(&f);
        typeAmount(f, 1, "100");
        typeAmount(f, 2, c.second);
        calls->failWith = c.failWith;
        f.Act_Save->trigger();
        calls->failWith.clear();
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(table(), QStringLiteral("K01|甲|甲公司|100.0;K02|乙|乙公司|7.5;K03|丙|丙公司|9.0;"));
            EXPECT_EQ(f.AdoQry_Main->changeCount(), 0);
            EXPECT_TRUE(sink->messages().empty());
            continue;
        }
        EXPECT_EQ(table(), before) << "nothing of the batch is written";
        ASSERT_FALSE(sink->messages().empty());
        EXPECT_EQ(sink->messages().back().text, c.refusal);
        EXPECT_EQ(sink->messages().back().kind, int(MsgFailure));
        EXPECT_GT(f.AdoQry_Main->changeCount(), 0) << "the typed amounts stay pending";
        f.AdoQry_Main->setRecNo(1);
        EXPECT_EQ(f.AdoQry_Main->fieldByName("BEGIN_MONEY")->asFloat(), 100.0);
        // Corrected and saved again, both amounts are written.
        typeAmount(f, 2, "8");
        sink->clear();
        f.Act_Save->trigger();
        EXPECT_EQ(table(), QStringLiteral("K01|甲|甲公司|100.0;K02|乙|乙公司|8.0;K03|丙|丙公司|9.0;"));
        EXPECT_EQ(f.AdoQry_Main->changeCount(), 0);
    }
}

TEST_F(InGrid, UnsavedAmountsAreSavedOrLetGoBeforeReloadDeleteAndClose)
{
    enum Action { Refresh, Delete, CloseForm };
    struct Case {
        const char *name;
        Action action;
        const char *answer; // to "save?"
        const char *failWith;
        double stored;      // K01 in the table afterwards
        double shown;       // K01 in the grid afterwards
        bool pending;
        bool open;
    };
    const Case cases[] = {
        {"refresh, saved", Refresh, "y", "", 100, 100, false, true},
        {"refresh, let go", Refresh, "n", "", 0, 0, false, true},
        {"refresh, save fails", Refresh, "y", "断开", 0, 100, true, true},
        {"delete, saved", Delete, "y", "", 100, 100, false, true},
        {"close, let go", CloseForm, "n", "", 0, 0, false, false},
        {"close, save fails", CloseForm, "y", "断开", 0, 100, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db->run("UPDATE D1102 SET BEGIN_MONEY = 0 WHERE KH_GYS_ID = 'K01'");
        sink->clear();
        OpeningBalances f;
        f.InitForm(moduleRecord(628));
        activate(&f);
        typeAmount(f, 1, "100");
        sink->answer(c.answer);
        calls->failWith = c.failWith;
        switch (c.action) {
        case Refresh:
            f.Act_Refresh->trigger();
            break;
        case Delete:
            f.Act_DeleteExecute();
            break;
        case CloseForm:
            f.Close();
            break;
        }
        calls->failWith.clear();
        ASSERT_FALSE(sink->messages().empty());
        EXPECT_EQ(sink->messages().front().text, QStringLiteral("数据已修改,是否保存?"));
        EXPECT_EQ(db->value("select BEGIN_MONEY from D1102 where KH_GYS_ID='K01'").toDouble(), c.stored);
        ASSERT_TRUE(f.AdoQry_Main->locate("KH_GYS_ID", "K01"));
        EXPECT_EQ(f.AdoQry_Main->fieldByName("BEGIN_MONEY")->asFloat(), c.shown);
        EXPECT_EQ(f.AdoQry_Main->changeCount() > 0, c.pending);
        EXPECT_EQ(f.isVisible(), c.open);
    }
}

TEST_F(InGrid, EnteringAnotherColumnReturnsToTheAmount)
{
    OpeningBalances f;
    f.InitForm(moduleRecord(628));
    activate(&f);
    ASSERT_EQ(f.DBGridEh->SelectedIndex(), 3);
    QTableView *view = f.DBGridEh->view();
    struct Move {
        const char *name;
        std::function<void()> run;
        int row; // record number afterwards
    };
    const Move moves[] = {
        {"left", [&] { QTest::keyClick(view, Qt::Key_Left); }, 1},
        {"home", [&] { QTest::keyClick(view, Qt::Key_Home); }, 1},
        {"right at the last column", [&] { QTest::keyClick(view, Qt::Key_Right); }, 1},
        {"click on a name", [&] {
             const QRect cell = view->visualRect(view->model()->index(2, 1));
             QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
         }, 3},
        {"set from code", [&] { f.DBGridEh->setSelectedIndex(0); }, 3},
    };
    for (const Move &m : moves) {
        SCOPED_TRACE(m.name);
        m.run();
        EXPECT_EQ(f.DBGridEh->SelectedIndex(), 3);
        EXPECT_EQ(f.AdoQry_Main->recNo(), m.row);
    }
}

// Units edited in the grid: new, changed and deleted rows in one ApplyUpdate.
class UnitRegister : public TFrm_Base_Inner {
public:
    using TFrm_Base_Inner::TFrm_Base_Inner;
    void InitForm(const Trecord &r) override
    {
        TFrm_Base_Inner::InitForm(r);
        QStringList body(17);
        body[0] = "SELECT DW_ID, DW_NAME FROM D1003";
        body[3] = "DW_ID";
        SetBodyParam(body);
        GetData();
    }
    void SaveData() override
    {
        TFrm_Base_Inner::SaveData();
        ApplyUpdate(UserParam1, "D1003", "DW_ID", *AdoQry_Main);
    }
};

TEST_F(InGrid, InsertedChangedAndDeletedRowsGoAsOneBatch)
{
    db->run("INSERT INTO D1003 (DW_ID, DW_NAME) VALUES ('01','个'), ('02','箱'), ('03','包');");
    for (bool fail : {true, false}) {
        SCOPED_TRACE(fail);
        sink->clear();
        UnitRegister reg;
        reg.InitForm(moduleRecord(104));
        auto *ds = reg.AdoQry_Main;
        ds->locate("DW_ID", "02");
        ds->edit();
        ds->fieldByName("DW_NAME")->setAsString("大箱");
        ds->post();
        ds->locate("DW_ID", "03");
        ds->deleteRecord();
        ds->append();
        ds->fieldByName("DW_ID")->setAsString("O'");
        ds->fieldByName("DW_NAME")->setAsString("桶");
        // left in insert state: the base save step posts it
        calls->failWith = fail ? "error" : "";
        const int batches = int(calls->execs.size());
        EXPECT_EQ(reg.Save(), !fail);
        calls->failWith.clear();
        EXPECT_EQ(int(calls->execs.size()), batches + 1);
        EXPECT_EQ(calls->execs.back().moduleId, "104");
        EXPECT_EQ(ds->changeCount() > 0, fail);
        EXPECT_EQ(db->value("select DW_NAME from D1003 where DW_ID='02'"), fail ? "箱" : "大箱");
        EXPECT_EQ(db->count("select count(*) from D1003 where DW_ID='03'"), fail ? 1 : 0);
        EXPECT_EQ(db->value("select DW_NAME from D1003 where DW_ID='O'''"), fail ? "" : "桶");
        EXPECT_EQ(sink->lastText(), fail ? "error" : "");
    }
}

// ------------------------------------------------------------------ paging

class Paging : public DbFormTest {
protected:
    void SetUp() override
    {
        DbFormTest::SetUp();
        // Eight items, inserted out of key order; K05 is inactive.
        db->run("CREATE TABLE T1 (K varchar(10) PRIMARY KEY, N varchar(20), T int);"
                "INSERT INTO T1 VALUES ('K03','c',1),('K08','h',1),('K01','a',1),('K05','e',0),"
                "('K02','b',1),('K07','g',1),('K04','d',1),('K06','f',1)");
    }
    static void configure(TFrm_Base_List &f, const QString &key)
    {
        f.InitForm(moduleRecord(101));
        QStringList body(17);
        body[0] = "SELECT T1.K, T1.N FROM T1";
        body[3] = key;
        body[5] = "T1.T = 1";
        f.SetBodyParam(body);
    }
    static QString keys(const TFrm_Base_List &f)
    {
        QStringList out;
        for (int r = 1; r <= f.AdoQry_Main->recordCount(); ++r) {
            f.AdoQry_Main->setRecNo(r);
            out << f.AdoQry_Main->fieldByName("K")->asString();
        }
        return out.join(',');
    }
};

TEST_F(Paging, ThePanelMovesBetweenPagesInKeyOrder)
{
    TFrm_Base_List f;
    configure(f, "K");
    f.Paging = true;
    f.PageSize = 3;
    f.OpenList();
    struct Step {
        const char *name;
        QPushButton *button; // null: refresh
        const char *keys;
        const char *label;
        bool back, on; // first/prior and next/last enabled
    };
    const Step steps[] = {
        {"opened", nullptr, "K01,K02,K03", "第1页/共3页", false, true},
        {"next", f.btn_NextPage, "K04,K06,K07", "第2页/共3页", true, true},
        {"last", f.btn_LastPage, "K08", "第3页/共3页", true, false},
        {"prior", f.btn_PriorPage, "K04,K06,K07", "第2页/共3页", true, true},
        {"refresh keeps the page", nullptr, "K04,K06,K07", "第2页/共3页", true, true},
        {"first", f.btn_FirstPage, "K01,K02,K03", "第1页/共3页", false, true},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        if (s.button)
            QTest::mouseClick(s.button, Qt::LeftButton);
        else if (QString(s.name) != "opened")
            f.Act_Refresh->trigger();
        EXPECT_EQ(keys(f), s.keys);
        EXPECT_FALSE(f.PagePanel->isHidden());
        EXPECT_EQ(f.Lab_Page->text(), QString::fromUtf8(s.label));
        EXPECT_EQ(f.btn_FirstPage->isEnabled(), s.back);
        EXPECT_EQ(f.btn_PriorPage->isEnabled(), s.back);
        EXPECT_EQ(f.btn_NextPage->isEnabled(), s.on);
        EXPECT_EQ(f.btn_LastPage->isEnabled(), s.on);
    }
    EXPECT_EQ(f.RecordTotal, 7);

    // Rows gone meanwhile: a refresh on the last page lands on the new last one.
    f.GotoPage(3);
    db->run("DELETE FROM T1 WHERE K IN ('K07','K08')");
    f.Act_Refresh->trigger();
    EXPECT_EQ(keys(f), "K04,K06");
    EXPECT_EQ(f.Lab_Page->text(), QStringLiteral("第2页/共2页"));
    // No rows at all: one empty page.
    db->run("DELETE FROM T1");
    f.Act_Refresh->trigger();
    EXPECT_EQ(f.AdoQry_Main->recordCount(), 0);
    EXPECT_EQ(f.Lab_Page->text(), QStringLiteral("第1页/共1页"));
    EXPECT_FALSE(f.btn_NextPage->isEnabled());
}

TEST_F(Paging, WithoutPagingTheWholeResultLoads)
{
    struct Case {
        const char *name;
        bool report;
        bool paging;
        int pageSize;
        const char *key;
        bool panelEnabled;
        int rows;
        bool panelShown;
    };
    const Case cases[] = {
        {"default list", false, false, 50, "K", true, 7, false},
        {"report with page size 0", true, true, 0, "K", true, 7, false},
        {"in-grid list with the flag cleared", false, false, 3, "K", true, 7, false},
        {"no key field", false, true, 3, "", true, 7, false},
        {"panel hidden and disabled", true, true, 3, "K", false, 3, false},
        {"qualified key field", false, true, 3, "T1.K", true, 3, true},
        {"page larger than the result", false, true, 50, "K", true, 7, true},
        {"page as large as the result", false, true, 7, "K", true, 7, true},
        {"page one row short of the result", false, true, 6, "K", true, 6, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TFrm_Base_List> f;
        if (c.report)
            f = std::make_unique<TFrm_Base_Qry>();
        else
            f = std::make_unique<TFrm_Base_Inner>();
        configure(*f, c.key);
        f->Paging = c.paging;
        f->PageSize = c.pageSize;
        if (!c.panelEnabled) {
            f->PagePanel->hide();
            f->PagePanel->setEnabled(false);
        }
        f->OpenList();
        EXPECT_EQ(f->AdoQry_Main->recordCount(), c.rows);
        EXPECT_EQ(!f->PagePanel->isHidden(), c.panelShown);
        if (f->pagingActive()) {
            EXPECT_EQ(keys(*f).left(3), "K01") << "a page is in key order";
            EXPECT_EQ(f->RecordTotal, 7);
            EXPECT_EQ(f->PageCount, c.pageSize >= 7 ? 1 : (7 + c.pageSize - 1) / c.pageSize);
        }
    }
}

} // namespace
