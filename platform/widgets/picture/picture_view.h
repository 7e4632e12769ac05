#pragma once
// A picture control: shows one picture and holds its bytes as JPEG, so a form
// can store them as a blob and load them back. It shows the picture at its own
// size (scrolling when larger) or, with fitWhole, scaled to fit the view with
// its proportions kept.
#include <QByteArray>
#include <QImage>
#include <QScrollArea>

class QLabel;

namespace tovix::widgets {

// JPEG bytes of an image; empty when it cannot be encoded.
QByteArray encodeJpeg(const QImage &image, int quality = 90);
// True when bytes begin with the JPEG start-of-image marker.
bool isJpeg(const QByteArray &bytes);

class PictureView : public QScrollArea {
    Q_OBJECT
public:
    explicit PictureView(QWidget *parent = nullptr);

    // Loads a picture file in any format Qt reads; stored as JPEG (a JPEG file
    // keeps its own bytes). False, with the view unchanged, when the file
    // cannot be read or is no picture.
    bool loadFile(const QString &path);
    // Shows stored bytes (a blob); empty bytes clear the view. False, with the
    // view cleared, when they are no picture.
    bool setPictureData(const QByteArray &bytes);
    void clear();

    bool isEmpty() const { return image_.isNull(); }
    // The picture's JPEG bytes; empty when the view is empty.
    const QByteArray &pictureData() const { return data_; }
    const QImage &image() const { return image_; }

    // Writes the picture as a JPEG file; false when empty or not written.
    bool saveJpeg(const QString &path) const;

    void setFitWhole(bool on);
    bool fitWhole() const { return fitWhole_; }
    // The size the picture is drawn at.
    QSize shownSize() const;

signals:
    // The user clicked the picture.
    void clicked();
    // The picture was loaded, set or cleared.
    void pictureChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setPicture(const QImage &image, const QByteArray &data);
    void relayout();

    QLabel *label_;
    QImage image_;
    QByteArray data_;
    bool fitWhole_ = false;
};

} // namespace tovix::widgets
