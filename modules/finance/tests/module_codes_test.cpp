// The library's entry: each row of its code table opens its form, every code
// is routed to the library by the plug-in table, the silent codes open
// nothing and say nothing, and other codes are answered.
#include "modules/finance/module_codes.h"
#include "modules/finance/tests/finance_form_test.h"
#include "platform/basekit/forms/common_form.h"
#include "tests/support/form_testing/module_codes.h"
#include "tests/support/form_testing/plugin_routes.h"

using namespace tovix::basekit;
using tovix::testing::moduleRecord;
using tovix::testing::RecordingHost;

namespace {

using FinanceEntry = tovix::finance::testing::FinanceFormTest;

// Each silent code, plus 613 and 699, goes through ProcDLL6 with a new RecordingHost. No code may
// register a form, leave a common form in the frame or redraw. Silent codes say nothing, and the
// other codes each give one notice that ends in the code.
TEST_F(FinanceEntry, SilentCodesOpenNothingAndUnknownCodesAreAnswered)
{
    struct Case {
        int code;
        QString text; // empty: nothing said
    };
    std::vector<Case> cases;
    for (int code : tovix::finance::silentCodes())
        cases.push_back({code, {}});
    cases.push_back({613, "模块未制作613"});
    cases.push_back({699, "模块未制作699"});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        // The sink is shared across cases, so it is cleared here to keep one code's messages from
        // counting against the next.
        sink->clear();
        RecordingHost host;
        const Trecord r = moduleRecord(c.code);
        ProcDLL6(&r, &host);
        EXPECT_TRUE(host.forms.empty());
        EXPECT_TRUE(host.frameWidget.findChildren<TFrm_Base_Common *>().isEmpty());
        EXPECT_EQ(host.redraws, 0);
        if (c.text.isEmpty()) {
            EXPECT_TRUE(sink->messages().empty());
        } else {
            ASSERT_EQ(sink->messages().size(), 1u);
            EXPECT_EQ(sink->messages().front(), (RecordingSink::Message{c.text, MsgNotice}));
        }
    }
}

TEST_F(FinanceEntry, EveryCodeOfTheTableReachesTheLibraryThroughThePluginTable)
{
    // With an empty table there is no code to route, so the test is skipped rather than passed
    // without any checks.
    if (tovix::finance::financeModules().empty())
        GTEST_SKIP() << "no form in the table yet";
    tovix::testing::expectEachCodeRoutedTo(TOVIX_PLUGIN_TABLE, tovix::finance::financeModules(), "RV_CW",
                                           "ProcDLL6");
}

TEST_F(FinanceEntry, EachCodeOpensANewFormOfItsOwnWithItsCaption)
{
    // Every opened form's class must lie in the finance namespace and begin with T. The returned
    // set must then have exactly one entry per code in the table.
    const std::set<QString> classes = tovix::testing::expectEachCodeOpensItsOwnForm(
        &ProcDLL6, tovix::finance::financeModules(), [](TFrm_Base_Common &form, RecordingHost &) {
            const QString cls = QString::fromLatin1(form.metaObject()->className());
            EXPECT_TRUE(cls.startsWith("tovix::finance::T")) << cls.toStdString();
        });
    EXPECT_EQ(classes.size(), tovix::finance::financeModules().size());
}

} // namespace
