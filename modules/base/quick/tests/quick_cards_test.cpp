// The quick cards driven as a user drives them: through SetStatus as a
// purchase editor opens them, and on a list row; the barcode chooser with the
// offline library.
#include "modules/base/quick/barcode_library.h"
#include "modules/base/quick/quick_cards.h"
#include "modules/base/tests/base_form_test.h"
#include "platform/basekit/u_glo.h"
#include "platform/data/client_dataset.h"
#include "platform/os/url_opener.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/lookup_edits/link_edit.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <sqlite3.h>

using namespace tovix::base;
using namespace tovix::basekit;
using tovix::data::ClientDataSet;
using tovix::data::FieldType;

using tovix::testing::typeText;
namespace {

class FakeOpener : public tovix::os::UrlOpener {
public:
    QList<QUrl> opened;
    bool open(const QUrl &url) override
    {
        opened << url;
        return true;
    }
};

class QuickCards : public tovix::base::testing::CardFormTest {
protected:
    // The line data set of a purchase editor.
    static void makeLines(ClientDataSet &lines)
    {
        for (const char *f : {"WL_ID", "WL_NAME", "WL_GG", "dw_id", "tm", "DW_NAME"})
            lines.addField(f, FieldType::String, 80);
        lines.addField("adw", FieldType::Integer);
        for (const char *f : {"DJ", "DW_zh", "dw_j", "dw_l", "sl", "money"})
            lines.addField(f, FieldType::Float);
        lines.createDataSet();
        lines.setIndexFieldNames("WL_ID");
    }

    // Fills a new item as a user would (a barcode nobody knows).
    static void fill(TB00A_Card &card, const QString &number, const QString &barcode = "2000000000001")
    {
        if (card.Edit1->isEnabled())
            typeText(card.Edit1, number);
        typeText(card.TM, barcode);
        typeText(card.Edit2, QStringLiteral("矿泉水"));
        typeText(card.Edit3, "550ml");
        typeText(card.CLASS_ID, "01");
        QTest::keyClick(card.CLASS_ID, Qt::Key_Escape);
        typeText(card.dw_id, "01");
        QTest::keyClick(card.dw_id, Qt::Key_Escape);
        typeText(card.SJ, "2.5");
        typeText(card.vipsj, "2.3");
        typeText(card.CGJ, "1.2");
    }
    static void save(TB00A_Card &card) { QTest::keyClick(card.Edit2, Qt::Key_F2); }

    template <class Card>
    std::unique_ptr<TB00A_Card> purchaseCard(ClientDataSet &lines)
    {
        auto card = std::make_unique<Card>(owner.get());
        card->LibraryDir = libDir.path();
        card->SetStatus(&lines);
        return card;
    }

