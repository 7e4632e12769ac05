// The POS documents as a user meets them: 719 and 718 opened through
// ProcDLL7, their filters, the read-only views, the bill delete with its
// question and its refusals, the zero cells of the bill list.
#include "modules/documents/document_steps.h"
#include "modules/pos/bills/bill_forms.h"
#include "modules/pos/bills/zero_cells.h"
#include "modules/pos/tests/pos_form_test.h"
#include "platform/basekit/forms/lookup_kinds.h"
#include "platform/core/clock.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/grid/grid_column.h"
#include "platform/widgets/lookup_edits/base_link.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "platform/widgets/support/delphi_color.h"
#include "tests/support/form_testing/document_form_test.h"

#include <QAbstractItemView>
#include <QAction>
#include <QLabel>

using namespace tovix::basekit;
using namespace tovix::pos;
using tovix::documents::DocumentFilter;
using tovix::testing::locateRow;

namespace {

QString rowsOf(tovix::data::ClientDataSet &ds, const char *field)
{
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.fieldByName(QLatin1String(field))->asString();
    out.sort();
    return out.join(u' ');
}

class PosBills : public tovix::testing::DocumentFormTest<&ProcDLL7, TV719_1> {
protected:
    void SetUp() override
    {
        DocumentFormTest::SetUp();
        tovix::pos::testing::seedPosBasics(*db);
        const QString today = tovix::today().toString("yyyy-MM-dd");
        // B1 a member sale (12 points, 30 of stored value, nothing written
        // off), B2 a stored-value top-up of 100, B3 a closed bill, B4 an
        // older bill of terminal 003.
        db->run(QString("INSERT INTO D712 (NOID, CK_ID, ZD_ID, CLASSID, VIPID, VIPF, YW_ID, BDATE, USER_ID, S1, S2, S4, "
                        "S6, M, T) VALUES"
                        " ('B1','10','001','1','V001',12,'P1','%1 09:30:00','U1',30,0,30,0,0,0),"
                        " ('B2','10','002','2','V001',0,NULL,'%1 11:00:00','U2',100,0,0,100,1,0),"
                        " ('B3','10','001','1',NULL,0,NULL,'%1 12:00:00','U1',6,0,0,6,0,1),"
                        " ('B4','20','003','1',NULL,0,NULL,'%2 08:00:00','U1',2.5,0,0,2.5,0,0);"
                        "INSERT INTO D712A (NOID, WL_ID, ADW, CK_ID, SL, ODJ, DJ, MONEY, ZK, I) VALUES"
                        " ('B1','A1',1,'10',2,3.2,3,6,1,1), ('B1','A3',NULL,NULL,1,24,24,24,1,0),"
                        " ('B2','000',NULL,NULL,1,100,100,100,1,0), ('B3','A2',3,'10',2,3,3,6,1,0),"
                        " ('B4','A2',3,'20',1,2.5,2.5,2.5,1,0);")
                    .arg(today, tovix::today().addDays(-3).toString("yyyy-MM-dd")));
        driveModals();
    }
};

TEST_F(PosBills, TheBillListShowsBillsAndOpensOneInItsView)
{
    auto *list = openHosted<TV719>(719);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->windowTitle(), "POS销售单");
    EXPECT_EQ(rowsOf(*list->AdoQry_Main, "NOID"), "B1 B2 B3 B4");
    // Bills are written by the tills: nothing is added, copied or edited here.
    for (QAction *a : {list->Act_Add, list->Act_CopyAdd, list->Act_Edit})
        EXPECT_FALSE(a->isVisible() || a->isEnabled());
    EXPECT_TRUE(list->Act_ReadOnly->isVisible());
    EXPECT_TRUE(list->Act_Delete->isVisible());

    // Zero amounts are drawn empty, on $E2D0C9 when selected.
    ASSERT_TRUE(locateRow(*list->AdoQry_Main, "NOID", "B1"));
    const int row = list->AdoQry_Main->recNo() - 1;
    const int s1 = list->DBGridEh->findColumn("S1")->Index(), s2 = list->DBGridEh->findColumn("S2")->Index();
    EXPECT_EQ(list->DBGridEh->cellText(row, s2), "");
    EXPECT_FALSE(list->DBGridEh->cellText(row, s1).isEmpty());
    EXPECT_EQ(list->DBGridEh->cellParams(row, s2, true, true).background, tovix::widgets::delphiColor(0xE2D0C9));
    EXPECT_NE(list->DBGridEh->cellParams(row, s1, true, true).background, tovix::widgets::delphiColor(0xE2D0C9));

