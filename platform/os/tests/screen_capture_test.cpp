/*
 * Tests saveScreenShot. A grabbed picture is written as a JPEG that reads back with its size and
 * colour, while an empty grab, no grab function or a missing folder each count as a failure.
 */
#include "platform/os/screen_capture.h"
#include "tests/support/qt_printers.h"

#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tovix::os;

TEST(ScreenShot, SavesTheCapturedPictureAsJpeg)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Err.jpg");
    QImage red(64, 48, QImage::Format_RGB32);
    red.fill(Qt::red);
    // The lambda stands in for the screen grab, so the test needs no display.
    ASSERT_TRUE(saveScreenShot(file, [&] { return red; }));
    QImageReader reader(file);
    EXPECT_EQ(reader.format(), "jpeg");
    const QImage back = reader.read();
    EXPECT_EQ(back.size(), QSize(64, 48));
    // JPEG is lossy, so the test checks only for a strongly red channel, not an exact pixel value.
    EXPECT_GT(qRed(back.pixel(10, 10)), 200);
}

TEST(ScreenShot, NothingToSaveOrNowhereToSaveIsAFailure)
{
    QTemporaryDir dir;
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::blue);
    EXPECT_FALSE(saveScreenShot(dir.filePath("a.jpg"), [] { return QImage(); }));
    EXPECT_FALSE(saveScreenShot(dir.filePath("a.jpg"), {}));
    EXPECT_FALSE(saveScreenShot(dir.filePath("missing/a.jpg"), [&] { return img; }));
    // None of the three failed calls may leave a file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("a.jpg")));
}
