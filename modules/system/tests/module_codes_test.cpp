// The library's entry: ProcSys opens each code of its table the way the
// code's kind says, every 9xx code reaches it through the plug-in table, any
// other code is ignored without a word, and ProcDLL3-5 do nothing.
#include "modules/system/module_codes.h"

#include "backoffice/plugin_loader.h"
#include "backoffice/plugin_table.h"
#include "modules/system/tests/sys_form_test.h"
#include "platform/basekit/forms/common_form.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QPointer>
#include <map>

using namespace tovix::basekit;
using tovix::testing::moduleRecord;
using tovix::testing::RecordingHost;

namespace {

using Kind = ModuleRow::Kind;

// Every code the library opens and how.
const std::map<int, Kind> kKinds = {
    {902, Kind::SingleList}, {911, Kind::List}, {912, Kind::List}, {921, Kind::List},
    {922, Kind::List},       {923, Kind::List}, {931, Kind::Dialog},
};

class SysEntry : public tovix::sys::testing::SysFormTest {};

// Checks both directions. Every code in kKinds must be routed by the host's plug-in table to
// ProcSys in library SYS, and every row the library declares must appear in kKinds with the same
// kind. A row added without a map entry fails at the ASSERT_TRUE below.
TEST_F(SysEntry, EachRowHasTheKindOfItsCodeAndReachesTheLibrary)
{
    QString error;
    // On failure readFile fills error, which the assertion prints.
    const auto plugins = tovix::host::PluginTable::readFile(TOVIX_PLUGIN_TABLE, &error);
    ASSERT_TRUE(plugins) << error.toStdString();
    for (const auto &[code, kind] : kKinds) {
        SCOPED_TRACE(code);
        const auto target = plugins->find(code);
        ASSERT_TRUE(target);
        EXPECT_EQ(target->library, "SYS");
        EXPECT_EQ(target->entry, "ProcSys");
    }
    for (const ModuleRow &m : tovix::sys::sysModules()) {
        SCOPED_TRACE(m.code);
        ASSERT_TRUE(kKinds.count(m.code));
        EXPECT_EQ(m.kind, kKinds.at(m.code));
    }
}

// Opens every declared row through ProcSys and checks what its kind calls for. A List opens a new
// form on each call, a SingleList shows its open form again until it is closed, and a Dialog runs
// modally and leaves nothing in the frame.
TEST_F(SysEntry, EachCodeOpensAsItsKindSays)
{
    // A filter shown when a list opens is cancelled.
    ScopedModalDriver cancel([](TFrm_Base &f) { f.setModalResult(mrCancel); });
    for (const ModuleRow &m : tovix::sys::sysModules()) {
        SCOPED_TRACE(m.code);
        RecordingHost host;
        Trecord r = moduleRecord(m.code);
        // Gives str[1] to str[5] distinct values so the Dialog case can check each parameter is
        // handed on; str[0] keeps whatever moduleRecord set.
        for (int i = 1; i < 6; ++i)
            r.str[i] = QStringLiteral("p%1").arg(i);
        switch (m.kind) {
        case Kind::List: {
            ProcSys(&r, &host);
            ProcSys(&r, &host);
            ASSERT_EQ(host.forms.size(), 2u);
            // Two calls must give two distinct forms, each titled with the row's caption, tagged
            // with its code and parented to the host's frame.
            EXPECT_NE(host.forms[0], host.forms[1]);
            for (const auto &w : host.forms) {
                auto *form = qobject_cast<TFrm_Base_Common *>(w.data());
                ASSERT_TRUE(form);
                EXPECT_EQ(form->windowTitle(), m.caption);
                EXPECT_EQ(form->Tag, m.code);
                EXPECT_EQ(form->parentWidget(), &host.frameWidget);
            }
            break;
        }
        case Kind::SingleList: {
            ProcSys(&r, &host);
            // The query count after the first open is the baseline: the second call must issue no
            // query at all.
            const auto queries = calls->queries.size();
            ProcSys(&r, &host);
            ASSERT_EQ(host.forms.size(), 2u);
            QPointer<QWidget> first = host.forms[0];
            EXPECT_EQ(first, host.forms[1]);
            // Shown again without a new InitForm: it loads nothing.
            EXPECT_EQ(calls->queries.size(), queries);
            auto *form = qobject_cast<TFrm_Base_Common *>(first.data());
            ASSERT_TRUE(form);
            EXPECT_EQ(form->windowTitle(), m.caption);
            EXPECT_EQ(form->Tag, m.code);
            form->close();
            // Delivers pending deferred deletes so that a form scheduled for deletion when it
            // closed is destroyed before the third call, which must then create a new form.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ProcSys(&r, &host);
            ASSERT_EQ(host.forms.size(), 3u);
            EXPECT_TRUE(host.forms[2]);
            EXPECT_NE(host.forms[2], first);
            break;
        }
        case Kind::Dialog: {
            int shown = 0;
            // The driver acts as the user: it counts the modal showings and checks the caption, a
            // Tag of 0 (list forms carry their code) and the six parameters copied from str[0] to
            // str[5], then cancels.
            ScopedModalDriver driver([&](TFrm_Base &f) {
                ++shown;
                auto *form = qobject_cast<TFrm_Base_Common *>(&f);
                ASSERT_TRUE(form);
                EXPECT_EQ(form->windowTitle(), m.caption);
                EXPECT_EQ(form->Tag, 0);
                const QString params[] = {form->UserParam1, form->UserParam2, form->UserParam3,
                                          form->UserParam4, form->UserParam5, form->UserParam6};
                for (int i = 0; i < 6; ++i)
                    EXPECT_EQ(params[i], r.str[i]);
                f.setModalResult(mrCancel);
            });
            ProcSys(&r, &host);
            EXPECT_EQ(shown, 1);
            // A dialog asks the host for exactly one redraw, registers no form with it and leaves
            // no form as a child of the frame.
            EXPECT_EQ(host.redraws, 1);
            EXPECT_TRUE(host.forms.empty());
            EXPECT_TRUE(host.frameWidget.findChildren<TFrm_Base_Common *>().isEmpty());
            break;
        }
        }
    }
}

// Calls ProcSys with codes outside its table (999, 900, 101) and the spare entries with codes the
// table does open, so the spare entries are shown to ignore even valid codes.
TEST_F(SysEntry, OtherCodesAndTheSpareEntriesDoNothingAndSayNothing)
{
    using Entry = void (*)(const Trecord *, ModuleHost *);
    struct Case {
        const char *name;
        Entry entry;
        int code;
    };
    const Case cases[] = {
        {"ProcSys 999", &ProcSys, 999}, {"ProcSys 900", &ProcSys, 900}, {"ProcSys 101", &ProcSys, 101},
        {"ProcDLL3", &ProcDLL3, 902},   {"ProcDLL4", &ProcDLL4, 911},   {"ProcDLL5", &ProcDLL5, 931},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's sink is shared by all cases, so it is cleared per case to tie any message
        // to the case that raised it.
        sink->clear();
        RecordingHost host;
        const Trecord r = moduleRecord(c.code);
        c.entry(&r, &host);
        EXPECT_TRUE(host.forms.empty());
        EXPECT_EQ(host.redraws, 0);
        // Nothing at all may be created under the frame, not only forms.
        EXPECT_TRUE(host.frameWidget.findChildren<QWidget *>().isEmpty());
        EXPECT_TRUE(sink->messages().empty());
        EXPECT_TRUE(calls->queries.empty());
        EXPECT_TRUE(calls->execs.empty());
    }
}

// Loads the built library from the test binary's directory and resolves the four names, which
// extern "C" keeps unmangled. The host's loader, pointed at the same directory, must then return
// true for code 999 with no message and no form, as ProcSys ignores that code.
TEST_F(SysEntry, TheHostLoadsTheLibraryBesideItAndFindsItsEntries)
{
    const QString dir = QCoreApplication::applicationDirPath();
    QLibrary lib(dir + "/libSYS.so");
    ASSERT_TRUE(lib.load()) << lib.errorString().toStdString();
    for (const char *name : {"ProcSys", "ProcDLL3", "ProcDLL4", "ProcDLL5"})
        EXPECT_TRUE(lib.resolve(name)) << name;

    tovix::host::PluginLoader loader(dir);
    RecordingHost host;
    EXPECT_TRUE(loader.open(moduleRecord(999), host)) << sink->lastText().toStdString();
    EXPECT_TRUE(sink->messages().empty());
    EXPECT_TRUE(host.forms.empty());
}

} // namespace