    QStringList heads;
    QString lines, mode, promotions;
    onEditor = [&](TV719_1 &v) {
        mode = v.EntryMode;
        for (QLabel *l : v.ViewHeads)
            heads << l->text();
        lines = rowsOf(*v.AdoQry_Main, "WL_ID");
        locateRow(*v.AdoQry_Main, "WL_ID", "A1");
        promotions = v.AdoQry_Main->fieldByName("FNAME")->asString();
        v.Act_Quit->trigger();
    };
    list->Act_ReadOnly->trigger();
    EXPECT_EQ(mode, "ReadOnly");
    // A line without a unit shows beside the line with one.
    EXPECT_EQ(lines, "A1 A3");
    EXPECT_EQ(promotions, "特价");
    ASSERT_EQ(heads.size(), 16);
    EXPECT_EQ(heads[0], "B1");
    EXPECT_EQ(heads[1], "前台一号 001");
    EXPECT_EQ(heads[2], tovix::today().toString("yyyy-MM-dd") + " 09:30:00");
    EXPECT_EQ(heads[3], "总店 10");
    EXPECT_EQ(heads[4], "V001");
    EXPECT_EQ(heads[6], "王收银 U1");
    EXPECT_EQ(heads[7], "早班");
    EXPECT_EQ(heads[8], "赵营业");
}

TEST_F(PosBills, DeletingABillGivesItsMemberBackWhatItTook)
{
    auto *list = openHosted<TV719>(719);
    ASSERT_TRUE(list);

    // A closed bill is refused before anything is asked.
    ASSERT_TRUE(locateRow(*list->AdoQry_Main, "NOID", "B3"));
    sink->clear();
    list->Act_Delete->trigger();
    ASSERT_EQ(sink->messages().size(), 1u);
    EXPECT_EQ(sink->lastText(), "该销售单已日结,不能删除!");
    EXPECT_EQ(sink->messages().back().kind, MsgNotice);

    // The member sale: asked, answered yes, the points and stored value back.
    ASSERT_TRUE(locateRow(*list->AdoQry_Main, "NOID", "B1"));
    sink->clear();
    sink->answer("y");
    list->Act_Delete->trigger();
    EXPECT_EQ(sink->messages().front().kind, MsgQuestion);
    EXPECT_EQ(db->table("SELECT VIPF, VIPM FROM D702 WHERE VIPID='V001'"), "88:80");
    EXPECT_EQ(db->table("SELECT NOID FROM D712 ORDER BY NOID"), "B2 B3 B4");
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM D712A WHERE NOID='B1'"), 0);
    EXPECT_EQ(rowsOf(*list->AdoQry_Main, "NOID"), "B2 B3 B4");

    // The top-up of 100 while the member holds 80: refused, nothing asked.
    ASSERT_TRUE(locateRow(*list->AdoQry_Main, "NOID", "B2"));
    sink->clear();
    list->Act_Delete->trigger();
    ASSERT_EQ(sink->messages().size(), 1u);
    EXPECT_EQ(sink->lastText(), "本单为储值单，删除本单将造成帐户负数，本次删除不成功!");
    EXPECT_EQ(db->table("SELECT NOID FROM D712 ORDER BY NOID"), "B2 B3 B4");
}

