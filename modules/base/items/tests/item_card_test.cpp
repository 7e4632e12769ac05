// The full item card driven as a user drives it: through SetStatus as a
// purchase editor opens it, and on a list row.
#include "lookup/dialogs/sys_link.h"
#include "modules/base/items/item_cards.h"
#include "modules/base/common/item_dialogs.h"
#include "modules/base/tests/base_form_test.h"
#include "platform/basekit/u_glo.h"
#include "platform/data/client_dataset.h"
#include "platform/text/ini_file.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "platform/widgets/picture/picture_view.h"
#include "platform/sqlserver/engine.h"
#include "platform/sqltext/sql_literal.h"
#include "tests/support/fake_file_chooser.h"
#include "tests/support/result_rows.h"

#include <QAction>
#include <QCheckBox>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <functional>

using namespace tovix::base;
using namespace tovix::basekit;
using tovix::data::ClientDataSet;

using tovix::testing::typeText;
namespace {

// Fixture over the shared card-form base: every test starts with item A1, two unit rows 01 and 02
// with distinct barcodes and prices, one stock row in warehouse 0001, and a temporary folder where
// the card keeps its settings file.
class ItemCard : public tovix::base::testing::CardFormTest {
protected:
    void SetUp() override
    {
        // The base SetUp has to run first, because db, owner, sink and calls are used below and
        // are not declared in this class.
        CardFormTest::SetUp();
        // The name "tovix" matches settings.filePath("tovix") in setEntry and in the F6 test, so
        // the card and the test read and write the same settings file.
        U_glo().G_inifielname = "tovix";
        // dwcount is 2, matching the two unit rows inserted next; the edit test checks that it
        // stays 2 after saving.
        db->run("INSERT INTO D1801 (WL_ID, WL_NAME, WL_GG, CLASS_ID, CD, USER_ID, WL_YS, CHECK_KC, DJ, dwcount) "
                "VALUES ('A1', '可乐', '330ml', '01', '上海', 'TEST', 1, 1, 1.9, 2)");
        // The purchase price 2.1234 has four decimals so that the edit test can tell a kept hidden
        // price (2.1234) from the typed one (2.5).
        db->run("INSERT INTO D1801DW (WL_ID, DW_ID, T, ABASE, TM, SJ, VIPSJ, PFJ, CGJ) "
                "VALUES ('A1', '01', 1, 1, '6900001', 3, 2.8, 2.5, 2.1234)");
        // The second unit, with ABASE 12, is the row that the multi-unit tests count, copy and
        // give barcodes and prices.
        db->run("INSERT INTO D1801DW (WL_ID, DW_ID, T, ABASE, TM, SJ, VIPSJ, PFJ, CGJ) "
                "VALUES ('A1', '02', 0, 12, '6900002', 33, 32, 30, 24)");
        // The negative-stock test lowers KC on this row to -2.
        db->run("INSERT INTO D1802 (WL_ID, CK_ID, KC, CHECK_KC) VALUES ('A1', '0001', 5, 1)");
    }

    // Escape after typing closes what the typing opened while leaving the card up; the Esc test
    // shows that a first Escape closes only an open drop-down.
    static void pick(tovix::widgets::TLinkEdit *e, const QString &code)
    {
        typeText(e, code);
        QTest::keyClick(e, Qt::Key_Escape);
    }
    // A new item in single-unit entry, as a user types it.
    static void fill(TB001_1 &card, const QString &number, const QString &barcode = "2000000000001")
    {
        // Under automatic numbering Edit1 is disabled and shows a placeholder, so the number
        // argument is then ignored and left empty by callers.
        if (card.Edit1->isEnabled())
            typeText(card.Edit1, number);
        typeText(card.Edit2, QStringLiteral("矿泉水"));
        typeText(card.Edit3, "550ml");
        pick(card.CLASS_ID, "01");
        // The unit, barcode and price edits are filled only when dw_id is shown; otherwise the
        // card's unit grid holds those values.
        if (card.dw_id->isVisible()) {
            pick(card.dw_id, "01");
            typeText(card.TM, barcode);
            typeText(card.SJ, "2.5");
            typeText(card.VIPSJ, "2.3");
            typeText(card.CGJ, "1.2");
        }
    }
    // F2 saves. Callers then check whether the card closed (saved) or is still visible (refused).
    static void save(TB001_1 &card) { QTest::keyClick(card.Edit2, Qt::Key_F2); }

