// The item picker and the document editor's item hooks, driven as a user
// would on the test database.
#include "tests/support/form_testing/form_test.h"
#include "platform/basekit/forms/tests/item_fixture.h"

#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/item_picker.h"
#include "platform/basekit/forms/entry_body_form.h"
#include "platform/basekit/forms/pickers.h"
#include "platform/core/silent_abort.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/support/popup_host.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <deque>

using namespace tovix::basekit;
using tovix::testing::DbFormTest;
using tovix::testing::FormTest;
using tovix::data::ClientDataSet;
using tovix::data::DataSetState;
using tovix::data::Field;
using tovix::data::FieldType;

namespace {

// A document editor as the modules build one: warehouse and customer edits,
// the item picker on column 0 and the unit picker on column 3.
class ItemEditor : public Tfrm_Base_Entry_Body {
public:
    ItemEditor(const QString &module, const QStringList &extraFloats)
    {
        CK_ID = new QLineEdit(HeadPanel);
        CK_ID->setObjectName("CK_ID");
        KH_ID = new QLineEdit(HeadPanel);
        KH_ID->setObjectName("KH_ID");
        HeadLayout->addWidget(CK_ID);
        HeadLayout->addWidget(KH_ID);
        WarehouseEdit = CK_ID;
        CustomerEdit = KH_ID;
        SetUserParam(module, "", "", "", "", "1");
        auto &ds = *AdoQry_Main;
        ds.addField("NOID", FieldType::String, 12);
        ds.addField("WL_ID", FieldType::String, 20);
        ds.addField("WL_NAME", FieldType::String, 80);
        ds.addField("WL_GG", FieldType::String, 30);
        ds.addField("ADW", FieldType::Integer);
        ds.addField("DW_ID", FieldType::String, 2);
        ds.addField("DW_NAME", FieldType::String, 6);
        ds.addField("TM", FieldType::String, 30);
        for (const QString &f : QStringList{"SL", "DJ", "MONEY"} + extraFloats)
            ds.addField(f, FieldType::Float);
        QStringList body(17);
        body[1] = "SELECT * FROM D8401A WHERE (NOID=%S)";
        body[3] = "NOID";
        SetBodyParam(body);
        for (const char *f : {"WL_ID", "WL_NAME", "WL_GG", "DW_NAME", "SL", "DJ", "MONEY"})
            DBGridEh->addColumn(f);
        ItemPicker = new TFrm_Sys_GETCK_WL(this);
        ItemPicker->SetUserParam(module, "", "", "", "", "1");
        ItemPicker->init(AdoQry_Main, CK_ID, module, "", "", KH_ID);
        DBGridEh->column(0)->PopupForm = ItemPicker.data();
        DBGridEh->column(0)->PopupEdit = ItemPicker->SearchEdit;
        UnitPicker = new TFrm_Sys_GETDW(this);
        UnitPicker->init(AdoQry_Main, module);
        DBGridEh->column(3)->PopupForm = UnitPicker.data();
        DBGridEh->column(3)->PopupEdit = UnitPicker->SearchEdit;
        DBGridEh->column(3)->ShowEditButton = true;
        DBGridEh->column(3)->OnEditButtonClick = [this](tovix::widgets::TColumnEh &) { showdw(); };
    }
    void WL_IDSetText(Field &field, const QString &text) override
    {
        FormParam1 = CK_ID->text();
        Tfrm_Base_Entry_Body::WL_IDSetText(field, text);
    }
    void Act_TMExecute() override
    {
        AdoQry_Main->setBeforePost([this](ClientDataSet &) { ++posts; });
        try {
            Tfrm_Base_Entry_Body::Act_TMExecute();
        } catch (...) {
            AdoQry_Main->setBeforePost({});
            throw;
        }
        AdoQry_Main->setBeforePost({});
    }
    QLineEdit *CK_ID, *KH_ID;
    int posts = 0;
};

class EntryItems : public DbFormTest {
protected:
    void SetUp() override
    {
        DbFormTest::SetUp();
        db->run(tovix::basekit::test::kItemSeed);
    }
    std::unique_ptr<ItemEditor> editor(const QString &module, const QStringList &extra = {},
                                       const QString &warehouse = "01")
    {
        auto e = std::make_unique<ItemEditor>(module, extra);
        e->CK_ID->setText(warehouse);
        e->InitEntry(kModeAdd, nullptr);
        return e;
    }
    // A posted line of an item code typed with a quantity.
    static void addLine(ClientDataSet &ds, const QString &code, const QString &qty)
    {
        ds.append();
        ds.fieldByName("WL_ID")->setText(code);
        ds.fieldByName("SL")->setText(qty);
        ds.post();
    }
    // Opens the cell editor of a column of the current line and types into it.
    static QWidget *typeInCell(ItemEditor &e, int column, const QString &text)
    {
        e.DBGridEh->setFocus();
        e.DBGridEh->setSelectedIndex(column);
        e.DBGridEh->showEditor();
        settle();
        QWidget *cell = e.DBGridEh->cellEditor();
        if (cell) {
            QTest::keyClicks(cell, text);
            settle();
        }
        return cell;
    }
    static QString lineText(ClientDataSet &ds)
    {
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next()) {
            QString s = ds.fieldByName("WL_ID")->asString() + "/" + ds.fieldByName("ADW")->asString() + " " +
                        QString::number(ds.fieldByName("SL")->asFloat());
            if (auto *sl1 = ds.findField("SL1"))
                s += " " + QString::number(sl1->asFloat());
            out << s;
        }
        return out.join("; ");
    }
};

