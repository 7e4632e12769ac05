// The settings dialog on the real schema: the places of param read into the
// controls and written back through the codec the login reads, the menu
// rows, the tabs by business level, the rights, the deduction radios, and a
// batch that fails or that the server refuses.
#include "modules/stock/settings/settings_forms.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/sys_params.h"
#include "platform/basekit/u_glo.h"
#include "platform/sqltext/sql_literal.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/typing.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <functional>

// The entry that ModuleFormTest is built on: openHosted reaches module 901 through it, and
// stockModules maps 901 to the TRVsys_co dialog.
extern "C" void ProcDLL2(const tovix::basekit::Trecord *record, tovix::basekit::ModuleHost *host);

using namespace tovix::basekit;
using tovix::stock::TRVsys_co;

namespace {

// A stored param with place i set to value, the others as a new database has them.
QString paramWith(int i, const QString &value)
{
    // splitCommaText splits this stored default into kPlaces places, counted from 0, so i must be
    // a valid place index; paramWith(i, v) differs from it only at place i.
    QStringList places = splitCommaText(QStringLiteral("1,1,6,1,1,1,1,1,1,0,1,99,5,6,1,1,4,1,1,1,1,1,1,无码商品,1,1,1,1,1,0"));
    places[i] = value;
    // The places are joined back with bare commas, so a value holding a comma would split into an
    // extra place; the cases here pass none.
    return places.join(u',');
}

// Every test opens the real dialog through the library entry; the base supplies db, calls, sink,
// openHosted and activate.
class Settings : public tovix::testing::ModuleFormTest<&ProcDLL2> {
protected:
    void SetUp() override
    {
        // The base sets up db first; the two statements below need it.
        ModuleFormTest::SetUp();
        // Business level "3" keeps the till tab and the third sheet reachable, which later tests
        // switch to; TheTabsByBusinessLevel overrides it with "1" and "2".
        U_glo().G_CheckYWGJ = QStringLiteral("3");
        // The company name may not be left blank.
        db->run("UPDATE sys_co SET co = '测试公司'");
        // The user is given the settings module.
        db->run("INSERT INTO sys_USER_LIST (USER_ID, MOD_ID, READER_ALL, READER_BM, READER_ME, NEW, MODIFY, DELETED, "
                "PRINTED, EXCEL, OT1, OT2, OT3) VALUES ('TEST', 901, '1',' ',' ',' ',' ',' ',' ',' ',' ',' ',' ')");
    }
    void setParam(const QString &param) { db->run("UPDATE sys_co SET param = " + tovix::sqltext::QuotedStr(param)); }
    // The stored param is read back through SystemParams::parse, the codec the login uses, so a
    // place written in the wrong position fails here.
    SystemParams storedParams() { return SystemParams::parse(db->value("SELECT param FROM sys_co")); }
    // A missing row or non-numeric XH gives 0 from toInt, which no expected value uses.
    int xh(int mod) { return db->value("SELECT XH FROM sys_MODUL WHERE MOD_ID = " + QString::number(mod)).toInt(); }

