// Cash sales (203) and cash purchases (213) against the real schema, both
// editors: the rows of a new document, the cash sale's cost rule, the
// double-quantity rule, the expiry date, the account and warehouse of new
// and copied documents, the automatic print and "增加商品(F10)", the cash
// purchase's account list, and the double-quantity editors' kept layout.
#include "modules/trade/cash/cash_forms.h"
#include "platform/basekit/forms/lent_forms.h"
#include "platform/basekit/forms/report.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/module_rights.h"
#include "platform/basekit/u_glo.h"
#include "platform/core/clock.h"
#include "platform/data/client_dataset.h"
#include "platform/text/ini_file.h"
#include "platform/widgets/edits/prop_storage.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/grid/grid_column.h"
#include "platform/widgets/lookup_edits/base_link.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "modules/trade/tests/trade_form_test.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/module_host.h"
#include "tests/support/form_testing/typing.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QFileInfo>
#include <QTest>

using namespace tovix::basekit;
using namespace tovix::documents;
using namespace tovix::trade;
using tovix::testing::typeText;

namespace {

// Per-side fixture data: the module code, the head and line tables, the line's link column and the
// partner typed into KH_ID.
struct Side {
    CashSide side;
    int code;
    const char *docs, *docLines, *link, *partner;
};

// kSides[0] is the sale, which the print tests use for their head.
const Side kSides[] = {
    {CashSide::Sale, 203, "D8102", "D8102A", "D8101AID", "K1"},
    {CashSide::Purchase, 213, "D8202", "D8202A", "D8201AID", "G1"},
};

// A quick card that appends 2 cases of 10 and 5 loose units of A1 at 3, or
// nothing when cancelled.
class FakeQuickCard : public TFrm_Base_Dialog, public ItemCard {
    Q_OBJECT
    Q_INTERFACES(tovix::basekit::ItemCard)
public:
    using TFrm_Base_Dialog::TFrm_Base_Dialog;
    // Keeps the line dataset the editor hands over, so save can append to it.
    void SetStatus(tovix::data::ClientDataSet *lines) override { lines_ = lines; }
    // Appends the line the quick-card test checks: 10 x 2 + 5 = 25 units at 3, so MONEY 75.
    void save()
    {
        auto &l = *lines_;
        l.append();
        for (const auto &[f, v] : std::vector<std::pair<const char *, QVariant>>{
                 {"WL_ID", "A1"}, {"WL_NAME", "螺丝"}, {"ADW", 1}, {"DW_ID", "01"}, {"DW_NAME", "个"}, {"DJ", 3},
                 {"DW_ZH", 10}, {"DW_J", 2}, {"DW_L", 5}, {"SL", 25}, {"MONEY", 75}})
            if (auto *field = l.findField(QLatin1String(f)))
                field->setValue(v);
        l.post();
    }
    tovix::data::ClientDataSet *lines_ = nullptr;
};

class CashForms : public tovix::trade::testing::TradeFormTest<CashEditor> {
protected:
    void SetUp() override
    {
        TradeFormTest::SetUp();
        // Seeds a second warehouse "02", and items A1 (DJ 2) and A2 (DJ 3), both with DW_ZH 12. A2
        // has two units, ADW 2 with ABASE 1 and ADW 3 with ABASE 6. Each item has 100 in stock in
        // warehouse 01.
        db->run("INSERT INTO D1007 (CK_ID, CK_NAME) VALUES ('02','分仓');"
                "INSERT INTO D1801 (WL_ID, WL_NAME, WL_YS, DJ, DW_ZH) VALUES ('A1','螺丝',1,2,12), ('A2','螺母',1,3,12);"
                "SET IDENTITY_INSERT D1801DW ON;"
                "INSERT INTO D1801DW (ADW, WL_ID, DW_ID, T, ABASE, TM) VALUES (1,'A1','01',1,1,'69001'),"
                " (2,'A2','01',1,1,'69002'), (3,'A2','01',0,6,'69003');"
                "SET IDENTITY_INSERT D1801DW OFF;"
                "INSERT INTO D1802 (WL_ID, CK_ID, KC) VALUES ('A1','01',100), ('A2','01',100);");
        auto &g = U_glo();
        g.G_QtyFormat = "0.0000";
        g.GPARAM24 = false;
        // G_SKSTR is the value the head's T column is expected to hold.
        g.G_SKSTR = "0";
        // The cash sale reads and writes "[Login] autoprint" of the per-user
        // file in the program folder, which tests running beside this one
        // share: each test keeps its own.
        userFile = std::make_unique<QTemporaryFile>(QCoreApplication::applicationDirPath() + "/tovix-XXXXXX");
        ASSERT_TRUE(userFile->open());
        // Only the file name is kept, because the temporary file sits in the program folder, which
        // the sale uses as SettingsDir.
        g.G_inifielname = QFileInfo(userFile->fileName()).fileName();
        // Modals that are FakeQuickCards go to onCard; returning true marks them as handled, and
        // any other form returns false.
        onOther = [this](TFrm_Base &f) {
            auto *card = qobject_cast<FakeQuickCard *>(&f);
            if (card && onCard)
                onCard(*card);
            return card != nullptr;
        };
        driveModals();
    }
    std::unique_ptr<QTemporaryFile> userFile;
    // The head as a user types it (the account stays "1").
    static void head(CashEditor &e, const Side &s)
    {
        typeText(e.KH_ID, s.partner);
        typeText(e.findChild<QLineEdit *>("YW_ID"), "Y1");
        typeText(e.findChild<QLineEdit *>("SEND_ID"), "01");
    }
    // A line: item, then the figures typed in order (field, text).
    static void line(CashEditor &e, const char *item, std::vector<std::pair<const char *, const char *>> typed)
    {
        // Fills a line through the dataset as typing would. Figures are set one by one in the
        // given order, so the double-quantity recomputation runs after each; the price should come
        // last.
        auto &l = *e.AdoQry_Main;
        l.append();
        l.fieldByName("WL_ID")->setText(item);
        // If setting the item leaves the dataset browsing, it is put back into edit before the
        // figures are typed.
        if (l.state() == tovix::data::DataSetState::Browse)
            l.edit();
        for (const auto &[f, v] : typed)
            l.fieldByName(QLatin1String(f))->setText(QLatin1String(v));
        l.post();
    }