// ------------------------------------------------------------------ item picker

TEST_F(EntryItems, PickerListsAsTheUserTypes)
{
    struct Case {
        const char *module, *warehouse, *typed;
        bool byItemCode;
        QStringList firstColumn;
        const char *info;
    };
    const Case cases[] = {
        {"217", "01", "", true, {"A1"}, ""},
        {"217", "", "", true, {}, "请选择仓库!"},      // a warehouse is needed
        {"219", "", "", true, {"A1", "B1"}, ""},       // goods in: no warehouse
        {"201", "02", "", true, {"B1"}, ""},
        {"219", "", "xb", true, {"B1"}, ""},
        {"219", "", "6900", false, {"690001", "690021"}, ""}, // barcode as the code column
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.module) + "/" + c.warehouse + "/" + c.typed);
        U_glo().GPARAM22 = c.byItemCode;
        auto e = editor(c.module, {}, c.warehouse);
        TFrm_Sys_GETCK_WL &picker = *e->ItemPicker;
        picker.SearchEdit->setText("x");
        picker.SearchEdit->clear();
        QTest::keyClicks(picker.SearchEdit, c.typed);
        QStringList first;
        for (int r = 0; r < picker.List->rowCount(); ++r)
            first << picker.List->item(r, 0)->text();
        EXPECT_EQ(first, c.firstColumn);
        EXPECT_EQ(picker.Lab_Info->text(), c.info);
    }
}

// At its own size the picker shows an item's code and a 13-digit barcode
// whole, in either column order, and nothing scrolls sideways.
TEST_F(EntryItems, PickerShowsCodesAndBarcodesWhole)
{
    db->run("UPDATE D1801DW SET TM='6930000089955' WHERE ADW=11");
    for (const bool byItemCode : {true, false}) {
        SCOPED_TRACE(byItemCode);
        U_glo().GPARAM22 = byItemCode;
        auto e = editor("217");
        TFrm_Sys_GETCK_WL &picker = *e->ItemPicker;
        activate(e.get());
        picker.show();
        settle();
        ASSERT_EQ(picker.List->rowCount(), 1);
        for (int column : {0, 4}) {
            const QString text = picker.List->item(0, column)->text();
            EXPECT_GE(picker.List->columnWidth(column), picker.List->fontMetrics().horizontalAdvance(text) + 8)
                << text.toStdString();
        }
        EXPECT_FALSE(picker.List->horizontalScrollBar()->isVisible());
        picker.hide();
    }
}

