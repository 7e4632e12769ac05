/*
 * Lays out and prints a till receipt from report values. The "file" value is split into body
 * lines, and for the Driver layout "d_name" becomes a centred title. Each line is drawn on a fixed
 * grid of columns sized by the width of "0", where a character takes as many columns as its stored
 * length. The page height is computed from the line count, so the paper is as long as the text.
 * QtReceiptRenderer prints through the platform printer or shows a preview;
 * RecordingReceiptRenderer only stores what it was asked for.
 */
#include "platform/devices/receipt_printer.h"

#include "platform/text/stored_length.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>

namespace tovix::devices {

namespace {

constexpr double kMmPerInch = 25.4;

struct Texts {
    QString title;
    QStringList body;
};

Texts textsOf(ReceiptLayout layout, const ReportValues &values)
{
    Texts t;
    // An empty values function gives no title and no body, but contentHeight still reserves one
    // body line.
    if (!values)
        return t;
    if (layout == ReceiptLayout::Driver)
        t.title = values(QStringLiteral("d_name"));
    t.body = receiptLines(values(QStringLiteral("file")));
    return t;
}

// Height in device pixels of the title band (Driver only) and of the body.
double contentHeight(ReceiptLayout layout, const ReceiptPage &page, const Texts &t, QPaintDevice *device)
{
    double h = 0;
    if (layout == ReceiptLayout::Driver)
        h += QFontMetricsF(receiptFont(page.titleFontSize), device).lineSpacing();
    // At least one body line is counted, so an empty receipt still gets a page of non-zero height.
    h += QFontMetricsF(receiptFont(page.bodyFontSize), device).lineSpacing() * qMax<qsizetype>(1, t.body.size());
    return h;
}

// Draws a line on a grid of columns: a character takes as many columns as
// its GBK bytes, so a double-byte character is two columns wide whatever the
// font's own widths. Runs of single-column characters are drawn as one text.
void drawColumns(QPainter &painter, QPointF baseline, const QString &line, double column)
{
    QString run;
    double runX = baseline.x();
    double x = baseline.x();
    auto flush = [&] {
        if (!run.isEmpty())
            painter.drawText(QPointF(runX, baseline.y()), run);
        run.clear();
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
        // A surrogate pair is taken as one character, so it is measured and drawn whole, and i
        // skips its low half.
        const qsizetype n = line.at(i).isHighSurrogate() && i + 1 < line.size() ? 2 : 1;
        const QString ch = line.mid(i, n);
        i += n - 1;
        // A character whose stored length is 0 still advances one column.
        const int columns = qMax(1, text::storedLength(ch));
        if (columns == 1) {
            if (run.isEmpty())
                runX = x;
            run += ch;
        } else {
            flush();
            painter.drawText(QPointF(x, baseline.y()), ch);
        }
        // With a 6-pixel column, "A", then a two-column character, then "B" puts the character at
        // x+6 and "B" at x+18.
        x += columns * column;
    }
    flush();
}

double columnWidth(const QFontMetricsF &fm)
{
    return fm.horizontalAdvance(QLatin1Char('0'));
}

void paintTexts(QPainter &painter, const QRectF &area, ReceiptLayout layout, const ReceiptPage &page,
                const Texts &t)
{
    painter.save();
    painter.setClipRect(area);
    double y = area.top();
    if (layout == ReceiptLayout::Driver) {
        const QFont font = receiptFont(page.titleFontSize);
        const QFontMetricsF fm(font, painter.device());
        painter.setFont(font);
        // Centring uses the title's stored length, not the font's own widths. A 10-column title
        // with 6-pixel columns in a 300-pixel area starts at 120, and a title wider than the area
        // starts at the left edge.
        const double width = text::storedLength(t.title) * columnWidth(fm);
        drawColumns(painter, QPointF(area.left() + qMax(0.0, (area.width() - width) / 2), y + fm.ascent()),
                    t.title, columnWidth(fm));
        y += fm.lineSpacing();
    }
    const QFont font = receiptFont(page.bodyFontSize);
    const QFontMetricsF fm(font, painter.device());
    painter.setFont(font);
    for (const QString &line : t.body) {
        drawColumns(painter, QPointF(area.left(), y + fm.ascent()), line, columnWidth(fm));
        y += fm.lineSpacing();
    }
    painter.restore();
}

// Page size and margins for the texts; the height uses the printer's resolution.
void setUpPage(QPrinter &printer, ReceiptLayout layout, const ReceiptPage &page, const Texts &t)
{
    // Pixels become millimetres through the printer's vertical DPI. For example, 24 lines of 50
    // pixels at 1200 dpi are 25.4 mm, plus one margin at the top and one at the bottom.
    const double heightMm = contentHeight(layout, page, t, &printer) / printer.logicalDpiY() * kMmPerInch
        + 2 * kReceiptMarginMm;
    // A width of 0 or below falls back to 58 mm. ExactMatch keeps the computed height instead of
    // snapping to a standard paper size.
    const QPageSize size(QSizeF(page.widthMm > 0 ? page.widthMm : 58, heightMm), QPageSize::Millimeter,
                         QString(), QPageSize::ExactMatch);
    printer.setPageLayout(QPageLayout(size, QPageLayout::Portrait,
                                      QMarginsF(kReceiptMarginMm, kReceiptMarginMm, kReceiptMarginMm,
                                                kReceiptMarginMm),
                                      QPageLayout::Millimeter));
    printer.setFullPage(false);
    if (!page.caption.isEmpty())
        printer.setDocName(page.caption);
}

bool paintOn(QPrinter &printer, ReceiptLayout layout, const ReceiptPage &page, const Texts &t)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // Painting starts at 0,0 because, with full-page mode off, the painter's origin is already the
    // top left of the printable area inside the margins.
    const QRectF area = printer.pageLayout().paintRectPixels(printer.resolution());
    paintTexts(painter, QRectF(0, 0, area.width(), area.height()), layout, page, t);
    return painter.end();
}

} // namespace

