/*
 * Chooses the platform's global hot key and implements the test fake. createGlobalHotKey tries the
 * X11 version only on "xcb" in builds with X11, and otherwise gives UnavailableHotKey.
 */
#include "platform/os/hot_key.h"

namespace tovix::os {

#ifdef TOVIX_HAVE_X11
std::unique_ptr<GlobalHotKey> createX11HotKey(const QString &displayName);
#endif

bool RecordingHotKey::registerKey(int virtualKey)
{
    // Only codes 112 to 135 are accepted; registering the same key again still answers true.
    if (virtualKey < kVirtualKeyF1 || virtualKey > kVirtualKeyF24)
        return false;
    keys.insert(virtualKey);
    return true;
}

void RecordingHotKey::press(int virtualKey) const
{
    if (keys.count(virtualKey))
        pressed(virtualKey);
}

std::unique_ptr<GlobalHotKey> createGlobalHotKey(const QString &platformName, const QString &displayName)
{
#ifdef TOVIX_HAVE_X11
    if (platformName == QLatin1String("xcb")) {
        // A null result, when the display cannot be opened, falls through to the unavailable key.
        if (auto key = createX11HotKey(displayName))
            return key;
    }
#else
    Q_UNUSED(platformName);
    Q_UNUSED(displayName);
#endif
    return std::make_unique<UnavailableHotKey>();
}

bool hotKeysBuiltWithX11()
{
#ifdef TOVIX_HAVE_X11
    return true;
#else
    return false;
#endif
}

} // namespace tovix::os
