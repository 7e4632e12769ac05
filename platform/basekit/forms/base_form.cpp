#include "platform/basekit/forms/base_form.h"

#include "platform/basekit/forms/window_placement.h"

#include "platform/basekit/messages.h"
#include "platform/core/silent_abort.h"
#include "platform/widgets/lookup_edits/base_link.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "platform/widgets/support/popup_host.h"

#include <QAbstractSpinBox>
#include <algorithm>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QShowEvent>
#include <QTimer>

namespace tovix::basekit {

namespace {

ModalDriver &driverSlot()
{
    static ModalDriver d;
    return d;
}

QString &skinSlot()
{
    static QString s;
    return s;
}

// The form a widget belongs to: its nearest TFrm_Base ancestor (itself
// included). A window of its own on the way (a message box, a file or colour
// dialog, a menu or a combo box's list) belongs to no form: its keys are its
// own, whoever owns it. Only the tool windows the pop-up host hangs under a
// form's controls stay part of the form.
const TFrm_Base *formOf(const QObject *o)
{
    for (; o; o = o->parent()) {
        if (auto f = qobject_cast<const TFrm_Base *>(o))
            return f;
        if (o->isWidgetType()) {
            const auto *w = static_cast<const QWidget *>(o);
            if (w->isWindow() && w->windowType() != Qt::Tool)
                return nullptr;
        }
    }
    return nullptr;
}

bool g_resending = false;

} // namespace

ModalDriver setModalDriver(ModalDriver driver)
{
    std::swap(driverSlot(), driver);
    return driver;
}

void setStoredSkin(const QString &styleSheet) { skinSlot() = styleSheet; }
QString storedSkin() { return skinSlot(); }

TFrm_Base::TFrm_Base(QWidget *owner) : QWidget(owner, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &TFrm_Base::onFocusChanged);
}

TFrm_Base::~TFrm_Base()
{
    qApp->removeEventFilter(this);
    disconnect(qApp, nullptr, this, nullptr);
    exitChecks_.clear();
    if (modalLoop_)
        modalLoop_->quit();
}

bool TFrm_Base::event(QEvent *e)
{
    if (e->type() == QEvent::Polish && objectName().isEmpty()) {
        const QString cls = QString::fromLatin1(metaObject()->className());
        if (!cls.startsWith(QLatin1String("tovix::basekit::")))
            setObjectName(cls.section(u':', -1));
    }
    // Asked before the event is handled: a deferred delete frees the form.
    if (!framed_.waiting() || !PlaceWhenFramed::framingEvent(e->type()))
        return QWidget::event(e);
    const bool handled = QWidget::event(e);
    framed_.onEvent(this, e->type(), [this](const QSize &room) { fitInto(room); });
    return handled;
}

int TFrm_Base::ShowModal()
{
    modalResult_ = mrNone;
    modalShowing_ = true;
    setWindowModality(Qt::ApplicationModal);
    QPointer<TFrm_Base> self(this);
    if (auto driver = driverSlot()) {
        show();
        activateWindow();
        driver(*this);
    } else {
        show();
        activateWindow();
        QEventLoop loop;
        modalLoop_ = &loop;
        if (modalResult_ == mrNone)
            loop.exec(QEventLoop::DialogExec);
        if (self)
            modalLoop_ = nullptr;
    }
    if (!self)
        return mrCancel;
    modalShowing_ = false;
    hide();
    setWindowModality(Qt::NonModal);
    if (modalResult_ == mrNone)
        modalResult_ = mrCancel;
    return modalResult_;
}

void TFrm_Base::setModalResult(int r)
{
    modalResult_ = r;
    if (r != mrNone && modalLoop_)
        modalLoop_->quit();
}

void TFrm_Base::Close()
{
    if (modalShowing_) {
        if (modalResult_ == mrNone)
            modalResult_ = mrCancel;
        if (modalLoop_)
            modalLoop_->quit();
        return;
    }
    close();
}

void TFrm_Base::Release() { deleteLater(); }

void TFrm_Base::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // A form in a child window of a multi-document area (the host's tabs)
    // has the area's room.
    if (auto *child = qobject_cast<QMdiSubWindow *>(parentWidget()); child && child->mdiArea()) {
        const QSize room = child->mdiArea()->viewport()->size();
        fitInto(room);
        // A maximised child grown to what the form needed before takes the
        // area's size again.
        if (child->layout())
            child->layout()->activate();
        if (child->isMaximized() && child->size() != room)
            child->setGeometry(QRect(QPoint(0, 0), room));
        return;
    }
    if (!isWindow())
        return;
    const bool centre = !e->spontaneous() && !testAttribute(Qt::WA_Moved);
    // A window the window manager frames only now, or one shown maximised
    // that is restored later, is fitted and placed again once it has its frame.
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        framed_.wait(this, centre);
        return;
    }
    if (frameMargins(this).isNull())
        framed_.wait(this, centre);
    const WindowRoom room = roomOf(this);
    if (room.area.isNull())
        return;
    fitInto(room.inside());
    placeWindow(this, room, centre);
}