    // Opens 901 as the host does and works it while it shows; the modal result.
    int open(const std::function<void(TRVsys_co &)> &drive, const QString &rights = tovix::testing::kAllRights)
    {
        // Stays -1 if the host never hands over the form, so such a run can never equal mrOk.
        int result = -1;
        openHosted<TRVsys_co>(901, rights, [&](TFrm_Base &f) {
            auto *d = qobject_cast<TRVsys_co *>(&f);
            ASSERT_TRUE(d);
            activate(d);
            drive(*d);
            // This is read after drive, so it reflects the confirm or F2 that drive sent; a failed
            // save leaves the dialog open and the result not mrOk.
            result = d->ModalResult();
        });
        return result;
    }
    // A click rather than a direct call, so a disabled OK button (missing modify right) does
    // nothing.
    static void confirm(TRVsys_co &d) { QTest::mouseClick(d.btn_ok, Qt::LeftButton); }
    // A click on a box's or radio's mark.
    static void tick(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }
    // Where a key the user presses goes.
    static QWidget *focused(QWidget &d) { return d.focusWidget() ? d.focusWidget() : &d; }
};

TEST_F(Settings, EachPlaceReadsIntoItsControlAndIsWrittenBack)
{
    const struct {
        const char *name;
        int place;
        QString stored; // null: an empty param
        std::function<bool(TRVsys_co &)> shown;
        QString written;
    } cases[] = {
        {"serial digits below 6", place::ItemSerialDigits, "2", [](TRVsys_co &d) { return d.chkparam3->value() == 6; }, "6"},
        {"serial digits 4 kept as 6", place::ItemSerialDigits, "4", [](TRVsys_co &d) { return d.chkparam3->value() == 6; }, "6"},
        {"serial digits no number", place::ItemSerialDigits, "x", [](TRVsys_co &d) { return d.chkparam3->value() == 6; }, "6"},
        {"partner digits below 4", place::PartnerCodeDigits, "2", [](TRVsys_co &d) { return d.chkparam17->value() == 4; }, "4"},
        {"partner digits 5", place::PartnerCodeDigits, "5", [](TRVsys_co &d) { return d.chkparam17->value() == 5; }, "5"},
        {"rounding up", place::Rounding, "2", [](TRVsys_co &d) { return d.chkparam20_2->isChecked(); }, "2"},
        {"rounding cut", place::Rounding, "3", [](TRVsys_co &d) { return d.chkparam20_3->isChecked(); }, "3"},
        {"simple entry window", place::ItemEntryWindow, "0", [](TRVsys_co &d) { return d.chkparam23_1->isChecked(); }, "0"},
        {"price levels window", place::ItemEntryWindow, "2", [](TRVsys_co &d) { return d.chkparam23_3->isChecked(); }, "2"},
        {"quotations only for 1", place::Quotations, "2", [](TRVsys_co &d) { return !d.chkparam24->isChecked(); }, "0"},
        {"quotations on", place::Quotations, "1", [](TRVsys_co &d) { return d.chkparam24->isChecked(); }, "1"},
        {"shelf life only for 1", place::ShelfLife, "yes", [](TRVsys_co &d) { return !d.chkparam25->isChecked(); }, "0"},
        {"wholesale price", place::SalePricePolicy, "0", [](TRVsys_co &d) { return d.chkparam26_2->isChecked(); }, "0"},
        {"last sale price", place::SalePricePolicy, "2", [](TRVsys_co &d) { return d.chkparam26_3->isChecked(); }, "2"},
        {"double quantity on", place::DoubleQuantity, "0", [](TRVsys_co &d) { return d.chkparam28->isChecked(); }, "0"},
        {"double quantity off", place::DoubleQuantity, "7", [](TRVsys_co &d) { return !d.chkparam28->isChecked(); }, "1"},
        {"member digits 5", place::MemberNumberDigits, "5",
         [](TRVsys_co &d) { return d.chkparam29->isChecked() && d.chkparam29_1->value() == 5; }, "5"},
        {"member numbers off by 1", place::MemberNumberDigits, "1",
         [](TRVsys_co &d) { return !d.chkparam29->isChecked() && d.chkparam29_1->value() == 5; }, "0"},
        {"member digits no number", place::MemberNumberDigits, "x",
         [](TRVsys_co &d) { return !d.chkparam29->isChecked() && d.chkparam29_1->value() == 5; }, "0"},
        {"warehouse rights off", place::WarehouseRights, "0", [](TRVsys_co &d) { return !d.chkparam4->isChecked(); }, "0"},
    };
    // Each case stores a fresh param, so cases do not see each other's writes. Example: "double
    // quantity off" stores "7", which leaves chkparam28 unticked, and the unticked box is written
    // as "1" because the place is stored inverted.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setParam(paramWith(c.place, c.stored));
        EXPECT_EQ(open([&](TRVsys_co &d) {
                      EXPECT_TRUE(c.shown(d));
                      confirm(d);
                  }),
                  mrOk);
        // The written place is checked through the same parse the login uses.
        const SystemParams p = storedParams();
        EXPECT_EQ(p.place(c.place), c.written);
        // Every other place as it was.
        const SystemParams before = SystemParams::parse(paramWith(c.place, c.written));
        // Built from the same default with only this place replaced, so any other place that moved
        // or was dropped fails the comparison.
        EXPECT_EQ(p.places(), before.places());
    }
}

