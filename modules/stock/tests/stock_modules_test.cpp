// The library's entry for the stock half: every stock row reaches RV_CK
// through the plug-in table and opens its own form (or answers that its form
// is still to come), and the transfers are refused while only one warehouse
// is registered.
#include "modules/stock/holdings/holdings_forms.h"
#include "modules/stock/inout/inout_forms.h"
#include "modules/stock/opening/opening_stock_forms.h"
#include "modules/stock/stock_modules.h"
#include "platform/basekit/forms/common_form.h"
#include "platform/basekit/u_glo.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/module_codes.h"
#include "tests/support/form_testing/module_host.h"
#include "tests/support/form_testing/plugin_routes.h"

#include <QPointer>
#include <set>

// Drives the stock half's entry ProcDLL2 the way a host would. Each call gets one record per row
// of stockModules(), built by moduleRecord, with a RecordingHost as the host and the fixture's
// sink catching messages. Non-dialog rows must each open a fresh form of a stock class. Dialog
// rows must show once modally and then be gone. Rows with pre set must be refused with a single
// notice while U_glo().G_CKCOUNT_C is true. That flag is shared global state, so each test that
// depends on it sets it before calling.
extern "C" void ProcDLL2(const tovix::basekit::Trecord *record, tovix::basekit::ModuleHost *host);

using namespace tovix::basekit;
using tovix::testing::moduleRecord;
using tovix::testing::RecordingHost;

namespace {

class StockEntry : public tovix::testing::DbFormTest {};

TEST_F(StockEntry, EveryCodeOfTheStockRowsReachesTheLibraryThroughThePluginTable)
{
    // The other tests walk the same row list, so any new row must also name library RV_CK and
    // entry ProcDLL2 in the plug-in table.
    tovix::testing::expectEachCodeRoutedTo(TOVIX_PLUGIN_TABLE, tovix::stock::stockModules(), "RV_CK", "ProcDLL2");
}

TEST_F(StockEntry, EachCodeOpensANewFormOfItsOwnWithItsCaption)
{
    // Cleared so that the pre-checked transfer rows open their forms here, instead of being
    // refused as they are in the refusal test below.
    U_glo().G_CKCOUNT_C = false;
    std::vector<ModuleRow> lists;
    for (const ModuleRow &m : tovix::stock::stockModules())
        if (m.kind != ModuleRow::Kind::Dialog)
            lists.push_back(m);
    tovix::testing::expectEachCodeOpensItsOwnForm(
        &ProcDLL2, lists, [](TFrm_Base_Common &form, RecordingHost &) {
            // Each list is a class of the stock half, and so are opening stock's card and filter.
            std::vector<QObject *> forms{&form};
            // The stock distribution and the stock query look at a row through the movement detail.
            if (qobject_cast<tovix::stock::TCK255 *>(&form) || qobject_cast<tovix::stock::TCK255A *>(&form)) {
                // This static cast is reached only after the qobject_cast checks above, and it
                // takes for granted that both report classes derive from TFrm_Base_Qry.
                auto &report = static_cast<TFrm_Base_Qry &>(form);
                EXPECT_TRUE(qobject_cast<tovix::stock::TCK255_1 *>(report.DetailForm));
            }
            if (auto *opening = qobject_cast<tovix::stock::Tck341 *>(&form))
                forms.insert(forms.end(), {opening->Card, opening->Filter});
            for (QObject *f : forms) {
                // A failed ASSERT inside this callback only returns from the lambda, so a null
                // Card or Filter ends the checks for this form.
                ASSERT_TRUE(f);
                const QString cls = QString::fromLatin1(f->metaObject()->className());
                EXPECT_TRUE(cls.startsWith("tovix::stock::T")) << cls.toStdString();
            }
        });
}

TEST_F(StockEntry, TheTransfersAreRefusedWhileOneWarehouseIsRegistered)
{
    // Collects every code with pre set; the last check pins that set to exactly 233 and 234, so
    // flagging any other row fails.
    std::set<int> refused;
    for (const ModuleRow &m : tovix::stock::stockModules()) {
        if (!m.pre)
            continue;
        refused.insert(m.code);
        SCOPED_TRACE(m.code);
        sink->clear();
        U_glo().G_CKCOUNT_C = true;
        RecordingHost host;
        const Trecord r = moduleRecord(m.code);
        ProcDLL2(&r, &host);
        EXPECT_TRUE(host.forms.empty());
        EXPECT_TRUE(host.frameWidget.findChildren<TFrm_Base_Common *>().isEmpty());
        const std::vector<RecordingSink::Message> refusal = {{tovix::stock::singleWarehouseText(), MsgNotice}};
        // Exactly one message is allowed: the single-warehouse text as a notice. A second message,
        // or another kind, fails.
        EXPECT_EQ(sink->messages(), refusal);
    }
    EXPECT_EQ(refused, (std::set<int>{233, 234})); // the transfers and their arrival check
}

TEST_F(StockEntry, TheDialogsOpenModallyAndAreReleased)
{
    std::set<int> dialogs;
    for (const ModuleRow &m : tovix::stock::stockModules()) {
        if (m.kind != ModuleRow::Kind::Dialog)
            continue;
        dialogs.insert(m.code);
        SCOPED_TRACE(m.code);
        RecordingHost host;
        const Trecord r = moduleRecord(m.code);
        int shown = 0;
        // The QPointer turns null once the form is destroyed, which is how the release after
        // showing is seen.
        QPointer<TFrm_Base_Common> opened;
        ScopedModalDriver driver([&](TFrm_Base &f) {
            ++shown;
            auto *form = qobject_cast<TFrm_Base_Common *>(&f);
            ASSERT_TRUE(form);
            opened = form;
            // The host must already have been redrawn once when the dialog reaches the driver.
            EXPECT_EQ(host.redraws, 1); // redrawn before the dialog is made
            EXPECT_EQ(form->windowTitle(), m.caption);
            EXPECT_EQ(form->Tag, 0);
            EXPECT_EQ(form->parentWidget(), &host.frameWidget);
            const QString params[] = {form->UserParam1, form->UserParam2, form->UserParam3,
                                      form->UserParam4, form->UserParam5, form->UserParam6};
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(params[i], r.str[i]);
            f.setModalResult(mrCancel);
        });
        ProcDLL2(&r, &host);
        EXPECT_EQ(shown, 1);
        EXPECT_TRUE(host.forms.empty());
        EXPECT_TRUE(opened.isNull()); // released after the showing
        EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
    }
    EXPECT_EQ(dialogs, (std::set<int>{242, 901, 932, 933}));
}

TEST_F(StockEntry, ACodeTheStockHalfDoesNotKnowAnswersSo)
{
    // 299 is expected to lie outside stockModules(), so the entry answers with ModuleTable's
    // unknown-code notice and opens nothing.
    for (int code : {299}) {
        SCOPED_TRACE(code);
        sink->clear();
        RecordingHost host;
        const Trecord r = moduleRecord(code);
        ProcDLL2(&r, &host);
        EXPECT_TRUE(host.forms.empty());
        const std::vector<RecordingSink::Message> unknown = {{ModuleTable::unknownText(code), MsgNotice}};
        EXPECT_EQ(sink->messages(), unknown);
    }
}

} // namespace
