/*
 * Tests receipt line splitting, column placement, the two layouts, the PDF page size, printing
 * through the platform/os printers and the modal preview. TextRecorder is a paint device whose
 * engine records each text item with its position after the painter's transform, so paintReceipt
 * can be checked without a screen. linesOf groups those records by baseline into lines, and
 * columnOf gives one receipt column's width on that device. The PDF tests read the first MediaBox
 * back out of the written file.
 */
#include "platform/devices/receipt_printer.h"
#include "tests/support/qt_printers.h"

#include <QApplication>
#include <QFile>
#include <QMap>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextItem>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

using namespace tovix::devices;

TEST(ReceiptPrinter, LinesSplitAtEveryKindOfBreak)
{
    struct Case { const char *text; QStringList lines; };
    const Case cases[] = {
        {"a\r\nb", {"a", "b"}},
        {"a\rb\nc", {"a", "b", "c"}},
        {"a\r\n", {"a"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"", {}},
    };
    // A final break opens no empty line, but a blank line between two breaks is kept, and empty
    // text gives no lines at all.
    for (const Case &c : cases)
        EXPECT_EQ(receiptLines(c.text), c.lines) << c.text;
}

namespace {

// A paint device that records the texts drawn on it and where.
class TextRecorder : public QPaintDevice {
public:
    struct Drawn {
        QString text;
        QPointF at;
    };
    QList<Drawn> drawn;

    QPaintEngine *paintEngine() const override { return &engine_; }

protected:
    // 400 by 2000 pixels at 96 dpi; the millimetre sizes agree, since 400 / 96 × 25.4 ≈ 106 and
    // 2000 / 96 × 25.4 ≈ 529.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return 400;
        case PdmHeight: return 2000;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmWidthMM: return 106;
        case PdmHeightMM: return 529;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(TextRecorder *device) : device_(device) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            // Mapping through the painter's transform gives device coordinates, so the tests can
            // compare x with multiples of a column.
            device_->drawn.append({item.text(), painter()->transform().map(p)});
        }
        Type type() const override { return User; }

    private:
        TextRecorder *device_;
    };
    // mutable because paintEngine() is const yet must hand out a non-const engine.
    mutable Engine engine_{this};
};

ReportValues valuesOf(const QString &title, const QString &file, QStringList *asked = nullptr)
{
    // Copies the asked pointer and appends every requested name in order. Names are compared
    // exactly, and any other name gives an empty string.
    return [=](const QString &name) {
        if (asked)
            asked->append(name);
        return name == "d_name" ? title : name == "file" ? file : QString();
    };
}

// The drawn texts joined into lines (by baseline, left to right).
QStringList linesOf(const QList<TextRecorder::Drawn> &drawn)
{
    // QMap keeps keys sorted, so lines come top to bottom and pieces left to right; pieces at the
    // same point are concatenated.
    QMap<double, QMap<double, QString>> byLine;
    for (const auto &d : drawn)
        byLine[d.at.y()][d.at.x()] += d.text;
    QStringList lines;
    for (const auto &line : byLine)
        lines.append(QStringList(line.values()).join(QString()));
    return lines;
}

double columnOf(const QFont &font, QPaintDevice *device)
{
    // The advance of '0' is one column, since the receipt font's Latin glyphs are half as wide as
    // its Chinese ones.
    return QFontMetricsF(font, device).horizontalAdvance('0');
}

} // namespace