TEST_F(Settings, AnEmptyParamReadsAsThirtyOnesAndIsWrittenWhole)
{
    // A null QString becomes an empty param, which the dialog must read into defaults instead of
    // rejecting.
    setParam(QString());
    open([&](TRVsys_co &d) {
        for (QCheckBox *b : {d.chkparam1, d.chkparam2, d.chkparam4, d.chkparam5, d.chkparam6, d.chkparam7,
                             d.chkparam8, d.chkparam11, d.chkparam15, d.chkparam16, d.chkparam18, d.chkparam21,
                             d.chkparam24, d.chkparam25})
            EXPECT_TRUE(b->isChecked()) << b->objectName().toStdString();
        EXPECT_FALSE(d.chkparam28->isChecked());
        EXPECT_FALSE(d.chkparam29->isChecked());
        EXPECT_EQ(d.chkparam29_1->value(), 5);
        EXPECT_EQ(d.chkparam3->value(), 6);
        EXPECT_EQ(d.chkparam17->value(), 4);
        EXPECT_EQ(d.chkparam12->text(), "99");
        EXPECT_EQ(d.chkparam13->value(), 5);
        EXPECT_EQ(d.chkparam19->value(), 1);
        EXPECT_TRUE(d.chkparam20_1->isChecked());
        EXPECT_TRUE(d.chkparam22_2->isChecked());
        EXPECT_TRUE(d.chkparam23_2->isChecked());
        EXPECT_TRUE(d.chkparam26_1->isChecked());
        EXPECT_EQ(d.chkparam7_1->text(), "1");
        EXPECT_EQ(d.VIPF->text(), "1");
        confirm(d);
    });
    const QString param = db->value("SELECT param FROM sys_co");
    // The save writes every place, including those no control changed.
    EXPECT_EQ(splitCommaText(param).size(), SystemParams::kPlaces);
    // The whole string is compared, not single places, so the order and count of every place are
    // pinned.
    EXPECT_EQ(param, "1,1,6,1,1,1,1,1,0,1,1,99,5,6,1,1,4,1,1,1,1,1,1,1,1,1,1,1,1,0");
}

TEST_F(Settings, ANameWithACommaIsQuotedAndMovesNoLaterPlace)
{
    setParam(paramWith(place::PointsRate, "3"));
    open([&](TRVsys_co &d) {
        // The till tab is brought forward first so the line edit is visible and takes the typed
        // keys.
        d.bspc->setCurrentWidget(d.pnl_pos);
        tovix::testing::typeText(d.chkparam7_1, "a,b \"c\"");
        confirm(d);
    });
    const QString param = db->value("SELECT param FROM sys_co");
    // The name is stored CSV-style: wrapped in quotes with each quote doubled, so a,b "c" becomes
    // "a,b ""c""".
    EXPECT_TRUE(param.contains("\"a,b \"\"c\"\"\"")) << param.toStdString();
    // As the login and the till read it.
    const SystemParams p = SystemParams::parse(param);
    EXPECT_EQ(p.place(place::NoBarcodeName), "a,b \"c\"");
    EXPECT_EQ(readTillParams(p).noBarcodeName, "a,b \"c\"");
    GlobalState g;
    // G_VIPF comes out as 3, the points rate stored before; a name split at its comma would shift
    // that place and give another number.
    applySystemParams(p, g);
    EXPECT_EQ(g.G_VIPF, 3);
    EXPECT_EQ(splitCommaText(param).size(), SystemParams::kPlaces);
    // The places from Quotations on are compared one by one with the stored default, so a shift
    // past the quoted name shows up at its index.
    for (int i = place::Quotations; i < SystemParams::kPlaces; ++i)
        EXPECT_EQ(p.place(i), SystemParams::parse(paramWith(place::PointsRate, "3")).place(i)) << i;
    // The no-code item takes the name.
    EXPECT_EQ(db->value("SELECT wl_name FROM d1801 WHERE wl_id = '00'"), "a,b \"c\"");
}

