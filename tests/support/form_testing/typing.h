#pragma once
// The one way a form test types, as a user does: the focus moves to the edit
// (the exit check of the edit left runs), what the edit holds is selected and
// deleted, then each Latin character is a key press and each run of other
// characters (Chinese) is committed by the input method at once.
#include <QString>

class QWidget;

namespace tovix::data {
class ClientDataSet;
}

namespace tovix::testing {

void typeText(QWidget *edit, const QString &text);

// Moves the data set to the first row whose field holds value (compared as
// text); false, the cursor left where it was, when no row does.
bool locateRow(tovix::data::ClientDataSet &ds, const QString &field, const QString &value);

} // namespace tovix::testing
