#include "platform/widgets/support/popup_host.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <algorithm>

namespace tovix::widgets {

namespace {
int g_canPlaceOverride = -1;
const char *const kAdoptedProperty = "tovixPopupAdopted";
} // namespace

QPoint screenCornerPosition(const QRect &screen, const QSize &popup)
{
    return {screen.x() + screen.width() - popup.width(),
            screen.y() + screen.height() - popup.height() - 25};
}

QPoint keepInside(QPoint wanted, const QSize &popup, const QSize &areaSize)
{
    int x = std::min(wanted.x(), areaSize.width() - popup.width());
    int y = std::min(wanted.y(), areaSize.height() - popup.height());
    return {std::max(x, 0), std::max(y, 0)};
}

QRect besideAnchor(const QRect &anchor, const QSize &popup, const QSize &areaSize)
{
    const int x = std::max(0, std::min(anchor.x(), areaSize.width() - popup.width()));
    const int below = anchor.y() + anchor.height();
    const int roomBelow = std::max(0, areaSize.height() - below);
    const int roomAbove = std::max(0, anchor.y());
    if (popup.height() <= roomBelow)
        return {QPoint(x, below), popup};
    if (popup.height() <= roomAbove)
        return {QPoint(x, anchor.y() - popup.height()), popup};
    if (roomBelow >= roomAbove)
        return {x, below, popup.width(), roomBelow};
    return {x, 0, popup.width(), roomAbove};
}

PopupHost &PopupHost::instance()
{
    static PopupHost *host = nullptr;
    if (!host) {
        host = new PopupHost();
        host->setParent(qApp);
        QObject::connect(qApp, &QObject::destroyed, [] { host = nullptr; });
    }
    return *host;
}

PopupHost::PopupHost()
{
    connect(qApp, &QApplication::focusChanged, this, &PopupHost::onFocusChanged);
    qApp->installEventFilter(this);
}

bool PopupHost::canPlaceWindows()
{
    if (g_canPlaceOverride >= 0)
        return g_canPlaceOverride != 0;
    const QString name = QGuiApplication::platformName();
    return !(name.startsWith(QLatin1String("wayland")) || name == QLatin1String("offscreen") ||
             name == QLatin1String("minimal"));
}

void PopupHost::overrideCanPlaceWindows(int value) { g_canPlaceOverride = value; }

bool PopupHost::isTopLevelPopup(const QWidget *popup) { return popup && popup->isWindow(); }

bool PopupHost::contains(const QWidget *popup, const QWidget *w)
{
    return popup && w && (popup == w || popup->isAncestorOf(w));
}

bool PopupHost::holdsFocusOf(const QWidget *popup, const QWidget *w)
{
    for (const QWidget *at = w; at;) {
        if (contains(popup, at))
            return true;
        const QWidget *window = at->window();
        if (window->windowType() != Qt::Popup)
            return false;
        at = window->parentWidget();
    }
    return false;
}

PopupHost::Entry *PopupHost::find(const QWidget *popup)
{
    for (auto &e : entries_)
        if (e.popup == popup)
            return &e;
    return nullptr;
}

const PopupHost::Entry *PopupHost::find(const QWidget *popup) const
{
    for (const auto &e : entries_)
        if (e.popup == popup)
            return &e;
    return nullptr;
}

void PopupHost::forget(QWidget *)
{
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [](const Entry &e) { return e.popup.isNull(); }),
                   entries_.end());
}

void PopupHost::adopt(QWidget *popup, QWidget *owner, bool topLevel)
{
    // The pop-up leaves its creator for the owner's window; it still dies with its creator.
    if (!popup->property(kAdoptedProperty).toBool()) {
        popup->setProperty(kAdoptedProperty, true);
        if (QObject *creator = popup->parent()) {
            QPointer<QWidget> guard(popup);
            connect(creator, &QObject::destroyed, this, [guard] {
                if (guard)
                    delete guard.data();
            });
        }
    }
    QWidget *window = owner->window();
    if (topLevel) {
        const Qt::WindowFlags flags =
            Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
        if (!popup->isWindow() || popup->parentWidget() != window || popup->windowFlags() != flags)
            popup->setParent(window, flags);
        popup->setAttribute(Qt::WA_ShowWithoutActivating, true);
    } else if (popup->isWindow() || popup->parentWidget() != window) {
        popup->setParent(window, Qt::Widget);
    }
}