    // A sale the server refuses stays in its editor and prints nothing to
    // pdf; sale types it and saves.
    void refusedSaleIsNotPrinted(WarehouseList &list, const QString &pdf,
                                 const std::function<void(CashEditor &)> &sale)
    {
        // Every server call fails with this text until it is cleared after Add.
        calls->failWith = "连接已断开";
        bool stayed = false;
        onEditor = [&](CashEditor &e) {
            sale(e);
            // A still-visible editor means the save failed and the editor did not close.
            stayed = e.isVisible();
            e.EntryMode = kModeReadOnly;
            e.Close();
        };
        list.Act_Add->trigger();
        calls->failWith.clear();
        EXPECT_TRUE(stayed);
        EXPECT_FALSE(QFile::exists(pdf));
    }
    // The list's sale edited (its remark) is saved and not printed to pdf.
    void editedSaleIsNotPrinted(WarehouseList &list, const QString &pdf)
    {
        onEditor = [&](CashEditor &e) {
            typeText(e.NOTE, "改");
            // F2 in the number edit saves the document.
            QTest::keyClick(e.Edit1, Qt::Key_F2);
        };
        list.Act_Edit->trigger();
        // The remark reached the table, so the save went through, yet no pdf appeared.
        EXPECT_EQ(db->value("select NOTE from D8102"), "改");
        EXPECT_FALSE(QFile::exists(pdf));
    }

