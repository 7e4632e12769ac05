// The library's entry: each row of its code table opens its form with its
// caption, every code is routed to the library by the plug-in table, and the
// codes it does not open are answered.
#include "backoffice/plugin_table.h"
#include "modules/base/module_codes.h"
#include "modules/base/tests/base_form_test.h"
#include "platform/basekit/forms/common_form.h"
#include "tests/support/form_testing/module_codes.h"

#include <set>

using namespace tovix::basekit;
using tovix::testing::moduleRecord;
using tovix::testing::RecordingHost;

namespace {

class BaseEntry : public tovix::testing::DbFormTest {};

TEST_F(BaseEntry, CodesOutsideTheTableAnswerInThePlainBox)
{
    for (int code : {109, 0, 200}) {
        SCOPED_TRACE(code);
        sink->clear();
        RecordingHost host;
        const Trecord r = moduleRecord(code);
        ProcDLL1(&r, &host);
        EXPECT_TRUE(host.forms.empty());
        EXPECT_TRUE(host.frameWidget.findChildren<TFrm_Base_Common *>().isEmpty());
        ASSERT_EQ(sink->messages().size(), 1u);
        EXPECT_EQ(sink->lastText(), "模块未制作" + QString::number(code));
    }
}

TEST_F(BaseEntry, EveryCodeOfTheTableReachesTheLibraryThroughThePluginTable)
{
    QString error;
    const auto plugins = tovix::host::PluginTable::readFile(TOVIX_PLUGIN_TABLE, &error);
    ASSERT_TRUE(plugins) << error.toStdString();
    ASSERT_FALSE(tovix::base::baseModules().empty());
    for (const ModuleRow &m : tovix::base::baseModules()) {
        SCOPED_TRACE(m.code);
        const auto target = plugins->find(m.code);
        ASSERT_TRUE(target);
        EXPECT_EQ(target->library, "RV_BASE");
        EXPECT_EQ(target->entry, "ProcDLL1");
    }
}

TEST_F(BaseEntry, EachCodeOpensItsOwnFormWithItsCaption)
{
    const std::set<QString> classes = tovix::testing::expectEachCodeOpensItsOwnForm(
        &ProcDLL1, tovix::base::baseModules(),
        [](TFrm_Base_Common &, RecordingHost &host) {
            // It and every form it made (card, filter) are named after their
            // classes.
            for (TFrm_Base *f : host.frameWidget.findChildren<TFrm_Base *>()) {
                f->ensurePolished();
                const QString cls = QString::fromLatin1(f->metaObject()->className());
                EXPECT_FALSE(cls.startsWith("tovix::basekit::")) << "a form lacks Q_OBJECT";
                EXPECT_EQ(f->objectName(), cls.section(u':', -1));
            }
        });
    EXPECT_GE(classes.size(), 14u);
}

} // namespace