void PopupHost::show(QWidget *popup, QWidget *owner, PopupPlacement placement)
{
    if (!popup || !owner)
        return;
    forget(nullptr);
    Entry *e = find(popup);
    if (!e) {
        Entry added;
        added.popup = popup;
        entries_.push_back(added);
        e = &entries_.back();
    }
    e->owner = owner;
    // A size set since it was fitted is the pop-up's own size now.
    if (!e->fitted.isValid() || popup->size() != e->fitted) {
        e->natural = popup->size();
        e->fitted = QSize();
    }

    const bool topLevel = placement == PopupPlacement::ScreenCorner && canPlaceWindows();
    const bool wasShowing = popup->isVisible() && popup->isWindow() == topLevel &&
                            popup->parentWidget() == owner->window();
    if (!wasShowing)
        adopt(popup, owner, topLevel);

    QWidget *window = owner->window();
    QPoint pos;
    if (topLevel) {
        // No wider or higher than the screen's free area: its list scrolls instead.
        QScreen *screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
        const QRect free = screen->availableGeometry();
        resizeTo(*e, e->natural.boundedTo(free.size()));
        pos = screenCornerPosition(screen->geometry(), popup->size());
        pos = QPoint(std::max(pos.x(), free.left()), std::max(pos.y(), free.top()));
    } else if (placement == PopupPlacement::ScreenCorner) {
        resizeTo(*e, e->natural.boundedTo(window->size()));
        pos = keepInside(QPoint(window->width() - popup->width(),
                                window->height() - popup->height() - 25),
                         popup->size(), window->size());
    } else {
        const QRect at = besideAnchor(QRect(owner->mapTo(window, QPoint(0, 0)), owner->size()), e->natural,
                                      window->size());
        resizeTo(*e, at.size());
        pos = at.topLeft();
    }
    popup->move(pos);
    if (wasShowing) {
        popup->raise();
        return;
    }
    QWidget *focusBefore = QApplication::focusWidget();
    popup->show();
    popup->raise();
    if (auto *client = dynamic_cast<PopupClient *>(popup)) {
        // Shown as a window would be: activated, then the focus goes back.
        client->popupActivated();
        client->popupDeactivated();
    }
    if (!focusBefore)
        return;
    // A window may take the focus now or once the platform has activated it.
    auto giveBack = [focusBefore = QPointer<QWidget>(focusBefore), popup = QPointer<QWidget>(popup)] {
        if (!focusBefore || !popup)
            return;
        QWidget *now = QApplication::focusWidget();
        if (now != focusBefore && (!now || contains(popup, now) || QApplication::activeWindow() == popup)) {
            focusBefore->activateWindow();
            focusBefore->setFocus(Qt::OtherFocusReason);
        }
    };
    giveBack();
    if (topLevel)
        QTimer::singleShot(0, this, giveBack);
}

void PopupHost::resizeTo(Entry &e, const QSize &size)
{
    e.fitted = size == e.natural ? QSize() : size;
    // A layout's least size gives way: the pop-up's contents scroll or squeeze.
    const QSize least = e.popup->minimumSize().expandedTo(e.popup->minimumSizeHint());
    if (size.width() < least.width() || size.height() < least.height())
        e.popup->setMinimumSize(least.boundedTo(size));
    if (e.popup->size() != size)
        e.popup->resize(size);
}

void PopupHost::hide(QWidget *popup)
{
    if (!popup)
        return;
    if (stepsFor_ == popup)
        pendingSteps_ = 0;
    if (Entry *e = find(popup))
        setFocusInside(*e, false);
    popup->hide();
}

void PopupHost::close(QWidget *popup)
{
    if (!popup)
        return;
    if (stepsFor_ == popup)
        pendingSteps_ = 0;
    Entry *e = find(popup);
    if (e && e->owner && contains(popup, QApplication::focusWidget()) && e->owner->isVisible() &&
        e->owner->isEnabled()) {
        e->owner->activateWindow();
        e->owner->setFocus(Qt::OtherFocusReason);
    }
    if (e)
        setFocusInside(*e, false);
    popup->hide();
    if (auto *client = dynamic_cast<PopupClient *>(popup))
        client->popupClosed();
}

void PopupHost::focusInto(QWidget *popup)
{
    if (!popup || !popup->isVisible())
        return;
    if (popup->isWindow())
        popup->activateWindow();
    QWidget *target = nullptr;
    if (QWidget *fw = popup->focusWidget(); fw && contains(popup, fw) && fw->isVisible() &&
                                            fw->isEnabled() && fw->focusPolicy() != Qt::NoFocus)
        target = fw;
    if (!target && popup->focusProxy())
        target = popup;
    if (!target) {
        const auto children = popup->findChildren<QWidget *>();
        for (QWidget *c : children)
            if ((c->focusPolicy() & Qt::TabFocus) && c->isVisibleTo(popup) && c->isEnabled()) {
                target = c;
                break;
            }
    }
    (target ? target : popup)->setFocus(Qt::OtherFocusReason);
}

