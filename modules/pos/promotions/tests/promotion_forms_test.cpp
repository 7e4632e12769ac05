// The promotion forms driven as a user drives them, against the engine: the
// list, the scheme editor and its two choosers.
#include "modules/pos/promotions/promotion_forms.h"
#include "modules/pos/tests/pos_form_test.h"

#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/support/delphi_color.h"
#include "tests/support/form_testing/recording_access.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace tovix::basekit;
using namespace tovix::pos;
using tovix::testing::locateRow;
using tovix::testing::typeCell;
using tovix::testing::typeText;

namespace {

class PromotionForms : public tovix::pos::testing::PosFormTest {
protected:
    void SetUp() override
    {
        PosFormTest::SetUp();
        db->run("INSERT INTO D1004 (CLASS_ID, CLASS_NAME) VALUES ('02','零食')");
        driver = std::make_unique<ScopedModalDriver>([this](TFrm_Base &f) {
            activate(&f);
            settle();
            if (auto *e = dynamic_cast<TV704_1 *>(&f); e && onEditor)
                onEditor(*e);
            else if (auto *i = dynamic_cast<TV704_2 *>(&f); i && onItems)
                onItems(*i);
            else if (auto *c = dynamic_cast<TV704_3 *>(&f); c && onCategories)
                onCategories(*c);
        });
    }
    void TearDown() override
    {
        driver.reset();
        PosFormTest::TearDown();
    }

    // The list, and the editor opened on a warehouse by the list's action.
    TV704 *openList() { return openHosted<TV704>(704); }
    void edit(TV704 &list, const QString &warehouse, QAction *action)
    {
        ASSERT_TRUE(locateRow(*list.AdoQry_Main, "ck_id", warehouse));
        action->trigger();
        settle();
    }
    // A scheme saved once for the warehouse (the choosers' gate open).
    void seedScheme(const QString &warehouse)
    {
        PromotionScheme s;
        for (PromotionSlot &slot : s)
            slot.bdate = slot.edate = tovix::now();
        s[1].active = true;
        s[2].priority = 2;
        s[3].priority = 3;
        db->run(schemeSaveSql(warehouse, s));
    }
    void click(QAbstractButton *b)
    {
        ASSERT_TRUE(b);
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
    }
    bool noticeShown(const QString &text, int kind) const
    {
        for (const auto &m : sink->messages())
            if (m.text == text && m.kind == kind)
                return true;
        return false;
    }
    void doubleClickFirstRow(tovix::widgets::TDBGridEh *grid)
    {
        QTableView *view = grid->view();
        const QRect r = view->visualRect(view->model()->index(0, 1));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, r.center());
        settle();
    }

    std::function<void(TV704_1 &)> onEditor;
    std::function<void(TV704_2 &)> onItems;
    std::function<void(TV704_3 &)> onCategories;
    std::unique_ptr<ScopedModalDriver> driver;
};

TEST_F(PromotionForms, ANewSchemeIsSavedOnceItsPrioritiesDiffer)
{
    TV704 *list = openList();
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->Act_Add->isVisible());
    EXPECT_FALSE(list->Act_Delete->isVisible());
    bool shown = false;
    onEditor = [&](TV704_1 &e) {
        shown = true;
        for (const auto &c : e.Slots)
            EXPECT_FALSE(c.T->isChecked());
        for (int slot : {1, 2, 3})
            EXPECT_EQ(e.Slots[size_t(slot)].CMB->currentText(), "1");
        EXPECT_TRUE(e.Slots[1].T->isVisible());
        EXPECT_FALSE(e.Slots[5].T->isVisible());
        EXPECT_FALSE(e.btn_ok->isEnabled());

        // The choosers wait for the first save.
        click(e.Slots[1].button);
        EXPECT_EQ(sink->lastText(), kChooserGate);

        click(e.Slots[1].T);
        EXPECT_TRUE(e.btn_ok->isEnabled());
        click(e.btn_ok);
        EXPECT_EQ(sink->lastText(), kPriorityRefusal);
        EXPECT_EQ(db->count("SELECT COUNT(*) FROM D704"), 0);

        QTest::keyClick(e.Slots[2].CMB, Qt::Key_Down);
        QTest::keyClick(e.Slots[3].CMB, Qt::Key_Down);
        QTest::keyClick(e.Slots[3].CMB, Qt::Key_Down);
        EXPECT_EQ(e.Slots[2].CMB->currentText(), "2");
        EXPECT_EQ(e.Slots[3].CMB->currentText(), "3");
        QTest::keyClick(e.Slots[3].CMB, Qt::Key_F2);
        settle();
        EXPECT_EQ(sink->lastText(), kSchemeSaved);
        EXPECT_FALSE(e.btn_ok->isEnabled());
        EXPECT_TRUE(e.isModalShowing() || e.isVisible());
    };
    edit(*list, "10", list->Act_Edit);
    EXPECT_TRUE(shown);
    EXPECT_EQ(db->table("SELECT I, FINDEX, T FROM D704 WHERE CK_ID='10' AND I<4 ORDER BY I"),
              "0:0:false 1:1:true 2:2:false 3:3:false");
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM D704 WHERE CK_ID='10'"), kPromotionSlots);
    EXPECT_EQ(db->value("SELECT CONVERT(char(19), CS_DATE, 120) FROM D1007 WHERE CK_ID='10'"),
              tovix::now().toString("yyyy-MM-dd HH:mm:ss"));
}

