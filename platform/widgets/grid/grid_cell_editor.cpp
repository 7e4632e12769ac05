/*
 * The grid's text cell editor is a frameless line edit, with an optional ellipsis button at its
 * right edge that runs the column's action or shows its pop-up form. Keys go first to the grid's
 * OnKeyDown and OnKeyPress hooks, which may swallow or replace them. Up, Down and page keys move
 * the view. Enter, Esc and Tab end the edit through GridDelegate::finish. Typing shows the
 * column's pop-up, and on each key release the pop-up's PopupEdit is given the editor's text.
 */
#include "platform/widgets/grid/grid_cell_editor.h"

#include "platform/widgets/grid/grid_delegate.h"
#include "platform/widgets/grid/grid_keys.h"
#include "platform/widgets/grid/grid_view.h"
#include "platform/widgets/support/popup_host.h"

#include <QKeyEvent>

namespace tovix::widgets {

using grid_keys::keyChar;
using grid_keys::kMods;

TDBGridInplaceEdit::TDBGridInplaceEdit(QWidget *parent, TDBGridEh *grid, int col)
    : QLineEdit(parent), grid_(grid), col_(col)
{
    setFrame(false);
    // The button exists only when the column asks for it when the editor is created; later changes
    // to ShowEditButton do not affect an open editor.
    TColumnEh *c = column();
    if (c && c->ShowEditButton) {
        button_ = new QToolButton(this);
        button_->setText(QStringLiteral("…"));
        button_->setCursor(Qt::ArrowCursor);
        // NoFocus, so clicking the button leaves the focus, and the edit, in the editor.
        button_->setFocusPolicy(Qt::NoFocus);
        connect(button_, &QToolButton::clicked, this, &TDBGridInplaceEdit::pressButton);
    }
}

// Looked up through the grid on each call, so it is null if the column index no longer exists.
TColumnEh *TDBGridInplaceEdit::column() const { return grid_->column(col_); }

void TDBGridInplaceEdit::resizeEvent(QResizeEvent *e)
{
    QLineEdit::resizeEvent(e);
    if (button_) {
        // The button is square up to 18 px wide; for example, a 22 px high cell gets an 18 × 22
        // button. The right text margin keeps the text from running under it.
        const int w = std::min(height(), 18);
        button_->setGeometry(width() - w, 0, w, height());
        setTextMargins(0, 0, w, 0);
    }
}

// Returns false only without a button or a column; callers then let the key through.
// OnEditButtonClick takes precedence over the pop-up. A read-only column with neither action still
// returns true.
bool TDBGridInplaceEdit::pressButton()
{
    TColumnEh *c = column();
    if (!button_ || !c)
        return false;
    if (c->OnEditButtonClick) {
        c->OnEditButtonClick(*c);
    } else if (c->PopupForm && !c->ReadOnly) {
        // A button of its own action-less column shows the column's pop-up.
        PopupHost::instance().show(c->PopupForm, this,
                                   TDBGridEh::dbgridehshowmodal == 9 ? PopupPlacement::UnderAnchor
                                                                     : PopupPlacement::ScreenCorner);
        // The pop-up's edit starts with the editor's current text.
        if (c->PopupEdit)
            c->PopupEdit->setText(text());
    }
    return true;
}

bool TDBGridInplaceEdit::event(QEvent *e)
{
    // Tab is the grid's (and the form's) before it moves the focus.
    if (e->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(e);
        // Tab and Backtab are sent to keyPressEvent here, before QLineEdit::event could use them
        // to move the focus, so the grid decides where the focus goes.
        if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) {
            keyPressEvent(ke);
            return true;
        }
    }
    if (e->type() == QEvent::ShortcutOverride) {
        auto *ke = static_cast<QKeyEvent *>(e);
        TColumnEh *c = column();
        // F3 presses the edit button, before any window shortcut on the key.
        if (ke->key() == Qt::Key_F3 && !(ke->modifiers() & kMods) && button_) {
            e->accept();
            return true;
        }
        if (ke->key() == Qt::Key_Down && c && c->PopupForm && c->PopupForm->isVisible()) {
            e->accept();
            return true;
        }
    }
    return QLineEdit::event(e);
}

