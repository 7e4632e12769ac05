/*
 * Builds a one-sheet .xlsx package in memory and writes it out in one step. sheetXml writes the
 * worksheet and, as it goes, registers each cell's style with a Styles object, so styles.xml can
 * only be produced after the worksheet. writeXlsx then zips the fixed content types, the two
 * relationship parts, the workbook, the styles and the worksheet into a QBuffer through QuaZip and
 * hands the bytes to a QSaveFile. The workbook's r:id rId1 reaches the worksheet only because the
 * worksheet is the first entry of the workbook's relationships.
 */
#include "platform/workbook/workbook_writer.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QBuffer>
#include <QMap>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <cmath>
#include <utility>

namespace tovix::workbook {

namespace {

constexpr const char *kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char *kRelations = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char *kPackageRelations = "http://schemas.openxmlformats.org/package/2006/relationships";

// "A", "B", ..., "Z", "AA", ...
QString columnName(int column)
{
    QString name;
    // Bijective base 26 over the 1-based column: column 25 gives Z; column 26 gives c=27, letter
    // A, then c=1, letter A, so AA; column 27 gives AB.
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

// Row and column count from 0: cellName(0, 0) is A1.
QString cellName(int row, int column) { return columnName(column) + QString::number(row + 1); }

// XML 1.0 takes no control characters but tab and line breaks.
QString xmlText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar ch : text)
        if (ch.unicode() >= 0x20 || ch == u'\t' || ch == u'\n' || ch == u'\r')
            out += ch;
    return out;
}

// The cell styles: one per number format and weight, after the default.
class Styles {
public:
    // Gives a cell's s index: 0, the default style, for a blank cell that is not bold; otherwise
    // the position in cellXfs of its (format, bold) pair, numbered from 1 in the order pairs are
    // first met, so equal pairs share one id.
    int of(const OutCell &cell)
    {
        if (cell.kind == OutCell::Kind::Blank && !cell.bold)
            return 0;
        // A text cell's own format field is ignored: every text cell is keyed by the text format
        // "@".
        const QString format = cell.kind == OutCell::Kind::Text ? QStringLiteral("@") : cell.format;
        const auto key = std::make_pair(format, cell.bold);
        auto it = index_.find(key);
        if (it != index_.end())
            return it.value();
        const int id = int(styles_.size()) + 1;
        styles_.push_back(key);
        index_.insert(key, id);
        return id;
    }

