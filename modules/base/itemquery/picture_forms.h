#pragma once
// The picture browser tB001_4 and the printed picture sheet tb001_4p.
#include "platform/basekit/forms/dialog_form.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>
#include <vector>

class QLabel;
class QPagedPaintDevice;
class QPushButton;
class QTableWidget;

namespace tovix::base {

// One item of the browser: its number, name and picture as shown (the
// placeholder's bytes when the stored picture is none).
struct PictureRow {
    QString id;
    QString name;
    QByteArray pict;
};

class tB001_4 : public tovix::basekit::TFrm_Base_Dialog {
    Q_OBJECT
public:
    explicit tB001_4(QWidget *owner = nullptr);

    QLabel *Heading = nullptr;      // "商 品 图 片 浏 览"
    QTableWidget *Grid = nullptr;   // six pictures a row
    QPushButton *btn_print = nullptr; // "预览/打印"

    // Loads the placeholder and the rows of query (number, name, PICT), one
    // page of pageSize rows when pageSize is above 0.
    void InitForm(const QString &query, int pageSize, int pageNo);
    using TFrm_Base_Dialog::InitForm;
    // Opens the sheet of the rows shown.
    void btn_printClick();

    const std::vector<PictureRow> &rows() const { return rows_; }
    static constexpr int kColumns = 6;

private:
    std::vector<PictureRow> rows_;
};

class tb001_4p : public tovix::basekit::TFrm_Base {
    Q_OBJECT
public:
    explicit tb001_4p(QWidget *owner = nullptr);

    // Copies the rows and opens the print preview.
    void init(const std::vector<PictureRow> &rows);
    // Draws the sheet; the number of pages.
    int render(QPagedPaintDevice &device) const;
    // Writes the sheet to a PDF file; false when it cannot be written.
    bool exportPdf(const QString &file) const;

    // Tests and headless runs: what opening the preview does instead of the
    // preview dialog.
    static void setPreviewSeam(std::function<void(tb001_4p &)> seam);

private:
    std::vector<QImage> images_;
};

} // namespace tovix::base