    QTemporaryDir libDir;
};

TEST_F(QuickCards, PricesAndRatesBelowZeroAreRefused)
{
    U_glo().GPARAM28 = true;
    const struct {
        bool twoCards; // TB00A_3
        const char *field;
        const char *message;
    } cases[] = {
        {false, "dw_zh", "转换率不能小于0!"}, {false, "SJ", "零售价不能小于0!"},
        {false, "vipsj", "会员价不能小于0!"}, {false, "CGJ", "采购价不能小于0!"},
        {false, "JJ", "本次进价不能小于0!"},  {true, "PFJ2", "参考售价2不能小于0!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        sink->clear();
        ClientDataSet lines;
        makeLines(lines);
        auto card = c.twoCards ? purchaseCard<TB00A_3>(lines) : purchaseCard<TB00A_1>(lines);
        ScopedModalDriver driver([&](TFrm_Base &f) {
            auto &q = dynamic_cast<TB00A_Card &>(f);
            activate(&q);
            fill(q, "N1");
            typeText(q.findChild<QLineEdit *>(c.field), "-1");
            save(q);
            EXPECT_TRUE(q.isVisible());
            q.btn_Cancel->click();
        });
        EXPECT_EQ(card->ShowModal(), mrCancel);
        EXPECT_EQ(sink->lastText(), QString::fromUtf8(c.message));
        EXPECT_EQ(db->count("SELECT COUNT(*) FROM D1801 WHERE WL_ID='N1'"), 0);
        EXPECT_EQ(lines.recordCount(), 0);
    }
}

TEST_F(QuickCards, APurchaseSaveAppendsOneWholeLine)
{
    const struct {
        bool twoCards; // TB00A_3
        bool cases;
        const char *j, *l, *jj;
        double dj, sl, money;
    } cases[] = {
        {false, true, "2", "3", "1.5", 1.5, 27, 40.5},
        {true, true, "2", "3", "1.5", 1.5, 27, 40.5},
        {false, false, "", "3", "1.5", 1.5, 3, 4.5},
        // Emptied edits count as 0: the line is still whole.
        {false, true, "1", "", "", 0, 12, 0},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(n);
        U_glo().GPARAM28 = c.cases;
        ClientDataSet lines;
        makeLines(lines);
        auto card = c.twoCards ? purchaseCard<TB00A_3>(lines) : purchaseCard<TB00A_1>(lines);
        const QString number = QString("N%1").arg(++n);
        const QString barcode = QString("200000000000%1").arg(n);
        ScopedModalDriver driver([&](TFrm_Base &f) {
            auto &q = dynamic_cast<TB00A_Card &>(f);
            activate(&q);
            EXPECT_EQ(QApplication::focusWidget(), q.TM);
            EXPECT_TRUE(q.JJ->isVisible());
            EXPECT_EQ(q.J->isVisible(), c.cases);
            EXPECT_TRUE(q.CGJ->isVisible()); // a purchase shows the purchase price
            fill(q, number, barcode);
            typeText(q.dw_zh, "12");
            typeText(q.Edit4, QStringLiteral("箱"));
            if (c.cases)
                typeText(q.J, c.j);
            typeText(q.L, c.l);
            typeText(q.JJ, c.jj);
            for (QLineEdit *e : q.referencePrices)
                typeText(e, "2.4");
            save(q);
        });
        EXPECT_EQ(card->ShowModal(), mrOk) << sink->lastText().toStdString();
        card.reset();
        ASSERT_EQ(lines.recordCount(), 1);
        lines.first();
        EXPECT_EQ(lines.indexFieldNames(), QString());
        EXPECT_EQ(lines.fieldByName("WL_ID")->asString(), number);
        EXPECT_EQ(lines.fieldByName("tm")->asString(), barcode);
        EXPECT_EQ(lines.fieldByName("DW_NAME")->asString(), QStringLiteral("瓶"));
        EXPECT_EQ(lines.fieldByName("adw")->asString(),
                  db->value("SELECT ADW FROM D1801DW WHERE WL_ID='" + number + "'"));
        EXPECT_FALSE(lines.fieldByName("DJ")->isNull());
        EXPECT_DOUBLE_EQ(lines.fieldByName("DJ")->asFloat(), c.dj);
        EXPECT_DOUBLE_EQ(lines.fieldByName("sl")->asFloat(), c.sl);
        EXPECT_DOUBLE_EQ(lines.fieldByName("money")->asFloat(), c.money);
        EXPECT_EQ(lines.fieldByName("dw_j")->isNull(), !c.cases);
        EXPECT_EQ(lines.fieldByName("dw_l")->isNull(), !c.cases);
        EXPECT_EQ(db->value("SELECT WL_NAME + '|' + CAST(WL_YS AS varchar) + CAST(CHECK_KC AS varchar) + '|' + "
                            "CAST(DW_ZH AS varchar) + '|' + DW_J_NAME FROM D1801 WHERE WL_ID='" + number + "'"),
                  QStringLiteral("矿泉水|11|12.0000|箱"));
        EXPECT_EQ(db->value("SELECT CAST(T AS varchar) + CAST(ABASE AS varchar) + '|' + CAST(SJ AS varchar) + '|' + "
                            "CAST(CGJ AS varchar) + '|' + CAST(PFJ1 AS varchar) FROM D1801DW WHERE WL_ID='" + number + "'"),
                  QString("11.0000|2.5000|1.2000|") + (c.twoCards ? "2.4000" : "0.0000"));
        EXPECT_EQ(db->count("SELECT COUNT(*) FROM D1802 WHERE WL_ID='" + number + "' AND CK_ID='0001'"), 1);
    }
}

TEST_F(QuickCards, ACancelledRefusedOrFailedSaveAppendsNothing)
{
    const struct {
        const char *what;
        std::function<void(TB00A_Card &)> act;
        QString fail;
    } cases[] = {
        {"cancel", [](TB00A_Card &q) { q.btn_Cancel->click(); }, {}},
        {"price not a number", [](TB00A_Card &q) { typeText(q.JJ, "1,5"); save(q); q.btn_Cancel->click(); }, {}},
        {"batch fails", [](TB00A_Card &q) { save(q); EXPECT_TRUE(q.isVisible()); q.btn_Cancel->click(); },
         QStringLiteral("连接已断开")},
    };
    U_glo().GPARAM28 = true;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ClientDataSet lines;
        makeLines(lines);
        auto card = purchaseCard<TB00A_1>(lines);
        calls->failWith = c.fail;
        ScopedModalDriver driver([&](TFrm_Base &f) {
            auto &q = dynamic_cast<TB00A_Card &>(f);
            activate(&q);
            fill(q, "N1");
            typeText(q.JJ, "1.5");
            c.act(q);
        });
        card->ShowModal();
        card.reset();
        EXPECT_EQ(lines.recordCount(), 0);
        EXPECT_EQ(db->count("SELECT COUNT(*) FROM D1801 WHERE WL_ID='N1'"), 0);
    }
}

TEST_F(QuickCards, AnItemWithoutABarcodeIsStoredWithAnEmptyOne)
{
    U_glo().GPARAM28 = false;
    for (const char *barcode : {"", "   "}) {
        SCOPED_TRACE(std::string("'") + barcode + "'");
        db->run("DELETE FROM D1802; DELETE FROM D1801DW; DELETE FROM D1801");
        ClientDataSet lines;
        makeLines(lines);
        auto card = purchaseCard<TB00A_1>(lines);
        ScopedModalDriver driver([&](TFrm_Base &f) {
            auto &q = dynamic_cast<TB00A_Card &>(f);
            activate(&q);
            fill(q, "N1", barcode);
            typeText(q.L, "1");
            save(q);
        });
        EXPECT_EQ(card->ShowModal(), mrOk) << sink->lastText().toStdString();
        // Stored as empty text, never NULL: the item list joins on it.
        EXPECT_EQ(db->count("SELECT COUNT(*) FROM D1801DW WHERE WL_ID='N1' AND TM IS NOT NULL AND LEN(TM)=0"), 1);
        ASSERT_EQ(lines.recordCount(), 1);
        lines.first();
        EXPECT_EQ(lines.fieldByName("tm")->asString(), QString());
    }
}

TEST_F(QuickCards, EmptyMemberAndWholesalePricesTakeTheRetailPrice)
{
    U_glo().GPARAM26 = "PFJ";
    ClientDataSet lines;
    makeLines(lines);
    auto card = purchaseCard<TB00A_3>(lines);
    ScopedModalDriver driver([&](TFrm_Base &f) {
        auto &q = dynamic_cast<TB00A_Card &>(f);
        activate(&q);
        ASSERT_TRUE(q.PFJ->isVisible());
        typeText(q.SJ, "3.5");
        for (QLineEdit *e : {q.vipsj, q.PFJ, q.referencePrices[2]}) {
            typeText(e, "");
            QTest::keyClick(e, Qt::Key_Tab);
            EXPECT_EQ(e->text(), "3.5") << e->objectName().toStdString();
        }
        // Leaving towards cancel fills nothing.
        typeText(q.vipsj, "");
        q.btn_Cancel->setFocus(Qt::MouseFocusReason);
        EXPECT_EQ(q.vipsj->text(), "");
        q.btn_Cancel->click();
    });
    card->ShowModal();
}

TEST_F(QuickCards, WholesalePriceShowsOnlyForThePfjPolicy)
{
    for (const char *policy : {"0", "1", "2", "PFJ"}) {
        U_glo().GPARAM26 = policy;
        ClientDataSet lines;
        makeLines(lines);
        auto card = purchaseCard<TB00A_1>(lines);
        card->show();
        EXPECT_EQ(card->PFJ->isVisible(), QString(policy) == "PFJ") << policy;
    }
}

// A library beside the program with one entry.
void writeLibrary(const QString &dir, const char *barcode, const char *name)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(dir + "/TOVIXZBC").constData(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE C (C_NO2, C_NO, C_NAME, C_GG, C_DW, C_CD)", nullptr, nullptr, nullptr);
    const QString sql = QString("INSERT INTO C VALUES ('%1', '%2', '%3', '1.25L', '瓶', '四川')")
                            .arg(BarcodeLibKey(barcode), barcode, QString::fromUtf8(name));
    sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

TEST_F(QuickCards, TheChooserOffersItemsAndLibraryEntriesForATypedBarcode)
{
    db->run("INSERT INTO D1801 (WL_ID, WL_NAME, WL_GG, CLASS_ID, CD, USER_ID) VALUES ('A1', '旧可乐', '330ml', '01', '上海', 'TEST')");
    db->run("INSERT INTO D1801DW (WL_ID, DW_ID, T, TM, SJ, CGJ) VALUES ('A1', '02', 1, '6920000000001', 3, 2)");
    writeLibrary(libDir.path(), "6920000000001", "可乐");
    db->run("INSERT INTO D1801 (WL_ID, WL_NAME, WL_GG, CLASS_ID, CD, USER_ID) VALUES ('A2', '饼干', '100g', '01', '北京', 'TEST')");
    db->run("INSERT INTO D1801DW (WL_ID, DW_ID, T, TM) VALUES ('A2', '02', 1, '6920000000002')");
    {
        sqlite3 *l = nullptr;
        sqlite3_open(QFile::encodeName(libDir.path() + "/TOVIXZBC").constData(), &l);
        const QString sql = QString("INSERT INTO C VALUES ('%1', '6920000000003', '雪碧', '2L', '瓶', '广州')")
                                .arg(BarcodeLibKey("6920000000003"));
        sqlite3_exec(l, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
        sqlite3_close(l);
    }
    const struct {
        const char *barcode;
        QStringList kinds; // rows offered; none: the chooser is not shown
        int pick;          // row double-clicked, -1 cancels
        QString name, spec, origin, unitLabel;
    } cases[] = {
        {"6920000000001", {QStringLiteral("本地库"), QStringLiteral("离线库")}, 1, QStringLiteral("可乐"), "1.25L",
         QStringLiteral("四川"), ""},
        {"6920000000002", {QStringLiteral("本地库")}, 0, QStringLiteral("饼干"), "100g", QStringLiteral("北京"),
         QStringLiteral("箱")},
        {"6920000000003", {QStringLiteral("离线库")}, 0, QStringLiteral("雪碧"), "2L", QStringLiteral("广州"), ""},
        {"6920000000004", {}, 0, "", "", "", ""},
        {"6920000000001", {QStringLiteral("本地库"), QStringLiteral("离线库")}, -1, "", "", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.barcode) + " pick " + std::to_string(c.pick));
        ClientDataSet lines;
        makeLines(lines);
        auto card = purchaseCard<TB00A_1>(lines);
        QStringList offered;
        bool cgjShown = false;
        ScopedModalDriver driver([&](TFrm_Base &f) {
            if (auto *chooser = dynamic_cast<TB00A_2 *>(&f)) {
                ClientDataSet *rows = chooser->AdoQry_Tmp;
                for (rows->first(); !rows->eof(); rows->next())
                    offered << rows->fieldByName("C")->asString();
                cgjShown = chooser->DBGridEh->findColumn("CGJ")->Visible;
                if (c.pick < 0) {
                    chooser->btn_Cancel->click();
                    return;
                }
                QTableView *view = chooser->DBGridEh->view();
                const QRect cell = view->visualRect(view->model()->index(c.pick, 2));
                QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
                return;
            }
            auto &q = dynamic_cast<TB00A_Card &>(f);
            activate(&q);
            q.DW_NAME->setText("?");
            typeText(q.TM, c.barcode);
            QTest::keyClick(q.TM, Qt::Key_Tab);
            settle();
            EXPECT_EQ(q.Edit2->text(), c.name);
            EXPECT_EQ(q.Edit3->text(), c.spec);
            EXPECT_EQ(q.CD->text(), c.origin);
            if (!c.kinds.isEmpty() && c.pick >= 0) {
                EXPECT_EQ(q.DW_NAME->text(), c.unitLabel);
            }
            if (c.pick < 0) {
                EXPECT_EQ(q.focusWidget(), q.TM);
            }
            q.btn_Cancel->click();
        });
        card->ShowModal();
        EXPECT_EQ(offered, c.kinds);
        if (!offered.isEmpty()) {
            EXPECT_TRUE(cgjShown);
        }
    }
}

TEST_F(QuickCards, ABarcodeIsLookedUpOncePerEdit)
{
    ClientDataSet lines;
    makeLines(lines);
    auto card = purchaseCard<TB00A_1>(lines);
    auto lookups = [&] {
        int n = 0;
        for (const QString &q : calls->queries)
            n += q.contains("D1801DW.tm=");
        return n;
    };
    ScopedModalDriver driver([&](TFrm_Base &f) {
        auto &q = dynamic_cast<TB00A_Card &>(f);
        activate(&q);
        typeText(q.TM, "6920000000009");
        QTest::keyClick(q.TM, Qt::Key_Tab);
        q.TM->setFocus(Qt::TabFocusReason);
        QTest::keyClick(q.TM, Qt::Key_Tab);
        EXPECT_EQ(lookups(), 1);
        typeText(q.TM, "6920000000008");
        QTest::keyClick(q.TM, Qt::Key_Tab);
        EXPECT_EQ(lookups(), 2);
        q.btn_Cancel->click();
    });
    card->ShowModal();
}

TEST_F(QuickCards, TheChooserShowsTheLibrarysState)
{
    auto opener = std::make_shared<FakeOpener>();
    auto old = tovix::os::setUrlOpener(opener);
    // Missing: no label and no file made.
    {
        TB00A_2 chooser(owner.get(), libDir.path());
        EXPECT_EQ(chooser.Label1->text(), QString());
        EXPECT_FALSE(QFile::exists(libDir.filePath("TOVIXZBC")));
    }
    // Damaged: the download hint, and a click opens the page.
    {
        QFile f(libDir.filePath("TOVIXZBC"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database at all, just some text that is long enough to be read");
        f.close();
        TB00A_2 chooser(owner.get(), libDir.path());
        EXPECT_TRUE(chooser.Label1->text().startsWith(QStringLiteral("  离线条码库不存在")));
        EXPECT_TRUE(chooser.Label1->text().endsWith("https://www.tovix.cn/product.html"));
        chooser.show();
        QTest::mouseClick(chooser.Label1, Qt::LeftButton);
        EXPECT_EQ(opener->opened, QList<QUrl>{QUrl("https://www.tovix.cn/product.html")});
        f.remove();
    }
    // Good: the count.
    writeLibrary(libDir.path(), "6920000000001", "可乐");
    {
        TB00A_2 chooser(owner.get(), libDir.path());
        EXPECT_EQ(chooser.Label1->text(), QStringLiteral("  本地离线条码库共：1"));
    }
    tovix::os::setUrlOpener(old);
}

// A list data set holding one item as the item list shows it.
class QuickCardsOnAList : public QuickCards {
protected:
    void SetUp() override
    {
        QuickCards::SetUp();
        db->run("INSERT INTO D1801 (WL_ID, WL_NAME, WL_GG, CLASS_ID, CD, USER_ID, WL_YS, CHECK_KC, DW_ZH, DW_J_NAME) "
                "VALUES ('A1', '可乐', '330ml', '01', '上海', 'TEST', 1, 1, 24, '箱')");
        db->run("INSERT INTO D1801DW (WL_ID, DW_ID, T, TM, SJ, VIPSJ, CGJ, PFJ2) VALUES ('A1', '01', 1, '6920000000001', 3, 2.8, 2, 2.9)");
        db->run("INSERT INTO D1802 (WL_ID, CK_ID, KC, CHECK_KC) VALUES ('A1', '0001', -2, 1)");
    }
    void loadList(TB00A_Card &card, bool cost)
    {
        const QString costs = cost ? "d1801.dj,d1801dw.cgj," : "0.00 as DJ,0.00 as CGJ,";
        card.opensql(list, "SELECT d1801.wl_id,d1801.wl_name,d1801.wl_gg,d1004.class_id,d1004.class_name,"
                           "d1003.dw_id,d1003.dw_name,d1801.cd,d1801.wl_ys,d1801.CHECK_KC," + costs +
                           "d1801dw.sj,d1801dw.vipsj,d1801dw.pfj,d1801dw.pfj1,d1801dw.pfj2,d1801dw.pfj3,d1801dw.pfj4,"
                           "d1801dw.tm,d1801.bdate,d1801.edate,d1801.note,d1801.dw_zh,d1801.DW_J_NAME,"
                           "sys_user.user_id,sys_user.user_name FROM d1801 INNER JOIN d1004 ON d1801.class_id = "
                           "d1004.class_id INNER JOIN sys_user ON d1801.user_id = sys_user.user_id INNER JOIN d1801dw "
                           "ON d1801.wl_id = d1801dw.wl_id INNER JOIN d1003 ON d1801dw.dw_id = d1003.dw_id "
                           "WHERE d1801dw.T=1");
    }
    ClientDataSet list;
};

TEST_F(QuickCardsOnAList, EditWritesTheItemAndKeepsAnUnshownPurchasePrice)
{
    for (bool cost : {false, true}) {
        SCOPED_TRACE(cost);
        TB00A_3 card(owner.get());
        card.SetUserParam("101", "", "", "", "", cost ? "1" : "0");
        loadList(card, cost);
        ScopedModalDriver driver([&](TFrm_Base &f) {
            auto &q = dynamic_cast<TB00A_Card &>(f);
            activate(&q);
            EXPECT_EQ(q.Edit1->text(), "A1");
            EXPECT_TRUE(q.Edit1->isReadOnly() || !q.Edit1->isEnabled());
            EXPECT_EQ(q.CGJ->isVisible(), cost);
            EXPECT_TRUE(q.BTN_CHANGE->isVisible());
            EXPECT_EQ(q.referencePrices[1]->text().toDouble(), 2.9);
            typeText(q.SJ, "3.2");
            typeText(q.CGJ, "2.1");
            typeText(q.Edit3, "330ml*24");
            save(q);
        });
        EXPECT_TRUE(card.OpenRecord(kModeEdit, &list)) << sink->lastText().toStdString();
        EXPECT_EQ(db->value("SELECT CAST(SJ AS varchar) + '|' + CAST(CGJ AS varchar) + '|' + CAST(PFJ2 AS varchar) "
                            "FROM D1801DW WHERE WL_ID='A1'"),
                  QString("3.2000|") + (cost ? "2.1000" : "2.0000") + "|2.9000");
        EXPECT_EQ(db->value("SELECT WL_GG FROM D1801 WHERE WL_ID='A1'"), "330ml*24");
        EXPECT_EQ(db->count("SELECT COUNT(*) FROM d1801b WHERE WL_ID='A1' AND WL_GG='330ml*24'"), cost ? 2 : 1);
        EXPECT_EQ(list.fieldByName("wl_gg")->asString(), "330ml*24");
        EXPECT_DOUBLE_EQ(list.fieldByName("cgj")->asFloat(), cost ? 2.1 : 0.0);
    }
}

TEST_F(QuickCardsOnAList, ClearingNegativeStockOfAnItemBelowZeroIsRefused)
{
    TB00A_1 card(owner.get());
    card.SetUserParam("101", "", "", "", "", "1");
    loadList(card, true);
    ScopedModalDriver driver([&](TFrm_Base &f) {
        auto &q = dynamic_cast<TB00A_Card &>(f);
        activate(&q);
        q.check_kc->setChecked(false);
        save(q);
        EXPECT_TRUE(q.isVisible());
        q.btn_Cancel->click();
    });
    EXPECT_FALSE(card.OpenRecord(kModeEdit, &list));
    EXPECT_EQ(sink->lastText(), QStringLiteral("该商品当前库存为负库存,不能取消该商品的负库存状态!"));
    EXPECT_EQ(db->value("SELECT CAST(CHECK_KC AS varchar) FROM D1801 WHERE WL_ID='A1'"), "1");
    EXPECT_TRUE(calls->execs.isEmpty());
}

TEST_F(QuickCardsOnAList, AddDrawsTheNumberAtSaveAndFillsTheListRow)
{
    U_glo().GPARAM0 = true;
    U_glo().GPARAM1 = true;
    TB00A_1 card(owner.get());
    card.SetUserParam("101", "", "", "", "", "1");
    loadList(card, true);
    // Without a category nothing is drawn or sent.
    ScopedModalDriver driver([&](TFrm_Base &f) {
        auto &q = dynamic_cast<TB00A_Card &>(f);
        activate(&q);
        EXPECT_EQ(q.Edit1->text(), QStringLiteral("自动编号"));
        fill(q, {});
        q.CLASS_ID->clear();
        save(q);
        EXPECT_TRUE(q.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), q.CLASS_ID);
        typeText(q.CLASS_ID, "01");
        QTest::keyClick(q.CLASS_ID, Qt::Key_Escape);
        save(q);
    });
    EXPECT_TRUE(card.OpenRecord(kModeAdd, &list)) << sink->lastText().toStdString();
    EXPECT_EQ(texts().front(), QStringLiteral("【类别】不能为空!"));
    const QString number = db->value("SELECT WL_ID FROM D1801 WHERE WL_NAME='矿泉水'");
    EXPECT_TRUE(number.startsWith("01")) << number.toStdString();
    EXPECT_EQ(list.recordCount(), 2);
    EXPECT_EQ(list.fieldByName("wl_id")->asString(), number);
    EXPECT_EQ(list.fieldByName("class_name")->asString(), QStringLiteral("饮料"));
    EXPECT_TRUE(list.fieldByName("wl_ys")->asBoolean());
}

TEST_F(QuickCardsOnAList, HistoryIsRefusedWhileAdding)
{
    TB00A_1 card(owner.get());
    card.SetUserParam("101", "", "", "", "", "1");
    loadList(card, true);
    for (const QString &mode : {kModeAdd, kModeCopyAdd}) {
        sink->clear();
        ScopedModalDriver driver([&](TFrm_Base &f) {
            auto &q = dynamic_cast<TB00A_Card &>(f);
            activate(&q);
            EXPECT_FALSE(q.BTN_CHANGE->isVisible());
            QTest::keyClick(q.TM, Qt::Key_F11);
            q.btn_Cancel->click();
        });
        card.OpenRecord(mode, &list);
        EXPECT_EQ(sink->lastText(),
                  QStringLiteral("【增加】的状态下无更改记录,您应该在【修改/查看】状态下浏览更改记录!"));
    }
}

TEST_F(QuickCardsOnAList, HistoryOpensInEditAndReadOnly)
{
    db->run("INSERT INTO d1801b (WL_ID, WL_NAME, WL_GG, WL_YS, CHECK_KC, CLASS_ID, USER_ID, BDATE, T) "
            "VALUES ('A1', '可乐', '330ml', 1, 1, '01', 'TEST', '2026-12-01', 1)");
    db->run("INSERT INTO d1801b (WL_ID, WL_NAME, WL_GG, WL_YS, CHECK_KC, CLASS_ID, USER_ID, BDATE, T) "
            "VALUES ('B9', '别的', '1L', 1, 1, '01', 'TEST', '2026-12-01', 1)");
    TB00A_1 card(owner.get());
    card.SetUserParam("101", "", "", "", "", "1");
    loadList(card, true);
    for (const QString &mode : {kModeEdit, kModeReadOnly}) {
        SCOPED_TRACE(mode.toStdString());
        QStringList shown;
        ScopedModalDriver driver([&](TFrm_Base &f) {
            if (f.objectName() == "TB001_2") {
                ClientDataSet *rows = dynamic_cast<TFrm_Base_Dialog &>(f).AdoQry_Tmp;
                for (rows->first(); !rows->eof(); rows->next())
                    shown << rows->fieldByName("WL_ID")->asString();
                f.setModalResult(mrCancel);
                return;
            }
            auto &q = dynamic_cast<TB00A_Card &>(f);
            activate(&q);
            ASSERT_TRUE(q.BTN_CHANGE->isVisible());
            QTest::keyClick(q.TM, Qt::Key_F11);
            q.btn_Cancel->click();
        });
        card.OpenRecord(mode, &list);
        EXPECT_EQ(shown, QStringList{"A1"});
        EXPECT_TRUE(card.findChildren<TFrm_Base_Dialog *>("TB001_2").isEmpty()) << "freed after its showing";
        EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
    }
}


// Hidden prices leave no gap: the shown ones fill the two price rows in
// order, on a card reopened under another policy too.
TEST_F(QuickCardsOnAList, TheShownPricesCloseUpWhenOneIsHidden)
{
    const struct {
        const char *policy;
        bool cost;
        int shown; // SJ, vipsj, then PFJ and CGJ as shown
    } cases[] = {{"0", true, 3}, {"PFJ", false, 3}, {"PFJ", true, 4}, {"0", false, 2}};
    for (bool cost : {true, false}) {
        TB00A_1 card(owner.get());
        card.SetUserParam("101", "", "", "", "", cost ? "1" : "0");
        loadList(card, cost);
        for (const auto &c : cases) {
            if (c.cost != cost)
                continue;
            SCOPED_TRACE(c.policy);
            U_glo().GPARAM26 = c.policy;
            ScopedModalDriver driver([&](TFrm_Base &f) {
                auto &q = dynamic_cast<TB00A_Card &>(f);
                activate(&q);
                std::vector<QLineEdit *> shown;
                for (QLineEdit *e : {q.SJ, q.vipsj, q.PFJ, q.CGJ})
                    if (e->isVisible())
                        shown.push_back(e);
                ASSERT_EQ(int(shown.size()), c.shown);
                for (size_t i = 0; i < shown.size(); ++i) {
                    EXPECT_EQ(shown[i]->x(), shown[i % 2]->x()) << i;
                    EXPECT_EQ(shown[i]->y(), shown[i / 2 * 2]->y()) << i;
                }
                if (shown.size() > 2) {
                    EXPECT_GT(shown[2]->y(), shown[0]->y());
                }
                q.btn_Cancel->click();
            });
            card.OpenRecord(kModeAdd, &list);
        }
    }
}

} // namespace