TEST_F(PromotionForms, PriorityBoxesAndSlot3sEditorsAloneDoNotEnableSaving)
{
    TV704 *list = openList();
    ASSERT_TRUE(list);
    onEditor = [&](TV704_1 &e) {
        QTest::keyClick(e.Slots[1].CMB, Qt::Key_Down);
        e.Slots[3].bdate->setDateTime(e.Slots[3].bdate->dateTime().addDays(-1));
        settle();
        EXPECT_FALSE(e.btn_ok->isEnabled());
        e.Slots[2].edate->setDateTime(e.Slots[2].edate->dateTime().addDays(3));
        EXPECT_TRUE(e.btn_ok->isEnabled());
    };
    edit(*list, "10", list->Act_Edit);
}

TEST_F(PromotionForms, HiddenSlotsAndDatesSurviveASave)
{
    seedScheme("10");
    db->run("UPDATE D704 SET BDATE='2024-03-01 10:30:00', EDATE='2024-03-05 10:30:00' WHERE CK_ID='10' AND I=2;"
            "UPDATE D704 SET BDATE='2024-03-01 08:15:00', EDATE='2024-03-05 21:45:30', FA='周末', F1=50 "
            " WHERE CK_ID='10' AND I=3;"
            "UPDATE D704 SET T=1, FA='赠品''A', CLA=2, CLAZK=1, F1=NULL, F2=3.5, F3=NULL, BDATE='2024-02-01',"
            " EDATE='2024-02-09' WHERE CK_ID='10' AND I=6");
    const QString hidden = "SELECT I, T, FA, CLA, CLAZK, F2, CONVERT(char(19), BDATE, 120), CONVERT(char(19), EDATE, 120) "
                           "FROM D704 WHERE CK_ID='10' AND I IN (0,4,6,10) ORDER BY I";
    const QString before = db->table(hidden);
    TV704 *list = openList();
    ASSERT_TRUE(list);
    onEditor = [&](TV704_1 &e) {
        EXPECT_EQ(e.Slots[3].FAList->currentText(), "周末");
        EXPECT_EQ(e.Slots[3].F1->text(), "50");
        click(e.Slots[1].T);
        click(e.btn_ok);
        EXPECT_EQ(sink->lastText(), kSchemeSaved);
    };
    edit(*list, "10", list->Act_Edit);
    EXPECT_EQ(db->table(hidden), before);
    EXPECT_EQ(db->table("SELECT I, T, F1, F3 FROM D704 WHERE CK_ID='10' AND I IN (1,6) ORDER BY I"),
              "1:false:0:0 6:true:0:0");
    EXPECT_EQ(db->table("SELECT I, FA, F1, CONVERT(char(19), BDATE, 120), CONVERT(char(19), EDATE, 120) FROM D704 "
                        "WHERE CK_ID='10' AND I IN (2,3) ORDER BY I"),
              "2::0:2024-03-01 00:00:00:2024-03-05 00:00:00 3:周末:50:2024-03-01 08:15:00:2024-03-05 21:45:30");
}