TEST_F(Settings, TheMenuRowsFollowTheBoxes)
{
    // Every box shown as the dialog writes it.
    db->run("UPDATE sys_MODUL SET XH = MOD_ID WHERE MOD_ID IN (201, 202, 932, 717, 718, 283)");
    // Each module gets the number its box writes when ticked (211 gets 221, 217 gets 231), so all
    // twelve boxes open ticked.
    db->run("UPDATE sys_MODUL SET XH = 221 WHERE MOD_ID = 211; UPDATE sys_MODUL SET XH = 222 WHERE MOD_ID = 212;"
            "UPDATE sys_MODUL SET XH = 231 WHERE MOD_ID = 217; UPDATE sys_MODUL SET XH = 232 WHERE MOD_ID = 218;"
            "UPDATE sys_MODUL SET XH = 233 WHERE MOD_ID = 219; UPDATE sys_MODUL SET XH = 235 WHERE MOD_ID = 221;"
            "UPDATE sys_MODUL SET XH = 236 WHERE MOD_ID = 222; UPDATE sys_MODUL SET XH = 239 WHERE MOD_ID = 232;"
            "UPDATE sys_MODUL SET XH = 240 WHERE MOD_ID = 233; UPDATE sys_MODUL SET XH = 241 WHERE MOD_ID = 234;"
            "UPDATE sys_MODUL SET XH = 201 WHERE MOD_ID IN (197, 198)");
    open([&](TRVsys_co &d) {
        for (QCheckBox *b : d.m)
            EXPECT_TRUE(b->isChecked()) << b->objectName().toStdString();
        // m[7] is m8, one of the hidden boxes.
        EXPECT_FALSE(d.m[7]->isVisible());
        d.bspc->setCurrentWidget(d.sk4);
        // Unticking m6 hides 218 (-232) but leaves 217 at 231; menuStatements also hides 216
        // (-230).
        tick(d.m[5]);  // m6
        // Unticking m11 hides 233 and 234 (-240, -241).
        tick(d.m[10]); // m11
        d.bspc->setCurrentWidget(d.sk5);
        // Quotations off sends 197 and 198 to -201 through extraMenuStatements.
        tick(d.chkparam24);
        d.bspc->setCurrentWidget(d.pnl_pos);
        // Deduct-on-save hides 717 and 718 and makes the batch write t = "1" to d1999 row 7190.
        tick(d.chkparam34_2);
        confirm(d);
    });
    const std::pair<int, int> rows[] = {{217, 231},  {218, -232}, {219, 233},  {233, -240}, {234, -241}, {232, 239},
                                        {197, -201}, {198, -201}, {201, 201},  {717, -717}, {718, -718}, {283, 283},
                                        {221, 235},  {222, 236},  {932, 932}};
    for (const auto &[mod, expected] : rows)
        EXPECT_EQ(xh(mod), expected) << mod;
    EXPECT_EQ(db->value("SELECT t FROM d1999 WHERE mtype = 7190"), "1");

    // "全部" off clears the shown boxes but not the hidden assembly and split.
    open([&](TRVsys_co &d) {
        // Reopening reads the deduction back from row 7190 and m6 back from the negative order
        // number.
        EXPECT_TRUE(d.chkparam34_2->isChecked());
        EXPECT_FALSE(d.m[5]->isChecked());
        d.bspc->setCurrentWidget(d.sk4);
        // The first tick turns every box on, because m6 was off and so "全部" opened unticked; the
        // second turns them off through allMenus(..., false).
        tick(d.ALLMENU);
        tick(d.ALLMENU);
        EXPECT_FALSE(d.ALLMENU->isChecked());
        for (int i = 0; i < tovix::stock::kMenuBoxes; ++i)
            EXPECT_EQ(d.m[size_t(i)]->isChecked(), i == 7 || i == 8) << i;
        confirm(d);
    });
    // The shown boxes' rows go negative, while 221 and 222 keep 235 and 236.
    for (const auto &[mod, expected] : std::initializer_list<std::pair<int, int>>{
             {201, -201}, {217, -231}, {932, -932}, {221, 235}, {222, 236}})
        EXPECT_EQ(xh(mod), expected) << mod;
}

TEST_F(Settings, ANewDatabaseShowsItsMenuAndConfirmingKeepsIt)
{
    // On a new database every module's XH is stored in the dialog's own scheme, so opening and
    // confirming must rewrite the same numbers.
    const QString before = db->table("SELECT MOD_ID, XH FROM sys_MODUL ORDER BY MOD_ID");
    open([&](TRVsys_co &d) {
        for (QCheckBox *b : d.m)
            EXPECT_TRUE(b->isChecked()) << b->objectName().toStdString();
        // A new database opens with bills not deducting on save, so 717 and 718 stay shown.
        EXPECT_TRUE(d.chkparam34_1->isChecked());
        confirm(d);
    });
    EXPECT_EQ(db->table("SELECT MOD_ID, XH FROM sys_MODUL ORDER BY MOD_ID"), before);
}

