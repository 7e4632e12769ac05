/*
 * Takes a picture of the primary screen and saves a picture as a JPEG file; saveScreenShot gets
 * its picture from a passed-in function, so the source can be swapped.
 */
#include "platform/os/screen_capture.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace tovix::os {

QImage captureDesktop()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    // Window id 0 grabs the whole screen.
    return screen->grabWindow(0).toImage();
}

bool saveScreenShot(const QString &file, const ScreenCapture &capture, int quality)
{
    if (!capture)
        return false;
    const QImage image = capture();
    if (image.isNull())
        return false;
    return image.save(file, "JPG", quality);
}

} // namespace tovix::os
