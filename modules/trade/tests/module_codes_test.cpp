// The library's entry: every row of trade's code table reaches the library
// through the plug-in table, and codes without a form are answered.
#include "modules/documents/document_forms.h"
#include "modules/trade/module_codes.h"
#include "modules/trade/reports/report_forms.h"
#include "platform/basekit/forms/common_form.h"
#include "platform/basekit/u_glo.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/module_codes.h"
#include "tests/support/form_testing/module_host.h"
#include "tests/support/form_testing/plugin_routes.h"

#include <QLabel>
#include <QLineEdit>

#include <set>

// Tests of the trade module's entry point ProcDLL2, each case calling it with a module record and
// a RecordingHost that captures what it opens. Codes without a form must post exactly one notice
// and open nothing. Every row of tradeModules() must be routed through TOVIX_PLUGIN_TABLE to
// "RV_CK"/"ProcDLL2" and be present in moduleTable(). Each of the 14 codes must open its own form
// whose parts are tovix::trade::TCK classes. The warehouse documents' number edits must carry each
// code's own labels.
extern "C" void ProcDLL2(const tovix::basekit::Trecord *record, tovix::basekit::ModuleHost *host);

using namespace tovix::basekit;
using tovix::testing::moduleRecord;
using tovix::testing::RecordingHost;

namespace {

class TradeEntry : public tovix::testing::DbFormTest {};

TEST_F(TradeEntry, CodesWithoutAFormAnswerAndOpenNothing)
{
    // One unanswered code: the value set into G_CKCOUNT_C before the call and the exact notice
    // text expected.
    struct Case {
        int code;
        bool oneWarehouse;
        QString text;
    };
    // 999 runs with G_CKCOUNT_C off and 250 with it on, so the notice is checked under both
    // settings of the one-warehouse flag.
    const Case cases[] = {
        {999, false, "模块未制作999"},
        {250, true, "模块未制作250"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        // Cleared per case so that the single-message check counts only this call's messages.
        sink->clear();
        U_glo().G_CKCOUNT_C = c.oneWarehouse;
        RecordingHost host;
        const Trecord r = moduleRecord(c.code);
        ProcDLL2(&r, &host);
        EXPECT_TRUE(host.forms.empty());
        EXPECT_TRUE(host.frameWidget.findChildren<TFrm_Base_Common *>().isEmpty());
        // ASSERT rather than EXPECT, so front() is never read from an empty list.
        ASSERT_EQ(sink->messages().size(), 1u);
        EXPECT_EQ(sink->messages().front(), (RecordingSink::Message{c.text, MsgNotice}));
    }
}

TEST_F(TradeEntry, EveryCodeOfTheTableReachesTheLibraryThroughThePluginTable)
{
    tovix::testing::expectEachCodeRoutedTo(TOVIX_PLUGIN_TABLE, tovix::trade::tradeModules(), "RV_CK", "ProcDLL2");
    // Streams the code on failure, naming the row missing from moduleTable().
    for (const ModuleRow &m : tovix::trade::tradeModules())
        EXPECT_TRUE(tovix::trade::moduleTable().contains(m.code)) << m.code;
}

TEST_F(TradeEntry, EachCodeOpensANewFormOfItsOwnWithItsCaption)
{
    // The filter (a report's options) shown on opening is cancelled: the list stays empty.
    ASSERT_EQ(tovix::trade::tradeModules().size(), 14u);
    tovix::testing::expectEachCodeOpensItsOwnForm(
        &ProcDLL2, tovix::trade::tradeModules(),
        [](TFrm_Base_Common &form, RecordingHost &) {
            // The list, its editor and its filter (a report and its options
            // dialog) are classes of their own.
            std::vector<QObject *> own;
            // The callback picks the form's parts by qobject_cast; anything that is neither a list
            // nor a summary must be a DetailReport, otherwise the ASSERT fails.
            if (auto *list = qobject_cast<tovix::documents::DocumentList *>(&form)) {
                own = {list, list->Editor, list->FilterForm.data()};
            } else if (auto *summary = qobject_cast<tovix::trade::SummaryReport *>(&form)) {
                own = {summary, summary->Dialog.data()};
            } else {
                auto *detail = qobject_cast<tovix::trade::DetailReport *>(&form);
                ASSERT_TRUE(detail);
                own = {detail, detail->Dialog.data()};
            }
            // Each part must be non-null and its class must be a trade TCK class rather than the
            // shared base class.
            for (QObject *f : own) {
                ASSERT_TRUE(f);
                const QString cls = QString::fromLatin1(f->metaObject()->className());
                EXPECT_TRUE(cls.startsWith("tovix::trade::TCK")) << cls.toStdString();
            }
        });
}

// The label of a number edit, as the user reads it beside the edit.
QString labelOf(QWidget *form, QWidget *edit)
{
    // The first label whose buddy is the edit wins; with no such label the result is an empty
    // QString.
    for (QLabel *l : form->findChildren<QLabel *>())
        if (l->buddy() == edit)
            return l->text();
    return {};
}

TEST_F(TradeEntry, TheWarehouseDocumentsLabelTheirNumbersAsTheirForms)
{
    struct Case {
        int code;
        const char *editor, *filter;
    };
    // The editor and the filter read alike except for 202, whose editor label differs from its
    // filter's.
    const Case cases[] = {
        {202, "出货单号", "销售单号"}, {203, "销售单号", "销售单号"}, {204, "退货单号", "退货单号"},
        {212, "收货单号", "收货单号"}, {213, "单    号", "单    号"}, {214, "退货单号", "退货单号"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        // The lambda cancels the filter shown on opening, so the list opens empty.
        auto list = tovix::testing::openModule<tovix::documents::DocumentList>(
            &ProcDLL2, c.code, [](TFrm_Base &f) { f.setModalResult(mrCancel); });
        ASSERT_TRUE(list);
        // Only a DocumentFilter exposes Edit1, so a filter of any other class fails here.
        auto *filter = qobject_cast<tovix::documents::DocumentFilter *>(list->FilterForm.data());
        ASSERT_TRUE(filter && list->Editor);
        EXPECT_EQ(labelOf(list->Editor, list->Editor->Edit1), QString::fromUtf8(c.editor));
        EXPECT_EQ(labelOf(filter, filter->Edit1), QString::fromUtf8(c.filter));
    }
}

} // namespace