TEST_F(EntryItems, PickerAppendsWithEnterAndDoubleClickAndClosesWithEsc)
{
    auto e = editor("217");
    TFrm_Sys_GETCK_WL &picker = *e->ItemPicker;
    activate(e.get());
    picker.show(); // lists on showing
    ASSERT_EQ(picker.List->rowCount(), 1);
    picker.List->setFocus();
    QTest::keyClick(picker.List, Qt::Key_Return);
    emit picker.List->cellDoubleClicked(0, 1);
    EXPECT_EQ(lineText(*e->AdoQry_Main), "A1/11 1; A1/11 1");
    EXPECT_EQ(e->AdoQry_Main->state(), DataSetState::Browse);
    EXPECT_DOUBLE_EQ(e->AdoQry_Main->fieldByName("DJ")->asFloat(), 2.0);
    // An inserted line without item is taken instead of a new one.
    e->AdoQry_Main->insert();
    ASSERT_TRUE(picker.pick(0));
    EXPECT_EQ(e->AdoQry_Main->recordCount(), 3);
    // No warehouse any more: refused with the notice.
    e->CK_ID->clear();
    EXPECT_FALSE(picker.pick(0));
    EXPECT_EQ(texts().back(), "请选择仓库!");
    EXPECT_EQ(e->AdoQry_Main->recordCount(), 3);
    QTest::keyClick(picker.List, Qt::Key_Escape);
    EXPECT_FALSE(picker.isVisible());
    EXPECT_TRUE(e->isVisible()); // Esc is the picker's, not the editor's quit
}

