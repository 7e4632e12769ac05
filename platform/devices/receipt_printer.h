#pragma once
// The receipt through a printer driver, and its previews. The page is as wide
// as the paper and as long as the receipt, with 0.5 mm margins; the text is
// set in a monospaced Chinese font on a grid of columns, a double-byte
// character taking two columns as on a receipt printer.
//
// Two layouts, which ask for their texts by name through a ReportValues
// function (names compared without regard to case by the caller):
// - RawPreview: the whole receipt ("file") as one block;
// - Driver: the title ("d_name") centred above the body ("file").
#include "platform/os/printer.h"

#include <QString>
#include <QStringList>

#include <functional>

class QFont;
class QPainter;
class QPaintDevice;
class QPrinter;
class QRectF;
class QWidget;

namespace tovix::devices {

enum class ReceiptLayout { RawPreview, Driver };

using ReportValues = std::function<QString(const QString &name)>;

struct ReceiptPage {
    int widthMm = 58;
    int titleFontSize = 12;
    int bodyFontSize = 10;
    QString caption;   // the preview window's title
};

inline constexpr double kReceiptMarginMm = 0.5;
// The receipt font: monospaced, its Latin glyphs half as wide as its Chinese
// ones, as a receipt printer's; the others are taken in this order when it is
// missing.
inline constexpr const char *kReceiptFontFamily = "Noto Sans Mono CJK SC";
inline constexpr const char *kReceiptFallbackFamilies[] = {"WenQuanYi Micro Hei Mono", "monospace"};

// The receipt font at a size in points (10 when not positive).
QFont receiptFont(int pointSize);

// The text's lines: split at CR LF, CR or LF; a final line break ends the
// last line and opens no new one.
QStringList receiptLines(const QString &text);

// The page height in millimetres that holds the receipt, margins included.
double receiptHeightMm(ReceiptLayout layout, const ReceiptPage &page, const ReportValues &values,
                       QPaintDevice *device);

// Draws the receipt into area (device coordinates of the painter).
void paintReceipt(QPainter &painter, const QRectF &area, ReceiptLayout layout,
                  const ReceiptPage &page, const ReportValues &values);

// Sets the printer's page to the receipt's size and prints it; false when
// the printer cannot be printed on.
bool printReceipt(QPrinter &printer, ReceiptLayout layout, const ReceiptPage &page,
                  const ReportValues &values);

class ReceiptRenderer {
public:
    virtual ~ReceiptRenderer() = default;
    // To the printer; the failure when there is none or it did not take the receipt.
    virtual os::PrintResult print(ReceiptLayout layout, const ReceiptPage &page, const ReportValues &values) = 0;
    // A modal preview dialog, from which the user may also print.
    virtual void preview(ReceiptLayout layout, const ReceiptPage &page, const ReportValues &values) = 0;
};

class QtReceiptRenderer : public ReceiptRenderer {
public:
    explicit QtReceiptRenderer(QWidget *dialogParent = nullptr) : parent_(dialogParent) {}
    // Through the printers of platform/os.
    os::PrintResult print(ReceiptLayout layout, const ReceiptPage &page, const ReportValues &values) override;
    void preview(ReceiptLayout layout, const ReceiptPage &page, const ReportValues &values) override;

private:
    QWidget *parent_;
};

// Test fake: records each output with the texts the layout asked for.
class RecordingReceiptRenderer : public ReceiptRenderer {
public:
    struct Output {
        ReceiptLayout layout;
        ReceiptPage page;
        bool preview;
        QString title;   // "d_name" (Driver only)
        QString body;    // "file"
    };
    os::PrintResult print(ReceiptLayout layout, const ReceiptPage &page, const ReportValues &values) override;
    void preview(ReceiptLayout layout, const ReceiptPage &page, const ReportValues &values) override;

    QList<Output> outputs;
    QString printFailure; // set: print fails with it (the receipt is still recorded)

private:
    void record(ReceiptLayout layout, const ReceiptPage &page, const ReportValues &values, bool preview);
};

} // namespace tovix::devices
