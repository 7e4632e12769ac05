#include "platform/widgets/picture/picture_view.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImageWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tovix::widgets;

namespace {

QImage sample(int w, int h, QColor colour = Qt::red)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

QString writeImage(const QTemporaryDir &dir, const QString &name, const QImage &image, const char *format)
{
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path, format));
    return path;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(PictureView, QtWritesJpeg)
{
    EXPECT_TRUE(QImageWriter::supportedImageFormats().contains("jpeg"));
}

class PictureViewTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    PictureView view;
};

TEST_F(PictureViewTest, FilesOfEveryPictureFormatAreHeldAsJpeg)
{
    const QString jpg = writeImage(dir, "a.jpg", sample(40, 30), "jpeg");
    const QString png = writeImage(dir, "b.png", sample(50, 20, Qt::blue), "png");
    const QString bmp = writeImage(dir, "c.bmp", sample(8, 8), "bmp");

    ASSERT_TRUE(view.loadFile(jpg));
    EXPECT_EQ(view.pictureData(), readFile(jpg)); // a JPEG keeps its own bytes
    for (const QString &path : {png, bmp}) {
        const QImage expected(path);
        ASSERT_TRUE(view.loadFile(path)) << path.toStdString();
        EXPECT_TRUE(isJpeg(view.pictureData())) << path.toStdString();
        EXPECT_EQ(QImage::fromData(view.pictureData()).size(), expected.size());
    }
}

TEST_F(PictureViewTest, UnreadableFileLeavesThePictureAsItWas)
{
    ASSERT_TRUE(view.loadFile(writeImage(dir, "a.png", sample(20, 10), "png")));
    const QByteArray before = view.pictureData();
    QSignalSpy changed(&view, &PictureView::pictureChanged);
    for (const QString &path : {writeFile(dir, "not.jpg", "no picture here"), dir.filePath("missing.png"),
                                writeFile(dir, "empty.png", {})})
        EXPECT_FALSE(view.loadFile(path)) << path.toStdString();
    EXPECT_EQ(view.pictureData(), before);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(PictureViewTest, StoredBytesShowAndEmptyOrForeignBytesClear)
{
    const QByteArray jpeg = encodeJpeg(sample(30, 30));
    ASSERT_TRUE(isJpeg(jpeg));
    ASSERT_TRUE(view.setPictureData(jpeg));
    EXPECT_FALSE(view.isEmpty());
    EXPECT_EQ(view.pictureData(), jpeg);
    EXPECT_EQ(view.image().size(), QSize(30, 30));

    EXPECT_TRUE(view.setPictureData({}));
    EXPECT_TRUE(view.isEmpty());
    EXPECT_TRUE(view.pictureData().isEmpty());

    ASSERT_TRUE(view.setPictureData(jpeg));
    EXPECT_FALSE(view.setPictureData("\x01\x02garbage"));
    EXPECT_TRUE(view.isEmpty());
    EXPECT_TRUE(view.pictureData().isEmpty());

    ASSERT_TRUE(view.setPictureData(jpeg));
    view.clear();
    EXPECT_TRUE(view.isEmpty());
}

TEST_F(PictureViewTest, SaveWritesTheJpegAndRefusesAnEmptyView)
{
    const QString target = dir.filePath("out.jpg");
    EXPECT_FALSE(view.saveJpeg(target));
    EXPECT_FALSE(QFile::exists(target));

    ASSERT_TRUE(view.loadFile(writeImage(dir, "a.png", sample(64, 48), "png")));
    ASSERT_TRUE(view.saveJpeg(target));
    const QByteArray written = readFile(target);
    EXPECT_EQ(written, view.pictureData());
    EXPECT_EQ(QImage::fromData(written, "jpeg").size(), QSize(64, 48));

    EXPECT_FALSE(view.saveJpeg(dir.filePath("no/such/folder/x.jpg")));
}

TEST_F(PictureViewTest, TransparentPartsBecomeWhite)
{
    QImage clear(10, 10, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    const QImage back = QImage::fromData(encodeJpeg(clear), "jpeg");
    ASSERT_FALSE(back.isNull());
    EXPECT_GT(qGray(back.pixel(5, 5)), 240);
}

TEST_F(PictureViewTest, FitWholeScalesIntoTheViewKeepingProportions)
{
    view.resize(120, 120);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(view.setPictureData(encodeJpeg(sample(400, 200))));
    EXPECT_EQ(view.shownSize(), QSize(400, 200));

    view.setFitWhole(true);
    const QSize room = view.viewport()->size();
    const QSize shown = view.shownSize();
    EXPECT_TRUE(shown.width() == room.width() || shown.height() == room.height());
    EXPECT_LE(shown.width(), room.width());
    EXPECT_LE(shown.height(), room.height());
    EXPECT_NEAR(double(shown.width()) / shown.height(), 2.0, 0.05);

    view.setFitWhole(false);
    EXPECT_EQ(view.shownSize(), QSize(400, 200));
}

TEST_F(PictureViewTest, ClickOnThePictureIsReported)
{
    view.resize(120, 120);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(view.setPictureData(encodeJpeg(sample(50, 50))));
    QSignalSpy clicked(&view, &PictureView::clicked);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.viewport()->rect().center());
    EXPECT_EQ(clicked.count(), 1);
}
