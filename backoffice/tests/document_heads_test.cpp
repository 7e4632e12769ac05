// Every document head the family builds, as the administrator opens it from
// the module tree on the demo database on a screen of 1024×768 (the test's
// offscreen screen, see CMakeLists.txt): no caption stands over a control,
// and each control keeps the room it needs (a text edit the characters its
// column holds, up to twenty).
#include "backoffice/plugin_loader.h"
#include "backoffice/tests/demo_menu_test.h"
#include "modules/documents/document_forms.h"
#include "platform/basekit/forms/base_form.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/entry_body_form.h"
#include "platform/basekit/messages.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/stored_length.h"
#include "platform/widgets/lookup_edits/link_edit.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <utility>
#include <vector>

using namespace tovix::host;
using tovix::basekit::ScopedRecordingSink;
using tovix::basekit::Tfrm_Base_Entry_Body;
using tovix::documents::DocumentList;
using tovix::host::testing::DemoDatabase;
using tovix::host::testing::LoggedInHost;

namespace {

QRect rectIn(QWidget *w, QWidget *head)
{
    return {w->mapTo(head, QPoint(0, 0)), w->size()};
}

// The captions and their controls that overlap in the head, and the
// controls squeezed below their own minimum or too narrow for what their
// column holds.
QStringList headFaults(Tfrm_Base_Entry_Body &e)
{
    QWidget *head = e.HeadPanel;
    std::vector<std::pair<QString, QRect>> parts;
    QStringList faults;
    for (QLabel *label : head->findChildren<QLabel *>()) {
        QWidget *control = label->buddy();
        if (!control || !label->isVisible() || !control->isVisible())
            continue;
        parts.push_back({label->text(), rectIn(label, head)});
        parts.push_back({"[" + label->text() + "]", rectIn(control, head)});
        const int least = std::max(control->minimumWidth(), control->minimumSizeHint().width());
        if (control->width() < least)
            faults << QString("[%1] %2 wide, needs %3").arg(label->text()).arg(control->width()).arg(least);
    }
    for (size_t i = 0; i < parts.size(); ++i)
        for (size_t j = i + 1; j < parts.size(); ++j)
            if (parts[i].second.intersects(parts[j].second))
                faults << parts[i].first + " over " + parts[j].first;
    for (QLineEdit *edit : head->findChildren<QLineEdit *>()) {
        const int held = tovix::widgets::storedLengthLimit(edit);
        if (held == 0 || !edit->isVisible() || qobject_cast<tovix::widgets::TLinkEdit *>(edit))
            continue;
        const QString before = edit->text();
        edit->setText(QString(std::min(held, 20), u'8'));
        if (!tovix::testing::shownWhole(edit))
            faults << QString("%1 shows fewer than %2 characters").arg(edit->objectName()).arg(std::min(held, 20));
        edit->setText(before);
    }
    return faults;
}

TEST_F(DemoDatabase, NoCaptionOfADocumentHeadStandsOverAControl)
{
    // The shops' smallest screen: a head as wide as it scrolls only beyond it.
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(1024, 768));
    ScopedRecordingSink sink;
    std::unique_ptr<LoggedInHost> host;
    ASSERT_NO_FATAL_FAILURE(logIn(host, "ADMIN", true, QSize(1024, 768)));
    MainWindow &w = *host->window;
    // Filters taken as they come, every other dialog cancelled; each
    // document editor's head checked as it shows, then left unchanged.
    QStringList editors;
    tovix::basekit::ScopedModalDriver driver([&](tovix::basekit::TFrm_Base &f) {
        if (auto *e = qobject_cast<Tfrm_Base_Entry_Body *>(&f)) {
            QCoreApplication::processEvents();
            editors << e->objectName();
            EXPECT_EQ(headFaults(*e), QStringList()) << e->objectName().toStdString();
            e->EntryMode = tovix::basekit::kModeReadOnly;
            e->Close();
        } else if (auto *filter = qobject_cast<tovix::basekit::TFrm_Sys_Filter *>(&f)) {
            filter->btn_ok->click();
        } else {
            f.setModalResult(tovix::basekit::mrCancel);
        }
    });
    for (const QString &code : treeCodes(w)) {
        SCOPED_TRACE(code.toStdString());
        if (!w.openModule(code.toInt()) || !w.mdiArea()->activeSubWindow())
            continue;
        // A list that adds opens a new document; one that does not opens its
        // current row as its own action offers it (the arrival check's "点收").
        if (auto *list = qobject_cast<DocumentList *>(w.mdiArea()->activeSubWindow()->widget())) {
            if (list->Act_Add->isEnabled()) {
                list->Act_Add->trigger();
            } else if (!list->AdoQry_Main->isEmpty()) {
                (list->Act_Edit->isEnabled() ? list->Act_Edit : list->Act_ReadOnly)->trigger();
            }
        }
        w.mdiArea()->closeAllSubWindows();
    }
    // The receipt and payment editors (a fixed width) and the arrival check
    // among them.
    for (const char *editor : {"TCK201_1", "TCK202_1", "TCK231_1", "TV719_1", "TCW631_1", "TCW641_1", "TCK234_1"})
        EXPECT_TRUE(editors.contains(editor)) << editor << " in " << editors.join(u' ').toStdString();
}

} // namespace