    // The item list's rows (main units), with or without the cost columns.
    void loadList(TB001_1 &card, bool cost)
    {
        // Without the cost right, DJ and CGJ come back as literal zeros, so the list's cgj reads
        // 0.0 even after a price is saved; the edit test relies on this.
        const QString costs = cost ? "d1801.dj,d1801dw.cgj," : "0.00 as DJ,0.00 as CGJ,";
        // The WHERE keeps one unit row per item, so locate("wl_id", "A1") lands on a single row
        // whose barcode is that of unit 01.
        card.opensql(list, "SELECT d1801.wl_id,d1801.wl_name,d1801.wl_gg,d1004.class_id,d1004.class_name,"
                           "D1801.dwcount,d1003.dw_id,d1003.dw_name,d1801.cd,d1801.wl_ys,d1801.CHECK_KC," + costs +
                           "d1801dw.sj,d1801dw.vipsj,d1801dw.pfj,d1801dw.tm,d1801.bdate,d1801.edate,d1801.note,"
                           "sys_user.user_id,sys_user.user_name FROM d1801 INNER JOIN d1004 ON d1801.class_id = "
                           "d1004.class_id INNER JOIN sys_user ON d1801.user_id = sys_user.user_id INNER JOIN d1801dw "
                           "ON d1801.wl_id = d1801dw.wl_id INNER JOIN d1003 ON d1801dw.dw_id = d1003.dw_id "
                           "WHERE d1801dw.T=1");
    }
    // A card of the list, with its settings in a folder of the test.
    std::unique_ptr<TB001_1> listCard(bool cost = true)
    {
        // The card is parented to the fixture's owner widget, the same owner that the SetStatus
        // tests use.
        auto card = std::make_unique<TB001_1>(owner.get());
        card->SettingsDir = settings.path();
        // The last argument follows cost: with "0" the card hides the CGJ edit and grid column.
        // Module "101" is the id that a successful save reports in calls->execs.
        card->SetUserParam("101", "", "", "", "", cost ? "1" : "0");
        loadList(*card, cost);
        return card;
    }
    QString unitRow(const QString &number, const QString &unit)
    {
        // Returns TM|SJ|VIPSJ|PFJ|CGJ of one unit; the casts give four decimals, e.g.
        // "6900001|3.0000|2.8000|2.5000|2.1234" for A1/01 as inserted above.
        return db->value("SELECT TM + '|' + CAST(SJ AS varchar) + '|' + CAST(VIPSJ AS varchar) + '|' + CAST(PFJ AS varchar) "
                         "+ '|' + CAST(CGJ AS varchar) FROM D1801DW WHERE WL_ID='" + number + "' AND DW_ID='" + unit + "'");
    }
    void setEntry(bool multiUnit)
    {
        // BA001 set to true means single-unit entry, so the flag is written negated; the F6 test
        // reads the same key back after the card closes.
        tovix::text::IniFile(settings.filePath("tovix")).writeBool("Login", "BA001", !multiUnit);
    }