// Selected bills of different kinds, each reversed by its own row: the
// top-up's amount, the plain bill nothing.
TEST_F(PosBills, SelectedBillsAreEachReversedTheirOwnWay)
{
    db->run("UPDATE D702 SET VIPM=150 WHERE VIPID='V001'");
    auto *list = openHosted<TV719>(719);
    ASSERT_TRUE(list);
    activate(list);
    QAbstractItemView *view = list->DBGridEh->view();
    for (const char *noid : {"B1", "B2", "B4"}) {
        ASSERT_TRUE(locateRow(*list->AdoQry_Main, "NOID", noid));
        const QModelIndex at = view->model()->index(list->AdoQry_Main->recNo() - 1, 0);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, view->visualRect(at).center());
    }
    ASSERT_EQ(list->DBGridEh->selectedRecNos().size(), 3u);
    sink->answer("y");
    list->Act_Delete->trigger();
    EXPECT_EQ(db->table("SELECT NOID FROM D712 ORDER BY NOID"), "B3");
    // 150 + 30 (the sale's stored value) - 100 (the top-up); 100 - 12 points.
    EXPECT_EQ(db->table("SELECT VIPF, VIPM FROM D702 WHERE VIPID='V001'"), "88:80");
}

TEST_F(PosBills, TheCloseDocumentsListAndView)
{
    db->run(QString("INSERT INTO D713 (NOID, CK_ID, BDATE, USER_ID, NOTE) VALUES ('10000-10','10','%1 20:00','TEST',"
                    "'日结'), ('10000-20','20','%1 20:00','TEST',NULL);"
                    "INSERT INTO D713A (NOID, WL_ID, ADW, CK_ID, SL, DJ, SJ, MONEY, SMONEY, ODJ) VALUES"
                    " ('10000-10','A1',1,'10',14,2,3.1,28,43.4,3.2), ('10000-10','A2',3,'10',2,1.5,3,3,6,2.5);")
                .arg(tovix::today().toString("yyyy-MM-dd")));
    QStringList heads;
    QString lines;
    auto *list = openHosted<TV718>(718);
    ASSERT_TRUE(list);
    EXPECT_EQ(rowsOf(*list->AdoQry_Main, "NOID"), "10000-10 10000-20");
    EXPECT_FALSE(list->Act_Add->isVisible());
    ASSERT_TRUE(locateRow(*list->AdoQry_Main, "NOID", "10000-10"));
    driver.reset();
    ScopedModalDriver view([&](TFrm_Base &f) {
        auto *v = qobject_cast<TV718_1 *>(&f);
        ASSERT_TRUE(v);
        for (QLabel *l : v->ViewHeads)
            heads << l->text();
        lines = rowsOf(*v->AdoQry_Main, "WL_ID");
        EXPECT_EQ(v->DBGridEh->footerSum(v->DBGridEh->findColumn("SL")->Index(), 0), 16.0);
        v->Act_Quit->trigger();
    });
    list->Act_ReadOnly->trigger();
    EXPECT_EQ(heads, QStringList({"10000-10", tovix::today().toString("yyyy-MM-dd"), "总店 10", "TEST TEST", "日结"}))
        << heads.join('|').toStdString();
    EXPECT_EQ(lines, "A1 A2");
}

// The filters of 718 and 719 against the engine: one day, the number
// range, the warehouse.
TEST_F(PosBills, TheDocumentFiltersNarrowTheLists)
{
    const QDate today = tovix::today();
    struct Case {
        const tovix::documents::DocumentDescriptor *list;
        QDate from, to;
        QString warehouse, fromNumber, toNumber;
        QString rows, caption;
    } cases[] = {
        {&posBills(), today, today, "", "", "", "B1 B2 B3", "(1天)"},
        {&posBills(), today.addDays(-3), today.addDays(-3), "", "", "", "B4", ""},
        {&posBills(), today.addDays(-30), today, "20", "", "", "B4", "  ●仓  库=20"},
        {&posBills(), today.addDays(-30), today, "", "B2", "B3", "B2 B3", "  ●销售单号：B2 至 B3"},
        {&posBills(), today.addDays(-30), today, "10", "B2", "", "B2 B3", ""},
        {&closeDocuments(), today, today, "", "", "", "10000-10", ""},
        {&closeDocuments(), today.addDays(-1), today.addDays(-1), "", "", "", "", ""},
        {&closeDocuments(), today, today, "20", "", "", "", "  ●仓库编号：20"},
    };
    db->run(QString("INSERT INTO D713 (NOID, CK_ID, BDATE, USER_ID) VALUES ('10000-10','10','%1 23:59:59','TEST')")
                .arg(today.toString("yyyy-MM-dd")));
    for (const Case &c : cases) {
        SCOPED_TRACE((c.rows + "|" + c.caption).toStdString());
        const FilterOutcome out =
            filterCondition(tovix::documents::documentFilter(*c.list),
                            {.from = c.from,
                             .to = c.to,
                             .texts = {{"CK_ID", c.warehouse}, {"Edit1", c.fromNumber}, {"Edit2", c.toNumber}}});
        ASSERT_TRUE(out.ok());
        EXPECT_TRUE(out.description.contains(c.caption)) << out.description.toStdString();
        QStringList got;
        for (const auto &row :
             db->rows(tovix::documents::listHeadQuery(c.list->list, false, "TEST") + " WHERE " + out.condition).rows)
            got << row[0].toString();
        got.sort();
        EXPECT_EQ(got.join(u' '), c.rows);
    }
}

