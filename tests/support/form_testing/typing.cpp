#include "tests/support/form_testing/typing.h"

#include "platform/data/client_dataset.h"

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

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