    // Per-test folder that holds the card's settings file and the picture files.
    QTemporaryDir settings;
    // Rows the card opens records from; after a save the card updates or moves its current row.
    ClientDataSet list;
};

// Mirrors a purchase editor: the card is created with new, opened by SetStatus without a dataset,
// shown modally and released.
TEST_F(ItemCard, SetStatusSavesANewItemAsAPurchaseEditorOpensIt)
{
    // Created, opened, shown and released by its owner; cost is shown there.
    auto *card = new TB001_1(owner.get());
    card->SettingsDir = settings.path();
    setEntry(false);
    // Without a dataset the card opens as a new item, with the cost edit shown and no history
    // button.
    card->SetStatus();
    // The driver runs the lambda once the card goes modal; the card is closed by the save inside
    // it.
    ScopedModalDriver driver([&](TFrm_Base &f) {
        auto &c = dynamic_cast<TB001_1 &>(f);
        activate(&c);
        EXPECT_EQ(QApplication::focusWidget(), c.Edit1);
        EXPECT_TRUE(c.CGJ->isVisible());
        EXPECT_EQ(c.TM->text(), QString());
        EXPECT_FALSE(c.BTN_CHANGE->isVisible());
        fill(c, "N1");
        save(c);
    });
    // mrOk only follows a successful save; on failure the sink's last message is printed.
    EXPECT_EQ(card->ShowModal(), mrOk) << sink->lastText().toStdString();
    card->Release();
    // Release only schedules deletion; flushing DeferredDelete finishes it, so no TB001_1 is left
    // under the owner.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(owner->findChildren<TB001_1 *>().isEmpty());
    ASSERT_FALSE(calls->execs.isEmpty());
    EXPECT_EQ(calls->execs.front().moduleId, "101");
    // WL_YS and CHECK_KC are joined without a separator: "10" means WL_YS 1 and CHECK_KC 0, and
    // the last field is a dwcount of 1.
    EXPECT_EQ(db->value("SELECT WL_NAME + '|' + WL_GG + '|' + CLASS_ID + '|' + CAST(WL_YS AS varchar) + "
                        "CAST(CHECK_KC AS varchar) + '|' + CAST(dwcount AS varchar) FROM D1801 WHERE WL_ID='N1'"),
              QStringLiteral("矿泉水|550ml|01|10|1"));
    // PFJ is 0 because fill never types a wholesale price; the cost is visible here, so the
    // purchase price 1.2 is stored.
    EXPECT_EQ(unitRow("N1", "01"), "2000000000001|2.5000|2.3000|0.0000|1.2000");
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM D1802 WHERE WL_ID='N1' AND CK_ID='0001'"), 1);
}

// A new item gets a stock row in every warehouse, as the import gives one,
// so the till of each warehouse finds it.
TEST_F(ItemCard, ANewItemGetsAStockRowInEveryWarehouse)
{
    // Two more warehouses and a row tying terminal T3 to warehouse 0003, the last of the three.
    db->run("INSERT INTO D1007 (CK_ID, CK_NAME) VALUES ('0002', '东店'), ('0003', '西店')");
    db->run("INSERT INTO D701 (ZD_ID, ZD_NAME, CK_ID) VALUES ('T3', '西店收银', '0003')");
    U_glo().G_CKCOUNT_C = false;
    auto *card = new TB001_1(owner.get());
    card->SettingsDir = settings.path();
    setEntry(false);
    card->SetStatus();
    ScopedModalDriver driver([&](TFrm_Base &f) {
        auto &c = dynamic_cast<TB001_1 &>(f);
        activate(&c);
        fill(c, "N1", "2000000000002");
        // Space toggles check_kc, so CHECK_KC is 1 here, where the plain fill in the previous test
        // stored 0.
        QTest::keyClick(c.check_kc, Qt::Key_Space);
        save(c);
    });
    EXPECT_EQ(card->ShowModal(), mrOk) << sink->lastText().toStdString();
    card->Release();
    // One stock row per warehouse, each with the item's CHECK_KC, not only the row for 0001.
    EXPECT_EQ(tovix::testing::rowsOf(db->rows("SELECT CK_ID, CHECK_KC FROM D1802 WHERE WL_ID='N1' ORDER BY CK_ID")),
              (tovix::testing::Rows{{"0001", "1"}, {"0002", "1"}, {"0003", "1"}}));
    // The lookup by barcode through terminal T3 has to return exactly one row, which needs the
    // item's stock row in 0003.
    const tovix::ResultSet found = db->rows("exec SYS_POS @TM='2000000000002', @ZD_ID='T3'");
    ASSERT_EQ(found.rows.size(), 1u);
    EXPECT_EQ(found.text(0, "WL_ID"), "N1");
}

TEST_F(ItemCard, ANumberIsDrawnAtSaveAndNeverMissing)
{
    const struct {
        const char *what;
        bool perCategory;
        bool category;
        QString number; // the number drawn; empty: refused
    } cases[] = {
        {"per category", true, true, "01000002"},
        {"per category without a category", true, false, {}},
        {"one sequence", false, true, "000003"},
    };
    // The numbering names the items' table, so numbers already stored are skipped.
    db->run("UPDATE sys_MODUL SET TABLENAME='D1801', FIELDNAME='WL_ID' WHERE MOD_ID=101");
    // With these numbers taken, the per-category draw for category 01 skips 01000001 and gives
    // 01000002, and the single sequence skips 000001 and 000002 and gives 000003.
    for (const char *taken : {"01000001", "000001", "000002"})
        db->run(QString("INSERT INTO D1801 (WL_ID, WL_NAME, CLASS_ID, USER_ID) VALUES ('%1', '旧', '01', 'TEST')").arg(taken));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // GPARAM0 makes Edit1 show the automatic-number placeholder and disables it (checked
        // below); GPARAM1 chooses per-category over one sequence.
        U_glo().GPARAM0 = true;
        U_glo().GPARAM1 = c.perCategory;
        // Both recorders are cleared for each case, so the checks see only that case's executions
        // and messages.
        calls->execs.clear();
        sink->clear();
        auto card = listCard();
        setEntry(false);
        ScopedModalDriver driver([&](TFrm_Base &f) {
            auto &q = dynamic_cast<TB001_1 &>(f);
            activate(&q);
            EXPECT_EQ(q.Edit1->text(), QStringLiteral("自动编号"));
            EXPECT_FALSE(q.Edit1->isEnabled());
            EXPECT_EQ(QApplication::focusWidget(), q.Edit2);
            // The barcode suffix perCategory*2+category gives 3, 2 and 1 for the three cases, so
            // every saved item has its own barcode.
            fill(q, {}, QString("20000000000%1").arg(int(c.perCategory) * 2 + int(c.category)));
            // The category is cleared after fill so that the save reaches the empty-category
            // check.
            if (!c.category)
                q.CLASS_ID->clear();
            save(q);
            // A refused save leaves the card open with focus on CLASS_ID; Cancel closes it so that
            // OpenRecord can return.
            if (!c.category) {
                EXPECT_TRUE(q.isVisible());
                EXPECT_EQ(QApplication::focusWidget(), q.CLASS_ID);
                q.btn_Cancel->click();
            }
        });
        // OpenRecord returns whether the record was saved; on success the list's current row
        // carries the drawn number.
        const bool saved = card->OpenRecord(kModeAdd, &list);
        EXPECT_EQ(saved, c.category) << sink->lastText().toStdString();
        if (!c.category) {
            EXPECT_EQ(sink->lastText(), QStringLiteral("【类别】不能为空!"));
            // The refusal comes before anything is executed, so no execution was recorded.
            EXPECT_TRUE(calls->execs.isEmpty());
            continue;
        }
        const QString number = list.fieldByName("wl_id")->asString();
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(db->value("SELECT WL_NAME FROM D1801 WHERE WL_ID='" + number + "'"), QStringLiteral("矿泉水"));
    }
}