    std::function<void(FakeQuickCard &)> onCard;
};

TEST_F(CashForms, DoubleQuantityAndTheOtherDecisions)
{
    struct Q {
        double perCase, cases, loose, sl;
    };
    // Four cases: 12 x 2 + 3 = 27; 12 x 1.5 = 18; 3 x 0.1 = 0.3; 0.7 x 3 + 0.1 = 2.2. Exact
    // equality holds because the integer divided by 10000 is the nearest double to each literal.
    for (const Q &q : {Q{12, 2, 3, 27}, Q{12, 1.5, 0, 18}, Q{3, 0.1, 0, 0.3}, Q{0.7, 3, 0.1, 2.2}}) {
        EXPECT_EQ(doubleQuantity(q.perCase, q.cases, q.loose), q.sl) << q.perCase << "x" << q.cases;
    }
    struct R {
        const char *mode;
        bool right;
        const char *param;
        NewItemRoute route;
    };
    // One row per branch of newItemRoute; "Edit" with the right and "1" reaches the full card.
    for (const R &r : {R{"ReadOnly", true, "0", NewItemRoute::ReadOnlyRefused},
                       R{"Add", false, "0", NewItemRoute::RightRefused}, R{"Edit", true, "1", NewItemRoute::FullCard},
                       R{"Add", true, "0", NewItemRoute::QuickCard}, R{"CopyAdd", true, "2", NewItemRoute::QuickCard},
                       R{"Add", true, "3", NewItemRoute::Nothing}}) {
        EXPECT_EQ(newItemRoute(r.mode, r.right, r.param), r.route) << r.mode << r.param;
    }
    // Only Add and CopyAdd print, and only when both flags are set.
    EXPECT_TRUE(printsAfterSave(true, true, "Add"));
    EXPECT_TRUE(printsAfterSave(true, true, "CopyAdd"));
    EXPECT_FALSE(printsAfterSave(true, true, "Edit"));
    EXPECT_FALSE(printsAfterSave(true, false, "Add"));
    EXPECT_FALSE(printsAfterSave(false, true, "Add"));
}

TEST_F(CashForms, ANewDocumentInBothEditors)
{
    for (const Side &s : kSides)
        for (bool twoQuantities : {false, true}) {
            SCOPED_TRACE(QString("%1 %2").arg(s.code).arg(twoQuantities).toStdString());
            // GPARAM28 picks the editor the list creates, and G_SKSTR changes with it so the T
            // column can be checked for both values.
            U_glo().GPARAM28 = twoQuantities;
            U_glo().G_SKSTR = twoQuantities ? "1" : "0";
            auto *list = openHosted<WarehouseList>(s.code);
            ASSERT_TRUE(list);
            const bool sale = s.side == CashSide::Sale;
            const char *price = sale ? "SJ" : "DJ";
            onEditor = [&](CashEditor &e) {
                EXPECT_EQ(e.DoubleQuantity, twoQuantities);
                EXPECT_EQ(e.JY_ID->text(), "1");
                EXPECT_EQ(e.JY_NAME->text(), "现金");
                head(e, s);
                if (twoQuantities) {
                    // A1 gets 12 x 2 + 3 = 27 at price 4 (108); A2 gets 12 x 1.5 = 18 at price 2
                    // (36).
                    line(e, "A1", {{"DW_J", "2"}, {"DW_L", "3"}, {price, "4"}});
                    line(e, "A2", {{"DW_J", "1.5"}, {"DW_L", "0"}, {price, "2"}});
                    // Typing the quantity or the amount changes nothing else.
                    auto &l = *e.AdoQry_Main;
                    // MONEY is typed as 1 on the current line, A2, and SL stays 18. The purchase
                    // saves that 1; the sale's cost rule later replaces it with 54.
                    l.edit();
                    l.fieldByName("MONEY")->setText("1");
                    l.post();
                    EXPECT_EQ(l.fieldByName("SL")->asFloat(), 18);
                } else {
                    line(e, "A1", {{"SL", "27"}, {price, "4"}});
                    line(e, "A2", {{"SL", "18"}, {price, "2"}});
                    // Only the purchase's current line, A2, gets an expiry date.
                    if (!sale) {
                        auto &l = *e.AdoQry_Main;
                        l.edit();
                        l.fieldByName("JDATE")->setText("2024-03-05");
                        l.post();
                    }
                }
                if (sale) {
                    // The grid's cost is overwritten by the save.
                    auto &l = *e.AdoQry_Main;
                    // A1's cost is set to 99 in the grid; the cost rule turns it back into 2 x 1 =
                    // 2, with MONEY 27 x 2 = 54.
                    l.first();
                    l.edit();
                    l.fieldByName("DJ")->setAsFloat(99);
                    l.post();
                }
                QTest::keyClick(e.Edit1, Qt::Key_F2);
            };
            list->Act_Add->trigger();
            const QString extra = sale ? "TOLMONEY" : "GYS_NOID";
            // Head row: C 1, T from G_SKSTR, no EDATE, then TOLMONEY 0 on a sale or no GYS_NOID on
            // a purchase, account 1 and warehouse 01.
            EXPECT_EQ(db->table(QString("select C, T, EDATE, %1, JY_ID, CK_ID from %2").arg(extra, s.docs)),
                      QString("1:%1:null:%2:1:01").arg(U_glo().G_SKSTR, sale ? "0" : "null")); // TOLMONEY as the table's default
            const QString cols = sale ? "WL_ID, ADW, SL, SJ, SMONEY, DJ, MONEY, %1, CK_ID"
                                      : "WL_ID, ADW, SL, DJ, MONEY, %1, CK_ID, convert(varchar(10), JDATE, 120)";
            // The link column is null on every line because a new document is not drawn from
            // another.
            const QString lines = db->table(QString("select " + cols + " from %2 order by ID").arg(s.link, s.docLines));
            if (sale) {
                // The cost: the item's average cost x the unit's factor.
                EXPECT_EQ(lines, "A1:1:27:4:108:2:54:null:01 A2:2:18:2:36:3:54:null:01");
            } else {
                // The double-quantity purchase keeps A2's typed MONEY of 1. The single one has 18
                // x 2 = 36 and the expiry date.
                EXPECT_EQ(lines, twoQuantities ? "A1:1:27:4:108:null:01:null A2:2:18:2:1:null:01:null"
                                               : "A1:1:27:4:108:null:01:null A2:2:18:2:36:null:01:2024-03-05");
            }
            if (twoQuantities) {
                // Cases and loose units are saved with DW_ZH 12 taken from the item.
                EXPECT_EQ(db->table(QString("select DW_J, DW_L, DW_ZH from %1 order by ID").arg(s.docLines)),
                          "2:3:12 1.5:0:12");
            }
            // Emptied so each combination's query sees a single document.
            db->run(QString("delete from %1; delete from %2").arg(s.docs, s.docLines));
        }
    U_glo().GPARAM28 = false;
}

TEST_F(CashForms, TheLineGridsColumnsInOrder)
{
    struct G {
        int code;
        bool twoQuantities;
        const char *fields, *looks;
    };
    // The double-quantity grids show DW_J and DW_L in place of SL. In the double-quantity
    // purchase, the DW_J footer sums SL.
    for (const G &g : {G{203, false, "WL_ID WL_NAME WL_GG DW_NAME SL SJ SMONEY DJ MONEY SL_RETURN NOTE TM",
                         "SL:ff0000 SJ:8a57e8 SMONEY:8000 DJ:8a57e8 MONEY:8000"},
                       G{203, true, "WL_ID WL_NAME WL_GG DW_J DW_L DW_NAME SJ SMONEY DJ MONEY SL_RETURN NOTE TM",
                         "SJ:8a57e8 SMONEY:8000 MONEY:8000"},
                       G{213, false, "WL_ID WL_NAME WL_GG DW_NAME SL DJ MONEY JDATE SL_RETURN TM NOTE",
                         "SL:0.00: MONEY:0.00:"},
                       G{213, true, "WL_ID WL_NAME WL_GG DW_J DW_L DW_NAME DJ MONEY SL_RETURN TM NOTE",
                         "DW_J:0.00:SL MONEY:0.00:"}}) {
        SCOPED_TRACE(QString("%1 %2").arg(g.code).arg(g.twoQuantities).toStdString());
        U_glo().GPARAM28 = g.twoQuantities;
        auto *list = openHosted<WarehouseList>(g.code);
        ASSERT_TRUE(list);
        QStringList fields, looks;
        onEditor = [&](CashEditor &e) {
            for (int i = 0; i < e.DBGridEh->columnCount(); ++i) {
                auto *c = e.DBGridEh->column(i);
                fields << c->FieldName.toUpper();
                // Footers with a display format are recorded as field, format and footer field.
                if (!c->Footers.empty() && !c->Footer().DisplayFormat.isEmpty())
                    looks << c->FieldName.toUpper() + ":" + c->Footer().DisplayFormat + ":" + c->Footer().FieldName;
                // Bold columns are recorded with their font colour in hex.
                if (c->FontBold)
                    looks << c->FieldName.toUpper() + ":" + QString::number(c->FontColor.value_or(0), 16);
            }
            e.EntryMode = kModeReadOnly;
            e.Close();
        };
        list->Act_Add->trigger();
        EXPECT_EQ(fields.join(u' '), g.fields);
        EXPECT_EQ(looks.join(u' '), g.looks);
    }
    U_glo().GPARAM28 = false;
}

TEST_F(CashForms, TheCashSaleLocksItsWarehouseAndPricesFollowTheRight)
{
    auto *list = openHosted<WarehouseList>(203, "11111111010");
    ASSERT_TRUE(list);
    onEditor = [&](CashEditor &e) {
        for (int i = 0; i < e.DBGridEh->columnCount(); ++i) {
            auto *c = e.DBGridEh->column(i);
            // Under the rights given here, the sale's prices and amounts are read-only and its
            // cost columns hidden.
            if (c->FieldName == "SJ" || c->FieldName == "SMONEY") {
                EXPECT_TRUE(c->ReadOnly);
            }
            if (c->FieldName == "DJ" || c->FieldName == "MONEY") {
                EXPECT_FALSE(c->Visible);
            }
        }
        // Without a warehouse the item picker does not open.
        typeText(e.CK_ID, "");
        auto *items = e.DBGridEh->column(0);
        // Calls the item column's edit-button handler, which runs ColumnClick with the warehouse
        // blank.
        items->OnEditButtonClick(*items);
        EXPECT_EQ(sink->lastText(), "请选择仓库!");
        typeText(e.CK_ID, "01");
        EXPECT_TRUE(e.CK_ID->isEnabled());
        line(e, "A1", {{"SL", "1"}});
        // The warehouse is locked once the sale has a line.
        EXPECT_FALSE(e.CK_ID->isEnabled());
        e.EntryMode = kModeReadOnly;
        e.Close();
    };
    list->Act_Add->trigger();
}

TEST_F(CashForms, ANewSaleIsPrintedAfterItWasSavedOnly)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("print.pdf");
    // Prints go to this pdf file instead of a printer.
    TFrm_Sys_Report::setPrintTarget(pdf);
    // F6 toggles the box; the state survives the editor.
    {
        // Two editors in turn share the same folder: the first writes the ticked box when it goes,
        // and the second reads it back.
        TCK203_1 e;
        e.SettingsDir = dir.path();
        e.loadSettings();
        EXPECT_FALSE(e.AutoPrint->isChecked());
        activate(&e);
        // F6 is sent to the focused widget, or to the editor when nothing has focus, and reaches
        // FormKeyDown.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &e, Qt::Key_F6);
        EXPECT_TRUE(e.AutoPrint->isChecked());
    }
    {
        TCK203_1 e;
        e.SettingsDir = dir.path();
        e.loadSettings();
        EXPECT_TRUE(e.AutoPrint->isChecked());
    }
    auto *list = openHosted<WarehouseList>(203);
    ASSERT_TRUE(list);
    // The list's editor already exists before Add, so it is pointed at the same folder and
    // reloaded.
    auto *editor = list->findChild<CashEditor *>();
    ASSERT_TRUE(editor);
    editor->SettingsDir = dir.path();
    editor->loadSettings();
    ASSERT_TRUE(editor->AutoPrint->isChecked());
    const auto sale = [](CashEditor &e) {
        head(e, kSides[0]);
        line(e, "A1", {{"SL", "2"}, {"SJ", "4"}});
        QTest::keyClick(e.Edit1, Qt::Key_F2);
    };
    // A failed save prints nothing.
    refusedSaleIsNotPrinted(*list, pdf, sale);
    // A new sale prints.
    onEditor = sale;
    list->Act_Add->trigger();
    EXPECT_TRUE(QFile::exists(pdf));
    ASSERT_TRUE(editor->Report);
    // The report holds the sale's single line.
    EXPECT_EQ(editor->Report->content().rows.size(), 1u);
    // An edited one does not.
    QFile::remove(pdf);
    editedSaleIsNotPrinted(*list, pdf);
    TFrm_Sys_Report::setPrintTarget({});
}

