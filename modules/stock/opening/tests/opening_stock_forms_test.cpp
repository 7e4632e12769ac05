// Opening stock driven as a user drives it, on the real schema: the list with
// its average price and filter, the delete of a row by its item and
// warehouse, and the card's new, copied and edited rows.
#include "modules/stock/opening/opening_stock_forms.h"
#include "platform/basekit/forms/base_form.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/module_host.h"
#include "tests/support/form_testing/typing.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

extern "C" void ProcDLL2(const tovix::basekit::Trecord *record, tovix::basekit::ModuleHost *host);

using namespace tovix::basekit;
using tovix::stock::Tck341;
using tovix::stock::TCK341_1;
using tovix::stock::TCK341F;
using tovix::testing::locateRow;
using tovix::testing::typeText;

namespace {

// Items 12 and 1 in use, 9 not.
const char *kOpeningItems =
    "INSERT INTO D1004 (CLASS_ID, CLASS_NAME) VALUES ('01','饮料'), ('02','食品');"
    "INSERT INTO D1003 (DW_ID, DW_NAME) VALUES ('01','瓶'), ('02','箱');"
    "INSERT INTO D1007 (CK_ID, CK_NAME) VALUES ('3','三号仓'), ('23','二三仓');"
    "INSERT INTO D1801 (WL_ID, WL_NAME, WL_GG, CLASS_ID, WL_YS) VALUES ('12','可乐','330ml','01',1),"
    " ('1','雪碧','500ml','01',1), ('9','旧饼干','','02',0);"
    "SET IDENTITY_INSERT D1801DW ON;"
    "INSERT INTO D1801DW (ADW, WL_ID, DW_ID, T) VALUES (1,'12','01',1), (2,'12','02',0), (3,'1','01',1), (4,'9','01',1);"
    "SET IDENTITY_INSERT D1801DW OFF;";
// Stock rows of item 12 in warehouse 3 and item 1 in 23 (both "123" when the
// codes are joined), 12 in 23 and 9 in 3.
const char *kOpeningRows =
    "INSERT INTO D1802 (WL_ID, CK_ID, KC, BEGIN_SL, BEGIN_MONEY, BDATE) VALUES ('12','3',5,10,25,'2024-01-02'),"
    " ('1','23',0,0,8,'2024-01-03'), ('12','23',1,2,0,'2024-01-04'), ('9','3',0,4,6,'2024-01-05');";

// The stock rows as "item:warehouse:quantity:amount".
const char *kRowsSql = "SELECT WL_ID, CK_ID, BEGIN_SL, BEGIN_MONEY FROM D1802 ORDER BY WL_ID, CK_ID";

class OpeningStock : public tovix::testing::ModuleFormTest<&ProcDLL2> {
protected:
    void SetUp() override
    {
        ModuleFormTest::SetUp();
        db->run(kOpeningItems);
        db->run(kOpeningRows);
    }
    // Opens 241 with its filter confirmed as it stands (active items).
    Tck341 *openList()
    {
        Tck341 *list = openHosted<Tck341>(241, tovix::testing::kAllRights, [](TFrm_Base &f) {
            dynamic_cast<TFrm_Base_Dialog &>(f).btn_ok->click();
        });
        if (list)
            list->AdoQry_Main->setIndexFieldNames("WL_ID;CK_ID");
        return list;
    }
    // Moves the list to the row of an item in a warehouse.
    static bool at(Tck341 &list, const QString &item, const QString &warehouse)
    {
        auto &ds = *list.AdoQry_Main;
        for (ds.first(); !ds.eof(); ds.next())
            if (ds.fieldByName("WL_ID")->asString() == item && ds.fieldByName("CK_ID")->asString() == warehouse)
                return true;
        return false;
    }
    // The list's rows as "item:warehouse".
    static QString listed(Tck341 &list)
    {
        QStringList out;
        auto &ds = *list.AdoQry_Main;
        for (ds.first(); !ds.eof(); ds.next())
            out << ds.fieldByName("WL_ID")->asString() + ":" + ds.fieldByName("CK_ID")->asString();
        return out.join(' ');
    }
};

TEST_F(OpeningStock, TheListShowsActiveItemsWithTheirAveragePrice)
{
    Tck341 *list = openList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Caption(), QStringLiteral("期初库存"));
    EXPECT_EQ(listed(*list), "1:23 12:23 12:3");
    struct Case {
        const char *item, *warehouse;
        QVariant average; // null: shown empty
    };
    const Case cases[] = {
        {"12", "3", 2.5},        // 25 / 10
        {"12", "23", QVariant()}, // no amount
        {"1", "23", QVariant()},  // an amount without a quantity
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item + std::string(":") + c.warehouse);
        ASSERT_TRUE(at(*list, c.item, c.warehouse));
        const tovix::data::Field *average = list->AdoQry_Main->fieldByName("BEGIN_DJ");
        EXPECT_EQ(average->isNull(), c.average.isNull());
        if (!c.average.isNull()) {
            EXPECT_DOUBLE_EQ(average->asFloat(), c.average.toDouble());
        }
    }
    EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
}

