// Customers and suppliers driven as a user drives them: the list opened by the
// host with its filter, the card's add, edit and checks, the delete with its
// guard, the web link.
#include "modules/base/partners/tests/partners_fixture.h"
#include "platform/os/url_opener.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "tests/support/result_rows.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

using namespace tovix::base;
using namespace tovix::basekit;
using tovix::base::testing::PartnerFormTest;

using tovix::testing::typeText;
namespace {

struct Kind {
    int code;
    const PartnerKind *kind;
};
const Kind kKinds[] = {{113, &customerKind()}, {114, &supplierKind()}};

class PartnerForms : public PartnerFormTest {
protected:
    TB_PartnerList *openList(const Kind &k)
    {
        return k.code == 113 ? static_cast<TB_PartnerList *>(open<TB113>(113)) : open<TB114>(114);
    }
    void seedPartner(const PartnerKind &k, const QString &number, const QString &addr, const QString &send)
    {
        db->run("INSERT INTO " + k.table + " (KH_GYS_ID, KG_NAME, FULL_NAME, FZR, ADDR_ID, SEND_ID, KM_IDA, KM_IDB) VALUES ('" +
                number + "', '老客户', '老客户公司', '王', " + addr + ", " + send + ", '" + k.firstClass + "0101', '" +
                k.secondClass + "0101')");
    }
    // Fills a new partner's card as a user would.
    void fill(TB_PartnerCard &card, const QString &number)
    {
        if (card.Edit1->isEnabled())
            typeText(card.Edit1, number);
        typeText(card.Edit2, QStringLiteral("宏达"));
        typeText(card.FULL_NAME, QStringLiteral("宏达商贸有限公司"));
        typeText(card.Edit3, QStringLiteral("李先生"));
        typeText(card.addr_id, "01");
        typeText(card.SEND_ID, "01");
        typeText(card.web, "www.hongda.cn");
    }
};

// Every partner is listed, also one without a region or a delivery method
// (as the initialisation's import leaves them), with those columns empty.
TEST_F(PartnerForms, ListsOpenWithTheirFilterAndShowEveryPartner)
{
    for (const Kind &k : kKinds) {
        SCOPED_TRACE(k.code);
        seedPartner(*k.kind, "P01", "'01'", "'01'");
        seedPartner(*k.kind, "P02", "NULL", "'01'");
        seedPartner(*k.kind, "P03", "'01'", "''");
        seedPartner(*k.kind, "P04", "'99'", "NULL");
        QString label;
        filter = [&](TFrm_Base &f) {
            label = f.findChild<QLabel *>("Label1")->text();
            QTest::keyClick(f.findChild<QLineEdit *>("Edit1"), Qt::Key_Return);
        };
        TB_PartnerList *list = openList(k);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->Caption(), k.kind->caption);
        EXPECT_EQ(label, k.kind->filterLabel);
        EXPECT_EQ(column(list->AdoQry_Main, "kh_gys_id"), (QStringList{"P01", "P02", "P03", "P04"}));
        EXPECT_EQ(column(list->AdoQry_Main, "addr_name"), (QStringList{QStringLiteral("华南"), "", QStringLiteral("华南"), ""}));
        EXPECT_EQ(column(list->AdoQry_Main, "addr_id"), (QStringList{"01", "", "01", ""}));
        EXPECT_EQ(column(list->AdoQry_Main, "send_name"), (QStringList{QStringLiteral("自提"), QStringLiteral("自提"), "", ""}));
    }
}

// A partner listed without region and delivery method is completed in its
// card and deleted from the list like any other.
TEST_F(PartnerForms, APartnerWithoutRegionOrDeliveryMethodIsEditedAndDeleted)
{
    for (const Kind &k : kKinds) {
        SCOPED_TRACE(k.code);
        seedPartner(*k.kind, "P01", "NULL", "NULL");
        seedPartner(*k.kind, "P02", "''", "''");
        TB_PartnerList *list = openList(k);
        ASSERT_EQ(list->AdoQry_Main->recordCount(), 2);
        list->AdoQry_Main->first();
        sink->clear();
        ScopedModalDriver driver([&](TFrm_Base &f) {
            auto &card = dynamic_cast<TB_PartnerCard &>(f);
            activate(&card);
            EXPECT_EQ(card.addr_id->text(), "");
            EXPECT_EQ(card.SEND_ID->text(), "");
            typeText(card.addr_id, "02");
            typeText(card.SEND_ID, "01");
            QTest::keyClick(card.Edit2, Qt::Key_F2);
        });
        list->Act_Edit->trigger();
        EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
        EXPECT_EQ(db->value("SELECT ADDR_ID + '|' + SEND_ID FROM " + k.kind->table + " WHERE KH_GYS_ID='P01'"), "02|01");
        EXPECT_EQ(list->AdoQry_Main->fieldByName("addr_name")->asString(), QStringLiteral("华北"));
        EXPECT_EQ(list->AdoQry_Main->fieldByName("send_name")->asString(), QStringLiteral("自提"));

        ASSERT_TRUE(tovix::testing::locateRow(*list->AdoQry_Main, "kh_gys_id", "P02"));
        sink->answer("y");
        list->Act_Delete->trigger();
        EXPECT_EQ(column(list->AdoQry_Main, "kh_gys_id"), QStringList{"P01"});
        EXPECT_EQ(db->count("SELECT COUNT(*) FROM " + k.kind->table), 1);
    }
}