TEST_F(CashForms, NewItemsFromTheCashPurchase)
{
    // Double-quantity editors have the DW_J column that the quick card selects.
    U_glo().GPARAM28 = true;
    int made = 0;
    // While fake lives, lending an ItemCard creates a FakeQuickCard and counts it in made.
    auto fake = ScopedLentForm::of<ItemCard>([&](QWidget *o) {
        ++made;
        return new FakeQuickCard(o);
    });
    struct Case {
        const char *rights;
        const char *param;
        bool cancel;
        int cards;
        int lines;
        const char *message;
    };
    // Cases: without the right, the refusal and no card; with "0", a card and one line; with "2"
    // cancelled, a card and no line; with "1", the full card adds nothing; with "5", no card at
    // all.
    const Case cases[] = {
        {"11111111110", "0", false, 0, 0, "您必须拥有增加商品的权限才可进入商品增加模块!"},
        {"11111111111", "0", false, 1, 1, ""},
        {"11111111111", "2", true, 1, 0, ""},
        {"11111111111", "1", false, 1, 0, ""},
        {"11111111111", "5", false, 0, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(c.rights, c.param).toStdString());
        U_glo().GPARAM23 = c.param;
        made = 0;
        sink->clear();
        auto *list = openHosted<WarehouseList>(213, c.rights);
        ASSERT_TRUE(list);
        onCard = [&](FakeQuickCard &card) {
            if (!c.cancel && QString(c.param) != "1")
                card.save();
        };
        int lines = -1;
        QString selected, refusal;
        onEditor = [&](CashEditor &e) {
            EXPECT_TRUE(e.Act_Other->isVisible());
            EXPECT_EQ(e.Act_Other->text(), "增加商品(F10)");
            // F10 triggers the "增加商品(F10)" action.
            QTest::keyClick(e.Edit1, Qt::Key_F10);
            refusal = sink->lastText();
            lines = e.AdoQry_Main->recordCount();
            if (auto *col = e.DBGridEh->column(e.DBGridEh->SelectedIndex()))
                selected = col->FieldName;
            if (lines == 1) {
                // The line the fake quick card appended: 25 units, amount 75.
                EXPECT_EQ(e.AdoQry_Main->fieldByName("SL")->asFloat(), 25);
                EXPECT_EQ(e.AdoQry_Main->fieldByName("MONEY")->asFloat(), 75);
            }
            e.EntryMode = kModeReadOnly;
            // In "ReadOnly" F10 is refused.
            sink->clear();
            // Called directly once the editor is read-only, so the refusal checked first in
            // newItemRoute is what appears.
            e.runFormAction([&] { e.Act_OtherExecute(); });
            EXPECT_EQ(sink->lastText(), "单据为只读，请先运行 增加 或 修改 单据才可以增加商品!");
            e.Close();
        };
        sink->clear();
        list->Act_Add->trigger();
        EXPECT_EQ(made, c.cards);
        EXPECT_EQ(lines, c.lines);
        if (c.lines == 1) {
            // After a quick card, the grid's selected column is DW_J.
            EXPECT_EQ(selected, "DW_J");
        }
        if (*c.message) {
            EXPECT_EQ(refusal, QString::fromUtf8(c.message));
        }
    }
    U_glo().GPARAM28 = false;
    U_glo().GPARAM23 = "1";
    // The change-price right applies to the cash purchases: a user the rights
    // do not grant it may not create items.
    const tovix::ResultSet defaults = db->rows(rightDefaultsSql(213));
    ASSERT_EQ(defaults.rows.size(), 1u);
    EXPECT_FALSE(ModuleRights(readRightDefaults(defaults, 0)).allows(ChangePrice));
}

