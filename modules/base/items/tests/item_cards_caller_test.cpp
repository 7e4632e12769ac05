// The item cards as a purchase editor uses them: borrowed as Basekit's
// ItemCard (the card the setting asks for), created with the editor as owner,
// opened with SetStatus, shown modally and released.
#include "modules/base/items/item_cards.h"
#include "platform/basekit/forms/lent_forms.h"
#include "platform/basekit/u_glo.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/typing.h"

#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>

using namespace tovix::base;
using namespace tovix::basekit;
using tovix::data::ClientDataSet;
using tovix::data::FieldType;

using tovix::testing::typeText;
namespace {

// "增加商品(F10)" of a purchase editor.
void addItem(QWidget *editor, ClientDataSet &lines, const QString &settingsDir, QPointer<TFrm_Base> &shown)
{
    // borrowForm yields nothing when the setting names no card, as with "3", and then nothing
    // opens.
    const auto card = borrowForm<ItemCard>(editor);
    if (!card)
        return;
    // The card's files are kept in the test's folder.
    if (auto *full = qobject_cast<TB001_1 *>(card.form))
        full->SettingsDir = settingsDir;
    if (auto *quick = qobject_cast<TB00A_Card *>(card.form))
        quick->LibraryDir = settingsDir;
    // The editor's lines are passed in; the quick cards append a line on save, the full card does
    // not (linesAdded 1 versus 0).
    card->SetStatus(&lines);
    // QPointer lets the caller see when the released card is deleted.
    shown = card.form;
    card.form->ShowModal();
    // Release defers deletion until posted events are processed.
    card.form->Release();
}

class PurchaseEditorCards : public tovix::testing::DbFormTest {
protected:
    void SetUp() override
    {
        DbFormTest::SetUp();
        // Manual numbering (GPARAM0 off), so each card takes the typed number.
        auto &g = U_glo();
        g.G_UserId = "TEST";
        g.GPARAM0 = false;
        g.GPARAM28 = false;
        g.G_CKCOUNT_C = true;
        db->run("INSERT INTO D1004 (CLASS_ID, CLASS_NAME) VALUES ('01', '饮料')");
        db->run("INSERT INTO D1003 (DW_ID, DW_NAME) VALUES ('01', '瓶')");
        db->run("INSERT INTO D1007 (CK_ID, CK_NAME) VALUES ('0001', '总仓')");
        // The line columns that a card may fill when it appends the new item to the editor's
        // lines.
        for (const char *f : {"WL_ID", "WL_NAME", "WL_GG", "dw_id", "tm", "DW_NAME"})
            lines.addField(f, FieldType::String, 80);
        lines.addField("adw", FieldType::Integer);
        for (const char *f : {"DJ", "DW_zh", "dw_j", "dw_l", "sl", "money"})
            lines.addField(f, FieldType::Float);
        lines.createDataSet();
    }


    ClientDataSet lines;
    QTemporaryDir dir;
};

TEST_F(PurchaseEditorCards, TheCardOfTheSettingSavesTheItemAndIsReleased)
{
    const struct {
        const char *setting;
        const char *form; // none: nothing opens
        int linesAdded;
    } cases[] = {{"1", "TB001_1", 0}, {"0", "TB00A_1", 1}, {"2", "TB00A_3", 1}, {"3", nullptr, 0}};
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.setting);
        U_glo().GPARAM23 = c.setting;
        const QString number = QString("N%1").arg(++n);
        const int before = lines.recordCount();
        QWidget editor;
        QPointer<TFrm_Base> card;
        ScopedModalDriver driver([&](TFrm_Base &f) {
            // The card must be parented to the editor and opened in add mode as module 101.
            EXPECT_EQ(f.parentWidget(), &editor);
            EXPECT_EQ(f.objectName(), c.form);
            auto &d = dynamic_cast<TFrm_Base_Detail &>(f);
            EXPECT_EQ(d.EntryMode, kModeAdd);
            EXPECT_EQ(d.UserParam1, "101");
            activate(&d);
            auto edit = [&](const char *name) { return d.findChild<QLineEdit *>(name); };
            typeText(edit("Edit1"), number);
            typeText(edit("Edit2"), QStringLiteral("矿泉水"));
            typeText(d.findChild<tovix::widgets::TLinkEdit *>("CLASS_ID"), "01");
            typeText(d.findChild<tovix::widgets::TLinkEdit *>("dw_id"), "01");
            typeText(edit("SJ"), "2.5");
            // JJ and L exist only on some cards and are filled only where found.
            if (auto *price = edit("JJ"))
                typeText(price, "1.2");
            if (auto *qty = edit("L"))
                typeText(qty, "3");
            QTest::keyClick(edit("Edit2"), Qt::Key_F2);
        });
        addItem(&editor, lines, dir.path(), card);
        if (!c.form) {
            EXPECT_TRUE(card.isNull());
            EXPECT_TRUE(sink->messages().empty());
            EXPECT_EQ(lines.recordCount(), before);
            continue;
        }
        EXPECT_FALSE(card.isNull()); // released, freed once back in the event loop
        // Flushing DeferredDelete completes the release, so the pointer must read null afterwards.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(card.isNull());
        EXPECT_EQ(db->value("SELECT WL_NAME FROM D1801 WHERE WL_ID='" + number + "'"), QStringLiteral("矿泉水"))
            << sink->lastText().toStdString();
        EXPECT_EQ(lines.recordCount(), before + c.linesAdded);
    }
}

} // namespace
