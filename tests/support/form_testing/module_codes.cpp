#include "tests/support/form_testing/module_codes.h"

#include "platform/basekit/forms/base_form.h"
#include "platform/basekit/forms/common_form.h"
#include "platform/basekit/messages.h"
#include "tests/support/form_testing/module_host.h"

#include <QPointer>
#include <gtest/gtest.h>

namespace tovix::testing {

using namespace tovix::basekit;

namespace {

// One code's checks; gtest's assertions return from here, not from the loop.
// A dialog row: the frame redrawn, the dialog shown modally with the
// record's six strings as its user parameters and no Tag, then freed.
void expectOwnDialog(ModuleEntry entry, const ModuleRow &m, std::set<QString> &classes,
                     const std::function<void(TFrm_Base_Common &, RecordingHost &)> &each)
{
    RecordingHost host;
    Trecord r = moduleRecord(m.code);
    for (int i = 1; i < 6; ++i)
        r.str[size_t(i)] = QStringLiteral("p%1").arg(i);
    int shown = 0;
    QPointer<QWidget> dialog;
    {
        ScopedModalDriver driver([&](TFrm_Base &f) {
            ++shown;
            f.setModalResult(mrCancel);
            auto *form = qobject_cast<TFrm_Base_Common *>(&f);
            ASSERT_TRUE(form);
            dialog = form;
            EXPECT_EQ(form->windowTitle(), m.caption);
            EXPECT_EQ(form->Tag, 0);
            const QString params[] = {form->UserParam1, form->UserParam2, form->UserParam3,
                                      form->UserParam4, form->UserParam5, form->UserParam6};
            for (size_t i = 0; i < 6; ++i)
                EXPECT_EQ(params[i], r.str[i]);
            const QString cls = QString::fromLatin1(form->metaObject()->className());
            EXPECT_TRUE(classes.insert(cls).second) << cls.toStdString();
            if (each)
                each(*form, host);
        });
        entry(&r, &host);
    }
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(host.redraws, 1);
    EXPECT_TRUE(host.forms.empty());
    EXPECT_TRUE(dialog.isNull());
}

void expectOwnForm(ModuleEntry entry, const ModuleRow &m, std::set<QString> &classes,
                   const std::function<void(TFrm_Base_Common &, RecordingHost &)> &each)
{
    if (m.kind == ModuleRow::Kind::Dialog && m.create) {
        expectOwnDialog(entry, m, classes, each);
        return;
    }
    ASSERT_EQ(m.kind, ModuleRow::Kind::List);
    RecordingHost host;
    const Trecord r = moduleRecord(m.code);
    if (!m.create) {
        // Its form is still to come: answered as a code without a row.
        ScopedRecordingSink sink;
        entry(&r, &host);
        EXPECT_TRUE(host.forms.empty());
        const std::vector<RecordingSink::Message> unknown = {{ModuleTable::unknownText(m.code), MsgNotice}};
        EXPECT_EQ(sink->messages(), unknown);
        return;
    }
    entry(&r, &host);
    ASSERT_EQ(host.forms.size(), 1u);
    auto *form = qobject_cast<TFrm_Base_Common *>(host.forms.front().data());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), m.caption);
    EXPECT_EQ(form->Tag, m.code);
    EXPECT_EQ(form->parentWidget(), &host.frameWidget);
    EXPECT_EQ(form->UserParam1, QString::number(m.code));
    const QString cls = QString::fromLatin1(form->metaObject()->className());
    EXPECT_TRUE(classes.insert(cls).second) << cls.toStdString();
    if (each)
        each(*form, host);
    // Each call makes a new form.
    entry(&r, &host);
    ASSERT_EQ(host.forms.size(), 2u);
    EXPECT_NE(host.forms[0], host.forms[1]);
}

} // namespace

std::set<QString> expectEachCodeOpensItsOwnForm(ModuleEntry entry, const std::vector<ModuleRow> &rows,
                                                const std::function<void(TFrm_Base_Common &, RecordingHost &)> &each)
{
    // A filter shown on opening is cancelled.
    ScopedModalDriver driver([](TFrm_Base &f) { f.setModalResult(mrCancel); });
    std::set<QString> classes;
    for (const ModuleRow &m : rows) {
        SCOPED_TRACE(m.code);
        expectOwnForm(entry, m, classes, each);
    }
    return classes;
}

} // namespace tovix::testing