TEST_F(OpeningStock, TheFilterNeedsOneValidityTicked)
{
    Tck341 *list = openList();
    ASSERT_TRUE(list);
    struct Case {
        bool valid, invalid;
        const char *name; // typed into the name
        const char *listed; // "" refused: the list stays as it was
    };
    const Case cases[] = {
        {true, false, "", "1:23 12:23 12:3"},
        {false, true, "", "9:3"},
        {true, true, "", "1:23 12:23 12:3 9:3"},
        {true, true, "可", "12:23 12:3"},
        {false, false, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.valid ? "有效" : "") + (c.invalid ? "失效" : "") + c.name);
        sink->clear();
        const QString before = listed(*list);
        bool stayedOpen = false;
        ScopedModalDriver driver([&](TFrm_Base &f) {
            auto &filter = dynamic_cast<TCK341F &>(f);
            activate(&filter);
            filter.kindBox("YS")->setChecked(c.valid);
            filter.kindBox("NO")->setChecked(c.invalid);
            typeText(filter.entryEdit("Edit2"), QString::fromUtf8(c.name));
            filter.btn_ok->click();
            stayedOpen = filter.ModalResult() != mrOk;
            if (stayedOpen)
                filter.btn_Cancel->click();
        });
        list->Act_Filter->trigger();
        list->AdoQry_Main->setIndexFieldNames("WL_ID;CK_ID");
        if (*c.listed) {
            EXPECT_FALSE(stayedOpen);
            EXPECT_EQ(listed(*list), c.listed);
            EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
        } else {
            EXPECT_TRUE(stayedOpen);
            EXPECT_EQ(listed(*list), before);
            const std::vector<RecordingSink::Message> refusal = {{QStringLiteral("有效和无效必须选定一个"), MsgNotice}};
            EXPECT_EQ(sink->messages(), refusal);
        }
    }
}

