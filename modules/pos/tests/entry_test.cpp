// libRV_POS.so as its callers reach it: the host through the plug-in table
// and ProcDLL7, each row of its code table opening its form, the codes
// without a form answered, and the till borrowing its member card.
#include "modules/pos/pos_entry.h"

#include "backoffice/plugin_loader.h"
#include "backoffice/plugin_table.h"
#include "modules/pos/members/card_form.h"
#include "modules/pos/members/member_list.h"
#include "modules/pos/module_codes.h"
#include "modules/pos/promotions/promotion_forms.h"
#include "modules/pos/tests/pos_form_test.h"
#include "platform/basekit/forms/common_form.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/lent_forms.h"
#include "platform/basekit/forms/message_forms.h"
#include "platform/data/client_dataset.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/module_codes.h"
#include "tests/support/form_testing/module_host.h"
#include "tests/support/form_testing/typing.h"

#include <QLineEdit>
#include <QPointer>
#include <map>
#include <vector>

using namespace tovix::basekit;
using tovix::testing::DbFormTest;
using tovix::testing::FormTest;
using tovix::testing::RecordingHost;

namespace {

// The folder of the running test binary; the loader below is built on it, so the library and the
// plug-in table are looked for beside the tests.
QString programDir() { return QCoreApplication::applicationDirPath(); }

using PosEntry = FormTest;

TEST_F(PosEntry, HostOpensThe7xxCodesThroughTheLibrary)
{
    // The host's loader on the program folder, with the table it ships.
    tovix::host::PluginLoader loader(programDir());
    // Only the two ends of the range, 700 and 799, go through the loader, and both have no form,
    // so each load must end in one notice, no form and no redraw.
    for (int code : {700, 799}) {
        SCOPED_TRACE(code);
        // The sink is cleared for each code so that the size check of one message counts only this
        // code's answer.
        sink->clear();
        RecordingHost host;
        // open must still report success although no form opens; on failure the last message is
        // printed to show the reason.
        EXPECT_TRUE(loader.open(tovix::testing::moduleRecord(code), host)) << sink->lastText().toStdString();
        // Codes without a form: each is answered, none opens.
        ASSERT_EQ(sink->messages().size(), 1u);
        // The notice is the fixed prefix followed by the code in decimal: for 700 the prefix then
        // "700".
        EXPECT_EQ(sink->lastText(), "模块未制作" + QString::number(code));
        EXPECT_EQ(sink->messages().back().kind, MsgNotice);
        EXPECT_TRUE(host.forms.empty());
        EXPECT_EQ(host.redraws, 0);
    }
}

using PosCodes = tovix::pos::testing::PosFormTest;

TEST_F(PosCodes, CodesWithoutAFormAreAnswered)
{
    // 705 lies between the two ends and has no form either; these three are called straight
    // through ProcDLL7, with no loader.
    for (int code : {700, 705, 799}) {
        SCOPED_TRACE(code);
        sink->clear();
        RecordingHost host;
        const Trecord r = tovix::testing::moduleRecord(code);
        ProcDLL7(&r, &host);
        EXPECT_TRUE(host.forms.empty());
        // The frame's children are checked as well as host.forms, so a form created under the
        // frame but never handed to the host also fails the test.
        EXPECT_TRUE(host.frameWidget.findChildren<TFrm_Base *>().isEmpty());
        EXPECT_EQ(host.redraws, 0);
        ASSERT_EQ(sink->messages().size(), 1u);
        EXPECT_EQ(sink->lastText(), "模块未制作" + QString::number(code));
        EXPECT_EQ(sink->messages().back().kind, MsgNotice);
    }
}

TEST_F(PosCodes, EveryCodeOfTheTableReachesTheLibraryThroughThePluginTable)
{
    QString error;
    // The path is fixed at build time; when reading fails the result tests false and error holds
    // the reason, which the assertion prints.
    const auto plugins = tovix::host::PluginTable::readFile(TOVIX_PLUGIN_TABLE, &error);
    ASSERT_TRUE(plugins) << error.toStdString();
    // Each row of posModules must find an entry naming RV_POS and ProcDLL7, so a code added to the
    // code table but not to the plug-in table fails here.
    for (const ModuleRow &m : tovix::pos::posModules()) {
        SCOPED_TRACE(m.code);
        const auto target = plugins->find(m.code);
        ASSERT_TRUE(target);
        EXPECT_EQ(target->library, "RV_POS");
        EXPECT_EQ(target->entry, "ProcDLL7");
    }
}

// Codes that open the form of another code of the table.
const std::map<int, int> kSameFormAs = {{712, 710}};

TEST_F(PosCodes, EachCodeOpensItsOwnFormWithItsCaption)
{
    // Codes listed in kSameFormAs are left out here; CodesSharingAFormOpenItAsTheirOwn checks them
    // against the code whose form they open.
    std::vector<ModuleRow> own;
    for (const ModuleRow &m : tovix::pos::posModules())
        if (!kSameFormAs.count(m.code))
            own.push_back(m);
    tovix::testing::expectEachCodeOpensItsOwnForm(
        &ProcDLL7, own, [](TFrm_Base_Common &, RecordingHost &host) {
            // It and every form it made are named after their classes.
            for (TFrm_Base *f : host.frameWidget.findChildren<TFrm_Base *>()) {
                f->ensurePolished();
                const QString cls = QString::fromLatin1(f->metaObject()->className());
                // className is that of the nearest class declaring Q_OBJECT, so a form class
                // without the macro reports its basekit base, which this catches.
                EXPECT_FALSE(cls.startsWith("tovix::basekit::")) << "a form lacks Q_OBJECT";
                // section(u':', -1) keeps the text after the last colon: "tovix::pos::TV704" gives
                // "TV704", which objectName must equal.
                EXPECT_EQ(f->objectName(), cls.section(u':', -1));
            }
        });
}

TEST_F(PosCodes, PromotionsGetTheRecordsStringsBeforeTheirList)
{
    // The list reads the warehouses under the record's module id.
    Trecord r = tovix::testing::moduleRecord(704);
    // Slots 0, 3 and 5 get distinct values so each can be traced: str[3] must reach UserParam4,
    // str[5] UserParam6, and str[0] the editor's UserParam1.
    r.str[0] = "704";
    r.str[3] = "p4";
    r.str[5] = "1";
    RecordingHost host;
    ProcDLL7(&r, &host);
    ASSERT_EQ(host.forms.size(), 1u);
    auto *list = qobject_cast<tovix::pos::TV704 *>(host.forms.front().data());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Tag, 704);
    EXPECT_EQ(list->UserParam4, "p4");
    EXPECT_EQ(list->UserParam6, "1");
    ASSERT_TRUE(list->Editor);
    EXPECT_EQ(list->Editor->UserParam1, "704");
}