QFont receiptFont(int pointSize)
{
    QStringList families{QString::fromLatin1(kReceiptFontFamily)};
    for (const char *family : kReceiptFallbackFamilies)
        families << QString::fromLatin1(family);
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    // The families are tried in order. A size of 0 or below becomes 10 points.
    font.setPointSize(pointSize > 0 ? pointSize : 10);
    return font;
}

QStringList receiptLines(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    // A trailing line break adds no empty last line: "a\r\nb\r\n" gives two lines, and "" gives
    // none.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

double receiptHeightMm(ReceiptLayout layout, const ReceiptPage &page, const ReportValues &values,
                       QPaintDevice *device)
{
    return contentHeight(layout, page, textsOf(layout, values), device) / device->logicalDpiY() * kMmPerInch
        + 2 * kReceiptMarginMm;
}

void paintReceipt(QPainter &painter, const QRectF &area, ReceiptLayout layout, const ReceiptPage &page,
                  const ReportValues &values)
{
    paintTexts(painter, area, layout, page, textsOf(layout, values));
}

bool printReceipt(QPrinter &printer, ReceiptLayout layout, const ReceiptPage &page, const ReportValues &values)
{
    const Texts t = textsOf(layout, values);
    setUpPage(printer, layout, page, t);
    return paintOn(printer, layout, page, t);
}

os::PrintResult QtReceiptRenderer::print(ReceiptLayout layout, const ReceiptPage &page, const ReportValues &values)
{
    const Texts t = textsOf(layout, values);
    os::PrintJob job;
    job.name = page.caption;
    // The lambdas capture layout, page and t by reference, so they must not outlive this call.
    job.setUp = [&](QPrinter &printer) { setUpPage(printer, layout, page, t); };
    job.paint = [&](QPrinter &printer) { return paintOn(printer, layout, page, t); };
    return os::printer().print(job);
}

void QtReceiptRenderer::preview(ReceiptLayout layout, const ReceiptPage &page, const ReportValues &values)
{
    QPrinter printer(QPrinter::HighResolution);
    const Texts t = textsOf(layout, values);
    setUpPage(printer, layout, page, t);
    QPrintPreviewDialog dialog(&printer, parent_);
    if (!page.caption.isEmpty())
        dialog.setWindowTitle(page.caption);
    // Each repaint of the preview draws the same texts onto the printer that the dialog passes in.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&](QPrinter *target) { paintOn(*target, layout, page, t); });
    dialog.exec();
}

os::PrintResult RecordingReceiptRenderer::print(ReceiptLayout layout, const ReceiptPage &page,
                                                const ReportValues &values)
{
    record(layout, page, values, false);
    // The result comes from printFailure, not from any printing.
    return {printFailure};
}

void RecordingReceiptRenderer::preview(ReceiptLayout layout, const ReceiptPage &page, const ReportValues &values)
{
    record(layout, page, values, true);
}

void RecordingReceiptRenderer::record(ReceiptLayout layout, const ReceiptPage &page, const ReportValues &values,
                                      bool preview)
{
    // This mirrors textsOf but keeps the body as one unsplit text.
    Output o{layout, page, preview, {}, {}};
    if (values) {
        if (layout == ReceiptLayout::Driver)
            o.title = values(QStringLiteral("d_name"));
        o.body = values(QStringLiteral("file"));
    }
    outputs.append(o);
}

} // namespace tovix::devices
