// The item list driven as a user drives it, opened as the host opens it: its
// rows and columns with and without the cost right, the import action, the
// card it opens, the guarded delete and the picture browser's limit.
#include "modules/base/items/item_list_form.h"
#include "modules/base/itemquery/picture_forms.h"
#include "modules/base/itemquery/tests/item_query_fixture.h"
#include "modules/base/items/item_cards.h"
#include "modules/base/tests/base_form_test.h"
#include "platform/basekit/u_glo.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"

#include <QAction>
#include <functional>
#include <map>

using namespace tovix::base;
using namespace tovix::basekit;

namespace {

constexpr const char *kAllRights = "11111111111";
constexpr const char *kNoCostRight = "11111111011";
constexpr const char *kNoNewRight = "11101111111";

class ItemList : public tovix::base::testing::BaseFormTest {
protected:
    void SetUp() override
    {
        BaseFormTest::SetUp();
        tovix::base::testing::seedItemShop(*db);
        db->run("UPDATE D1801 SET DJ = 2.5 WHERE WL_ID = '01000001'");
        db->run("UPDATE D1801DW SET CGJ = 2.1, PFJ = 2.9 WHERE WL_ID = '01000001' AND T = 1");
    }

    // Opens module 101 as the host does; the filter that opens with the
    // list is confirmed as it stands.
    TB001 *open(const char *rights = kAllRights)
    {
        return openHosted<TB001>(101, QString::fromLatin1(rights), [&](TFrm_Base &f) {
            activate(&f);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        });
    }
    // Field values of the list by item number.
    static std::map<QString, QString> byItem(tovix::data::ClientDataSet *ds, const QString &field)
    {
        std::map<QString, QString> out;
        for (ds->first(); !ds->eof(); ds->next())
            out[ds->fieldByName("wl_id")->asString()] = ds->fieldByName(field)->asString();
        return out;
    }
    int rowsOf(const QString &table, const QString &where) { return db->count("SELECT COUNT(*) FROM " + table + " WHERE " + where); }
};

TEST_F(ItemList, RowsInTheMainUnitWithBarcodeCountAndCostOnlyWithTheRight)
{
    const struct {
        const char *rights;
        bool cost;
    } cases[] = {{kAllRights, true}, {kNoCostRight, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rights);
        TB001 *list = open(c.rights);
        ASSERT_NE(list, nullptr);
        auto *ds = list->AdoQry_Main;
        // The filter's default: items in use only.
        ASSERT_EQ(ds->recordCount(), 3);
        const auto tm = byItem(ds, "tm");
        EXPECT_EQ(tm.at("01000001"), "6901000000011") << "the main unit's barcode";
        // The chips' barcode is also the juice's extra barcode.
        EXPECT_EQ(byItem(ds, "tmc"), (std::map<QString, QString>{{"01000001", "1"}, {"01000002", "1"}, {"02000001", "2"}}));
        EXPECT_EQ(byItem(ds, "dw_name").at("01000001"), QStringLiteral("瓶"));
        EXPECT_EQ(byItem(ds, "class_name").at("02000001"), QStringLiteral("零食"));
        EXPECT_EQ(ds->fieldByName("pfj")->asFloat(), 0.0);
        EXPECT_EQ(byItem(ds, "pfj").at("01000001").toDouble(), 2.9);
        EXPECT_EQ(byItem(ds, "dj").at("01000001").toDouble(), c.cost ? 2.5 : 0.0);
        EXPECT_EQ(byItem(ds, "cgj").at("01000001").toDouble(), c.cost ? 2.1 : 0.0);
        for (const char *field : {"dj", "cgj"}) {
            auto *col = list->DBGridEh->findColumn(field);
            ASSERT_NE(col, nullptr) << field;
            EXPECT_EQ(col->Visible, c.cost) << field;
        }
        EXPECT_EQ(list->DBGridEh->findColumn("sj")->displayTitle(), QStringLiteral("销售价格|零售"));
        EXPECT_FALSE(list->DBGridEh->findColumn("class_id")->Visible);
        EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
    }
}

TEST_F(ItemList, ImportOnlyWithTheAddRight)
{
    for (const auto &[rights, shown] : {std::pair{kAllRights, true}, std::pair{kNoNewRight, false}}) {
        SCOPED_TRACE(rights);
        TB001 *list = open(rights);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->Act_imp->isVisible(), shown);
        EXPECT_EQ(list->Act_imp->isEnabled(), shown);
        // The import opens on the list, modally, and is freed after it.
        QString opened;
        QObject *owner = nullptr;
        ScopedModalDriver driver([&](TFrm_Base &f) {
            opened = f.objectName();
            owner = f.parent();
            f.setModalResult(mrCancel);
        });
        list->Act_imp->trigger();
        EXPECT_EQ(opened, shown ? QStringLiteral("TB001_IMP") : QString());
        EXPECT_EQ(owner, shown ? list : nullptr);
        EXPECT_TRUE(list->findChildren<TFrm_Base *>("TB001_IMP").isEmpty());
        EXPECT_TRUE(list->Act_Other->isVisible());
        EXPECT_TRUE(list->Act_Other->isEnabled());
    }
}