TEST_F(PosCodes, CodesSharingAFormOpenItAsTheirOwn)
{
    // For each pair, here 712 opening the form of 710, both codes are opened with all rights into
    // separate hosts so their forms can be compared.
    for (const auto &[code, first] : kSameFormAs) {
        SCOPED_TRACE(code);
        RecordingHost one, other;
        const Trecord a = tovix::testing::moduleRecord(first, tovix::testing::kAllRights);
        const Trecord b = tovix::testing::moduleRecord(code, tovix::testing::kAllRights);
        ProcDLL7(&a, &one);
        ProcDLL7(&b, &other);
        ASSERT_EQ(one.forms.size(), 1u);
        ASSERT_EQ(other.forms.size(), 1u);
        auto *f = qobject_cast<TFrm_Base_Common *>(other.forms[0].data());
        ASSERT_TRUE(f);
        // Same class and same caption as the other code's form, while Tag and UserParam1 carry the
        // code asked for, as 712 and "712".
        EXPECT_STREQ(f->metaObject()->className(), one.forms[0]->metaObject()->className());
        EXPECT_EQ(f->Tag, code);
        EXPECT_EQ(f->UserParam1, QString::number(code));
        EXPECT_EQ(f->windowTitle(), qobject_cast<TFrm_Base_Common *>(one.forms[0].data())->windowTitle());
    }
}