TEST_F(PosBills, AReversedRangeIsRefusedAndTheFilterStaysOpen)
{
    auto *list = openHosted<TV719>(719);
    ASSERT_TRUE(list);
    bool stayed = false;
    sink->clear();
    onFilter = [&](DocumentFilter &f) {
        f.BDATE->setValue(tovix::today());
        f.EDATE->setValue(tovix::today().addDays(-1));
        QTest::keyClick(f.Edit1, Qt::Key_F2);
        stayed = f.isVisible();
        f.setModalResult(mrCancel);
    };
    list->Act_Filter->trigger();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(sink->lastText(), "开始日期不能大于结束日期!");
}

// With warehouse rights on, only the user's warehouses' bills are listed.
TEST_F(PosBills, WarehouseRightsNarrowTheBills)
{
    db->run("DELETE FROM sys_USER_CK WHERE CK_ID='20'");
    U_glo().G_CHKCK = true;
    auto *list = openHosted<TV719>(719);
    ASSERT_TRUE(list);
    EXPECT_EQ(rowsOf(*list->AdoQry_Main, "NOID"), "B1 B2 B3");
}

// The warehouse of the filters is chosen from the readable warehouses
// (10072) only while the choice is not fixed for reading.
TEST_F(PosBills, TheWarehouseLookupOnlyWhileTheReadingIsFree)
{
    for (bool fixed : {false, true}) {
        SCOPED_TRACE(fixed);
        U_glo().G_CKCOUNT_R = fixed;
        for (const tovix::documents::DocumentDescriptor *l : {&posBills(), &closeDocuments()}) {
            DocumentFilter f(*l);
            ASSERT_TRUE(f.CK_ID);
            EXPECT_EQ(f.CK_ID->isEnabled(), !fixed);
            EXPECT_EQ(bool(f.CKLookup), !fixed);
            EXPECT_EQ(f.CK_ID->CheckParam1, kReadableWarehouses);
        }
    }
}

TEST(ZeroCells, AZeroIsEmptyWhereTheRuleTakesItsField)
{
    using tovix::data::FieldType;
    struct Case {
        QVariant value;
        FieldType type;
        ZeroFields fields;
        bool empty;
    } cases[] = {
        {0.0, FieldType::Float, ZeroFields::Float, true},
        {0.0, FieldType::Currency, ZeroFields::Float, true},
        {QVariant(), FieldType::Float, ZeroFields::Float, false},
        {0.01, FieldType::Float, ZeroFields::Float, false},
        {0, FieldType::Integer, ZeroFields::Float, false},
        {0, FieldType::Integer, ZeroFields::Any, true},
        {0.0, FieldType::Float, ZeroFields::Any, true},
        {QVariant(), FieldType::Integer, ZeroFields::Any, false},
        {0.01, FieldType::Float, ZeroFields::Any, false},
        {QString("0"), FieldType::String, ZeroFields::Any, true},
        {QString(""), FieldType::String, ZeroFields::Any, false},
        {QString("0"), FieldType::String, ZeroFields::Float, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString() + " " + std::to_string(int(c.type)) + " " +
                     std::to_string(int(c.fields)));
        EXPECT_EQ(zeroCellEmpty(c.value, c.type, c.fields), c.empty);
    }
    EXPECT_EQ(zeroCellBackground(true, Qt::white), tovix::widgets::delphiColor(0xE2D0C9));
    EXPECT_EQ(zeroCellBackground(false, Qt::yellow), QColor(Qt::yellow));
}

} // namespace