TEST(ReceiptPrinter, ADoubleByteCharacterTakesTwoColumns)
{
    TextRecorder device;
    QPainter painter(&device);
    paintReceipt(painter, QRectF(0, 0, 400, 2000), ReceiptLayout::RawPreview, {},
                 valuesOf("", "可乐  3.50\r\nab    3.50\r\n"));
    painter.end();
    const double column = columnOf(receiptFont(10), &device);
    // Each double-byte character is drawn on its own at its column. 可 fills columns 0–1 and 乐
    // fills 2–3, so the single-width rest starts at column 4. A line of single-width text is a
    // single item.
    ASSERT_EQ(device.drawn.size(), 4);
    struct Item { const char *text; int column; };
    const Item items[] = {{"可", 0}, {"乐", 2}, {"  3.50", 4}, {"ab    3.50", 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(device.drawn[i].text, items[i].text);
        EXPECT_NEAR(device.drawn[i].at.x(), items[i].column * column, 0.01) << items[i].text;
    }
}

TEST(ReceiptPrinter, DriverLayoutCentresTheTitleAboveTheBody)
{
    TextRecorder device;
    QPainter painter(&device);
    const QString body = "单号:10100000001\r\n品名        金额\r\n可乐            3.50\r\n";
    paintReceipt(painter, QRectF(0, 0, 400, 2000), ReceiptLayout::Driver, {}, valuesOf("岚拓超市", body));
    painter.end();
    EXPECT_EQ(linesOf(device.drawn),
              (QStringList{"岚拓超市", "单号:10100000001", "品名        金额", "可乐            3.50"}));
    // Four Chinese characters take 8 columns at 12 points; centred in 400 pixels, the title starts
    // at (400 − 8 × column) / 2.
    const double titleWidth = 8 * columnOf(receiptFont(12), &device);
    EXPECT_NEAR(device.drawn[0].at.x(), (400 - titleWidth) / 2, 0.01);
}

TEST(ReceiptPrinter, RawPreviewShowsTheWholeTextWithoutTitle)
{
    TextRecorder device;
    QPainter painter(&device);
    QStringList asked;
    paintReceipt(painter, QRectF(0, 0, 400, 2000), ReceiptLayout::RawPreview, {},
                 valuesOf("unused", "line 1\rline 2", &asked));
    painter.end();
    // RawPreview asks only for "file", never for the title.
    EXPECT_EQ(asked, QStringList{"file"});
    EXPECT_EQ(linesOf(device.drawn), (QStringList{"line 1", "line 2"}));
}

namespace {

// The page size of the first page of a PDF file, in points.
QSizeF pdfPageSize(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray pdf = f.readAll();
    // fromLatin1 maps each byte to one character, so binary parts of the PDF cannot break the
    // match; only the first MediaBox is read.
    static const QRegularExpression box(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])");
    const QRegularExpressionMatch m = box.match(QString::fromLatin1(pdf));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

QString bodyOf(int lines)
{
    QString body;
    for (int i = 1; i <= lines; ++i)
        body += QString("可乐 %1    3.50\r\n").arg(i);
    return body;
}

} // namespace

TEST(ReceiptPrinter, PrintsOnAPageAsWideAsThePaperAndAsLongAsTheReceipt)
{
    QTemporaryDir dir;
    QSizeF sizes[2];
    // Two receipts, 35 lines apart in length, to measure how the height grows.
    const int lineCounts[2] = {5, 40};
    for (int i = 0; i < 2; ++i) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString file = dir.filePath(QString("r%1.pdf").arg(i));
        printer.setOutputFileName(file);
        ReceiptPage page;
        page.widthMm = 58;
        ASSERT_TRUE(printReceipt(printer, ReceiptLayout::Driver, page, valuesOf("岚拓超市", bodyOf(lineCounts[i]))));
        sizes[i] = pdfPageSize(file);
        // 58 mm is 58 / 25.4 × 72 ≈ 164.4 points.
        EXPECT_NEAR(sizes[i].width(), 58 / 25.4 * 72, 0.5);
        // Measured on the same printer device, so the expected height uses the same metrics as the
        // print.
        const double expectedMm = receiptHeightMm(ReceiptLayout::Driver, page,
                                                  valuesOf("岚拓超市", bodyOf(lineCounts[i])), &printer);
        EXPECT_NEAR(sizes[i].height(), expectedMm / 25.4 * 72, 1.0);
    }
    // 35 more lines of a 10-point font: about 35 line heights longer.
    const double lineSpacingPt = QFontMetricsF(receiptFont(10)).lineSpacing() * 72
        / QFontMetricsF(receiptFont(10)).fontDpi();
    // The line spacing is converted from pixels at the font's dpi to points. The tolerance is half
    // a point per added line.
    EXPECT_NEAR(sizes[1].height() - sizes[0].height(), 35 * lineSpacingPt, 35 * 0.5);
}

// The driver's print goes through the printers of platform/os: it lands on
// the printer in use, and a printer that fails says why.
TEST(ReceiptPrinter, DriverPrintGoesThroughThePrinterInUse)
{
    QTemporaryDir dir;
    // PdfPrinter writes into the temporary folder and lists each file it printed.
    auto pdf = std::make_shared<tovix::os::PdfPrinter>();
    pdf->folder = dir.path();
    // setPrinter is process-wide; old is kept so it can be put back at the end.
    const auto old = tovix::os::setPrinter(pdf);
    QtReceiptRenderer renderer;
    const tovix::os::PrintResult printed = renderer.print(ReceiptLayout::Driver, {}, valuesOf("岚拓超市", bodyOf(3)));
    EXPECT_TRUE(printed.ok()) << printed.failure.toStdString();
    ASSERT_EQ(pdf->printed.size(), 1);
    EXPECT_NEAR(pdfPageSize(pdf->printed[0]).width(), 58 / 25.4 * 72, 0.5);

    // With failure set, print answers that text and prints nothing, so the count stays at 1.
    pdf->failure = tovix::os::printFailedText("POS58");
    const tovix::os::PrintResult failed = renderer.print(ReceiptLayout::Driver, {}, valuesOf("岚拓超市", bodyOf(3)));
    EXPECT_EQ(failed.failure, tovix::os::printFailedText("POS58"));
    EXPECT_EQ(pdf->printed.size(), 1);
    tovix::os::setPrinter(old);
}

TEST(ReceiptPrinter, PreviewShowsTheReceiptInAModalDialog)
{
    QtReceiptRenderer renderer;
    ReceiptPage page;
    page.caption = "小票预览58mm";
    QStringList asked;
    QString seenTitle;
    QTimer closer;
    // preview() blocks in a modal dialog. This timer fires from the dialog's event loop every 20
    // ms until it finds the dialog, then reads its title and closes it.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            seenTitle = w->windowTitle();
            closer.stop();
            w->close();
        }
    });
    closer.start(20);
    renderer.preview(ReceiptLayout::RawPreview, page, valuesOf("", "合计: 12.50\r\n", &asked));
    EXPECT_EQ(seenTitle, "小票预览58mm");
    // Checks only that the body was asked for, not how often.
    EXPECT_TRUE(asked.contains("file"));
}