TEST_F(PromotionForms, ClearAllAsksThenEmptiesTheWarehouseAndCloses)
{
    seedScheme("10");
    seedScheme("20");
    db->run("UPDATE D1007 SET CS_DATE='2024-01-01 08:00:00';"
            "INSERT INTO D704A (I, ADW, CK_ID, WL_ID, SJT, VIPSJT) VALUES (1,1,'10','A1',1,1), (1,1,'20','A1',1,1);"
            "INSERT INTO D704B VALUES ('01','10',0.5,0.5), ('01','20',0.5,0.5)");
    const QString rows = "SELECT CK_ID, COUNT(*) FROM (SELECT CK_ID FROM D704 UNION ALL SELECT CK_ID FROM D704A "
                         "UNION ALL SELECT CK_ID FROM D704B) r GROUP BY CK_ID ORDER BY CK_ID";
    TV704 *list = openList();
    ASSERT_TRUE(list);
    for (const char *answer : {"n", "y"}) {
        SCOPED_TRACE(answer);
        int result = -1;
        onEditor = [&](TV704_1 &e) {
            sink->answer(answer);
            click(e.bsSkinButton1);
            EXPECT_EQ(sink->lastText(), kClearAllQuestion);
            result = e.ModalResult();
        };
        edit(*list, "10", list->Act_Edit);
        if (QLatin1String(answer) == QLatin1String("n")) {
            EXPECT_NE(result, mrOk);
            EXPECT_EQ(db->table(rows), "10:13 20:13");
        } else {
            EXPECT_EQ(result, mrOk);
            EXPECT_EQ(db->table(rows), "20:13");
        }
    }
    EXPECT_EQ(db->value("SELECT CONVERT(char(19), CS_DATE, 120) FROM D1007 WHERE CK_ID='10'"), "2024-01-01 08:00:00");
}

TEST_F(PromotionForms, AReadOnlyWarehouseIsViewedNotEdited)
{
    tovix::basekit::U_glo().G_CHKCK = true;
    seedScheme("20");
    TV704 *list = openList();
    ASSERT_TRUE(list);
    int editors = 0;
    onEditor = [&](TV704_1 &e) {
        ++editors;
        EXPECT_TRUE(e.Slots[1].T->isChecked());
        EXPECT_FALSE(e.Slots[1].T->isEnabled());
        EXPECT_FALSE(e.Slots[1].CMB->isEnabled());
        EXPECT_FALSE(e.bsSkinButton1->isEnabled());
        click(e.Slots[1].T);
        EXPECT_FALSE(e.btn_ok->isEnabled());
        // The chooser opens read-only.
        bool chooser = false;
        onItems = [&](TV704_2 &c) {
            chooser = true;
            EXPECT_TRUE(c.GRID2->ReadOnly());
            EXPECT_FALSE(c.N1->isEnabled());
        };
        click(e.Slots[1].button);
        EXPECT_TRUE(chooser);
    };
    edit(*list, "20", list->Act_Edit);
    EXPECT_EQ(sink->lastText(), kNoWriteRight);
    EXPECT_EQ(editors, 0);
    edit(*list, "20", list->Act_ReadOnly);
    EXPECT_EQ(editors, 1);
}