TEST_F(OpeningStock, ARowIsDeletedByItsItemAndItsWarehouse)
{
    struct Case {
        const char *name;
        std::vector<std::pair<QString, QString>> chosen; // item and warehouse of the rows chosen
        const char *question;
        const char *left; // stock rows left
    };
    const Case cases[] = {
        {"item 12 in warehouse 3, not item 1 in 23", {{"12", "3"}}, "是否删除当前记录?",
         "1:23:0:8 12:23:2:0 9:3:4:6"},
        {"two rows, one question", {{"12", "3"}, {"12", "23"}}, "是否删除选定的2条记录?", "1:23:0:8 9:3:4:6"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db->run(QStringLiteral("DELETE FROM D1802;") + kOpeningRows);
        sink->clear();
        calls->execs.clear();
        Tck341 *list = openList();
        ASSERT_TRUE(list);
        list->DBGridEh->setMultiSelect(c.chosen.size() > 1);
        list->DBGridEh->clearSelection();
        for (const auto &[item, warehouse] : c.chosen) {
            ASSERT_TRUE(at(*list, item, warehouse));
            if (c.chosen.size() > 1)
                list->DBGridEh->view()->selectionModel()->select(
                    list->DBGridEh->view()->model()->index(list->AdoQry_Main->recNo() - 1, 0),
                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        sink->answer("y");
        list->Act_Delete->trigger();
        ASSERT_FALSE(sink->messages().empty());
        EXPECT_EQ(sink->messages().front().text, QString::fromUtf8(c.question));
        EXPECT_EQ(calls->execs.size(), 1);
        EXPECT_EQ(db->table(kRowsSql), c.left);
        EXPECT_EQ(list->AdoQry_Main->recordCount(), 3 - int(c.chosen.size()));
    }
}

TEST_F(OpeningStock, TheCardAddsAndEditsARow)
{
    Tck341 *list = openList();
    ASSERT_TRUE(list);
    // A new row: the item's names shown on leaving its code, the price follows the amount.
    ScopedModalDriver adding([&](TFrm_Base &f) {
        auto &card = dynamic_cast<TCK341_1 &>(f);
        activate(&card);
        EXPECT_EQ(QApplication::focusWidget(), card.Edit1);
        typeText(card.Edit1, "1");
        typeText(card.CK_ID, "3");
        EXPECT_EQ(card.WL_NAME->text(), QStringLiteral("雪碧"));
        EXPECT_EQ(card.CLASS_NAME->text(), QStringLiteral("饮料"));
        EXPECT_EQ(card.DW_NAME->text(), QStringLiteral("瓶"));
        typeText(card.SL, "4");
        EXPECT_EQ(card.CK_NAME->text(), QStringLiteral("三号仓"));
        typeText(card.MONEY, "10");
        EXPECT_EQ(card.DJ->text(), "2.5000");
        QTest::keyClick(card.MONEY, Qt::Key_F2);
    });
    list->Act_Add->trigger();
    EXPECT_EQ(db->table("SELECT WL_ID, CK_ID, BEGIN_SL, BEGIN_MONEY, KC FROM D1802 WHERE WL_ID='1' AND CK_ID='3'"),
              "1:3:4:10:0");
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM D1802 WHERE WL_ID='1' AND CK_ID='3' AND BDATE IS NOT NULL"), 1);
    ASSERT_TRUE(locateRow(*list->AdoQry_Main, "ID", "13"));
    EXPECT_EQ(list->AdoQry_Main->fieldByName("WL_NAME")->asString(), QStringLiteral("雪碧"));
    EXPECT_DOUBLE_EQ(list->AdoQry_Main->fieldByName("BEGIN_DJ")->asFloat(), 2.5);

    // An edit changes the quantity and the amount only.
    const QString bdate = db->value("SELECT BDATE FROM D1802 WHERE WL_ID='12' AND CK_ID='3'");
    ASSERT_TRUE(at(*list, "12", "3"));
    ScopedModalDriver editing([&](TFrm_Base &f) {
        auto &card = dynamic_cast<TCK341_1 &>(f);
        activate(&card);
        EXPECT_EQ(QApplication::focusWidget(), card.SL);
        EXPECT_TRUE(card.Edit1->isReadOnly() || !card.Edit1->isEnabled());
        EXPECT_TRUE(card.CK_ID->isReadOnly() || !card.CK_ID->isEnabled());
        typeText(card.SL, "20");
        typeText(card.MONEY, "30");
        QTest::keyClick(card.MONEY, Qt::Key_F2);
    });
    list->Act_Edit->trigger();
    EXPECT_EQ(db->table("SELECT WL_ID, CK_ID, BEGIN_SL, BEGIN_MONEY, KC FROM D1802 WHERE WL_ID='12' AND CK_ID='3'"),
              "12:3:20:30:5");
    EXPECT_EQ(db->value("SELECT BDATE FROM D1802 WHERE WL_ID='12' AND CK_ID='3'"), bdate);
    EXPECT_DOUBLE_EQ(list->AdoQry_Main->fieldByName("BEGIN_DJ")->asFloat(), 1.5);
    EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
}

TEST_F(OpeningStock, TheCardRefusesAnUnknownItemOnLeavingItsCodeAndAtSave)
{
    Tck341 *list = openList();
    ASSERT_TRUE(list);
    const QString before = db->table(kRowsSql);
    const int rows = list->AdoQry_Main->recordCount();
    QStringList shown;
    ScopedModalDriver driver([&](TFrm_Base &f) {
        auto &card = dynamic_cast<TCK341_1 &>(f);
        activate(&card);
        typeText(card.Edit1, "x9");
        QTest::keyClick(card.Edit1, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), card.Edit1);
        shown << sink->lastText();
        // Typed over and saved at once, the code is looked up again.
        card.Edit1->setText("X8");
        settle();
        QTest::keyClick(card.Edit1, Qt::Key_F2);
        shown << sink->lastText();
        EXPECT_TRUE(card.isVisible());
        card.btn_Cancel->click();
    });
    list->Act_Add->trigger();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("商品【X9】不存在!"), QStringLiteral("商品【X8】不存在!")}));
    EXPECT_EQ(db->table(kRowsSql), before);
    EXPECT_EQ(list->AdoQry_Main->recordCount(), rows);
}

TEST_F(OpeningStock, ARefusedInsertIsShownAndNotPosted)
{
    Tck341 *list = openList();
    ASSERT_TRUE(list);
    const QString before = db->table(kRowsSql);
    const int rows = list->AdoQry_Main->recordCount();
    ASSERT_TRUE(at(*list, "12", "3"));
    bool stayedOpen = false;
    ScopedModalDriver driver([&](TFrm_Base &f) {
        auto &card = dynamic_cast<TCK341_1 &>(f);
        activate(&card);
        // A copy onto the row's own item and warehouse.
        EXPECT_EQ(card.Edit1->text(), "12");
        EXPECT_EQ(card.CK_ID->text(), "3");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        stayedOpen = card.isVisible();
        card.btn_Cancel->click();
    });
    list->Act_CopyAdd->trigger();
    EXPECT_TRUE(stayedOpen);
    ASSERT_FALSE(sink->messages().empty());
    EXPECT_EQ(sink->messages().back().kind, MsgFailure);
    EXPECT_EQ(db->table(kRowsSql), before);
    EXPECT_EQ(list->AdoQry_Main->recordCount(), rows);
}

} // namespace