TEST_F(PosCodes, TheMessageFormShowsWithoutWaiting)
{
    RecordingHost host;
    bool modal = false;
    // The callback runs only when a form would be shown modally; it just records that, so modal
    // still false at the end means 750 never waited.
    ScopedModalDriver driver([&](TFrm_Base &) { modal = true; });
    // Two calls must leave two message forms under the frame, so each call makes a new one; the
    // global Frm_SYS_Msg is checked after each.
    for (int call = 0; call < 2; ++call) {
        const Trecord r = tovix::testing::moduleRecord(750);
        ProcDLL7(&r, &host);
        ASSERT_TRUE(Frm_SYS_Msg);
        EXPECT_EQ(Frm_SYS_Msg->Tag, 750);
        EXPECT_EQ(Frm_SYS_Msg->parentWidget(), &host.frameWidget);
        EXPECT_TRUE(Frm_SYS_Msg->isVisible());
    }
    EXPECT_FALSE(modal);
    EXPECT_EQ(host.frameWidget.findChildren<TFrm_SYS_Msg *>().size(), 2);
    EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
}

TEST_F(PosCodes, MemberListOpensWithItsCardAndSearch)
{
    // Code 701 opens the member list TV702; while it opens, the search form TV702F is shown
    // modally and answered by this callback.
    auto *list = openHosted<tovix::pos::TV702>(701, tovix::testing::kAllRights, [](TFrm_Base &f) {
        EXPECT_TRUE(dynamic_cast<tovix::pos::TV702F *>(&f));
        // With the search closed, the list's query stays inactive, which the last check confirms.
        f.Close(); // the search cancelled: nothing loads
    });
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Tag, 701);
    EXPECT_TRUE(dynamic_cast<tovix::pos::TV702_1 *>(list->EditForm));
    EXPECT_FALSE(list->AdoQry_Main->active());
}

TEST_F(PosCodes, TheDailyCloseIsADialogMadeAtEachCall)
{
    RecordingHost host;
    const Trecord r = tovix::testing::moduleRecord(717, tovix::testing::kAllRights);
    int shown = 0;
    // Each call shows the daily close modally under the frame with Tag 0, not the code, and the
    // callback cancels it.
    ScopedModalDriver driver([&](TFrm_Base &f) {
        ++shown;
        EXPECT_EQ(f.objectName(), "TV717");
        EXPECT_EQ(f.parentWidget(), &host.frameWidget);
        EXPECT_EQ(f.Tag, 0);
        f.setModalResult(mrCancel);
    });
    // Over two calls the shown and redraw counts each rise by one per call, while no form remains
    // with the host or under the frame: the dialog is made and freed each time.
    for (int i = 1; i <= 2; ++i) {
        ProcDLL7(&r, &host);
        EXPECT_EQ(shown, i);
        EXPECT_EQ(host.redraws, i);
        EXPECT_TRUE(host.forms.empty());
        EXPECT_TRUE(host.frameWidget.findChildren<TFrm_Base *>().isEmpty());
    }
}

class TillCard : public DbFormTest {};

TEST_F(TillCard, TillBorrowsTheCardAndRegistersAMember)
{
    // Made once with the sale screen as owner, freed with it.
    auto saleScreen = std::make_unique<QWidget>();
    // The card is created with the sale screen as its parent; a false result carries the sink's
    // last text as its reason.
    const auto borrowed = borrowForm<MemberCard>(saleScreen.get());
    ASSERT_TRUE(borrowed) << sink->lastText().toStdString();
    // Held through a QPointer so the test can see the card deleted when its owner goes.
    QPointer<TFrm_Base> card = borrowed.form;
    EXPECT_EQ(card->parentWidget(), saleScreen.get());

    const std::pair<const char *, const char *> members[] = {{"K1", "张三"}, {"K2", "李四"}};
    for (const auto &[no, name] : members) {
        SCOPED_TRACE(no);
        borrowed->SetStatus();
        ScopedModalDriver driver([&](TFrm_Base &f) {
            activate(&f);
            settle();
            auto *number = f.findChild<QLineEdit *>("Edit1");
            auto *person = f.findChild<QLineEdit *>("Edit2");
            ASSERT_TRUE(number && person);
            tovix::testing::typeText(number, no);
            tovix::testing::typeText(person, name);
            // F2 in the name field ends the modal pass; two passes must leave two rows in D702.
            QTest::keyClick(person, Qt::Key_F2);
        });
        card->ShowModal();
    }
    // After the second pass the new code is the last number typed with "*" in front: K2 gives
    // "*K2".
    EXPECT_EQ(borrowed->newVipCode(), "*K2");
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM D702"), 2);

    // Destroying the owner must delete the borrowed card too, which the QPointer then reports as
    // null.
    saleScreen.reset();
    EXPECT_TRUE(card.isNull());
}

} // namespace