TEST_F(PartnerForms, FilterKeys)
{
    seedPartner(customerKind(), "P01", "'01'", "'01'");
    TB113F f;
    const struct {
        Qt::Key key;
        int result;
    } cases[] = {{Qt::Key_Return, mrOk}, {Qt::Key_Enter, mrOk}, {Qt::Key_F2, mrOk}, {Qt::Key_F3, mrOk},
                 {Qt::Key_Escape, mrCancel}};
    for (const auto &c : cases) {
        ScopedModalDriver driver([&](TFrm_Base &) {
            activate(&f);
            EXPECT_EQ(QApplication::focusWidget(), f.Edit1);
            QTest::keyClicks(f.Edit1, "p0");
            QTest::keyClick(f.Edit1, c.key);
        });
        f.Edit1->clear();
        EXPECT_EQ(f.ShowModal(), c.result) << c.key;
        if (c.result == mrOk) {
            EXPECT_EQ(f.Condition, partnerFilterCondition(customerKind(), "p0"));
            EXPECT_EQ(f.ConditionCaption, QStringLiteral("客户代号/名称/联系人/电话/拼音码    包含   p0"));
        }
    }
}

TEST_F(PartnerForms, AddingAPartnerWritesItsLedgerRowsAndTheListRow)
{
    for (const Kind &k : kKinds) {
        SCOPED_TRACE(k.code);
        TB_PartnerList *list = openList(k);
        ScopedModalDriver driver([&](TFrm_Base &f) {
            auto &card = dynamic_cast<TB_PartnerCard &>(f);
            activate(&card);
            EXPECT_EQ(QApplication::focusWidget(), card.Edit1);
            fill(card, "N01");
            QTest::keyClick(card.Edit2, Qt::Key_F2);
        });
        list->Act_Add->trigger();
        const QString a = k.kind->firstClass + "0001", b = k.kind->secondClass + "0001";
        EXPECT_EQ(db->value("SELECT KG_NAME + '|' + PYM + '|' + KM_IDA + '|' + KM_IDB + '|' + WEB FROM " + k.kind->table +
                            " WHERE KH_GYS_ID='N01'"),
                  QStringLiteral("宏达|HD|") + a + "|" + b + "|www.hongda.cn");
        EXPECT_EQ(db->count("SELECT COUNT(*) FROM D601 WHERE KM_NAME='宏达' AND KM_ID IN ('" + a + "','" + b + "')"), 2);
        EXPECT_EQ(column(list->AdoQry_Main, "kh_gys_id"), QStringList{"N01"});
        EXPECT_EQ(column(list->AdoQry_Main, "km_idb"), QStringList{b});
        EXPECT_EQ(column(list->AdoQry_Main, "send_name"), QStringList{QStringLiteral("自提")});
        EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
    }
}

TEST_F(PartnerForms, AutomaticNumbersAreDrawnAtSave)
{
    tovix::basekit::U_glo().GPARAM6 = 4;
    TB_PartnerList *list = openList(kKinds[0]);
    ScopedModalDriver driver([&](TFrm_Base &f) {
        auto &card = dynamic_cast<TB_PartnerCard &>(f);
        activate(&card);
        EXPECT_EQ(card.Edit1->text(), QStringLiteral("自动编号"));
        EXPECT_FALSE(card.Edit1->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), card.Edit2);
        fill(card, {});
        QTest::keyClick(card.Edit2, Qt::Key_F2);
    });
    list->Act_Add->trigger();
    EXPECT_EQ(column(list->AdoQry_Main, "kh_gys_id"), QStringList{"0001"});
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM D1102 WHERE KH_GYS_ID='0001' AND KM_IDA='11310001'"), 1);
}