    QByteArray xml() const
    {
        // Ids follow the map's key order, not the order styles were met; xf() below looks each one
        // up by its code, so the two agree. Empty (General) and "@" need no custom entry.
        QMap<QString, int> formats; // custom number formats from 164
        for (const auto &[format, bold] : styles_)
            if (!format.isEmpty() && format != QLatin1String("@") && !formats.contains(format))
                formats.insert(format, 164 + int(formats.size()));
        QByteArray out;
        QXmlStreamWriter w(&out);
        w.writeStartDocument(QStringLiteral("1.0"), true);
        w.writeStartElement(QStringLiteral("styleSheet"));
        w.writeDefaultNamespace(QLatin1String(kMain));
        if (!formats.isEmpty()) {
            w.writeStartElement(QStringLiteral("numFmts"));
            w.writeAttribute(QStringLiteral("count"), QString::number(formats.size()));
            for (auto it = formats.cbegin(); it != formats.cend(); ++it) {
                w.writeEmptyElement(QStringLiteral("numFmt"));
                w.writeAttribute(QStringLiteral("numFmtId"), QString::number(it.value()));
                w.writeAttribute(QStringLiteral("formatCode"), it.key());
            }
            w.writeEndElement();
        }
        // Two fonts, differing only in bold: fontId 0 is regular and 1 is bold, which xf() below
        // relies on.
        w.writeStartElement(QStringLiteral("fonts"));
        w.writeAttribute(QStringLiteral("count"), QStringLiteral("2"));
        for (bool bold : {false, true}) {
            w.writeStartElement(QStringLiteral("font"));
            if (bold)
                w.writeEmptyElement(QStringLiteral("b"));
            w.writeEmptyElement(QStringLiteral("sz"));
            w.writeAttribute(QStringLiteral("val"), QStringLiteral("11"));
            w.writeEmptyElement(QStringLiteral("name"));
            w.writeAttribute(QStringLiteral("val"), QStringLiteral("宋体"));
            w.writeEmptyElement(QStringLiteral("charset"));
            w.writeAttribute(QStringLiteral("val"), QStringLiteral("134"));
            w.writeEndElement();
        }
        w.writeEndElement();
        w.writeStartElement(QStringLiteral("fills"));
        w.writeAttribute(QStringLiteral("count"), QStringLiteral("2"));
        for (const char *pattern : {"none", "gray125"}) {
            w.writeStartElement(QStringLiteral("fill"));
            w.writeEmptyElement(QStringLiteral("patternFill"));
            w.writeAttribute(QStringLiteral("patternType"), QLatin1String(pattern));
            w.writeEndElement();
        }
        w.writeEndElement();
        w.writeStartElement(QStringLiteral("borders"));
        w.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
        w.writeEmptyElement(QStringLiteral("border"));
        w.writeEndElement();
        // One base cell style, which every entry in cellXfs points to through xfId 0.
        w.writeStartElement(QStringLiteral("cellStyleXfs"));
        w.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
        w.writeEmptyElement(QStringLiteral("xf"));
        w.writeAttribute(QStringLiteral("numFmtId"), QStringLiteral("0"));
        w.writeAttribute(QStringLiteral("fontId"), QStringLiteral("0"));
        w.writeAttribute(QStringLiteral("fillId"), QStringLiteral("0"));
        w.writeAttribute(QStringLiteral("borderId"), QStringLiteral("0"));
        w.writeEndElement();
        w.writeStartElement(QStringLiteral("cellXfs"));
        // One more than the registered styles, for the default at index 0 that precedes them.
        w.writeAttribute(QStringLiteral("count"), QString::number(styles_.size() + 1));
        auto xf = [&](int numFmt, bool bold) {
            w.writeEmptyElement(QStringLiteral("xf"));
            w.writeAttribute(QStringLiteral("numFmtId"), QString::number(numFmt));
            w.writeAttribute(QStringLiteral("fontId"), bold ? QStringLiteral("1") : QStringLiteral("0"));
            w.writeAttribute(QStringLiteral("fillId"), QStringLiteral("0"));
            w.writeAttribute(QStringLiteral("borderId"), QStringLiteral("0"));
            w.writeAttribute(QStringLiteral("xfId"), QStringLiteral("0"));
            if (numFmt != 0)
                w.writeAttribute(QStringLiteral("applyNumberFormat"), QStringLiteral("1"));
            if (bold)
                w.writeAttribute(QStringLiteral("applyFont"), QStringLiteral("1"));
        };
        // Written first so index 0 is the default and each later entry lands at the id of()
        // returned for it: an empty format maps to numFmtId 0, "@" to 49, any other to its id from
        // 164.
        xf(0, false);
        for (const auto &[format, bold] : styles_)
            xf(format.isEmpty() ? 0 : format == QLatin1String("@") ? 49 : formats.value(format), bold);
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndDocument();
        return out;
    }

private:
    std::vector<std::pair<QString, bool>> styles_;
    QMap<std::pair<QString, bool>, int> index_;
};

// Writes the worksheet part and registers every cell's style with styles, which must be the same
// object whose xml() is written afterwards. The children go in the order cols, sheetData,
// mergeCells.
QByteArray sheetXml(const OutSheet &sheet, Styles &styles)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("worksheet"));
    w.writeDefaultNamespace(QLatin1String(kMain));
    // A cols element is written only when some width is positive; each positive width becomes its
    // own one-column range, e.g. columnWidths {0, 12.5} gives one col with min and max 2 and width
    // 12.50.
    bool widths = false;
    for (double width : sheet.columnWidths)
        widths = widths || width > 0;
    if (widths) {
        w.writeStartElement(QStringLiteral("cols"));
        for (size_t c = 0; c < sheet.columnWidths.size(); ++c) {
            if (sheet.columnWidths[c] <= 0)
                continue;
            w.writeEmptyElement(QStringLiteral("col"));
            w.writeAttribute(QStringLiteral("min"), QString::number(c + 1));
            w.writeAttribute(QStringLiteral("max"), QString::number(c + 1));
            w.writeAttribute(QStringLiteral("width"), QString::number(sheet.columnWidths[c], 'f', 2));
            w.writeAttribute(QStringLiteral("customWidth"), QStringLiteral("1"));
        }
        w.writeEndElement();
    }
    w.writeStartElement(QStringLiteral("sheetData"));
    // Every row gets a row element with its 1-based number, even one with no cells, so rows[2] is
    // always row 3.
    for (size_t r = 0; r < sheet.rows.size(); ++r) {
        w.writeStartElement(QStringLiteral("row"));
        w.writeAttribute(QStringLiteral("r"), QString::number(r + 1));
        const auto &row = sheet.rows[r];
        for (size_t c = 0; c < row.size(); ++c) {
            const OutCell &cell = row[c];
            const int style = styles.of(cell);
            // A blank cell is written only when it carries a style (a bold blank), as an empty c
            // holding just its s attribute.
            if (cell.kind == OutCell::Kind::Blank && style == 0)
                continue;
            w.writeStartElement(QStringLiteral("c"));
            w.writeAttribute(QStringLiteral("r"), cellName(int(r), int(c)));
            if (style != 0)
                w.writeAttribute(QStringLiteral("s"), QString::number(style));
            switch (cell.kind) {
            case OutCell::Kind::Text: {
                w.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
                w.writeStartElement(QStringLiteral("is"));
                w.writeStartElement(QStringLiteral("t"));
                const QString text = xmlText(cell.text);
                // Leading or trailing whitespace needs xml:space preserve to survive reading; the
                // check runs on the text after control characters are dropped.
                if (text != text.trimmed())
                    w.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
                w.writeCharacters(text);
                w.writeEndElement();
                w.writeEndElement();
                break;
            }
            case OutCell::Kind::Number:
                // A NaN or infinite number leaves the c element without a value; 17 significant
                // digits read back as the same double.
                if (std::isfinite(cell.number))
                    w.writeTextElement(QStringLiteral("v"), QString::number(cell.number, 'g', 17));
                break;
            case OutCell::Kind::Date:
                // A date is stored as its day serial, and only its number format makes it show as
                // a date; an invalid date leaves the cell without a value.
                if (cell.date.isValid())
                    w.writeTextElement(QStringLiteral("v"), QString::number(excelSerial(cell.date), 'g', 17));
                break;
            case OutCell::Kind::Blank:
                break;
            }
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    if (!sheet.merged.empty()) {
        w.writeStartElement(QStringLiteral("mergeCells"));
        w.writeAttribute(QStringLiteral("count"), QString::number(sheet.merged.size()));
        // Each range becomes a ref from its first to its last cell, such as A1:C2, written as
        // given.
        for (const OutRange &m : sheet.merged) {
            w.writeEmptyElement(QStringLiteral("mergeCell"));
            w.writeAttribute(QStringLiteral("ref"), cellName(m.firstRow, m.firstColumn) + u':' +
                                                        cellName(m.lastRow, m.lastColumn));
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// The workbook part lists the one sheet, tied by r:id rId1 to the first relationship of
// xl/_rels/workbook.xml.rels.
QByteArray workbookXml(const QString &name)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("workbook"));
    w.writeDefaultNamespace(QLatin1String(kMain));
    w.writeNamespace(QLatin1String(kRelations), QStringLiteral("r"));
    w.writeStartElement(QStringLiteral("sheets"));
    w.writeEmptyElement(QStringLiteral("sheet"));
    // A tab's name: at most 31 characters, none of []:*?/\ .
    QString tab = name;
    // Each forbidden character becomes a space, control characters are dropped and the result is
    // trimmed before being cut, so a name of only forbidden characters or spaces falls back to
    // Sheet1.
    for (QChar bad : QStringLiteral("[]:*?/\\"))
        tab.replace(bad, u' ');
    tab = xmlText(tab).trimmed().left(31);
    w.writeAttribute(QStringLiteral("name"), tab.isEmpty() ? QStringLiteral("Sheet1") : tab);
    w.writeAttribute(QStringLiteral("sheetId"), QStringLiteral("1"));
    w.writeAttribute(QLatin1String(kRelations), QStringLiteral("id"), QStringLiteral("rId1"));
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// Ids are rId1, rId2, ... in the order of targets, which is how the workbook's rId1 reaches the
// worksheet.
QByteArray relationsXml(const std::vector<std::pair<QString, QString>> &targets)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("Relationships"));
    w.writeDefaultNamespace(QLatin1String(kPackageRelations));
    int id = 0;
    for (const auto &[type, target] : targets) {
        w.writeEmptyElement(QStringLiteral("Relationship"));
        w.writeAttribute(QStringLiteral("Id"), QStringLiteral("rId") + QString::number(++id));
        w.writeAttribute(QStringLiteral("Type"), type);
        w.writeAttribute(QStringLiteral("Target"), target);
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// Names a content type for each of the three workbook parts; relationship parts are covered by the
// rels extension default.
const QByteArray kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/xl/workbook.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
    "<Override PartName=\"/xl/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
    "</Types>";

} // namespace

// Whole days since 1899-12-30 plus the time of day as a fraction: noon adds 0.5. The date and time
// are taken as the QDateTime holds them, with no time-zone conversion.
double excelSerial(const QDateTime &at)
{
    static const QDate epoch(1899, 12, 30);
    const double days = double(epoch.daysTo(at.date()));
    return days + at.time().msecsSinceStartOfDay() / 86400000.0;
}

QString writeXlsx(const QString &path, const OutSheet &sheet)
{
    // The worksheet is built before styles.xml, since sheetXml is what fills styles.
    Styles styles;
    const QByteArray worksheet = sheetXml(sheet, styles);
    const QString office = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");
    const std::vector<std::pair<QString, QByteArray>> parts = {
        {QStringLiteral("[Content_Types].xml"), kContentTypes},
        {QStringLiteral("_rels/.rels"), relationsXml({{office + QStringLiteral("officeDocument"), QStringLiteral("xl/workbook.xml")}})},
        {QStringLiteral("xl/workbook.xml"), workbookXml(sheet.name)},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         relationsXml({{office + QStringLiteral("worksheet"), QStringLiteral("worksheets/sheet1.xml")},
                       {office + QStringLiteral("styles"), QStringLiteral("styles.xml")}})},
        {QStringLiteral("xl/styles.xml"), styles.xml()},
        {QStringLiteral("xl/worksheets/sheet1.xml"), worksheet},
    };
    QBuffer buffer;
    {
        QuaZip zip(&buffer);
        if (!zip.open(QuaZip::mdCreate))
            return QStringLiteral("无法生成工作簿 (%1)").arg(zip.getZipError());
        for (const auto &[name, bytes] : parts) {
            QuaZipFile part(&zip);
            // A short write fails the same as a failed open; the error code reported is the
            // part's.
            if (!part.open(QIODevice::WriteOnly, QuaZipNewInfo(name)) || part.write(bytes) != bytes.size()) {
                zip.close();
                return QStringLiteral("无法生成工作簿 %1 (%2)").arg(name).arg(part.getZipError());
            }
            part.close();
            // Closing a part can fail on its own, so its error is checked after close.
            if (part.getZipError() != 0)
                return QStringLiteral("无法生成工作簿 %1 (%2)").arg(name).arg(part.getZipError());
        }
        zip.close();
        // Closing writes the zip's central directory; only then does the buffer hold a whole
        // archive.
        if (zip.getZipError() != 0)
            return QStringLiteral("无法生成工作簿 (%1)").arg(zip.getZipError());
    }
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed write
    // leaves any earlier file in place; the returned text is empty on success.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(buffer.data()) != buffer.data().size() || !file.commit())
        return file.errorString();
    return {};
}

} // namespace tovix::workbook
