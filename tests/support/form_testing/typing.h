#pragma once
// The one way a form test types, as a user does: the focus moves to the edit
// (the exit check of the edit left runs), what the edit holds is selected and
// deleted, then each Latin character is a key press and each run of other
// characters (Chinese) is committed by the input method at once.
#include <QString>

class QAbstractButton;
class QWidget;

namespace tovix::data {
class ClientDataSet;
}
namespace tovix::widgets {
class TDBGridEh;
}

namespace tovix::testing {

void typeText(QWidget *edit, const QString &text);

// Types text into the cell of the grid's current row under the column of
// field, as a user does: the column is selected, the first character opens
// the cell editor, the rest goes into it (Chinese committed by the input
// method) and Return commits it. False when the cell editor did not open
// (a read-only cell, no such column).
bool typeCell(tovix::widgets::TDBGridEh *grid, const QString &field, const QString &text);

// Chooses an entry of a menu button by keys, as a user does: the focus
// moves to the button, Space opens its menu, Down walks to the entry and
// Return takes it. False (the menu closed with Escape) when the menu has no
// such entry or did not open.
bool chooseMenuEntry(QAbstractButton *button, const QString &entry);

// Moves the data set to the first row whose field holds value (compared as
// text); false, the cursor left where it was, when no row does.
bool locateRow(tovix::data::ClientDataSet &ds, const QString &field, const QString &value);

} // namespace tovix::testing