TEST_F(ItemList, OpensTheCardTheParameterChooses)
{
    const struct {
        const char *gparam23;
        std::function<bool(QObject *)> isCard;
    } cases[] = {
        {"0", [](QObject *o) { return dynamic_cast<TB00A_1 *>(o) != nullptr; }},
        {"1", [](QObject *o) { return dynamic_cast<TB001_1 *>(o) != nullptr; }},
        {"2", [](QObject *o) { return dynamic_cast<TB00A_3 *>(o) != nullptr; }},
        {"", [](QObject *o) { return dynamic_cast<TB00A_3 *>(o) != nullptr; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.gparam23);
        U_glo().GPARAM23 = QString::fromLatin1(c.gparam23);
        TB001 *list = open();
        ASSERT_NE(list, nullptr);
        QObject *opened = nullptr;
        QString mode;
        ScopedModalDriver driver([&](TFrm_Base &f) {
            opened = &f;
            mode = dynamic_cast<TFrm_Base_Detail &>(f).EntryMode;
            f.setModalResult(mrCancel);
        });
        list->Act_Add->trigger();
        ASSERT_NE(opened, nullptr);
        EXPECT_TRUE(c.isCard(opened));
        EXPECT_EQ(opened->parent(), list);
        EXPECT_EQ(mode, kModeAdd);
    }
}

struct DeleteCase {
    const char *name;
    const char *use; // what keeps the cola
    bool all;        // every listed item selected
    bool refused;
};

class ItemDelete : public ItemList, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(ItemDelete, IsAllOrNothingAndLeavesNothingOfTheItemBehind)
{
    const DeleteCase &c = GetParam();
    // Everything that belongs to the cola: both units, an extra barcode, a
    // warehouse price, a promotion price, an empty stock row.
    db->run("INSERT INTO D1801DWTM (ADW, TM) SELECT ADW, '6901000000099' FROM D1801DW WHERE WL_ID='01000001' AND T=1");
    db->run("INSERT INTO D704A (I, ADW, CK_ID, WL_ID, SJT, VIPSJT) SELECT 1, ADW, '0001', WL_ID, 2, 2 FROM D1801DW "
            "WHERE WL_ID='01000001' AND T=1");
    db->run("INSERT INTO D1802 (WL_ID, CK_ID, KC) VALUES ('01000001', '0001', 0)");
    if (*c.use)
        db->run(QString::fromUtf8(c.use));
    TB001 *list = open();
    ASSERT_NE(list, nullptr);
    auto *ds = list->AdoQry_Main;
    int cola = 0;
    for (ds->first(); !ds->eof(); ds->next())
        if (ds->fieldByName("wl_id")->asString() == "01000001")
            cola = ds->recNo();
    ASSERT_GT(cola, 0);
    ds->setRecNo(cola);
    if (c.all) {
        list->DBGridEh->selectAll();
        ASSERT_EQ(list->DBGridEh->selectedRecNos().size(), 3u);
    }
    const int shown = ds->recordCount();
    const int items = db->count("SELECT COUNT(*) FROM D1801"), units = db->count("SELECT COUNT(*) FROM D1801DW");
    sink->answer("y");
    list->Act_Delete->trigger();
    const QString ofCola = "WL_ID='01000001'";
    if (!c.refused) {
        EXPECT_EQ(sink->lastText(), c.all ? QStringLiteral("是否删除选定的3条记录?") : QStringLiteral("是否删除当前记录?"));
        for (const char *t : {"D1801", "D1801DW", "D1802", "D704A"})
            EXPECT_EQ(rowsOf(t, ofCola), 0) << t;
        // No extra barcode or warehouse price of a unit that is gone.
        for (const char *t : {"D1801DWTM", "D1801DWSJ"})
            EXPECT_EQ(rowsOf(t, "ADW NOT IN (SELECT ADW FROM D1801DW)"), 0) << t;
        EXPECT_EQ(db->count("SELECT COUNT(*) FROM D1801"), items - (c.all ? 3 : 1));
        EXPECT_EQ(ds->recordCount(), c.all ? 0 : shown - 1);
        EXPECT_EQ(byItem(ds, "wl_id").count("01000001"), 0u);
    } else {
        EXPECT_EQ(sink->lastText(), itemInUseMessage("01000001"));
        EXPECT_EQ(db->count("SELECT COUNT(*) FROM D1801"), items) << "nothing deleted";
        EXPECT_EQ(db->count("SELECT COUNT(*) FROM D1801DW"), units);
        EXPECT_EQ(rowsOf("D1801DWTM", "TM='6901000000099'"), 1);
        EXPECT_EQ(rowsOf("D1801DWSJ", "CK_ID='0002'"), 1);
        EXPECT_EQ(rowsOf("D704A", ofCola), 1);
        EXPECT_EQ(rowsOf("D1802", ofCola), 1);
        EXPECT_EQ(ds->recordCount(), shown);
    }
}

const DeleteCase kDeleteCases[] = {
    {"unused", "", false, false},
    {"all_unused", "", true, false},
    {"bill_line_sells_its_case",
     "INSERT INTO D712A (NOID, WL_ID, ADW) SELECT 'B1', WL_ID, ADW FROM D1801DW WHERE WL_ID='01000001' AND T=0", false,
     true},
    {"document_line_among_several",
     "INSERT INTO D8101A (NOID, WL_ID, ADW) SELECT 'D1', WL_ID, ADW FROM D1801DW WHERE WL_ID='01000001' AND T=0", true,
     true},
    {"stock_left_among_several", "UPDATE D1802 SET KC=3 WHERE WL_ID='01000001'", true, true},
};
INSTANTIATE_TEST_SUITE_P(Cases, ItemDelete, ::testing::ValuesIn(kDeleteCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ItemList, PictureBrowserUpToThreeHundredRows)
{
    // 300 items in use besides the shop's three.
    QStringList batch;
    for (int i = 0; i < 300; ++i) {
        const QString id = QStringLiteral("03%1").arg(i, 6, 10, QLatin1Char('0'));
        batch << QStringLiteral("INSERT INTO D1801 (WL_ID, WL_NAME, CLASS_ID, WL_YS, USER_ID, T, dwcount) VALUES ('%1', "
                                "'品%1', '02', 1, 'TEST', 1, 1)")
                     .arg(id)
              << QStringLiteral("INSERT INTO D1801DW (WL_ID, DW_ID, ABASE, T, Y, TM) VALUES ('%1', '01', 1, 1, 1, '69%1')").arg(id);
    }
    db->run(batch.join(u'\n'));
    const struct {
        const char *name;
        QString filterCode; // typed into the filter's number edit
        bool opens;
    } cases[] = {{"303 rows", "", false}, {"300 rows", "0300", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sink->clear();
        TB001 *list = openHosted<TB001>(101, QString::fromLatin1(kAllRights), [&](TFrm_Base &f) {
            activate(&f);
            QTest::keyClicks(QApplication::focusWidget(), c.filterCode);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        });
        ASSERT_NE(list, nullptr);
        int shownPictures = -1;
        ScopedModalDriver driver([&](TFrm_Base &f) {
            if (auto *browser = dynamic_cast<tB001_4 *>(&f))
                shownPictures = int(browser->rows().size());
            f.setModalResult(mrCancel);
        });
        list->Act_Other->trigger();
        if (c.opens) {
            EXPECT_EQ(list->AdoQry_Main->recordCount(), 300);
            EXPECT_EQ(shownPictures, 300) << "the browser shows the listed items";
            EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
        } else {
            EXPECT_EQ(list->AdoQry_Main->recordCount(), 303);
            EXPECT_EQ(shownPictures, -1);
            EXPECT_EQ(sink->lastText(), QStringLiteral("记录大于300会造成大量数据,请更改检索条件!"));
        }
    }
}

} // namespace