TEST_F(CashForms, TheCashPurchaseNarrowsItsAccountsAtEveryKeyRelease)
{
    // A second account lets the list tell a narrowed lookup (1 row) from a whole one (2 rows).
    db->run("INSERT INTO D1010 (JY_ID, JY_NAME, PYM, CLASSID) VALUES ('2','银行','YH',1)");
    // F3 lists every account; the cash purchase narrows the list again by
    // the text when the key is released, the cash sale leaves it whole.
    for (const auto &[code, afterF3] : {std::pair{203, 2}, std::pair{213, 1}}) {
        SCOPED_TRACE(code);
        auto *list = openHosted<WarehouseList>(code);
        ASSERT_TRUE(list);
        onEditor = [&](CashEditor &e) {
            ASSERT_TRUE(e.JYLookup);
            typeText(e.JY_ID, "1");
            EXPECT_TRUE(e.JYLookup->isVisible());
            EXPECT_EQ(e.JYLookup->AdoQry_Tmp->recordCount(), 1);
            QTest::keyClick(e.JY_ID, Qt::Key_F3);
            EXPECT_TRUE(e.JYLookup->isVisible());
            EXPECT_EQ(e.JYLookup->AdoQry_Tmp->recordCount(), afterF3);
            // The flag is cleared after the release on both sides.
            EXPECT_FALSE(e.JY_ID->CheckKeypress);
            e.EntryMode = kModeReadOnly;
            e.Close();
        };
        list->Act_Add->trigger();
    }
}

