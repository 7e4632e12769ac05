#include "platform/widgets/lookup_edits/link_edit.h"

#include "platform/widgets/lookup_edits/base_link.h"
#include "platform/widgets/support/beep.h"
#include "platform/widgets/support/popup_host.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace tovix::widgets {

using tovix::widgets::PopupHost;
using tovix::widgets::PopupPlacement;

namespace {
constexpr auto kModifiers = Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier;
}

TLinkEdit::TLinkEdit(QWidget *parent) : QLineEdit(parent)
{
    buttonWidth_ = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    setMouseTracking(true);
    connect(qApp, &QApplication::focusChanged, this, &TLinkEdit::onFocusChanged);
}

TLinkEdit::~TLinkEdit() = default;

void TLinkEdit::setLinkStyle(TlinkStyle style)
{
    if (style == linkStyle_)
        return;
    linkStyle_ = style;
    if (hasFocus())
        boundsChanged();
}

// A read-only edit keeps its value: no button, no lookup.
bool TLinkEdit::buttonVisible() const { return linkStyle_ != lsNormal && hasFocus() && !isReadOnly(); }

QRect TLinkEdit::buttonRect() const
{
    const int fw = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const QRect client = rect().adjusted(fw, fw, -fw, -fw);
    return QRect(client.right() - buttonWidth_ + 1, client.top(), buttonWidth_, client.height());
}

void TLinkEdit::boundsChanged()
{
    setTextMargins(0, 0, buttonVisible() ? buttonWidth_ : 0, 0);
    update();
}

bool TLinkEdit::lookupShowing() const { return MyForm && MyForm->isVisible(); }

void TLinkEdit::showLookup()
{
    if (MyForm)
        PopupHost::instance().show(MyForm, this, PopupPlacement::UnderAnchor);
}

void TLinkEdit::closeLookup()
{
    if (lookupShowing())
        MyForm->Close();
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
}

void TLinkEdit::EditButtonClick()
{
    if (isReadOnly())
        return;
    CheckKeypress = true;
    if (MyForm)
        showLookup();
    if (OnButtonClick)
        OnButtonClick(this);
}

bool TLinkEdit::opensByDropDownKey(const QKeyEvent *e) const
{
    // F4 and Alt+Down open a lookup the edit has, as they open a drop-down list.
    if (!MyForm || linkStyle_ != lsEllipsis || isReadOnly())
        return false;
    const auto mods = e->modifiers() & kModifiers;
    return (e->key() == Qt::Key_F4 && mods == Qt::NoModifier) ||
           (e->key() == Qt::Key_Down && mods == Qt::AltModifier);
}

bool TLinkEdit::takeHighlighted()
{
    if (!lookupShowing() || isReadOnly())
        return false;
    MyForm->DBGridEhDblClick(MyForm->DBGridEh);
    return true;
}

bool TLinkEdit::closeShowingLookup()
{
    if (!lookupShowing())
        return false;
    MyForm->Close(); // the focus, where it was inside the lookup, comes back to the edit
    return true;
}

bool TLinkEdit::event(QEvent *e)
{
    if (e->type() == QEvent::ReadOnlyChange) {
        if (isReadOnly() && lookupShowing())
            MyForm->Close();
        boundsChanged();
    }
    if (e->type() == QEvent::ShortcutOverride) {
        // F3, Down and Esc (with the lookup showing) and the drop-down keys
        // are the edit's, not the window's shortcuts.
        auto *ke = static_cast<QKeyEvent *>(e);
        const bool noMods = !(ke->modifiers() & kModifiers);
        if ((noMods && ((ke->key() == Qt::Key_F3 && linkStyle_ == lsEllipsis) ||
                        ((ke->key() == Qt::Key_Down || ke->key() == Qt::Key_Escape) && lookupShowing()))) ||
            opensByDropDownKey(ke)) {
            e->accept();
            return true;
        }
    }
    return QLineEdit::event(e);
}

void TLinkEdit::keyPressEvent(QKeyEvent *e)
{
    int key = e->key();
    if (OnKeyDown) {
        OnKeyDown(this, key, e->modifiers());
        if (key == 0) {
            e->accept();
            return;
        }
    }
    modifierHeld_ = (e->modifiers() & kModifiers) != 0;
    if (key == Qt::Key_Down && lookupShowing() && !modifierHeld_) {
        PopupHost::instance().stepInto(MyForm);
        e->accept();
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !modifierHeld_ && takeHighlighted()) {
        e->accept();
        return;
    }
    if (key == Qt::Key_Escape && !modifierHeld_ && closeShowingLookup()) {
        e->accept();
        return;
    }
    if ((linkStyle_ == lsEllipsis && key == Qt::Key_F3 && !modifierHeld_) || opensByDropDownKey(e)) {
        EditButtonClick();
        e->accept();
        return;
    }
    QChar ch;
    switch (key) {
    case Qt::Key_Backspace: ch = QChar(8); break;
    case Qt::Key_Return:
    case Qt::Key_Enter: ch = QChar(13); break;
    case Qt::Key_Escape: ch = QChar(27); break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: break;
    default:
        if (!e->text().isEmpty())
            ch = e->text().at(0);
    }
    if (ch.isNull()) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    typedChar(ch, e);
}

