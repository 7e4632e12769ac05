#pragma once
// What the cell editor and the view share of a key press.
#include <QKeyEvent>

namespace tovix::widgets::grid_keys {

constexpr auto kMods = Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier;

inline QChar keyChar(const QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Backspace: return QChar(8);
    case Qt::Key_Return:
    case Qt::Key_Enter: return QChar(13);
    case Qt::Key_Escape: return QChar(27);
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return QChar(9);
    default: return e->text().isEmpty() ? QChar() : e->text().at(0);
    }
}

} // namespace tovix::widgets::grid_keys
