#include "tools/tovix-demo-data/demo_pictures.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace tovix::demo {

namespace {

constexpr int kSize = 240;

QByteArray jpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

} // namespace

QByteArray itemPicture(int n)
{
    static const QColor colours[] = {QColor(0xd3, 0x2f, 0x2f), QColor(0x19, 0x76, 0xd2), QColor(0x38, 0x8e, 0x3c),
                                     QColor(0xf5, 0x7c, 0x00), QColor(0x7b, 0x1f, 0xa2), QColor(0x00, 0x83, 0x8f),
                                     QColor(0xc2, 0x18, 0x5b), QColor(0x5d, 0x40, 0x37)};
    const QColor colour = colours[size_t(n) % std::size(colours)];
    QImage image(kSize, kSize, QImage::Format_RGB32);
    image.fill(QColor(0xf4, 0xf4, 0xf0));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Shadow, pack, label band and a round seal.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(QRectF(55, 196, 130, 22));
    p.setBrush(colour);
    if (n % 2 == 0) {
        QPainterPath bottle;
        bottle.addRoundedRect(QRectF(100, 22, 40, 34), 6, 6);
        bottle.addRoundedRect(QRectF(70, 50, 100, 158), 24, 24);
        p.drawPath(bottle.simplified());
    } else {
        p.drawRoundedRect(QRectF(58, 40, 124, 166), 10, 10);
    }
    p.setBrush(QColor(255, 255, 255, 225));
    p.drawRect(QRectF(70, 104, 100, 48));
    p.setBrush(colour.lighter(150));
    p.drawEllipse(QRectF(104, 112, 32, 32));
    p.end();
    return jpeg(image);
}

QByteArray placeholderPicture()
{
    QImage image(kSize, kSize, QImage::Format_RGB32);
    image.fill(QColor(0xee, 0xee, 0xee));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xaa, 0xaa, 0xaa), 6));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(50, 60, 140, 120), 10, 10);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xbb, 0xbb, 0xbb));
    p.drawEllipse(QRectF(140, 78, 28, 28));
    QPainterPath hills;
    hills.moveTo(56, 174);
    hills.lineTo(100, 116);
    hills.lineTo(130, 150);
    hills.lineTo(150, 130);
    hills.lineTo(184, 174);
    hills.closeSubpath();
    p.drawPath(hills);
    p.end();
    return jpeg(image);
}

} // namespace tovix::demo
