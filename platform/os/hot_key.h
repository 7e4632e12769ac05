#pragma once
// A global hot key: one key, without modifiers, that reaches the till even
// when another window has the focus (the key that hides the till to the
// tray). Keys are Windows virtual-key codes as the settings give them:
// 112..135 for F1..F24.
//
// Only an X11 desktop has one (and only when the build found Xlib). Under
// Wayland, offscreen or without a display the key is unavailable:
// registering answers false and nothing else happens.
#include <QString>

#include <functional>
#include <memory>
#include <set>

namespace tovix::os {

inline constexpr int kVirtualKeyF1 = 112;
inline constexpr int kVirtualKeyF24 = 135;

class GlobalHotKey {
public:
    using Handler = std::function<void(int virtualKey)>;

    virtual ~GlobalHotKey() = default;
    virtual bool available() const = 0;
    // False when unavailable, the key is not a function key or another
    // program holds it.
    virtual bool registerKey(int virtualKey) = 0;
    virtual void unregisterKey(int virtualKey) = 0;

    // Called on the thread that made the hot key when a registered key is pressed.
    void setHandler(Handler handler) { handler_ = std::move(handler); }

protected:
    void pressed(int virtualKey) const
    {
        if (handler_)
            handler_(virtualKey);
    }

private:
    Handler handler_;
};

// Where the platform has none.
class UnavailableHotKey : public GlobalHotKey {
public:
    bool available() const override { return false; }
    bool registerKey(int) override { return false; }
    void unregisterKey(int) override {}
};

// Test fake: keeps the registered keys; press() plays a key press.
class RecordingHotKey : public GlobalHotKey {
public:
    bool available() const override { return true; }
    bool registerKey(int virtualKey) override;
    void unregisterKey(int virtualKey) override { keys.erase(virtualKey); }
    // Delivers the key to the handler when it is registered.
    void press(int virtualKey) const;

    std::set<int> keys;
};

// The hot key for the Qt platform the program runs on
// (QGuiApplication::platformName()): an X11 grab on "xcb" when the build has
// Xlib and the display can be opened, otherwise UnavailableHotKey. An empty
// display name means $DISPLAY. The X11 one needs an event loop.
std::unique_ptr<GlobalHotKey> createGlobalHotKey(const QString &platformName,
                                                 const QString &displayName = {});

// True when this build can grab keys on X11.
bool hotKeysBuiltWithX11();

} // namespace tovix::os