void TDBGridInplaceEdit::keyPressEvent(QKeyEvent *e)
{
    int key = e->key();
    TColumnEh *c = column();
    // Down into a showing pop-up comes before anything else.
    if (key == Qt::Key_Down && c && !c->ReadOnly && c->PopupForm && c->PopupForm->isVisible()) {
        PopupHost::instance().stepInto(c->PopupForm);
        e->accept();
        return;
    }
    // OnKeyDown may set key to 0 to swallow the key; nothing further runs.
    if (grid_->OnKeyDown) {
        grid_->OnKeyDown(*grid_, key, e->modifiers());
        if (key == 0) {
            e->accept();
            return;
        }
    }
    auto *delegate = static_cast<GridDelegate *>(grid_->view_->itemDelegate());
    const bool ctrlEnter = (key == Qt::Key_Return || key == Qt::Key_Enter) && (e->modifiers() & Qt::ControlModifier);
    // Ctrl+Enter or F3 (with none of kMods held) press the edit button. Without a button they fall
    // through; Ctrl+Enter then ends the edit like Enter.
    if ((ctrlEnter || (key == Qt::Key_F3 && !(e->modifiers() & kMods))) && pressButton()) {
        e->accept();
        return;
    }
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Vertical keys move the grid's cursor even while editing; the line edit itself never sees
        // them.
        grid_->view_->navigate(key);
        e->accept();
        return;
    default:
        break;
    }
    QChar ch = keyChar(e);
    // Keys without a character, such as Left, Home or Delete, get the line edit's usual handling.
    if (ch.isNull()) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    const QChar typed = ch;
    // OnKeyPress may null the character to swallow it, or replace it with another.
    if (grid_->OnKeyPress) {
        grid_->OnKeyPress(*grid_, ch);
        if (ch.isNull()) {
            e->accept();
            return;
        }
    }
    switch (ch.unicode()) {
    // Carriage return commits the text and closes the editor. Escape closes it without committing,
    // and may cancel the record's pending edit in finish.
    case 13:
        delegate->finish(this, true, QAbstractItemDelegate::NoHint);
        e->accept();
        return;
    case 27:
        delegate->finish(this, false, QAbstractItemDelegate::RevertModelCache);
        e->accept();
        return;
    case 9: {
        // The typed text goes into its line and the focus leaves the grid.
        TDBGridEh *grid = grid_;
        const bool forward = key != Qt::Key_Backtab && !(e->modifiers() & Qt::ShiftModifier);
        e->accept();
        delegate->finish(this, true, QAbstractItemDelegate::NoHint);
        grid->leaveByTab(forward);
        return;
    }
    default:
        break;
    }
    // Typing shows the column's pop-up (not with Ctrl alone held).
    if (c && c->PopupForm && (e->modifiers() & kMods) != Qt::ControlModifier) {
        PopupHost::instance().show(c->PopupForm, this,
                                   TDBGridEh::dbgridehshowmodal == 9 ? PopupPlacement::UnderAnchor
                                                                     : PopupPlacement::ScreenCorner);
    }
    // A character replaced by OnKeyPress is inserted by hand, because the key event still carries
    // the original. A replacement that is not printable is dropped.
    if (ch != typed) {
        if (ch.isPrint())
            insert(QString(ch));
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TDBGridInplaceEdit::keyReleaseEvent(QKeyEvent *e)
{
    // Auto-repeat releases are swallowed, so OnKeyUp fires once per physical release.
    if (e->isAutoRepeat()) {
        e->accept();
        return;
    }
    int key = e->key();
    if (grid_->OnKeyUp)
        grid_->OnKeyUp(*grid_, key, e->modifiers());
    TColumnEh *c = column();
    // Keeps the open pop-up's edit in step with the editor after every key.
    if (c && c->PopupForm && c->PopupForm->isVisible() && c->PopupEdit)
        c->PopupEdit->setText(text());
    QLineEdit::keyReleaseEvent(e);
}

} // namespace tovix::widgets