void PopupHost::stepInto(QWidget *popup)
{
    if (!popup || !popup->isVisible())
        return;
    focusInto(popup);
    QWidget *at = QApplication::focusWidget();
    if (!contains(popup, at)) {
        // A window of its own has the focus once the platform has activated
        // it: the key waits for that instead of being lost.
        if (popup->isWindow()) {
            if (stepsFor_ != popup)
                pendingSteps_ = 0;
            stepsFor_ = popup;
            ++pendingSteps_;
        }
        return;
    }
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(at, &press);
    if (QWidget *now = QApplication::focusWidget()) {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(now, &release);
    }
}

void PopupHost::sendPendingSteps(QWidget *now)
{
    if (!stepsFor_ || pendingSteps_ == 0 || !contains(stepsFor_, now))
        return;
    const int steps = pendingSteps_;
    pendingSteps_ = 0;
    QPointer<QWidget> popup = stepsFor_;
    stepsFor_ = nullptr;
    QTimer::singleShot(0, this, [popup, steps] {
        for (int i = 0; i < steps && popup && popup->isVisible(); ++i) {
            QWidget *at = QApplication::focusWidget();
            if (!contains(popup, at))
                return;
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QApplication::sendEvent(at, &press);
        }
    });
}

bool PopupHost::isShowing(const QWidget *popup) const { return popup && popup->isVisible(); }

QWidget *PopupHost::ownerOf(const QWidget *popup) const
{
    const Entry *e = find(popup);
    return e ? e->owner.data() : nullptr;
}

void PopupHost::setFocusInside(Entry &e, bool inside)
{
    if (e.focusInside == inside)
        return;
    e.focusInside = inside;
    if (auto *client = dynamic_cast<PopupClient *>(e.popup.data())) {
        if (inside)
            client->popupActivated();
        else
            client->popupDeactivated();
    }
}

void PopupHost::onFocusChanged(QWidget *, QWidget *now)
{
    forget(nullptr);
    sendPendingSteps(now);
    // Copy: hiding may run code that shows or hides other pop-ups.
    std::vector<QPointer<QWidget>> popups;
    for (auto &e : entries_)
        if (e.popup && e.popup->isVisible())
            popups.push_back(e.popup);
    for (auto &p : popups) {
        Entry *e = p ? find(p) : nullptr;
        if (!e || !p->isVisible())
            continue;
        if (holdsFocusOf(p, now)) {
            setFocusInside(*e, true);
            continue;
        }
        setFocusInside(*e, false);
        if (now && now == e->owner)
            continue;
        if (!now) {
            if (!recheckQueued_) {
                recheckQueued_ = true;
                QTimer::singleShot(0, this, &PopupHost::recheckFocus);
            }
            continue;
        }
        hide(p);
    }
}

void PopupHost::recheckFocus()
{
    recheckQueued_ = false;
    QWidget *now = QApplication::focusWidget();
    if (now) {
        onFocusChanged(nullptr, now);
        return;
    }
    forget(nullptr);
    std::vector<QPointer<QWidget>> popups;
    for (auto &e : entries_)
        if (e.popup && e.popup->isVisible())
            popups.push_back(e.popup);
    // Nothing has the focus: a pop-up stays while its own window is the
    // active one, or a menu opened from it (closing, the focus not back yet).
    for (auto &p : popups)
        if (p && !holdsFocusOf(p, QApplication::activeWindow()))
            hide(p);
}

bool PopupHost::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || entries_.empty() ||
        !watched->isWidgetType())
        return false;
    auto *w = static_cast<QWidget *>(watched);
    QWidget *popup = nullptr;
    for (auto &e : entries_)
        if (e.popup && e.popup->isVisible() && contains(e.popup, w)) {
            popup = e.popup;
            break;
        }
    if (!popup)
        return false;
    auto *ke = static_cast<QKeyEvent *>(event);
    if (type == QEvent::ShortcutOverride) {
        // Keys typed in a pop-up are its own, not shortcuts of the owner's window.
        if (ke->key() == Qt::Key_Escape ||
            !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            ke->accept();
            return true;
        }
        return false;
    }
    if (ke->key() == Qt::Key_Escape && !ke->isAutoRepeat()) {
        close(popup);
        return true;
    }
    if (w == popup && !forwarding_) {
        // A key the pop-up left unhandled stops here instead of reaching the owner's window.
        forwarding_ = true;
        static_cast<QObject *>(popup)->event(event);
        forwarding_ = false;
        return true;
    }
    return false;
}

} // namespace tovix::widgets