TEST_F(Settings, TheMenuStatementsOfTheTable)
{
    using tovix::stock::menuStatements;
    tovix::stock::MenuBoxes all;
    all.fill(true);
    auto noM6 = all;
    noM6[5] = false;
    // Designated defaults give deductOnSave false, so only m6 decides the difference here.
    const QStringList hidden = menuStatements(noM6, {});
    EXPECT_TRUE(hidden.contains("update SYS_MODUL set xh=-232 where mod_id=218;"));
    EXPECT_TRUE(hidden.contains("update SYS_MODUL set xh=-230 where mod_id=216;"));
    EXPECT_TRUE(hidden.contains("update SYS_MODUL set xh=231 where mod_id=217;"));
    // With every box on, only the deduction switch hides 717 and 718.
    const QStringList deduct = menuStatements(all, {.deductOnSave = true, .quotations = true, .shelfLife = true});
    EXPECT_TRUE(deduct.contains("update SYS_MODUL set xh=-717 where mod_id=717;"));
    EXPECT_TRUE(deduct.contains("update SYS_MODUL set xh=-718 where mod_id=718;"));
    const QStringList extra = tovix::stock::extraMenuStatements({.deductOnSave = false, .quotations = false, .shelfLife = true});
    // The statements come in a fixed order: 197, 198 and 199 hidden as -201 by quotations off,
    // then 283 shown by the shelf-life switch.
    EXPECT_EQ(extra, (QStringList{"update SYS_MODUL set xh=-201 where mod_id=197;",
                                  "update SYS_MODUL set xh=-201 where mod_id=198;",
                                  "update SYS_MODUL set xh=-201 where mod_id=199;",
                                  "update SYS_MODUL set xh=283 where mod_id=283;"}));
}

TEST_F(Settings, TheTabsByBusinessLevel)
{
    for (const char *level : {"1", "2"}) {
        SCOPED_TRACE(level);
        U_glo().G_CheckYWGJ = QString::fromLatin1(level);
        open([&](TRVsys_co &d) {
            // Level "2" shows every tab; "1" hides the till tab and the third sheet.
            const bool full = QString::fromLatin1(level) == "2";
            EXPECT_EQ(d.bspc->isTabVisible(d.bspc->indexOf(d.pnl_pos)), full);
            EXPECT_EQ(d.bspc->isTabVisible(d.bspc->indexOf(d.bsSkinTabSheet3)), full);
            for (QWidget *w : {d.bsSkinTabSheet1, d.bsSkinTabSheet2, d.sk4, d.sk5, d.sk6})
                EXPECT_TRUE(d.bspc->isTabVisible(d.bspc->indexOf(w)));
            // The dialog always opens on the first tab.
            EXPECT_EQ(d.bspc->currentWidget(), d.bsSkinTabSheet1);
        });
    }
}

TEST_F(Settings, WithoutTheModifySwitchOnlyCancel)
{
    // The fifth right character is 0; in the column order of the SetUp insert that is MODIFY, so
    // only cancel stays usable.
    open([&](TRVsys_co &d) { EXPECT_FALSE(d.btn_ok->isEnabled()); }, QStringLiteral("11110111111"));
}

TEST_F(Settings, TheDeductionIsFixedOnceABillExists)
{
    // Row 7190 set to deduct and one D712 bill present: the choice must no longer change.
    db->run("UPDATE d1999 SET t = 1 WHERE mtype = 7190");
    db->run("INSERT INTO D712 (NOID) VALUES ('B1')");
    open([&](TRVsys_co &d) {
        EXPECT_TRUE(d.chkparam34_2->isChecked());
        // Both radios are disabled, and the saved batch still writes t = "1".
        EXPECT_FALSE(d.chkparam34_1->isEnabled());
        EXPECT_FALSE(d.chkparam34_2->isEnabled());
        confirm(d);
    });
    EXPECT_EQ(db->value("SELECT t FROM d1999 WHERE mtype = 7190"), "1");
}