void TLinkEdit::typedChar(QChar ch, QKeyEvent *e)
{
    CheckKeypress = true;
    const bool backspace = ch.unicode() == 8;
    if (backspace && text().isEmpty() && MyForm) {
        closeLookup();
    } else if (!modifierHeld_ && MyForm && ch.unicode() != 27 && !isReadOnly()) {
        showLookup();
    }
    if (ch.unicode() == 13) {
        tovix::widgets::beep();
        e->accept();
        return;
    }
    if (backspace) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    QChar k = ch;
    if (OnKeyPress)
        OnKeyPress(this, k);
    if (k.isNull()) {
        e->accept();
        return;
    }
    if (k != ch) {
        if (k.isPrint())
            insert(QString(k));
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TLinkEdit::inputMethodEvent(QInputMethodEvent *e)
{
    const QString committed = e->commitString();
    if (committed.isEmpty()) {
        QLineEdit::inputMethodEvent(e);
        return;
    }
    // A committed input-method text counts as typed characters followed by a key-up.
    CheckKeypress = true;
    modifierHeld_ = false;
    if (MyForm)
        showLookup();
    QLineEdit::inputMethodEvent(e);
    if (MyForm && !text().isEmpty())
        MyForm->RefreshDate(true);
    CheckKeypress = false;
}

void TLinkEdit::keyReleaseEvent(QKeyEvent *e)
{
    // Held keys repeat their press, but key-up happens once.
    if (e->isAutoRepeat()) {
        e->accept();
        return;
    }
    int key = e->key();
    if (OnKeyUp)
        OnKeyUp(this, key, e->modifiers());
    // The keys that open the whole list (F3, F4, Alt+Down) do not narrow it.
    const bool opening = key == Qt::Key_F3 || key == Qt::Key_F4 || key == Qt::Key_Down;
    if (CheckKeypress && MyForm && !opening && !text().isEmpty() && !isReadOnly())
        MyForm->RefreshDate(true);
    else if (key == Qt::Key_Backspace && lookupShowing())
        closeLookup();
    CheckKeypress = false;
    QLineEdit::keyReleaseEvent(e);
}

void TLinkEdit::onFocusChanged(QWidget *, QWidget *now)
{
    // Enter and exit as the form sees them: the lookup belongs to the edit, and a
    // window switch (no focus widget) is neither.
    if (now == this) {
        if (!entered_) {
            entered_ = true;
            doEnter();
        }
        return;
    }
    if (!entered_ || !now)
        return;
    if (MyForm && (now == MyForm || MyForm->isAncestorOf(now)))
        return;
    entered_ = false;
    doExit();
}

void TLinkEdit::doEnter()
{
    if (OnEnter)
        OnEnter(this);
}

void TLinkEdit::doExit()
{
    if (OnExit)
        OnExit(this);
}

void TLinkEdit::hideEvent(QHideEvent *e)
{
    // Its window closed: the next showing starts outside the edit, so the
    // first focus elsewhere is no exit (a reused card is cleared before that).
    if (!e->spontaneous())
        entered_ = false;
    QLineEdit::hideEvent(e);
}

void TLinkEdit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    if (linkStyle_ != lsNormal)
        boundsChanged();
}

void TLinkEdit::focusOutEvent(QFocusEvent *e)
{
    tracking_ = false;
    pressed_ = false;
    QLineEdit::focusOutEvent(e);
    if (linkStyle_ != lsNormal)
        boundsChanged();
}

void TLinkEdit::paintEvent(QPaintEvent *e)
{
    QLineEdit::paintEvent(e);
    if (!buttonVisible())
        return;
    QPainter p(this);
    const QRect r = buttonRect();
    QStyleOptionButton opt;
    opt.initFrom(this);
    opt.rect = r;
    opt.state |= pressed_ ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &opt, &p, this);
    const int side = height() <= 7 ? 1 : height() / 8;
    const int shift = pressed_ ? 1 : 0;
    const int cx = r.left() + r.width() / 2 - side / 2 + shift;
    const int cy = r.top() + r.height() / 2 - side / 2 + shift;
    for (int i = -1; i <= 1; ++i)
        p.fillRect(QRect(cx + i * 2 * side, cy, side, side), Qt::black);
}

void TLinkEdit::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && buttonVisible() && buttonRect().contains(e->pos())) {
        tracking_ = true;
        pressed_ = true;
        update(buttonRect());
        e->accept();
        return;
    }
    QLineEdit::mousePressEvent(e);
}

void TLinkEdit::mouseMoveEvent(QMouseEvent *e)
{
    if (tracking_) {
        const bool inside = buttonRect().contains(e->pos());
        if (inside != pressed_) {
            pressed_ = inside;
            update(buttonRect());
        }
        e->accept();
        return;
    }
    if (buttonVisible() && e->pos().x() >= width() - buttonWidth_ - 4)
        setCursor(Qt::ArrowCursor);
    else
        setCursor(Qt::IBeamCursor);
    QLineEdit::mouseMoveEvent(e);
}

void TLinkEdit::mouseReleaseEvent(QMouseEvent *e)
{
    if (tracking_) {
        const bool click = e->button() == Qt::LeftButton && pressed_ && linkStyle_ == lsEllipsis;
        tracking_ = false;
        pressed_ = false;
        boundsChanged();
        e->accept();
        if (click)
            EditButtonClick();
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
}

} // namespace tovix::widgets
