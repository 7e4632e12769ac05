#include "tests/support/form_testing/typing.h"

#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/grid/grid_column.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace tovix::testing {

void typeText(QWidget *edit, const QString &text)
{
    edit->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    if (auto *line = qobject_cast<QLineEdit *>(edit))
        line->selectAll();
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(edit))
        spin->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QString run; // characters an input method commits together
    const auto commit = [&] {
        if (run.isEmpty())
            return;
        QInputMethodEvent e;
        e.setCommitString(run);
        QCoreApplication::sendEvent(edit, &e);
        run.clear();
    };
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f) {
            commit();
            QTest::keyClick(edit, c.toLatin1());
        } else {
            run += c;
        }
    }
    commit();
}

bool typeCell(tovix::widgets::TDBGridEh *grid, const QString &field, const QString &text)
{
    int col = -1;
    for (int i = 0; i < grid->columnCount(); ++i)
        if (grid->column(i)->FieldName.compare(field, Qt::CaseInsensitive) == 0)
            col = i;
    if (col < 0 || text.isEmpty())
        return false;
    grid->view()->setFocus(Qt::OtherFocusReason);
    grid->setSelectedIndex(col);
    QTest::keyClicks(grid->view(), text.left(1));
    QWidget *editor = grid->cellEditor();
    if (!editor)
        return false;
    typeText(editor, text);
    QTest::keyClick(grid->cellEditor() ? grid->cellEditor() : editor, Qt::Key_Return);
    return true;
}

bool chooseMenuEntry(QAbstractButton *button, const QString &entry)
{
    button->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    bool chosen = false;
    // The menu runs its own loop once open; the keys go to it from there.
    QTimer::singleShot(0, button, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        const auto actions = menu->actions();
        for (int step = 0; step <= actions.size(); ++step) {
            QTest::keyClick(menu, Qt::Key_Down);
            if (menu->activeAction() && menu->activeAction()->text() == entry) {
                chosen = true;
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    QTest::keyClick(button, Qt::Key_Space);
    QCoreApplication::processEvents();
    return chosen;
}

bool locateRow(tovix::data::ClientDataSet &ds, const QString &field, const QString &value)
{
    const int at = ds.recNo();
    for (ds.first(); !ds.eof(); ds.next())
        if (ds.fieldByName(field)->asString() == value)
            return true;
    if (at > 0)
        ds.setRecNo(at);
    return false;
}

} // namespace tovix::testing