void TFrm_Base::fitInto(const QSize &) {}

void TFrm_Base::setskin(const QString &styleSheet) { setStyleSheet(styleSheet); }

void TFrm_Base::closeEvent(QCloseEvent *e)
{
    if (modalShowing_) {
        if (modalResult_ == mrNone)
            modalResult_ = mrCancel;
        if (modalLoop_)
            modalLoop_->quit();
    }
    e->accept();
}

void TFrm_Base::FormKeyDown(int &, Qt::KeyboardModifiers) {}
void TFrm_Base::FormKeyPress(QChar &) {}

bool TFrm_Base::ownsEvent(QObject *receiver) const
{
    return receiver && receiver->isWidgetType() && formOf(receiver) == this;
}

bool TFrm_Base::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    // A refusal stops the click that moved the focus: the stop is lifted once
    // that mouse button is released and the release has been handled.
    if (type == QEvent::MouseButtonRelease && exitRefused_)
        QTimer::singleShot(0, this, [this] { exitRefused_ = false; });
    if (type != QEvent::KeyPress || g_resending || !ownsEvent(watched) || !isVisible())
        return false;
    auto *ke = static_cast<QKeyEvent *>(event);
    // A key the control ignores travels up to its parents: preview it only at
    // its first receiver, not again at the focus widget's ancestors.
    if (auto *w = static_cast<QWidget *>(watched);
        w != QApplication::focusWidget() && w->isAncestorOf(QApplication::focusWidget()))
        return false;
    int key = ke->key();
    QPointer<TFrm_Base> self(this);
    bool swallow = false;
    bool picked = false;
    runAction([&] {
        // Enter in a lookup edit takes its drop-down's highlighted row first,
        // then goes on as Enter does in the form (the edit itself gets no
        // Enter after a pick).
        const bool plain = !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
        auto *link = qobject_cast<tovix::widgets::TLinkEdit *>(watched);
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && plain && link)
            picked = link->takeHighlighted();
        // Esc with its drop-down showing closes the drop-down only, not the form.
        if (key == Qt::Key_Escape && plain && link && !passedBy(link->MyForm.data()) && link->closeShowingLookup()) {
            swallow = true;
            return;
        }
        if (key == Qt::Key_Escape && closeFirstPopup())
            key = 0;
        else
            FormKeyDown(key, ke->modifiers());
        if (key == 0) {
            swallow = true;
            return;
        }
        const QString text = ke->text();
        if (text.size() != 1)
            return;
        QChar ch = text.at(0);
        const QChar before = ch;
        FormKeyPress(ch);
        if (ch.isNull()) {
            swallow = true;
        } else if (ch != before) {
            // The handler changed the key: the control gets the new one.
            QKeyEvent changed(QEvent::KeyPress, key, ke->modifiers(), QString(ch));
            g_resending = true;
            QCoreApplication::sendEvent(watched, &changed);
            g_resending = false;
            swallow = true;
        }
    });
    return swallow || picked || !self;
}

QString keyCaption(const QKeySequence &key)
{
    if (key.isEmpty())
        return {};
    const QKeyCombination k = key[0];
    QString text;
    if (k.keyboardModifiers() & Qt::ControlModifier)
        text += QStringLiteral("Ctrl+");
    if (k.keyboardModifiers() & Qt::AltModifier)
        text += QStringLiteral("Alt+");
    if (k.keyboardModifiers() & Qt::ShiftModifier)
        text += QStringLiteral("Shift+");
    switch (k.key()) {
    case Qt::Key_Insert: return text + QStringLiteral("Insert");
    case Qt::Key_Delete: return text + QStringLiteral("Delete");
    case Qt::Key_Escape: return text + QStringLiteral("Esc");
    default: return text + QKeySequence(k.key()).toString(QKeySequence::PortableText);
    }
}

void showKeyInText(QAction *action)
{
    auto apply = [action] {
        const QString key = keyCaption(action->shortcut());
        const QString text = action->text();
        if (key.isEmpty() || text.isEmpty() || text.endsWith(QLatin1Char(')')))
            return;
        action->setText(text + QLatin1Char('(') + key + QLatin1Char(')'));
    };
    apply();
    QObject::connect(action, &QAction::changed, action, apply);
}

