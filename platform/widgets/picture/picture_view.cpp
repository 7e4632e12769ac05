#include "platform/widgets/picture/picture_view.h"

#include <QBuffer>
#include <QEvent>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>

namespace tovix::widgets {

QByteArray encodeJpeg(const QImage &image, int quality)
{
    if (image.isNull())
        return {};
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    // JPEG has no alpha: transparent parts become white, not black.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter p(&flat);
        p.drawImage(0, 0, image);
    }
    if (!writer.write(flat))
        return {};
    return out;
}

bool isJpeg(const QByteArray &bytes)
{
    return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF
        && static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF;
}

PictureView::PictureView(QWidget *parent) : QScrollArea(parent), label_(new QLabel)
{
    label_->setAlignment(Qt::AlignCenter);
    label_->installEventFilter(this);
    setWidget(label_);
    setAlignment(Qt::AlignCenter);
    setWidgetResizable(false);
    viewport()->installEventFilter(this);
}

namespace {
QImage decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    return reader.read();
}
} // namespace

bool PictureView::loadFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    const QImage image = decode(bytes);
    if (image.isNull())
        return false;
    const QByteArray jpeg = isJpeg(bytes) ? bytes : encodeJpeg(image);
    if (jpeg.isEmpty())
        return false;
    setPicture(image, jpeg);
    return true;
}

bool PictureView::setPictureData(const QByteArray &bytes)
{
    if (bytes.isEmpty()) {
        clear();
        return true;
    }
    const QImage image = decode(bytes);
    if (image.isNull()) {
        clear();
        return false;
    }
    setPicture(image, isJpeg(bytes) ? bytes : encodeJpeg(image));
    return true;
}

void PictureView::clear() { setPicture(QImage(), QByteArray()); }

bool PictureView::saveJpeg(const QString &path) const
{
    if (data_.isEmpty())
        return false;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(data_) != data_.size())
        return false;
    return f.commit();
}

void PictureView::setFitWhole(bool on)
{
    if (fitWhole_ == on)
        return;
    fitWhole_ = on;
    setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    relayout();
}

QSize PictureView::shownSize() const
{
    if (image_.isNull())
        return {};
    if (!fitWhole_)
        return image_.size();
    return image_.size().scaled(viewport()->size(), Qt::KeepAspectRatio);
}

void PictureView::setPicture(const QImage &image, const QByteArray &data)
{
    image_ = image;
    data_ = data;
    relayout();
    emit pictureChanged();
}

void PictureView::relayout()
{
    if (image_.isNull()) {
        label_->clear();
        label_->resize(viewport()->size());
        return;
    }
    const QSize size = shownSize();
    if (size == image_.size())
        label_->setPixmap(QPixmap::fromImage(image_));
    else
        label_->setPixmap(QPixmap::fromImage(image_.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    label_->resize(fitWhole_ ? viewport()->size() : size.expandedTo(viewport()->size()));
}

void PictureView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    relayout();
}

bool PictureView::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == label_ || watched == viewport()) && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        emit clicked();
        return true;
    }
    return QScrollArea::eventFilter(watched, event);
}

} // namespace tovix::widgets