TEST_F(EntryItems, ItemButtonShowsThePickerWithTheFocus)
{
    auto e = editor("217");
    activate(e.get());
    e->showItemPicker();
    settle();
    ASSERT_TRUE(e->ItemPicker->isVisible());
    EXPECT_TRUE(e->ItemPicker->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(e->ItemPicker->List->rowCount(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(lineText(*e->AdoQry_Main), "A1/11 1");
}

TEST_F(EntryItems, PickerTakesTheCustomersPriceAndBookStock)
{
    struct Case {
        const char *module;
        QStringList extra;
        int stockFlag;
        const char *field;
        double expected;
    };
    const Case cases[] = {
        {"203", {"SJ", "SMONEY"}, 1, "SJ", 2.7}, // last sale to K01
        {"231", {"KC", "SL1"}, 2, "KC", 30},
        {"235", {"KC"}, 2, "KC", 30},            // the editor's stock flag
        {"235", {"KC"}, 0, "KC", 0},
    };
    U_glo().GPARAM26 = "2";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.module);
        auto e = editor(c.module, c.extra);
        e->StockFlag = c.stockFlag;
        e->KH_ID->setText("K01");
        e->ItemPicker->refdate();
        ASSERT_TRUE(e->ItemPicker->pick(0));
        EXPECT_DOUBLE_EQ(e->AdoQry_Main->fieldByName(c.field)->asFloat(), c.expected);
    }
}

TEST_F(EntryItems, TypingInTheItemColumnDrivesThePicker)
{
    auto e = editor("217", {}, "02");
    activate(e.get());
    e->AdoQry_Main->append();
    QWidget *cell = typeInCell(*e, 0, "xb");
    ASSERT_TRUE(cell);
    EXPECT_TRUE(e->ItemPicker->isVisible());
    EXPECT_EQ(e->ItemPicker->SearchEdit->text(), "xb");
    ASSERT_EQ(e->ItemPicker->List->rowCount(), 1);
    QTest::keyClick(cell, Qt::Key_Down);
    settle();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    e->AdoQry_Main->first();
    EXPECT_EQ(e->AdoQry_Main->recordCount(), 1);
    EXPECT_EQ(e->AdoQry_Main->fieldByName("WL_ID")->asString(), "B1");
    ASSERT_TRUE(e->ItemPicker->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(e->ItemPicker->isVisible());
    EXPECT_TRUE(e->isVisible());
}

// In the picker each Down moves the highlight one row, also the first one
// from the item column or the search text, and Enter takes the highlighted
// item: after a pick, Down and Enter take the next item, not the same again.
TEST_F(EntryItems, PickerKeysTakeTheRowTheUserMovedTo)
{
    db->run("INSERT INTO D1801 (WL_ID, WL_NAME, WL_GG, WL_YS, DJ, DW_ZH, PYM, KC) VALUES ('C1','芬达','',1,1,0,'FD',0);"
            "SET IDENTITY_INSERT D1801DW ON;"
            "INSERT INTO D1801DW (ADW, WL_ID, DW_ID, ABASE, T, TM, SJ) VALUES (31,'C1','01',1,1,'690031',2.0);"
            "SET IDENTITY_INSERT D1801DW OFF;");
    struct Case {
        const char *name;
        bool typed; // opened by typing "1" in the item column, else by its button
        std::vector<Qt::Key> keys;
        const char *lines;
    };
    const Case cases[] = {
        {"button: Enter, then Down and Enter twice",
         false,
         {Qt::Key_Return, Qt::Key_Down, Qt::Key_Return, Qt::Key_Down, Qt::Key_Return},
         "A1; B1; C1"},
        {"button: Down twice, Enter", false, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, "C1"},
        {"typed: Down from the cell, Enter", true, {Qt::Key_Down, Qt::Key_Return}, "B1"},
        {"typed: Down, Enter, Down, Enter", true, {Qt::Key_Down, Qt::Key_Return, Qt::Key_Down, Qt::Key_Return},
         "B1; C1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto e = editor("219", {}, "");
        activate(e.get());
        if (c.typed) {
            e->AdoQry_Main->append();
            ASSERT_TRUE(typeInCell(*e, 0, "1"));
        } else {
            e->showItemPicker();
            settle();
        }
        ASSERT_TRUE(e->ItemPicker->isVisible());
        ASSERT_EQ(e->ItemPicker->List->rowCount(), 3);
        for (Qt::Key k : c.keys) {
            QTest::keyClick(QApplication::focusWidget(), k);
            settle();
        }
        QStringList items;
        auto &ds = *e->AdoQry_Main;
        for (ds.first(); !ds.eof(); ds.next())
            items << ds.fieldByName("WL_ID")->asString();
        EXPECT_EQ(items.join("; "), c.lines);
    }
}

// ------------------------------------------------------------------ typed codes

TEST_F(EntryItems, TypedCodeFillsTheLineOrIsRefused)
{
    struct Case {
        const char *module;
        QStringList extra;
        int stockFlag;
        const char *typed;
        const char *line; // lines afterwards
        double dj;
        const char *message;
    };
    const Case cases[] = {
        {"217", {}, 0, "A1", "A1/11 1", 2, nullptr},
        {"217", {}, 0, "690012", "A1/12 1", 24, nullptr},  // second unit's barcode
        {"217", {}, 0, "690099", "A1/12 1", 24, nullptr},  // extra barcode
        {"217", {}, 0, "X9", "B1/21 5", 7, "商品【X9】不存在!"},
        {"217", {}, 0, "Z9", "B1/21 5", 7, "商品【Z9】不存在!"}, // inactive
        {"231", {"KC", "SL1"}, 2, "690012", "A1/12 -2.5 0", 24, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        auto e = editor(c.module, c.extra);
        e->StockFlag = c.stockFlag;
        auto &ds = *e->AdoQry_Main;
        if (c.message) { // an existing line the refused code must leave alone
            ds.append();
            ds.fieldByName("WL_ID")->setAsString("B1");
            ds.fieldByName("ADW")->setAsInteger(21);
            ds.fieldByName("SL")->setAsFloat(5);
            ds.fieldByName("DJ")->setAsFloat(7);
            ds.post();
            ds.edit();
            EXPECT_THROW(ds.fieldByName("WL_ID")->setText(c.typed), tovix::SilentAbort);
            ASSERT_FALSE(texts().empty());
            EXPECT_EQ(texts().back(), c.message);
            ds.post();
        } else {
            ds.append();
            ds.fieldByName("WL_ID")->setText(c.typed);
            ds.post();
        }
        EXPECT_EQ(lineText(ds), c.line);
        EXPECT_DOUBLE_EQ(ds.fieldByName("DJ")->asFloat(), c.dj);
    }
}

TEST_F(EntryItems, CodeTypedInTheGridWithEnter)
{
    struct Case {
        const char *typed, *line, *message;
    };
    const Case cases[] = {
        {"690012", "A1/12 1", nullptr},
        {"NOPE", "", "商品【NOPE】不存在!"}, // nothing written into the new line
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        sink->clear();
        auto e = editor("217");
        activate(e.get());
        e->AdoQry_Main->append();
        QWidget *cell = typeInCell(*e, 0, c.typed);
        ASSERT_TRUE(cell);
        QTest::keyClick(cell, Qt::Key_Return);
        settle();
        if (c.message) { // refused: the cursor stays in the cell, the line as it was
            EXPECT_EQ(texts(), std::vector<QString>{c.message});
            EXPECT_EQ(e->DBGridEh->SelectedIndex(), 0);
            EXPECT_TRUE(e->DBGridEh->cellEditor());
            EXPECT_EQ(e->AdoQry_Main->state(), DataSetState::Insert);
            EXPECT_EQ(e->AdoQry_Main->fieldByName("WL_ID")->asString(), "");
        }
        e->AdoQry_Main->checkBrowseMode();
        EXPECT_EQ(lineText(*e->AdoQry_Main), c.line);
        if (!c.message) {
            EXPECT_TRUE(texts().empty());
        }
    }
}

TEST_F(EntryItems, TypedCodeKeepsTheQuantityOfAFilledLine)
{
    auto e = editor("217");
    auto &ds = *e->AdoQry_Main;
    addLine(ds, "A1", "4");
    ds.edit();
    ds.fieldByName("WL_ID")->setText("690012");
    ds.post();
    EXPECT_EQ(lineText(ds), "A1/12 4");
    EXPECT_DOUBLE_EQ(ds.fieldByName("MONEY")->asFloat(), 96);
}

// ------------------------------------------------------------------ units

TEST_F(EntryItems, UnitChangeRepricesTheLine)
{
    struct Case {
        bool severalUnits;
        const char *typed;
        qint64 adw;
        double dj, money;
        bool pickerShown;
    };
    const Case cases[] = {
        {true, "箱", 12, 33, 99, false},
        {true, "02", 12, 33, 99, false},
        {true, "吨", 11, 3.2, 3.2, true}, // not a unit of the item: the picker offers them
        {false, "箱", 11, 3.2, 3.2, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        U_glo().GPARAM4 = c.severalUnits;
        auto e = editor("201");
        activate(e.get());
        auto &ds = *e->AdoQry_Main;
        addLine(ds, "A1", "3");
        ds.edit();
        ds.fieldByName("DW_NAME")->setText(c.typed);
        ds.post();
        EXPECT_EQ(ds.fieldByName("ADW")->asInteger(), c.adw);
        EXPECT_DOUBLE_EQ(ds.fieldByName("DJ")->asFloat(), c.dj);
        EXPECT_DOUBLE_EQ(ds.fieldByName("MONEY")->asFloat(), c.money);
        EXPECT_EQ(e->UnitPicker->isVisible(), c.pickerShown);
    }
}

TEST_F(EntryItems, UnitPickerPickRepricesTheLine)
{
    auto e = editor("217");
    activate(e.get());
    auto &ds = *e->AdoQry_Main;
    addLine(ds, "A1", "2");
    // As its own window at the screen corner, the picker still keeps Esc
    // from the editor's quit shortcut.
    tovix::widgets::PopupHost::overrideCanPlaceWindows(1);
    e->showdw();
    settle();
    ASSERT_TRUE(e->UnitPicker->isVisible());
    ASSERT_TRUE(e->UnitPicker->isWindow());
    QWidget *inPicker = e->UnitPicker->List;
    QTest::keyClick(inPicker, Qt::Key_Escape);
    tovix::widgets::PopupHost::overrideCanPlaceWindows(-1);
    EXPECT_FALSE(e->UnitPicker->isVisible());
    EXPECT_TRUE(e->isVisible());
    e->showdw();
    ASSERT_EQ(e->UnitPicker->List->rowCount(), 2);
    ASSERT_TRUE(e->UnitPicker->pick(1));
    ds.post();
    EXPECT_EQ(lineText(ds), "A1/12 2");
    EXPECT_DOUBLE_EQ(ds.fieldByName("DJ")->asFloat(), 24);
    EXPECT_DOUBLE_EQ(ds.fieldByName("MONEY")->asFloat(), 48);

    U_glo().GPARAM4 = false;
    e->UnitPicker->hide();
    e->showdw();
    EXPECT_FALSE(e->UnitPicker->isVisible());
}

TEST_F(EntryItems, TypingInTheUnitColumnOffersTheItemsUnits)
{
    auto e = editor("217");
    activate(e.get());
    auto &ds = *e->AdoQry_Main;
    addLine(ds, "A1", "2");
    QWidget *cell = typeInCell(*e, 3, "x");
    ASSERT_TRUE(cell);
    ASSERT_TRUE(e->UnitPicker->isVisible());
    ASSERT_EQ(e->UnitPicker->List->rowCount(), 2);
    QTest::keyClick(cell, Qt::Key_Down);
    settle();
    ASSERT_TRUE(e->UnitPicker->isAncestorOf(QApplication::focusWidget()));
    e->UnitPicker->List->setCurrentCell(1, 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    EXPECT_FALSE(e->UnitPicker->isVisible());
    EXPECT_TRUE(e->DBGridEh->isAncestorOf(QApplication::focusWidget())); // back in the grid
    ds.checkBrowseMode();
    EXPECT_EQ(lineText(ds), "A1/12 2");
    EXPECT_DOUBLE_EQ(ds.fieldByName("MONEY")->asFloat(), 48);
    EXPECT_TRUE(e->isVisible());
}

// ------------------------------------------------------------------ barcode entry

TEST_F(EntryItems, BarcodeEntryAddsOneLinePerItemAndUnit)
{
    struct Case {
        const char *module;
        QStringList extra;
        std::vector<QString> scans; // "" ends the entry; past the end: Esc
        const char *lines;
        int posts;
        std::vector<QString> messages;
    };
    const Case cases[] = {
        {"217", {}, {"690001", "690001", "BAD", "690012", ""}, "A1/11 2; A1/12 1", 3, {"条码【BAD】不存在!"}},
        {"201", {}, {"A1", "690099", "690012"}, "A1/11 1; A1/12 2", 3, {}},
        {"231", {"KC", "SL1"}, {"690001", "690001", "690021"}, "A1/11 -28 2; B1/21 1 1", 3, {}},
        {"217", {}, {""}, "", 0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.module);
        sink->clear();
        auto e = editor(c.module, c.extra);
        std::deque<QString> queue(c.scans.begin(), c.scans.end());
        ScopedModalDriver driver([&](TFrm_Base &form) {
            auto *prompt = dynamic_cast<TFrm_Sys_TMInput *>(&form);
            ASSERT_TRUE(prompt);
            if (queue.empty())
                return; // Esc
            QTest::keyClicks(prompt->Edit1, queue.front());
            queue.pop_front();
            QTest::keyClick(prompt->Edit1, Qt::Key_Return);
        });
        e->Act_TM->trigger();
        EXPECT_EQ(lineText(*e->AdoQry_Main), c.lines);
        EXPECT_EQ(e->posts, c.posts);
        EXPECT_EQ(texts(), c.messages);
        EXPECT_EQ(e->AdoQry_Main->state(), DataSetState::Browse);
    }
}

// The barcode prompt opens over its editor each time it is asked, wherever
// the editor lies, as every window of the kit does.
TEST_F(EntryItems, BarcodeEntryOpensOverItsEditor)
{
    auto e = editor("217");
    e->resize(420, 300);
    e->move(330, 250);
    e->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(e.get()));
    std::vector<QRect> prompts;
    int scans = 2;
    ScopedModalDriver driver([&](TFrm_Base &form) {
        auto *prompt = dynamic_cast<TFrm_Sys_TMInput *>(&form);
        ASSERT_TRUE(prompt);
        prompts.push_back(prompt->frameGeometry());
        if (scans-- > 0) {
            QTest::keyClicks(prompt->Edit1, "690001");
            QTest::keyClick(prompt->Edit1, Qt::Key_Return);
        }
    });
    e->Act_TM->trigger();
    ASSERT_EQ(prompts.size(), 3u);
    const QPoint editorCentre = e->frameGeometry().center();
    for (const QRect &at : prompts) {
        EXPECT_LE(qAbs(at.center().x() - editorCentre.x()), 2) << at.x();
        EXPECT_LE(qAbs(at.center().y() - editorCentre.y()), 2) << at.y();
    }
}

TEST_F(EntryItems, BarcodeEntryNeedsAWarehouseAndAnEditableDocument)
{
    auto e = editor("217", {}, "");
    int shown = 0;
    ScopedModalDriver driver([&](TFrm_Base &) { ++shown; });
    e->Act_TMExecute();
    EXPECT_EQ(texts(), std::vector<QString>{"请选择仓库!"});
    e->CK_ID->setText("01");
    e->InitEntry(kModeReadOnly, nullptr);
    EXPECT_FALSE(e->Act_TM->isEnabled());
    e->Act_TMExecute();
    EXPECT_EQ(shown, 0);
}

} // namespace

namespace {

// A picture of an editor with the item picker open, for a look by eye
// (TOVIX_FORM_SHOTS=folder).
TEST_F(EntryItems, Screenshots)
{
    const QByteArray folder = qgetenv("TOVIX_FORM_SHOTS");
    if (folder.isEmpty())
        GTEST_SKIP();
    auto e = editor("217", {}, "01");
    e->resize(760, 420);
    activate(e.get());
    e->AdoQry_Main->append();
    ASSERT_TRUE(typeInCell(*e, 0, "k"));
    e->window()->grab().save(QString(folder) + "/editor-picker.png");
}

} // namespace