TEST_F(PartnerForms, ATakenNumberIsRefusedOnLeavingTheEdit)
{
    for (const Kind &k : kKinds) {
        SCOPED_TRACE(k.code);
        seedPartner(*k.kind, "P01", "'01'", "'01'");
        TB_PartnerList *list = openList(k);
        sink->clear();
        QWidget *focusAfter = nullptr;
        ScopedModalDriver driver([&](TFrm_Base &f) {
            auto &card = dynamic_cast<TB_PartnerCard &>(f);
            activate(&card);
            typeText(card.Edit1, "p01");
            QTest::keyClick(card.Edit1, Qt::Key_Tab);
            focusAfter = QApplication::focusWidget();
            card.btn_Cancel->click();
        });
        list->Act_Add->trigger();
        EXPECT_EQ(sink->lastText(), k.kind->numberTaken);
        EXPECT_EQ(focusAfter->objectName(), "Edit1");
    }
}

TEST_F(PartnerForms, BlankNamesAndUnknownRegionsAreRefused)
{
    TB_PartnerList *list = openList(kKinds[0]);
    const struct {
        const char *field;
        QString text, message;
    } cases[] = {
        {"Edit2", "", QStringLiteral("【简称】不能为空!")},
        {"FULL_NAME", " ", QStringLiteral("【全称】不能为空!")},
        {"Edit3", "", QStringLiteral("【联系人】不能为空!")},
        {"addr_id", "99", QStringLiteral("【所属地区】99不存在!")},
        {"SEND_ID", "", QStringLiteral("【送货方式】不能为空!")},
    };
    for (const auto &c : cases) {
        sink->clear();
        ScopedModalDriver driver([&](TFrm_Base &f) {
            auto &card = dynamic_cast<TB_PartnerCard &>(f);
            activate(&card);
            fill(card, "N01");
            auto *e = card.findChild<QLineEdit *>(c.field);
            e->setText(c.text);
            QTest::keyClick(card.Edit9, Qt::Key_F2);
            EXPECT_TRUE(card.isVisible());
            card.btn_Cancel->click();
        });
        list->Act_Add->trigger();
        EXPECT_EQ(sink->lastText(), c.message) << c.field;
        EXPECT_EQ(db->count("SELECT COUNT(*) FROM D1102"), 0);
    }
}

TEST_F(PartnerForms, AFailedSaveKeepsTheCardOpenAndTheListAsItWas)
{
    TB_PartnerList *list = openList(kKinds[0]);
    calls->failWith = QStringLiteral("连接已断开");
    bool stillOpen = false;
    ScopedModalDriver driver([&](TFrm_Base &f) {
        auto &card = dynamic_cast<TB_PartnerCard &>(f);
        activate(&card);
        fill(card, "N01");
        QTest::keyClick(card.Edit2, Qt::Key_F2);
        stillOpen = card.isVisible() && card.ModalResult() == mrNone && card.Edit2->text() == QStringLiteral("宏达");
        card.btn_Cancel->click();
    });
    list->Act_Add->trigger();
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(sink->lastText(), QStringLiteral("连接已断开"));
    EXPECT_EQ(list->AdoQry_Main->recordCount(), 0);
}

TEST_F(PartnerForms, EditingRenamesTheLedgerAccountsAndTheListRow)
{
    seedPartner(customerKind(), "P01", "'01'", "'01'");
    db->run("INSERT INTO D601 (KM_ID, KM_NAME) VALUES ('11310101', '老客户'), ('21310101', '老客户')");
    TB_PartnerList *list = openList(kKinds[0]);
    ScopedModalDriver driver([&](TFrm_Base &f) {
        auto &card = dynamic_cast<TB_PartnerCard &>(f);
        activate(&card);
        EXPECT_EQ(QApplication::focusWidget(), card.Edit2);
        EXPECT_TRUE(card.Edit1->isReadOnly());
        EXPECT_EQ(card.addr_name->text(), QStringLiteral("华南"));
        typeText(card.Edit2, QStringLiteral("新名称"));
        typeText(card.addr_id, "02");
        QTest::keyClick(card.addr_id, Qt::Key_Tab);

        QTest::keyClick(card.Edit2, Qt::Key_F2);
    });
    list->Act_Edit->trigger();
    EXPECT_EQ(tovix::testing::rowsOf(db->rows("SELECT KM_ID, KM_NAME, PYM FROM D601 WHERE KM_ID LIKE '%0101' ORDER BY KM_ID")),
              (tovix::testing::Rows{{"11310101", "新名称", "XMC"}, {"21310101", "新名称", "XMC"}}));
    EXPECT_EQ(column(list->AdoQry_Main, "kg_name"), QStringList{QStringLiteral("新名称")});
    EXPECT_EQ(column(list->AdoQry_Main, "addr_name"), QStringList{QStringLiteral("华北")});
    EXPECT_EQ(db->value("SELECT ADDR_ID FROM D1102"), "02");
}