TEST_F(ItemCard, PricesAndRatesBelowZeroAreRefused)
{
    // Single-unit entry: each price edit, on leaving it and on saving from
    // it; multi-unit entry: each column of a unit row.
    const struct {
        const char *field;
        bool multiUnit;
        const char *message;
    } cases[] = {
        {"SJ", false, "零售价不能小于0!"},  {"VIPSJ", false, "会员价不能小于0!"},
        {"pfj", false, "批发价不能小于0!"}, {"CGJ", false, "采购价不能小于0!"},
        {"ABASE", true, "转换率不能小于0!"}, {"SJ", true, "零售价不能小于0!"},
        {"PFJ", true, "批发价不能小于0!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.field) + (c.multiUnit ? " grid" : ""));
        sink->clear();
        calls->execs.clear();
        auto card = listCard();
        setEntry(c.multiUnit);
        ScopedModalDriver driver([&](TFrm_Base &f) {
            auto &q = dynamic_cast<TB001_1 &>(f);
            activate(&q);
            fill(q, "N1");
            if (c.multiUnit) {
                // In multi-unit entry, -2 goes straight into the first unit row and the refusal
                // comes only from the save.
                q.DataSetDJ->first();
                q.DataSetDJ->edit();
                q.DataSetDJ->fieldByName(c.field)->setAsFloat(-2);
                q.DataSetDJ->post();
                save(q);
            } else {
                // The single-unit edits are found by object name; "pfj" is written in lower case
                // to match that edit's name.
                auto *edit = q.findChild<QLineEdit *>(c.field);
                typeText(edit, "-2");
                // Tab triggers the check on leaving. settle lets the message arrive, and focus
                // must stay in the edit.
                QTest::keyClick(edit, Qt::Key_Tab);
                settle();
                EXPECT_EQ(sink->lastText(), QString::fromUtf8(c.message));
                EXPECT_EQ(QApplication::focusWidget(), edit);
                sink->clear();
                // The second refusal comes from F2 pressed inside the same edit; its message is
                // checked after OpenRecord returns.
                QTest::keyClick(edit, Qt::Key_F2);
            }
            EXPECT_TRUE(q.isVisible());
            q.btn_Cancel->click();
        });
        // Copy-add starts from list row A1 with the number N1 typed; every case must end unsaved
        // and with nothing executed.
        EXPECT_FALSE(card->OpenRecord(kModeCopyAdd, &list));
        EXPECT_EQ(sink->lastText(), QString::fromUtf8(c.message));
        EXPECT_TRUE(calls->execs.isEmpty());
    }
}

TEST_F(ItemCard, ATakenNumberIsRefusedOnLeavingTheEdit)
{
    auto card = listCard();
    setEntry(false);
    ScopedModalDriver driver([&](TFrm_Base &f) {
        auto &q = dynamic_cast<TB001_1 &>(f);
        activate(&q);
        // Lower-case input is upper-cased to "A1", the fixture's item, so leaving the edit is
        // refused and focus stays.
        typeText(q.Edit1, "a1");
        EXPECT_EQ(q.Edit1->text(), "A1");
        QTest::keyClick(q.Edit1, Qt::Key_Tab);
        EXPECT_EQ(sink->lastText(), QStringLiteral("商品编号已登记!"));
        EXPECT_EQ(QApplication::focusWidget(), q.Edit1);
        q.btn_Cancel->click();
    });
    EXPECT_FALSE(card->OpenRecord(kModeAdd, &list));
}

TEST_F(ItemCard, EditSavesAndKeepsAnUnshownPurchasePrice)
{
    for (bool cost : {false, true}) {
        SCOPED_TRACE(cost);
        auto card = listCard(cost);
        list.locate("wl_id", "A1");
        setEntry(false);
        ScopedModalDriver driver([&](TFrm_Base &f) {
            auto &q = dynamic_cast<TB001_1 &>(f);
            activate(&q);
            EXPECT_EQ(q.Edit1->text(), "A1");
            // In edit mode the number cannot be changed, whether by read-only or by disabling.
            EXPECT_TRUE(q.Edit1->isReadOnly() || !q.Edit1->isEnabled());
            EXPECT_EQ(q.CGJ->isVisible(), cost);
            EXPECT_EQ(q.DBGridEh1->findColumn("CGJ")->Visible, cost);
            EXPECT_TRUE(q.BTN_CHANGE->isVisible());
            EXPECT_EQ(q.DataSetDJ->recordCount(), 2);
            // CGJ is typed even when hidden. The check below shows that only a visible purchase
            // price is stored: 2.5 with cost shown, the old 2.1234 otherwise.
            typeText(q.SJ, "3.2");
            typeText(q.CGJ, "2.5");
            typeText(q.Edit3, "330ml*24");
            save(q);
        });
        EXPECT_TRUE(card->OpenRecord(kModeEdit, &list)) << sink->lastText().toStdString();
        EXPECT_EQ(unitRow("A1", "01"), QString("6900001|3.2000|2.8000|2.5000|") + (cost ? "2.5000" : "2.1234"));
        // Unit 02 is saved unchanged from the grid's data.
        EXPECT_EQ(unitRow("A1", "02"), "6900002|33.0000|32.0000|30.0000|24.0000");
        // The other units stay counted.
        EXPECT_EQ(db->value("SELECT WL_GG + '|' + CAST(dwcount AS varchar) FROM D1801 WHERE WL_ID='A1'"), "330ml*24|2");
        // The list row is updated in place. Its cgj follows loadList, a literal 0.00 when cost is
        // off and the saved 2.5 when it is on.
        EXPECT_EQ(list.fieldByName("wl_gg")->asString(), "330ml*24");
        EXPECT_DOUBLE_EQ(list.fieldByName("cgj")->asFloat(), cost ? 2.5 : 0.0);
    }
    // The two edit saves of A1 leave two rows in d1801b.
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM d1801b WHERE WL_ID='A1'"), 2);
}

TEST_F(ItemCard, ClearingNegativeStockOfAnItemBelowZeroIsRefused)
{
    // Stock below zero in A1's only warehouse.
    db->run("UPDATE D1802 SET KC=-2 WHERE WL_ID='A1'");
    auto card = listCard();
    list.locate("wl_id", "A1");
    setEntry(false);
    ScopedModalDriver driver([&](TFrm_Base &f) {
        auto &q = dynamic_cast<TB001_1 &>(f);
        activate(&q);
        // Unchecking check_kc while stock is negative makes the save refuse and keep the card
        // open.
        q.check_kc->setChecked(false);
        save(q);
        EXPECT_TRUE(q.isVisible());
        q.btn_Cancel->click();
    });
    EXPECT_FALSE(card->OpenRecord(kModeEdit, &list));
    EXPECT_EQ(sink->lastText(), QStringLiteral("该商品有负库存,不能取消该商品的负库存状态!"));
    // The refused save leaves CHECK_KC at 1 and executes nothing.
    EXPECT_EQ(db->value("SELECT CAST(CHECK_KC AS varchar) FROM D1801 WHERE WL_ID='A1'"), "1");
    EXPECT_TRUE(calls->execs.isEmpty());
}

TEST_F(ItemCard, HistoryIsRefusedWhileAddingAndShownOtherwise)
{
    // One history row for A1, so the history dialog in edit mode shows exactly 1 record.
    db->run("INSERT INTO d1801b (WL_ID, WL_NAME, WL_GG) VALUES ('A1', '可乐', '330ml')");
    auto card = listCard();
    list.locate("wl_id", "A1");
    setEntry(false);
    // The same card and list row are reused for the three modes.
    for (const QString &mode : {kModeAdd, kModeCopyAdd, kModeEdit}) {
        SCOPED_TRACE(mode.toStdString());
        sink->clear();
        int historyRows = -1;
        ScopedModalDriver driver([&](TFrm_Base &f) {
            // The history dialog is a separate modal form named TB001_2; its row count is recorded
            // and it is closed so that the card can continue.
            if (f.objectName() == "TB001_2") {
                historyRows = dynamic_cast<TFrm_Base_Dialog &>(f).AdoQry_Tmp->recordCount();
                EXPECT_EQ(f.windowTitle(), QStringLiteral("商品资料更改记录"));
                f.Close();
                return;
            }
            auto &q = dynamic_cast<TB001_1 &>(f);
            activate(&q);
            EXPECT_EQ(q.BTN_CHANGE->isVisible(), mode == kModeEdit);
            // F11 asks for the history; in the add modes it only shows a message, so historyRows
            // keeps its -1 sentinel.
            QTest::keyClick(q.Edit2, Qt::Key_F11);
            q.btn_Cancel->click();
        });
        card->OpenRecord(mode, &list);
        if (mode == kModeEdit) {
            EXPECT_EQ(historyRows, 1);
            EXPECT_TRUE(sink->messages().empty());
        } else {
            EXPECT_EQ(historyRows, -1);
            EXPECT_EQ(sink->lastText(),
                      QStringLiteral("【增加】的状态下无更改记录,您应该在【修改/查看】状态下浏览更改记录!"));
        }
    }
}

TEST_F(ItemCard, F6SwitchesTheEntryAndTheCardRemembersIt)
{
    // No setting yet: single-unit entry. Closing in multi-unit entry keeps it
    // for the next card.
    const struct {
        bool pressF6;
        bool startsMulti, closesMulti;
    } steps[] = {{true, false, true}, {false, true, true}, {true, true, false}, {false, false, false}};
    int n = 0;
    for (const auto &s : steps) {
        SCOPED_TRACE(n++);
        auto card = listCard();
        list.locate("wl_id", "A1");
        ScopedModalDriver driver([&](TFrm_Base &f) {
            auto &q = dynamic_cast<TB001_1 &>(f);
            activate(&q);
            EXPECT_EQ(q.DBGridEh1->isVisible(), s.startsMulti);
            EXPECT_EQ(q.TM->isVisible(), !s.startsMulti);
            if (s.pressF6) {
                // F6 is pressed from the barcode edit when it is shown, else from Edit2; after the
                // switch the hidden barcode edit must not keep focus.
                q.TM->isVisible() ? q.TM->setFocus() : q.Edit2->setFocus();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
                EXPECT_EQ(q.DBGridEh1->isVisible(), s.closesMulti);
                EXPECT_EQ(q.DBGridEh1->isEnabled(), s.closesMulti);
                EXPECT_EQ(q.TM->isVisible(), !s.closesMulti);
                EXPECT_FALSE(q.TM->hasFocus());
            }
            // Escape closes the card unsaved, so OpenRecord is false, yet the entry setting is
            // still written on closing.
            QTest::keyClick(q.Edit2, Qt::Key_Escape);
        });
        EXPECT_FALSE(card->OpenRecord(kModeEdit, &list));
        const tovix::text::IniFile ini(settings.filePath("tovix"));
        ASSERT_TRUE(ini.valueExists("Login", "BA001"));
        // The default passed to readBool equals the expected value, so the valueExists check above
        // is what proves that the card wrote the key.
        EXPECT_EQ(ini.readBool("Login", "BA001", !s.closesMulti), !s.closesMulti);
    }
}

TEST_F(ItemCard, EscClosesAnOpenDropDownBeforeTheCard)
{
    auto card = listCard();
    setEntry(false);
    const struct {
        const char *what;
        std::function<tovix::widgets::TLinkEdit *(TB001_1 &)> edit;
        std::function<tovix::widgets::TBase_Link *(TB001_1 &)> drop;
    } cases[] = {
        {"category", [](TB001_1 &q) { return q.CLASS_ID; }, [](TB001_1 &q) { return q.ClassLookup.data(); }},
        {"unit", [](TB001_1 &q) { return q.dw_id; }, [](TB001_1 &q) { return q.UnitLookup.data(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ScopedModalDriver driver([&](TFrm_Base &f) {
            auto &q = dynamic_cast<TB001_1 &>(f);
            activate(&q);
            tovix::widgets::TLinkEdit *edit = c.edit(q);
            // F3 opens the lookup drop-down of the edit that has focus.
            edit->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(edit, Qt::Key_F3);
            ASSERT_TRUE(c.drop(q)->isVisible());
            // The first Escape closes only the drop-down (ModalResult stays mrNone); the second
            // closes the card unsaved.
            QTest::keyClick(edit, Qt::Key_Escape);
            EXPECT_FALSE(c.drop(q)->isVisible());
            EXPECT_TRUE(q.isVisible());
            EXPECT_EQ(q.ModalResult(), mrNone);
            QTest::keyClick(edit, Qt::Key_Escape);
        });
        EXPECT_FALSE(card->OpenRecord(kModeAdd, &list));
    }
}

TEST_F(ItemCard, MultiUnitEntryAddsAUnitAndOpensTheUnitsDialogs)
{
    // ADW of unit 02 keys its extra barcodes and area prices.
    const QString caseAdw = db->value("SELECT ADW FROM D1801DW WHERE WL_ID='A1' AND DW_ID='02'");
    // Unit 02 gets one extra barcode, so the barcode dialog opens with "6900009".
    db->run("INSERT INTO D1801DWTM VALUES (" + caseAdw + ", '6900009')");
    auto card = listCard();
    list.locate("wl_id", "A1");
    setEntry(true);
    QStringList memo;
    int dialogs = 0;
    ScopedModalDriver driver([&](TFrm_Base &f) {
        // The driver serves three modal forms: the barcode dialog, the price dialog and the card
        // itself.
        if (auto *tm = dynamic_cast<TB001_TM *>(&f)) {
            ++dialogs;
            memo << tm->Memo1->toPlainText();
            // A line too long stops the save and keeps the dialog open.
            tm->Memo1->setPlainText("6900009\n" + QString(31, u'8'));
            QTest::keyClick(tm->Memo1, Qt::Key_F2);
            EXPECT_EQ(sink->lastText(), QStringLiteral("条码长度不可超过30位!"));
            EXPECT_EQ(tm->ModalResult(), mrNone);
            // The blank line and the spaces around 6900010 are dropped; the count below finds
            // exactly 6900009 and 6900010.
            tm->Memo1->setPlainText("6900009\n\n 6900010 ");
            QTest::keyClick(tm->Memo1, Qt::Key_F2);
            return;
        }
        if (auto *sj = dynamic_cast<TB001_SJ *>(&f)) {
            ++dialogs;
            // One price row, for warehouse 0001, the only warehouse in the fixture.
            EXPECT_EQ(sj->DataSet->recordCount(), 1);
            sj->DataSet->edit();
            sj->DataSet->fieldByName("SJ")->setAsFloat(35);
            sj->DataSet->fieldByName("VIPSJ")->setAsFloat(34);
            sj->DataSet->post();
            sj->btn_ok->click();
            return;
        }
        auto &q = dynamic_cast<TB001_1 &>(f);
        activate(&q);
        ASSERT_TRUE(q.DBGridEh1->isVisible());
        QTableView *view = q.DBGridEh1->view();
        auto click = [&](int row, const char *column) {
            const int col = q.DBGridEh1->findColumn(column)->Index();
            const QRect cell = view->visualRect(view->model()->index(row, col));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        };
        // Grid row 1 is unit 02. Each click opens its dialog modally, so both have run when
        // dialogs reads 2.
        click(1, "BTN_TM");
        click(1, "BTN_SJ");
        EXPECT_EQ(dialogs, 2);
        // A unit added in the grid has no barcodes or prices before it is saved.
        q.GridMenu->actions().at(0)->trigger();
        EXPECT_EQ(q.DataSetDJ->recordCount(), 3);
        EXPECT_TRUE(q.btn_ok->isEnabled());
        sink->clear();
        // The new row is unsaved, so its barcode button is refused with a message and no dialog
        // opens.
        click(2, "BTN_TM");
        EXPECT_EQ(sink->lastText(),
                  QStringLiteral("当您为商品新增加一种单位时，必须先保存后才可以定义相关的条码及区域售价!"));
        EXPECT_EQ(dialogs, 2);
        q.DataSetDJ->edit();
        // Setting DW_ID fills dw_name from the unit lookup.
        q.DataSetDJ->fieldByName("DW_ID")->setAsString("02");
        q.DataSetDJ->fieldByName("ABASE")->setAsFloat(6);
        q.DataSetDJ->fieldByName("TM")->setAsString("6900006");
        q.DataSetDJ->post();
        EXPECT_EQ(q.DataSetDJ->fieldByName("dw_name")->asString(), QStringLiteral("箱"));
        save(q);
    });
    EXPECT_TRUE(card->OpenRecord(kModeEdit, &list)) << sink->lastText().toStdString();
    EXPECT_EQ(memo, QStringList{"6900009"});
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM D1801DWTM WHERE ADW=" + caseAdw + " AND TM IN ('6900009', '6900010')"), 2);
    EXPECT_EQ(db->value("SELECT CAST(SJ AS varchar) FROM D1801DWSJ WHERE ADW=" + caseAdw + " AND CK_ID='0001'"), "35.0000");
    // The added unit is stored with ABASE 6 and T 0.
    EXPECT_EQ(db->value("SELECT CAST(ABASE AS varchar) + '|' + CAST(T AS varchar) FROM D1801DW WHERE TM='6900006'"),
              "6.0000|0");
    // count reads the single dwcount value, now 3, one per unit row.
    EXPECT_EQ(db->count("SELECT dwcount FROM D1801 WHERE WL_ID='A1'"), 3);
}

TEST_F(ItemCard, CopyingInMultiUnitEntryLeavesTheSourceAlone)
{
    auto card = listCard();
    list.locate("wl_id", "A1");
    setEntry(true);
    ScopedModalDriver driver([&](TFrm_Base &f) {
        auto &q = dynamic_cast<TB001_1 &>(f);
        activate(&q);
        EXPECT_EQ(q.Edit1->text(), "A1");
        EXPECT_EQ(q.DataSetDJ->recordCount(), 2);
        // The copy gets number A2; the source A1 must stay as inserted.
        typeText(q.Edit1, "A2");
        // The copy's case unit gets its own barcode.
        q.DataSetDJ->last();
        q.DataSetDJ->edit();
        q.DataSetDJ->fieldByName("TM")->setAsString("6900012");
        q.DataSetDJ->post();
        save(q);
    });
    EXPECT_TRUE(card->OpenRecord(kModeCopyAdd, &list)) << sink->lastText().toStdString();
    EXPECT_EQ(unitRow("A1", "01"), "6900001|3.0000|2.8000|2.5000|2.1234");
    EXPECT_EQ(unitRow("A1", "02"), "6900002|33.0000|32.0000|30.0000|24.0000");
    EXPECT_EQ(unitRow("A2", "01"), "6900001|3.0000|2.8000|2.5000|2.1234");
    EXPECT_EQ(unitRow("A2", "02"), "6900012|33.0000|32.0000|30.0000|24.0000");
    // A2 has one row that passes the list's filter, so it appears once in the list.
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM D1801DW WHERE WL_ID='A2' AND T=1"), 1);
    // After the copy the list row is the new item, carrying unit 01's barcode.
    EXPECT_EQ(list.fieldByName("wl_id")->asString(), "A2");
    EXPECT_EQ(list.fieldByName("tm")->asString(), "6900001");
}

// A picture file of the test (PNG, so storing it shows the conversion).
QString writePng(const QTemporaryDir &dir, const char *name, QColor color)
{
    // A small single-colour image; it is stored as PNG so that a JPEG in PICT can only come from
    // the card's conversion.
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(color);
    const QString path = dir.filePath(QString::fromLatin1(name));
    img.save(path, "PNG");
    return path;
}

TEST_F(ItemCard, APictureIsStoredAsJpegOnlyAfterTheItemWasSaved)
{
    // The JPEG checks below need Qt's jpeg image writer.
    ASSERT_TRUE(QImageWriter::supportedImageFormats().contains("jpeg"));
    // The fake chooser answers file dialogs from answers and records each request.
    tovix::testing::ScopedFakeFileChooser files;
    const QString png = writePng(settings, "red.png", Qt::red);
    const struct {
        const char *what;
        QString mode;
        QString failWith; // the item batch fails
        bool refusePicture; // the picture write fails
    } cases[] = {
        {"new item", kModeAdd, {}, false},
        {"edit", kModeEdit, {}, false},
        {"item batch fails", kModeEdit, QStringLiteral("连接已断开"), false},
        {"picture write fails", kModeEdit, {}, true},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Add cases use a fresh number (P1); the edit cases reuse A1.
        const QString number = c.mode == kModeAdd ? QString("P%1").arg(++n) : QString("A1");
        // Pictures are cleared so that no case sees a picture stored by an earlier one.
        db->run("UPDATE D1801 SET PICT=NULL");
        if (c.refusePicture)
            db->database().loadSchemaText("CREATE TRIGGER TR_TEST_PICT BEFORE UPDATE OF PICT ON D1801 "
                                          "BEGIN SELECT RAISE(ABORT, '图片写入被拒绝'); END");
        // A non-empty failWith makes the item's save fail with that text, so the card stays open
        // and is cancelled.
        calls->failWith = c.failWith;
        sink->clear();
        auto card = listCard();
        list.locate("wl_id", "A1");
        setEntry(false);
        // The open-picture action is answered with the PNG file.
        files->answers = {png};
        ScopedModalDriver driver([&](TFrm_Base &f) {
            auto &q = dynamic_cast<TB001_1 &>(f);
            activate(&q);
            EXPECT_TRUE(q.pictp->isEmpty());
            if (c.mode == kModeAdd)
                fill(q, number, "20000000009" + QString::number(n));
            q.N_OpenPict->trigger();
            EXPECT_FALSE(q.pictp->isEmpty());
            EXPECT_TRUE(q.btn_ok->isEnabled());
            save(q);
            if (!c.failWith.isEmpty()) {
                EXPECT_TRUE(q.isVisible());
                q.btn_Cancel->click();
            }
        });
        EXPECT_EQ(card->OpenRecord(c.mode, &list), c.failWith.isEmpty()) << sink->lastText().toStdString();
        EXPECT_EQ(files->requests.back().fileName, c.mode == kModeAdd ? number : "A1");
        const QByteArray stored = db->rows("SELECT PICT FROM D1801 WHERE WL_ID='" + number + "'").rows.at(0).at(0).toByteArray();
        // A JPEG is stored only when the item save and the picture write both succeed; otherwise
        // PICT stays empty from the reset above.
        const bool written = c.failWith.isEmpty() && !c.refusePicture;
        EXPECT_EQ(tovix::widgets::isJpeg(stored), written);
        EXPECT_EQ(stored.isEmpty(), !written);
        // A failed picture write still saves the item (OpenRecord true) but reports the trigger's
        // text as a failure message.
        if (c.refusePicture) {
            EXPECT_TRUE(sink->lastText().contains(QStringLiteral("图片写入被拒绝"))) << sink->lastText().toStdString();
            EXPECT_EQ(sink->messages().back().kind, MsgFailure);
        }
    }
}

TEST_F(ItemCard, ThePictureMenuClearsSavesAndFitsThePicture)
{
    tovix::testing::ScopedFakeFileChooser files;
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::blue);
    // A1 starts with a stored JPEG picture.
    db->run("UPDATE D1801 SET PICT=" + tovix::sqltext::sqlValue(tovix::widgets::encodeJpeg(img)) + " WHERE WL_ID='A1'");
    auto card = listCard();
    list.locate("wl_id", "A1");
    setEntry(false);
    const QString saved = settings.filePath("A1.jpg");
    // The chooser's only answer is the save target for the picture menu.
    files->answers = {saved};
    // Read only: shown, but neither opened nor cleared.
    ScopedModalDriver readOnly([&](TFrm_Base &f) {
        auto &q = dynamic_cast<TB001_1 &>(f);
        activate(&q);
        EXPECT_FALSE(q.pictp->isEmpty());
        EXPECT_FALSE(q.pictp->isEnabled());
        q.N_ClearPict->trigger();
        EXPECT_FALSE(q.pictp->isEmpty());
        q.btn_Cancel->click();
    });
    card->OpenRecord(kModeReadOnly, &list);
    ScopedModalDriver driver([&](TFrm_Base &f) {
        auto &q = dynamic_cast<TB001_1 &>(f);
        activate(&q);
        // Saving the picture asks the chooser for a file name and writes the file there.
        q.N_SavePict->trigger();
        q.N_FitPict->trigger();
        EXPECT_TRUE(q.N_FitPict->isChecked());
        EXPECT_TRUE(q.pictp->fitWhole());
        // Clearing then saving sets PICT to NULL.
        q.N_ClearPict->trigger();
        EXPECT_TRUE(q.pictp->isEmpty());
        save(q);
    });
    EXPECT_TRUE(card->OpenRecord(kModeEdit, &list)) << sink->lastText().toStdString();
    // Only the save action asked for a file, so the read-only open made no request.
    ASSERT_EQ(files->requests.size(), 1u);
    EXPECT_EQ(files->requests[0].fileName, "A1.jpg");
    QImageReader reader(saved);
    // The written file is read back as JPEG.
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_EQ(db->value("SELECT CASE WHEN PICT IS NULL THEN 'none' ELSE 'some' END FROM D1801 WHERE WL_ID='A1'"), "none");
}

// The unit grid's "有效" shows the unit's flag; the save has no way to write
// it, so a click or Space there changes nothing (the main-unit box does).
TEST_F(ItemCard, TheUnitGridShowsTheValidFlagWithoutEditingIt)
{
    auto card = listCard();
    list.locate("wl_id", "A1");
    setEntry(true);
    ScopedModalDriver driver([&](TFrm_Base &f) {
        auto &q = dynamic_cast<TB001_1 &>(f);
        activate(&q);
        QTableView *view = q.DBGridEh1->view();
        auto cell = [&](int row, const char *column) {
            return view->model()->index(row, q.DBGridEh1->findColumn(column)->Index());
        };
        auto click = [&](int row, const char *column) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell(row, column)).center());
        };
        auto flag = [&](int row, const char *field) {
            return q.DataSetDJ->valueAt(row, q.DataSetDJ->fieldByName(field)->index()).toBool();
        };
        // OK starts disabled: opening the record marks nothing changed.
        EXPECT_FALSE(q.btn_ok->isEnabled());
        // Clicking the Y cell leaves its value true and records no change.
        click(1, "Y");
        EXPECT_TRUE(flag(1, "Y"));
        view->setCurrentIndex(cell(1, "Y"));
        QTest::keyClick(view, Qt::Key_Space);
        EXPECT_TRUE(flag(1, "Y"));
        EXPECT_EQ(q.DataSetDJ->changeCount(), 0);
        EXPECT_FALSE(q.btn_ok->isEnabled());
        // A click on the T column, unlike Y, changes the data and enables OK.
        click(1, "T");
        EXPECT_TRUE(flag(1, "T"));
        EXPECT_TRUE(q.btn_ok->isEnabled());
        q.btn_Cancel->click();
    });
    EXPECT_FALSE(card->OpenRecord(kModeEdit, &list));
}

} // namespace