// A batch the server refuses: shown as a failure, no success, the form stays
// open and the rows stay as they were.
TEST_F(PromotionForms, AFailedSaveSaysSoAndChangesNothing)
{
    seedScheme("10");
    db->run("INSERT INTO D704A (I, ADW, CK_ID, WL_ID, SJT, VIPSJT) VALUES (1,1,'10','A1',2,2);"
            "INSERT INTO D704B VALUES ('01','10',0.5,0.5); UPDATE D1007 SET CS_DATE='2024-01-01 08:00:00'");
    auto snapshot = [&] {
        return db->table("SELECT * FROM D704 ORDER BY I") + "|" + db->table("SELECT * FROM D704A") + "|" +
               db->table("SELECT * FROM D704B") + "|" + db->table("SELECT CK_ID, CS_DATE FROM D1007 ORDER BY CK_ID");
    };
    const QString before = snapshot();
    const QString refusal = QStringLiteral("模拟: 服务器拒绝");
    struct Case {
        const char *name;
        std::function<void(TV704_1 &)> act; // leaves what stays open in stayedOpen
    };
    bool stayedOpen = false;
    const Case cases[] = {
        {"scheme", [&](TV704_1 &e) {
             click(e.Slots[2].T);
             click(e.btn_ok);
             stayedOpen = e.btn_ok->isEnabled() && e.ModalResult() == mrNone;
         }},
        {"items", [&](TV704_1 &e) {
             onItems = [&](TV704_2 &c) {
                 ASSERT_TRUE(typeCell(c.GRID2, "SJT", "1.5"));
                 click(c.btn_ok);
                 stayedOpen = c.ModalResult() == mrNone && c.CDS2->recordCount() == 1;
             };
             click(e.Slots[1].button);
         }},
        {"categories", [&](TV704_1 &e) {
             onCategories = [&](TV704_3 &c) {
                 ASSERT_TRUE(typeCell(c.GRID2, "SJT", "0.6"));
                 click(c.btn_ok);
                 stayedOpen = c.ModalResult() == mrNone && c.CDS2->recordCount() == 1;
             };
             click(e.Slots[3].button);
         }},
        {"clear all", [&](TV704_1 &e) {
             sink->answer("y");
             click(e.bsSkinButton1);
             stayedOpen = e.ModalResult() == mrNone;
         }},
    };
    TV704 *list = openList();
    ASSERT_TRUE(list);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sink->clear();
        stayedOpen = false;
        onEditor = [&](TV704_1 &e) {
            calls->failWith = refusal;
            c.act(e);
            calls->failWith.clear();
        };
        edit(*list, "10", list->Act_Edit);
        EXPECT_TRUE(stayedOpen);
        EXPECT_TRUE(noticeShown(refusal, MsgFailure));
        EXPECT_FALSE(noticeShown(kSchemeSaved, MsgNotice));
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(PromotionForms, TheItemChooserAddsSearchedUnitsAndSavesTheirPrices)
{
    seedScheme("10");
    db->clock().set(QDateTime(QDate(2024, 5, 6), QTime(14, 30)));
    db->run("INSERT INTO D704A (I, ADW, CK_ID, WL_ID, SJT, VIPSJT) VALUES (1,3,'20','A2',9,9), (2,3,'10','A2',0.9,0.9)");
    TV704 *list = openList();
    ASSERT_TRUE(list);
    int round = 0;
    onEditor = [&](TV704_1 &e) { click(e.Slots[1].button); };
    onItems = [&](TV704_2 &c) {
        ++round;
        if (round == 1) {
            // Only this warehouse's rows of the slot; none yet.
            EXPECT_EQ(c.CDS2->recordCount(), 0);
            EXPECT_EQ(c.bdate->dateTime(), QDateTime(QDate(2024, 5, 6), QTime(0, 0)));
            // The current row of a search list stands out, by whether the grid has the focus.
            typeText(c.Edit1, "690");
            ASSERT_GE(c.CDS1->recordCount(), 2);
            c.CDS1->first();
            using tovix::widgets::delphiColor;
            EXPECT_EQ(c.GRID1->cellParams(0, 1, false, false).background, delphiColor(0x80FFFF));
            EXPECT_EQ(c.GRID1->cellParams(1, 1, false, false).background, delphiColor(0xFFFFFF));
            c.GRID1->view()->setFocus();
            settle();
            EXPECT_EQ(c.GRID1->cellParams(0, 1, false, false).background, delphiColor(0xC08080));
            EXPECT_EQ(c.GRID1->cellParams(0, 1, false, false).fontColor, delphiColor(0xFFFFFF));
            typeText(c.Edit1, "6901");
            ASSERT_EQ(c.CDS1->recordCount(), 1);
            doubleClickFirstRow(c.GRID1);
            EXPECT_TRUE(c.CDS1->isEmpty());
            ASSERT_EQ(c.CDS2->recordCount(), 1);
            EXPECT_EQ(c.CDS2->fieldByName("EDATE")->asDateTime(), QDateTime(QDate(2024, 5, 6), QTime(0, 0)));
            // The columns before the prices are not typed in: the cursor goes on to SJT.
            c.GRID2->setSelectedIndex(1);
            settle();
            EXPECT_EQ(c.GRID2->column(c.GRID2->SelectedIndex())->FieldName, "SJT");
            // No walk-in price: refused, nothing written.
            click(c.btn_ok);
            EXPECT_EQ(sink->lastText(), QStringLiteral("商品【A1】的促销零售价不能为空!"));
            EXPECT_EQ(c.ModalResult(), mrNone);
            EXPECT_EQ(db->count("SELECT COUNT(*) FROM D704A WHERE CK_ID='10' AND I=1"), 0);
            // The same item in a second unit is refused too.
            typeText(c.Edit1, "6902");
            doubleClickFirstRow(c.GRID1);
            ASSERT_EQ(c.CDS2->recordCount(), 2);
            ASSERT_TRUE(locateRow(*c.CDS2, "ADW", "1"));
            ASSERT_TRUE(typeCell(c.GRID2, "SJT", "2.5"));
            ASSERT_TRUE(locateRow(*c.CDS2, "ADW", "2"));
            ASSERT_TRUE(typeCell(c.GRID2, "SJT", "30"));
            sink->clear();
            click(c.btn_ok);
            EXPECT_FALSE(sink->messages().empty());
            EXPECT_EQ(c.ModalResult(), mrNone);
            EXPECT_EQ(db->count("SELECT COUNT(*) FROM D704A WHERE CK_ID='10' AND I=1"), 0);
            // Without the second unit it saves; the member price takes the walk-in one.
            c.GRID2->setFocus();
            c.N1->trigger();
            settle();
            click(c.btn_ok);
            EXPECT_EQ(c.ModalResult(), mrOk);
        } else {
            EXPECT_EQ(c.CDS2->recordCount(), 1);
            EXPECT_EQ(c.CDS2->fieldByName("WL_ID")->asString(), "A1");
        }
    };
    edit(*list, "10", list->Act_Edit);
    EXPECT_EQ(db->table("SELECT I, ADW, CK_ID, WL_ID, SJT, VIPSJT, CONVERT(char(19), BDATE, 120) FROM D704A "
                        "ORDER BY CK_ID, I"),
              "1:1:10:A1:2.5:2.5:2024-05-06 00:00:00 2:3:10:A2:0.9:0.9:null 1:3:20:A2:9:9:null");
    // Opened again: the saved row is the chosen list.
    edit(*list, "10", list->Act_Edit);
    EXPECT_EQ(round, 2);
}

TEST_F(PromotionForms, TheCategoryChooserTakesDiscountsAboveZeroUpToOne)
{
    seedScheme("10");
    TV704 *list = openList();
    ASSERT_TRUE(list);
    struct Case {
        const char *sjt, *vipsjt;
        bool saved;
        const char *stored; // D704B of "10"
    };
    const Case cases[] = {
        {"1", "", true, "02:1:1"},       {"0.85", "0.8", true, "02:0.85:0.8"}, {"0", "", false, ""},
        {"", "0.9", false, ""},          {"1.01", "", false, ""},              {"0.9", "1.01", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.sjt) + "/" + c.vipsjt);
        db->run("DELETE FROM D704B; INSERT INTO D704B VALUES ('01','10',0.7,0.6)");
        int result = -1;
        onEditor = [&](TV704_1 &e) { click(e.Slots[3].button); };
        onCategories = [&](TV704_3 &c3) {
            ASSERT_EQ(c3.CDS2->recordCount(), 1);
            ASSERT_TRUE(locateRow(*c3.CDS1, "CLASS_ID", "02"));
            click(c3.Btn_Select);
            ASSERT_TRUE(locateRow(*c3.CDS2, "CLASS_ID", "02"));
            // Moved without default discounts: what is not typed stays empty.
            for (const auto &[field, text] : {std::pair{"SJT", c.sjt}, std::pair{"VIPSJT", c.vipsjt}})
                if (*text) {
                    ASSERT_TRUE(typeCell(c3.GRID2, field, text));
                }
            click(c3.btn_ok);
            result = c3.ModalResult();
            if (!c.saved) {
                EXPECT_EQ(sink->lastText(), kDiscountRefusal);
                EXPECT_EQ(c3.CDS2->fieldByName("CLASS_ID")->asString(), "02");
            }
        };
        edit(*list, "10", list->Act_Edit);
        EXPECT_EQ(result == mrOk, c.saved);
        EXPECT_EQ(db->table("SELECT CLASS_ID, SJT, VIPSJT FROM D704B WHERE CK_ID='10' AND CLASS_ID='02'"), c.stored);
        EXPECT_EQ(db->table("SELECT CLASS_ID, SJT, VIPSJT FROM D704B WHERE CK_ID='10' AND CLASS_ID='01'"),
                  "01:0.7:0.6");
    }
}

TEST_F(PromotionForms, AllToTheRightTakesEachCategorysOwnValues)
{
    seedScheme("10");
    db->run("INSERT INTO D704B VALUES ('01','10',0.7,0.6)");
    TV704 *list = openList();
    ASSERT_TRUE(list);
    onEditor = [&](TV704_1 &e) { click(e.Slots[3].button); };
    onCategories = [&](TV704_3 &c) {
        click(c.Button1); // "01" back to the left with its values
        EXPECT_TRUE(c.CDS2->isEmpty());
        typeText(c.LS, "0.5");
        click(c.Button4);
        ASSERT_TRUE(locateRow(*c.CDS2, "CLASS_ID", "01"));
        EXPECT_DOUBLE_EQ(c.CDS2->fieldByName("SJT")->asFloat(), 0.7);
        ASSERT_TRUE(locateRow(*c.CDS2, "CLASS_ID", "02"));
        EXPECT_TRUE(c.CDS2->fieldByName("SJT")->isNull());
        EXPECT_TRUE(c.CDS1->isEmpty());
        click(c.Button5);
        EXPECT_TRUE(c.CDS2->isEmpty());
    };
    edit(*list, "10", list->Act_Edit);
}

} // namespace
