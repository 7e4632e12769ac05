// The global hot key on X11: a passive grab of the key on the root window, on
// a display connection of its own read through a socket notifier.
#include "platform/os/hot_key.h"

#include <QObject>
#include <QSocketNotifier>

#include <map>

// Xlib last: its macros (None, Bool, KeyPress...) clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace tovix::os {

namespace {

bool grabRefused = false;

int noteGrabError(Display *, XErrorEvent *event)
{
    if (event->error_code == BadAccess)
        grabRefused = true;
    return 0;
}

// The key fires whatever the state of Caps Lock and Num Lock.
const unsigned int kLockMasks[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

class X11HotKey : public GlobalHotKey {
public:
    explicit X11HotKey(Display *display) : display_(display), root_(DefaultRootWindow(display))
    {
        notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
    }

    ~X11HotKey() override
    {
        notifier_.reset();
        for (const auto &[virtualKey, code] : keys_)
            ungrab(code);
        XCloseDisplay(display_);
    }

    bool available() const override { return true; }

    bool registerKey(int virtualKey) override
    {
        if (keys_.count(virtualKey))
            return true;
        if (virtualKey < kVirtualKeyF1 || virtualKey > kVirtualKeyF24)
            return false;
        const KeyCode code = XKeysymToKeycode(display_, XK_F1 + (virtualKey - kVirtualKeyF1));
        if (code == 0)
            return false;
        // Another client's grab is refused asynchronously: sync to hear it.
        XSync(display_, False);
        grabRefused = false;
        XErrorHandler previous = XSetErrorHandler(noteGrabError);
        for (unsigned int mask : kLockMasks)
            XGrabKey(display_, code, mask, root_, False, GrabModeAsync, GrabModeAsync);
        XSync(display_, False);
        XSetErrorHandler(previous);
        if (grabRefused) {
            ungrab(code);
            return false;
        }
        keys_[virtualKey] = code;
        return true;
    }

    void unregisterKey(int virtualKey) override
    {
        const auto it = keys_.find(virtualKey);
        if (it == keys_.end())
            return;
        ungrab(it->second);
        keys_.erase(it);
    }

private:
    void ungrab(KeyCode code)
    {
        for (unsigned int mask : kLockMasks)
            XUngrabKey(display_, code, mask, root_);
        XSync(display_, False);
    }

    void readEvents()
    {
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type != KeyPress)
                continue;
            for (const auto &[virtualKey, code] : keys_) {
                if (code == event.xkey.keycode) {
                    pressed(virtualKey);
                    break;
                }
            }
        }
    }

    Display *display_;
    Window root_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::map<int, KeyCode> keys_;
};

} // namespace

std::unique_ptr<GlobalHotKey> createX11HotKey(const QString &displayName)
{
    const QByteArray name = displayName.toLocal8Bit();
    Display *display = XOpenDisplay(name.isEmpty() ? nullptr : name.constData());
    if (!display)
        return nullptr;
    return std::make_unique<X11HotKey>(display);
}

} // namespace tovix::os