bool userCanChange(const QWidget *w)
{
    if (!w->isEnabled())
        return false;
    if (auto e = qobject_cast<const QLineEdit *>(w))
        return !e->isReadOnly();
    if (auto s = qobject_cast<const QAbstractSpinBox *>(w))
        return !s->isReadOnly();
    return true;
}

void TFrm_Base::bindExitCheck(QWidget *edit, std::function<void()> check)
{
    for (auto &e : exitChecks_)
        if (e.first == edit) {
            e.second = std::move(check);
            return;
        }
    exitChecks_.emplace_back(edit, std::move(check));
}

bool TFrm_Base::runExitCheck(QWidget *edit, const std::function<void()> &check)
{
    QWidget *now = QApplication::focusWidget();
    if (now && exitExempt_ && now == exitExempt_)
        return true;
    // A window opened over the form (a pick list, a message) is not leaving
    // the edit; the focus comes back to it.
    if (now && edit && now->window() != edit->window())
        return true;
    // A control the user cannot change (locked by the mode) holds nothing
    // typed to check.
    if (edit && !userCanChange(edit))
        return true;
    if (inExitCheck_)
        return true;
    inExitCheck_ = true;
    bool ok = true;
    try {
        check();
    } catch (const tovix::SilentAbort &) {
        ok = false;
    } catch (...) {
        reportException(std::current_exception());
        ok = false;
    }
    inExitCheck_ = false;
    if (!ok) {
        exitRefused_ = true;
        if (QGuiApplication::mouseButtons() == Qt::NoButton)
            QTimer::singleShot(0, this, [this] { exitRefused_ = false; });
        QPointer<QWidget> e(edit);
        QTimer::singleShot(0, edit, [e] {
            if (e && e->isVisible())
                e->setFocus(Qt::OtherFocusReason);
        });
    }
    return ok;
}

bool TFrm_Base::runBoundExitCheck(QWidget *edit)
{
    for (const auto &e : exitChecks_)
        if (e.first == edit) {
            const auto check = e.second;
            return runExitCheck(edit, check);
        }
    return true;
}

void TFrm_Base::onFocusChanged(QWidget *old, QWidget *now)
{
    if (!old || !now)
        return;
    std::function<void()> check;
    for (const auto &e : exitChecks_)
        if (e.first == old)
            check = e.second;
    if (!check)
        return;
    // The edit's own pop-up (lookup, picker) does not count as leaving it.
    auto &popups = tovix::widgets::PopupHost::instance();
    for (QWidget *w = now; w; w = w->parentWidget())
        if (popups.isShowing(w) && popups.ownerOf(w) == old)
            return;
    runExitCheck(old, check);
}

bool TFrm_Base::runFormAction(const std::function<void()> &action)
{
    if (exitRefused_)
        return false;
    return runAction(action);
}

void TFrm_Base::closeOnQuit(QWidget *popup, bool hosted, PopupPlace place)
{
    if (!popup)
        return;
    dropPopup(popup);
    std::erase_if(passedBy_, [popup](const QPointer<QWidget> &w) { return !w || w == popup; });
    const Popup p{popup, hosted};
    if (place == PopupPlace::First)
        popups_.insert(popups_.begin(), p);
    else
        popups_.push_back(p);
}

void TFrm_Base::leaveOnQuit(QWidget *popup)
{
    dropPopup(popup);
    if (popup && !passedBy(popup))
        passedBy_.emplace_back(popup);
}

void TFrm_Base::dropPopup(QWidget *popup)
{
    std::erase_if(popups_, [popup](const Popup &p) { return !p.widget || p.widget == popup; });
}

bool TFrm_Base::passedBy(const QWidget *popup) const
{
    return popup && std::any_of(passedBy_.begin(), passedBy_.end(), [popup](const QPointer<QWidget> &w) { return w == popup; });
}

bool TFrm_Base::closeFirstPopup()
{
    auto &host = tovix::widgets::PopupHost::instance();
    for (const Popup &p : popups_) {
        QWidget *w = p.widget.data();
        if (!w || !(p.hosted ? host.isShowing(w) : w->isVisible()))
            continue;
        if (p.hosted)
            host.close(w);
        else if (auto *lookup = qobject_cast<tovix::widgets::TBase_Link *>(w))
            lookup->Close();
        else if (auto *form = qobject_cast<TFrm_Base *>(w))
            form->Close();
        else
            w->close();
        return true;
    }
    return false;
}

int showModalOnce(TFrm_Base *form)
{
    const int r = form->ShowModal();
    delete form;
    return r;
}

} // namespace tovix::basekit
