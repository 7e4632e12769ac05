#pragma once
// A picture of the whole desktop, for the error report. The capture is a
// function so that tests (and screens where grabbing gives nothing) can
// hand in their own picture.
#include <QImage>
#include <QString>
#include <functional>

namespace tovix::os {

using ScreenCapture = std::function<QImage()>;

// The primary screen as it is now; a null image without a screen.
QImage captureDesktop();

// Saves capture()'s picture as a JPEG of the given quality (the folder must
// exist). False when the picture is null or the file cannot be written.
bool saveScreenShot(const QString &file, const ScreenCapture &capture, int quality = 70);

} // namespace tovix::os