TEST_F(CashForms, TheDoubleQuantityEditorsKeepTheirLayoutFromRunToRun)
{
    // The property storage file is removed before the test and again in the guard, so no earlier
    // run can supply the layout.
    const QString storage = tovix::widgets::PropStorage::defaultIniFileName();
    QFile::remove(storage);
    QTemporaryDir userDir;
    const auto restore = qScopeGuard([&] {
        // Destroying the host destroys the editors, which save their property storage.
        host.reset(); // the editors go and save
        QFile::remove(storage);
        U_glo().GPARAM28 = false;
    });
    U_glo().GPARAM28 = true;
    for (const Side &s : kSides) {
        SCOPED_TRACE(s.code);
        const bool sale = s.side == CashSide::Sale;
        // The expected storage section is the editor's class name.
        const char *section = sale ? "TCK203_1_pf" : "TCK213_1_PF";
        // A user widens the note column and, on the cash sale, ticks the
        // print box with F6.
        auto *list = openHosted<WarehouseList>(s.code);
        ASSERT_TRUE(list);
        onEditor = [&](CashEditor &e) {
            EXPECT_EQ(QString::fromLatin1(e.metaObject()->className()).section("::", -1), section);
            auto *note = e.DBGridEh->findColumn("NOTE");
            ASSERT_TRUE(note);
            // The note column must start at a different width, or the restore below would prove
            // nothing.
            EXPECT_NE(note->Width, 217);
            e.DBGridEh->view()->horizontalHeader()->resizeSection(note->Index(), 217);
            EXPECT_EQ(note->Width, 217);
            if (sale) {
                EXPECT_FALSE(e.AutoPrint->isChecked());
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &e, Qt::Key_F6);
                EXPECT_TRUE(e.AutoPrint->isChecked());
            }
            e.EntryMode = kModeReadOnly;
            e.Close();
        };
        list->Act_Add->trigger();
        // The per-user file goes elsewhere: the property storage alone brings
        // the box back.
        list->findChild<CashEditor *>()->SettingsDir = userDir.path();
        // The program closes the list (and its editor) and opens it again.
        list = openHosted<WarehouseList>(s.code);
        ASSERT_TRUE(list);
        auto *editor = list->findChild<CashEditor *>();
        ASSERT_TRUE(editor);
        auto *note = editor->DBGridEh->findColumn("NOTE");
        EXPECT_EQ(note->Width, 217);
        EXPECT_EQ(editor->DBGridEh->view()->horizontalHeader()->sectionSize(note->Index()), 217);
        if (sale) {
            EXPECT_TRUE(editor->AutoPrint->isChecked());
        }
        // The grid's layout is stored under the class section followed by ".DBGridEh".
        EXPECT_TRUE(tovix::text::IniFile(storage).sectionExists(QString::fromLatin1(section) + ".DBGridEh"));
        editor->SettingsDir = userDir.path();
    }
}