TEST_F(PartnerForms, DeleteIsRefusedWhileTheAccountsAreInUse)
{
    seedPartner(customerKind(), "P01", "'01'", "'01'");
    seedPartner(customerKind(), "P02", "'01'", "'01'");
    db->run("INSERT INTO D601 (KM_ID, KM_NAME) VALUES ('11310101', '老客户'), ('21310101', '老客户')");
    db->run("INSERT INTO D8102 (NOID, KH_GYS_ID) VALUES ('XS0001', 'P02')");
    TB_PartnerList *list = openList(kKinds[0]);
    list->AdoQry_Main->setRecNo(2);
    sink->answer("y");
    list->Act_Delete->trigger();
    EXPECT_EQ(sink->lastText(), partnerInUseMessage(customerKind(), "P02"));
    EXPECT_EQ(list->AdoQry_Main->recordCount(), 2);
    list->AdoQry_Main->setRecNo(1);
    sink->answer("y");
    list->Act_Delete->trigger();
    EXPECT_EQ(column(list->AdoQry_Main, "kh_gys_id"), QStringList{"P02"});
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM D601 WHERE KM_ID IN ('11310101', '21310101')"), 0);
}

TEST_F(PartnerForms, TheRegionButtonOffersTheRegions)
{
    TB_PartnerList *list = openList(kKinds[0]);
    int offered = 0;
    ScopedModalDriver driver([&](TFrm_Base &f) {
        if (auto *pick = f.findChild<QTableWidget *>("list")) {
            offered = pick->rowCount();
            pick->selectRow(1);
            f.setModalResult(mrOk);
            return;
        }
        auto &card = dynamic_cast<TB_PartnerCard &>(f);
        activate(&card);
        typeText(card.Edit1, "N01");
        card.addr_id->setFocus();
        settle();
        card.addr_id->EditButtonClick();
        EXPECT_EQ(card.addr_id->text(), "02");
        EXPECT_EQ(card.addr_name->text(), QStringLiteral("华北"));
        card.btn_Cancel->click();
    });
    list->Act_Add->trigger();
    EXPECT_EQ(offered, 2);
}

struct RecordingOpener : tovix::os::UrlOpener {
    QList<QUrl> opened;
    bool open(const QUrl &url) override
    {
        opened << url;
        return true;
    }
};

TEST_F(PartnerForms, TheWebLinkOpensWebAddressesOnly)
{
    auto opener = std::make_shared<RecordingOpener>();
    auto old = tovix::os::setUrlOpener(opener);
    TB113_1 card;
    card.InitCard(kModeAdd, nullptr);
    const struct {
        const char *typed;
        const char *opened; // "" nothing, "*" anything on http or https
        bool refused;
    } cases[] = {
        {"", "", false},
        {"a.com", "http://www.a.com", false},
        {"WWW.A.COM", "http://www.a.com", false},
        {"https://shop.a.com/x", "https://shop.a.com/x", false},
        {"javascript:alert(1)", "", true},
        {"file:///etc/passwd", "*", false},
    };
    for (const auto &c : cases) {
        opener->opened.clear();
        sink->clear();
        card.web->setText(QString::fromLatin1(c.typed));
        card.LinkWeb->click();
        const QString got = opener->opened.isEmpty() ? QString() : opener->opened.front().toString();
        for (const QUrl &u : opener->opened)
            EXPECT_TRUE(u.scheme() == "http" || u.scheme() == "https") << c.typed;
        if (c.refused) {
            EXPECT_TRUE(sink->lastText().startsWith(QStringLiteral("无法打开网址"))) << c.typed;
        } else if (QLatin1String(c.opened) != QLatin1String("*")) {
            EXPECT_EQ(got, QString::fromLatin1(c.opened)) << c.typed;
        }
    }
    tovix::os::setUrlOpener(old);
}

} // namespace