TEST_F(Settings, AFailedOrRefusedBatchKeepsTheDialogOpenAsTyped)
{
    const QString param = db->value("SELECT param FROM sys_co");
    const struct {
        const char *name;
        std::function<void()> prepare, undo;
    } cases[] = {
        {"a failed call", [&] { calls->failWith = QStringLiteral("连接已断开"); }, [&] { calls->failWith.clear(); }},
        {"without the settings right",
         [&] { db->run("DELETE FROM sys_USER_LIST WHERE USER_ID='TEST' AND MOD_ID = 901"); }, [] {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the failure message checked below is this case's.
        sink->clear();
        c.prepare();
        const int result = open([&](TRVsys_co &d) {
            tovix::testing::typeText(d.t1, "新公司");
            d.bspc->setCurrentWidget(d.bsSkinTabSheet2);
            tovix::testing::typeText(d.path, "/srv/bak/");
            d.bspc->setCurrentWidget(d.bsSkinTabSheet3);
            // Unticks a default-ticked box, so the test can see that the dialog keeps the user's
            // edit after the failed save.
            tick(d.chkparam4);
            confirm(d);
            EXPECT_EQ(d.t1->text(), "新公司");
            EXPECT_FALSE(d.chkparam4->isChecked());
        });
        // Undone before the asserts, so a failed ASSERT cannot leave the failure set for the next
        // case.
        c.undo();
        EXPECT_NE(result, mrOk);
        ASSERT_FALSE(sink->messages().empty());
        EXPECT_EQ(sink->messages().back().kind, int(MsgFailure));
        // The param and company name are unchanged: no statement of the failed batch stayed.
        EXPECT_EQ(db->value("SELECT param FROM sys_co"), param);
        EXPECT_EQ(db->value("SELECT co FROM sys_co"), "测试公司");
    }
}

// The user holds only module 901 (from SetUp), yet the whole batch, module table and backup path
// included, goes through with no message.
TEST_F(Settings, AUserGivenTheSettingsSavesThem)
{
    // The settings module alone, neither the module table nor the backup.
    open([&](TRVsys_co &d) {
        d.bspc->setCurrentWidget(d.bsSkinTabSheet2);
        tovix::testing::typeText(d.path, "/srv/bak/");
        confirm(d);
    });
    EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
    EXPECT_EQ(db->value("SELECT BACKPATH FROM sys_co"), "/srv/bak/");
}

TEST_F(Settings, TheUserChangesPlacesAndAMenuBoxAndConfirms)
{
    // Module 201 gets its own number so m1 opens ticked.
    db->run("UPDATE sys_MODUL SET XH = 201 WHERE MOD_ID = 201");
    open([&](TRVsys_co &d) {
        d.bspc->setCurrentWidget(d.bsSkinTabSheet1);
        tovix::testing::typeText(d.t1, "岚拓商店");
        d.bspc->setCurrentWidget(d.bsSkinTabSheet3);
        // chkparam5 controls MultiUnit.
        tick(d.chkparam5); // place 4 off
        d.bspc->setCurrentWidget(d.pnl_pos);
        tovix::testing::typeText(d.chkparam7_1, "散装 商品");
        d.bspc->setCurrentWidget(d.sk4);
        EXPECT_TRUE(d.m[0]->isChecked());
        tick(d.m[0]); // 销售订单 hidden
        // A decimal-places box emptied keeps its number.
        d.bspc->setCurrentWidget(d.bsSkinTabSheet2);
        tovix::testing::typeText(d.QtyLen, "3");
        // The emptied price-length box is saved with its previous number, 2.
        tovix::testing::typeText(d.PriceLen, "");
        // No confirm here: F2 sent to the focused control saves and closes the dialog.
        QTest::keyClick(focused(d), Qt::Key_F2);
    });
    const SystemParams p = storedParams();
    EXPECT_EQ(p.place(place::MultiUnit), "0");
    EXPECT_EQ(p.place(place::NoBarcodeName), "散装 商品");
    EXPECT_EQ(db->value("SELECT co FROM sys_co"), "岚拓商店");
    EXPECT_EQ(db->value("SELECT CK_MENOY FROM sys_co"), "4");
    EXPECT_EQ(db->value("SELECT QtyLen FROM sys_co"), "3");
    EXPECT_EQ(db->value("SELECT PriceLen FROM sys_co"), "2");
    // Unticking m1 hides module 201 with -201.
    EXPECT_EQ(xh(201), -201);
}

} // namespace

namespace {

// Each kind of control over a place of param, changed as a user does on its
// tab: the place holds what was chosen after the save, every other place is
// as it was, and the dialog opened again shows it.
TEST_F(Settings, APlaceChangedOnItsTabIsSavedAndShownAgain)
{
    // A non-default points rate, so overwriting that place with a default would show.
    const QString stored = paramWith(place::PointsRate, "3");
    setParam(stored);
    const struct {
        const char *name;
        const char *control; // what the user changes
        int place;
        QString written;
        std::function<void(TRVsys_co &)> change;
        std::function<bool(TRVsys_co &)> shown;
    } cases[] = {
        {"serial digits spin", "chkparam3", place::ItemSerialDigits, "8",
         [](TRVsys_co &d) { tovix::testing::typeText(d.chkparam3, "8"); },
         [](TRVsys_co &d) { return d.chkparam3->value() == 8; }},
        {"member numbers switched on with 6 digits", "chkparam29", place::MemberNumberDigits, "6",
         [](TRVsys_co &d) {
             // The box is ticked before the digits are typed.
             tick(d.chkparam29);
             tovix::testing::typeText(d.chkparam29_1, "6");
         },
         [](TRVsys_co &d) { return d.chkparam29->isChecked() && d.chkparam29_1->value() == 6; }},
        {"rounding cut", "chkparam20_3", place::Rounding, "3", [](TRVsys_co &d) { tick(d.chkparam20_3); },
         [](TRVsys_co &d) { return d.chkparam20_3->isChecked(); }},
        {"the till shows the barcode", "chkparam9", place::TillShowsBarcode, "1", [](TRVsys_co &d) { tick(d.chkparam9); },
         [](TRVsys_co &d) { return d.chkparam9->isChecked() && !d.chkparam10->isChecked(); }},
        {"so not the item code", "chkparam10", place::TillShowsItemCode, "0", [](TRVsys_co &) {},
         [](TRVsys_co &d) { return !d.chkparam10->isChecked(); }},
        {"weighing prefix", "chkparam12", place::WeighPrefix, "12", [](TRVsys_co &d) { tovix::testing::typeText(d.chkparam12, "12"); },
         [](TRVsys_co &d) { return d.chkparam12->text() == "12"; }},
        {"weighing price digits", "chkparam14", place::WeighPriceDigits, "7",
         [](TRVsys_co &d) { tovix::testing::typeText(d.chkparam14, "7"); },
         [](TRVsys_co &d) { return d.chkparam14->value() == 7; }},
        {"points rate", "VIPF", place::PointsRate, "20", [](TRVsys_co &d) { tovix::testing::typeText(d.VIPF, "20"); },
         [](TRVsys_co &d) { return d.VIPF->text() == "20"; }},
        {"double quantity on, stored inverted", "chkparam28", place::DoubleQuantity, "0", [](TRVsys_co &d) { tick(d.chkparam28); },
         [](TRVsys_co &d) { return d.chkparam28->isChecked(); }},
        {"search by barcode", "chkparam22_1", place::SearchByItemCode, "0", [](TRVsys_co &d) { tick(d.chkparam22_1); },
         [](TRVsys_co &d) { return d.chkparam22_1->isChecked(); }},
        {"quotations off", "chkparam24", place::Quotations, "0", [](TRVsys_co &d) { tick(d.chkparam24); },
         [](TRVsys_co &d) { return !d.chkparam24->isChecked(); }},
    };
    // Finds the tab that holds a control, so each change is made on a visible tab as a user would.
    const auto tabOf = [](TRVsys_co &d, QWidget *control) {
        for (QWidget *tab : {d.bsSkinTabSheet2, d.bsSkinTabSheet3, d.pnl_pos, d.sk5})
            if (tab->isAncestorOf(control))
                return tab;
        return static_cast<QWidget *>(nullptr);
    };
    EXPECT_EQ(open([&](TRVsys_co &d) {
                  // Every change is made in one opening and saved once, so the cases also check
                  // that they do not disturb each other.
                  for (const auto &c : cases) {
                      SCOPED_TRACE(c.name);
                      // the control's tab comes to the front first
                      QWidget *control = d.findChild<QWidget *>(QLatin1String(c.control));
                      ASSERT_TRUE(control);
                      d.bspc->setCurrentWidget(tabOf(d, control));
                      EXPECT_TRUE(control->isVisible());
                      c.change(d);
                  }
                  confirm(d);
              }),
              mrOk);
    // Expected result: the stored param with only the changed places replaced.
    SystemParams expected = SystemParams::parse(stored);
    for (const auto &c : cases)
        expected.setPlace(c.place, c.written);
    EXPECT_EQ(storedParams().places(), expected.places());
    // A second opening checks that each saved place reads back into its control.
    open([&](TRVsys_co &d) {
        for (const auto &c : cases)
            EXPECT_TRUE(c.shown(d)) << c.name;
    });
}

} // namespace