TEST_F(CashForms, F6InTheCashSaleAsTheHostOpensIt)
{
    // A user of this test alone: the per-user settings file in a folder of
    // the program folder, the property storage's file removed.
    QTemporaryDir user(QCoreApplication::applicationDirPath() + "/cash-user-XXXXXX");
    QTemporaryDir out;
    const QString pdf = out.filePath("sale.pdf");
    const QString storage = tovix::widgets::PropStorage::defaultIniFileName();
    const QString iniName = U_glo().G_inifielname;
    U_glo().G_inifielname = QDir(QCoreApplication::applicationDirPath()).relativeFilePath(user.filePath("tovix"));
    TFrm_Sys_Report::setPrintTarget(pdf);
    const auto restore = qScopeGuard([&] {
        host.reset();
        TFrm_Sys_Report::setPrintTarget({});
        U_glo().G_inifielname = iniName;
        U_glo().GPARAM28 = false;
        QFile::remove(storage);
    });
    // The customer's contact, which the printed head is expected to contain.
    db->run("UPDATE D1102 SET FZR='王五', TEL='139-0000' WHERE KH_GYS_ID='K1'");
    for (bool twoQuantities : {false, true}) {
        SCOPED_TRACE(twoQuantities);
        QFile::remove(storage);
        // Each round starts with neither the property storage nor the per-user file.
        QFile::remove(user.filePath("tovix"));
        U_glo().GPARAM28 = twoQuantities;
        const auto sale = [&](CashEditor &e) {
            head(e, kSides[0]);
            if (twoQuantities)
                line(e, "A1", {{"DW_J", "1"}, {"DW_L", "2"}, {"SJ", "4"}});
            else
                line(e, "A1", {{"SL", "2"}, {"SJ", "4"}});
            QTest::keyClick(e.Edit1, Qt::Key_F2);
        };
        const auto f6 = [&](CashEditor &e) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &e, Qt::Key_F6);
        };
        auto *list = openHosted<WarehouseList>(203);
        ASSERT_TRUE(list);
        // F6 ticks the box; the new sale prints with its customer's contact.
        onEditor = [&](CashEditor &e) {
            EXPECT_EQ(e.DoubleQuantity, twoQuantities);
            EXPECT_FALSE(e.AutoPrint->isChecked());
            f6(e);
            EXPECT_TRUE(e.AutoPrint->isChecked());
            sale(e);
        };
        list->Act_Add->trigger();
        // The first sale was saved, and it printed because the box was ticked.
        EXPECT_EQ(db->count("select count(*) from D8102"), 1);
        EXPECT_TRUE(QFile::exists(pdf));
        auto *editor = list->findChild<CashEditor *>();
        ASSERT_TRUE(editor && editor->Report);
        EXPECT_EQ(editor->Report->content().rows.size(), 1u);
        EXPECT_EQ(editor->Report->content().headLines.filter("王五").size(), 1);
        QFile::remove(pdf);
        // An edited sale does not print.
        editedSaleIsNotPrinted(*list, pdf);
        // A save the server refused prints nothing.
        refusedSaleIsNotPrinted(*list, pdf, sale);
        // F6 again: the box is off and a new sale is not printed.
        onEditor = [&](CashEditor &e) {
            EXPECT_TRUE(e.AutoPrint->isChecked());
            f6(e);
            EXPECT_FALSE(e.AutoPrint->isChecked());
            sale(e);
        };
        // The second sale is saved with the box off, so the count rises to 2 and no pdf appears.
        list->Act_Add->trigger();
        EXPECT_EQ(db->count("select count(*) from D8102"), 2);
        EXPECT_FALSE(QFile::exists(pdf));
        // Ticked once more, the host closes the list and opens it again: the
        // box is back.
        onEditor = [&](CashEditor &e) {
            // Ticks the box again and closes without saving, so the editor writes the ticked state
            // when the list is reopened.
            f6(e);
            e.EntryMode = kModeReadOnly;
            e.Close();
        };
        list->Act_Add->trigger();
        list = openHosted<WarehouseList>(203);
        ASSERT_TRUE(list);
        // The reopened list's editor comes up with the box ticked.
        EXPECT_TRUE(list->findChild<CashEditor *>()->AutoPrint->isChecked());
        host.reset();
        // Emptied so the next round's counts start from zero.
        db->run("delete from D8102; delete from D8102A");
    }
}

} // namespace

#include "cash_forms_test.moc"
