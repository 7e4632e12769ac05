// .xlsx (Office Open XML) through QuaZip and QXmlStreamReader: the package's
// relationships lead to the workbook, its first sheet, the shared strings and
// the styles (each cell style's number format).
#include "platform/workbook/number_format.h"
#include "platform/workbook/workbook_formats.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QXmlStreamReader>
#include <vector>

namespace tovix::workbook::detail {

namespace {

// One part's read outcome: missing means the zip has no entry by that name, which is not an error
// in itself, and callers decide whether it is fatal; callers use bytes only when error is None.
struct Part {
    WorkbookError error = WorkbookError::None;
    QString detail;
    bool missing = false;
    QByteArray bytes;
};

QString unpackedTooLarge(qint64 limit)
{
    return QStringLiteral("解压后的部件超过 %1 字节").arg(limit);
}

// Where a part's XML goes wrong and how.
QString xmlProblem(const QXmlStreamReader &xml)
{
    // Gives the position from the reader's line and column counters plus one of three kinds of
    // problem; every error other than the first two shares the general text.
    QString what;
    switch (xml.error()) {
    case QXmlStreamReader::PrematureEndOfDocumentError:
        what = QStringLiteral("XML 不完整, 提前结束");
        break;
    case QXmlStreamReader::UnexpectedElementError:
        what = QStringLiteral("出现不应有的元素");
        break;
    default:
        what = QStringLiteral("XML 格式不正确");
        break;
    }
    return QStringLiteral("第 %1 行第 %2 列, %3").arg(xml.lineNumber()).arg(xml.columnNumber()).arg(what);
}

// Reads the package's parts within one budget of unpacked bytes.
class Package {
public:
    Package(const QString &path, qint64 budget) : zip_(path), budget_(budget), budgetLimit_(budget) {}
    bool open() { return zip_.open(QuaZip::mdUnzip); }

    Part read(const QString &name)
    {
        Part part;
        // Entry names are matched without regard to case.
        if (!zip_.setCurrentFile(name, QuaZip::csInsensitive)) {
            part.missing = true;
            return part;
        }
        QuaZipFileInfo64 info;
        // Bit 0 of the zip entry's general-purpose flags marks an encrypted entry.
        if (zip_.getCurrentFileInfo(&info) && (info.flags & 1)) {
            part.error = WorkbookError::Encrypted;
            part.detail = QStringLiteral("部件 %1 已加密").arg(name);
            return part;
        }
        // The size the zip states is checked first, so an entry that claims too much is refused
        // before any inflating.
        if (static_cast<qint64>(info.uncompressedSize) > budget_) {
            part.error = WorkbookError::TooLarge;
            part.detail = unpackedTooLarge(budgetLimit_);
            return part;
        }
        QuaZipFile file(&zip_);
        if (!file.open(QIODevice::ReadOnly)) {
            part.error = WorkbookError::Damaged;
            part.detail = QStringLiteral("部件 %1 无法打开").arg(name);
            return part;
        }
        // Bytes come in 64 KiB chunks and are counted against the budget chunk by chunk, so
        // reading stops within one chunk of the limit even when the stated size was smaller.
        char chunk[65536];
        for (;;) {
            const qint64 n = file.read(chunk, sizeof chunk);
            if (n < 0) {
                part.error = WorkbookError::Damaged;
                part.detail = QStringLiteral("部件 %1 无法解压").arg(name);
                return part;
            }
            if (n == 0)
                break;
            // The stated size may lie: count what really comes out.
            budget_ -= n;
            if (budget_ < 0) {
                part.error = WorkbookError::TooLarge;
                part.detail = unpackedTooLarge(budgetLimit_);
                return part;
            }
            part.bytes.append(chunk, static_cast<int>(n));
        }
        // Errors reported only when the entry is closed still mark the part as damaged.
        file.close();
        if (file.getZipError() != UNZ_OK) {
            part.error = WorkbookError::Damaged;
            part.detail = QStringLiteral("部件 %1 已损坏 (解压错误号 %2)").arg(name).arg(file.getZipError());
        }
        return part;
    }

private:
    QuaZip zip_;
    qint64 budget_;
    const qint64 budgetLimit_;
};

// Matches the local name in any namespace, so "id" also finds r:id; the first match wins and an
// absent attribute gives an empty string.
QString attribute(const QXmlStreamReader &xml, QLatin1String localName)
{
    for (const QXmlStreamAttribute &a : xml.attributes())
        if (a.name() == localName)
            return a.value().toString();
    return {};
}

struct Relationship {
    QString id;
    QString type;
    QString target;
};

// A package's relationships; beyond this many the part is refused as no
// workbook holds them.
constexpr int kMaxRelationships = 100000;

// Collects every Relationship element in document order, matched by local name. On malformed XML,
// ok is false and the entries read so far are returned; past kMaxRelationships, ok is false and
// the list is empty.
std::vector<Relationship> relationships(const QByteArray &bytes, bool *ok)
{
    std::vector<Relationship> out;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("Relationship")) {
            if (out.size() >= kMaxRelationships) {
                *ok = false;
                return {};
            }
            out.push_back({attribute(xml, QLatin1String("Id")), attribute(xml, QLatin1String("Type")),
                           attribute(xml, QLatin1String("Target"))});
        }
    }
    *ok = !xml.hasError();
    return out;
}

// A part named relative to the folder of the part that names it.
QString resolve(const QString &fromFolder, const QString &target)
{
    // A target with a leading slash counts from the package root; any other joins the naming
    // part's folder. cleanPath folds . and .., e.g. folder xl with ../docProps/app.xml gives
    // docProps/app.xml, and /xl/styles.xml gives xl/styles.xml.
    if (target.startsWith(u'/'))
        return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(fromFolder.isEmpty() ? target : fromFolder + u'/' + target);
}

QString folderOf(const QString &part)
{
    // xl/workbook.xml gives xl; a part at the root gives an empty folder.
    const int slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash);
}

QString relsOf(const QString &part)
{
    // A part's relationships sit in a _rels folder beside it: xl/workbook.xml gives
    // xl/_rels/workbook.xml.rels and workbook.xml gives _rels/workbook.xml.rels.
    const QString folder = folderOf(part);
    const QString name = part.mid(folder.isEmpty() ? 0 : folder.size() + 1);
    return (folder.isEmpty() ? QString() : folder + u'/') + "_rels/" + name + ".rels";
}

// The text of <si> or <is>: its <t> elements, rich runs included, phonetic runs left out.
QString richText(QXmlStreamReader &xml)
{
    QString text;
    // Stops at the end tag bearing the name of the element it was called on, leaving the reader on
    // </si> or </is>.
    const QString endName = xml.name().toString();
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == endName)
            break;
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("rPh"))
            xml.skipCurrentElement();
        else if (xml.name() == QLatin1String("t"))
            text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    return text;
}

WorkbookResult sharedStrings(const QString &part, const QByteArray &bytes, const WorkbookLimits &limits, QStringList *out)
{
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        // Each si adds exactly one entry, an empty one included, so a cell's s index lines up with
        // its position in out.
        if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
            // The count is checked before appending, so at most maxSharedStrings entries are kept.
            if (out->size() >= limits.maxSharedStrings)
                return failure(WorkbookError::TooLarge,
                               QStringLiteral("%1: 超过 %2 个共享字符串").arg(part).arg(limits.maxSharedStrings));
            out->append(richText(xml));
        }
    }
    if (xml.hasError())
        return failure(WorkbookError::Damaged, part + QStringLiteral(": ") + xmlProblem(xml));
    // A default WorkbookResult means success.
    return {};
}

// The number format code of each cell style (index into cellXfs).
WorkbookResult styleFormats(const QString &part, const QByteArray &bytes, const WorkbookLimits &limits, std::vector<QString> *out)
{
    // Custom codes are looked up as each xf is met, so this reading relies on numFmts coming
    // before cellXfs in the part.
    QHash<int, QString> custom;
    QXmlStreamReader xml(bytes);
    // Only xf entries inside cellXfs count, not those in cellStyleXfs, so an index into out equals
    // a cell's s value.
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs"))
            inCellXfs = false;
        if (!xml.isStartElement())
            continue;
        // Custom formats and cell styles together are held to maxStyles; the check runs before
        // each start element is handled.
        if (custom.size() + static_cast<qint64>(out->size()) >= limits.maxStyles)
            return failure(WorkbookError::TooLarge, QStringLiteral("%1: 超过 %2 个样式").arg(part).arg(limits.maxStyles));
        if (xml.name() == QLatin1String("numFmt")) {
            custom.insert(attribute(xml, QLatin1String("numFmtId")).toInt(),
                          attribute(xml, QLatin1String("formatCode")));
        } else if (xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = true;
        } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
            // A missing or unreadable numFmtId reads as 0; an id with no custom entry takes its
            // code from builtInFormatCode.
            const int id = attribute(xml, QLatin1String("numFmtId")).toInt();
            out->push_back(custom.contains(id) ? custom.value(id) : builtInFormatCode(id));
        }
    }
    if (xml.hasError())
        return failure(WorkbookError::Damaged, part + QStringLiteral(": ") + xmlProblem(xml));
    return {};
}

// "BC12" -> column 54 (from 0), row 11 (from 0); false when it is no reference.
bool cellReference(const QString &ref, int *column, int *row)
{
    // Letters are ASCII only, and case is ignored: B gives 2, then C gives 2*26+3 = 55, so BC12 is
    // column 54, row 11. No letters, no row digits, a row below 1 or a column past a million give
    // false.
    int i = 0;
    qint64 col = 0;
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        col = col * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (col > 1000000)
            return false;
        ++i;
    }
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (i == 0 || !ok || r < 1)
        return false;
    *column = static_cast<int>(col - 1);
    *row = r - 1;
    return true;
}

// Holds references, so the strings and formats must outlive every use of the context.
struct SheetContext {
    const QStringList &strings;
    const std::vector<QString> &formats;
    bool date1904;
};

// Turns a cell's t and v into text by type: s indexes the shared strings (out of range gives an
// empty text), str and e are kept as written, b becomes TRUE or FALSE, d is an ISO date and time;
// anything else is a number shaped by its style's format code, or by numberText when the style
// index is out of range.
QString valueText(const QString &type, const QString &value, int style, const SheetContext &ctx)
{
    if (type == QLatin1String("s")) {
        bool ok = false;
        const int index = value.toInt(&ok);
        return ok && index >= 0 && index < ctx.strings.size() ? ctx.strings[index] : QString();
    }
    if (type == QLatin1String("str") || type == QLatin1String("e"))
        return value;
    if (type == QLatin1String("b"))
        return value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (type == QLatin1String("d")) {
        const QDateTime at = QDateTime::fromString(value, Qt::ISODate);
        if (!at.isValid())
            return value;
        // A d value whose time is 00:00 shows its date alone.
        return at.time() == QTime(0, 0) ? at.date().toString(QStringLiteral("yyyy-MM-dd"))
                                        : at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    if (value.isEmpty())
        return {};
    bool ok = false;
    const double number = value.toDouble(&ok);
    // A value that does not parse as a number is returned as written.
    if (!ok)
        return value;
    return style >= 0 && style < static_cast<int>(ctx.formats.size())
               ? cellValue(number, ctx.formats[static_cast<std::size_t>(style)], ctx.date1904)
               : numberText(number);
}

// Walks the sheet's XML once, tracking the current row and column so that cells without references
// still land in place.
WorkbookResult readSheet(const QString &part, const QByteArray &bytes, const SheetContext &ctx, const WorkbookLimits &limits)
{
    WorkbookResult result;
    QXmlStreamReader xml(bytes);
    int row = -1;
    int column = -1;
    qint64 cells = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            bool ok = false;
            const int r = attribute(xml, QLatin1String("r")).toInt(&ok);
            // r counts from 1; a missing or bad r means the row after the last one. Resetting
            // column puts the next unreferenced c at column 0.
            row = ok && r >= 1 ? r - 1 : row + 1;
            column = -1;
        } else if (xml.name() == QLatin1String("c")) {
            int refColumn = 0;
            int refRow = 0;
            // A valid reference sets both column and row, overriding the enclosing row element; a
            // missing or bad one takes the next column.
            if (cellReference(attribute(xml, QLatin1String("r")), &refColumn, &refRow)) {
                column = refColumn;
                row = refRow;
            } else {
                ++column;
            }
            const QString type = attribute(xml, QLatin1String("t"));
            bool styled = false;
            const int style = attribute(xml, QLatin1String("s")).toInt(&styled);
            QString value;
            QString inline_;
            // Reads the cell's children up to </c>: v for a stored value, is for an inline string;
            // any other child, such as f, is skipped whole.
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isEndElement() && xml.name() == QLatin1String("c"))
                    break;
                if (!xml.isStartElement())
                    continue;
                if (xml.name() == QLatin1String("v"))
                    value = xml.readElementText();
                else if (xml.name() == QLatin1String("is"))
                    inline_ = richText(xml);
                else
                    xml.skipCurrentElement();
            }
            const QString text = type == QLatin1String("inlineStr")
                                     ? inline_
                                     : valueText(type, value, styled ? style : 0, ctx);
            // Empty texts, columns past maxColumns and cells met before any row are dropped
            // without counting; only too many rows fails the read.
            if (text.isEmpty() || column >= limits.maxColumns || row < 0)
                continue;
            if (row >= limits.maxRows)
                return failure(WorkbookError::TooLarge, tooManyRows(limits));
            // Counts only cells kept, so maxCells bounds what the sheet stores.
            if (++cells > limits.maxCells)
                return failure(WorkbookError::TooLarge, QStringLiteral("第一个工作表超过 %1 个单元格").arg(limits.maxCells));
            result.sheet.set(row, column, text);
        }
    }
    if (xml.hasError())
        return failure(WorkbookError::Damaged, part + QStringLiteral(": ") + xmlProblem(xml));
    return result;
}

} // namespace

// Follows the package: _rels/.rels to the workbook part, the workbook for its date system and
// first sheet's r:id, then the workbook's relationships for that sheet and the shared strings and
// styles parts, which are read before the sheet that uses them. Every read shares one
// unpacked-byte budget.
WorkbookResult readXlsx(const QString &path, const WorkbookLimits &limits)
{
    Package package(path, limits.maxUnpackedBytes);
    if (!package.open())
        return failure(WorkbookError::Damaged, QStringLiteral("文件不是可读的 zip 压缩包 (可能不完整)"));

    // The package's relationships name the workbook part.
    const Part root = package.read(QStringLiteral("_rels/.rels"));
    if (root.error != WorkbookError::None)
        return failure(root.error, root.detail);
    if (root.missing)
        return failure(WorkbookError::Foreign, QStringLiteral("zip 压缩包中没有部件关系 (_rels/.rels)"));
    bool ok = false;
    QString workbookPart;
    // With several officeDocument relationships, the last one wins.
    for (const Relationship &r : relationships(root.bytes, &ok))
        if (r.type.endsWith(QLatin1String("/officeDocument")))
            workbookPart = resolve({}, r.target);
    // Checked after the loop: a failed list may be partial, so whatever the loop picked from it is
    // thrown away here.
    if (!ok)
        return failure(WorkbookError::Damaged, QStringLiteral("部件关系 (_rels/.rels) 不是有效的 XML"));
    if (workbookPart.isEmpty())
        return failure(WorkbookError::Foreign, QStringLiteral("压缩包中没有 Office 文档"));

    const Part workbook = package.read(workbookPart);
    if (workbook.error != WorkbookError::None)
        return failure(workbook.error, workbook.detail);
    if (workbook.missing)
        return failure(WorkbookError::Damaged, QStringLiteral("缺少部件 %1").arg(workbookPart));
    QString firstSheetId;
    bool date1904 = false;
    bool isWorkbook = false;
    {
        QXmlStreamReader xml(workbook.bytes);
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("workbook"))
                isWorkbook = true;
            else if (xml.name() == QLatin1String("workbookPr")) {
                const QString v = attribute(xml, QLatin1String("date1904"));
                // date1904 accepts 1 or true; any other value, or none, means the 1900 system.
                date1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (xml.name() == QLatin1String("sheet") && firstSheetId.isEmpty())
                firstSheetId = attribute(xml, QLatin1String("id"));
        }
        if (xml.hasError())
            return failure(WorkbookError::Damaged, workbookPart + QStringLiteral(": ") + xmlProblem(xml));
    }
    if (!isWorkbook)
        return failure(WorkbookError::Foreign, QStringLiteral("该 Office 文档不是工作簿"));
    if (firstSheetId.isEmpty())
        return failure(WorkbookError::Damaged, QStringLiteral("工作簿中没有工作表"));

    const Part workbookRels = package.read(relsOf(workbookPart));
    if (workbookRels.error != WorkbookError::None)
        return failure(workbookRels.error, workbookRels.detail);
    QString sheetPart;
    QString stringsPart;
    QString stylesPart;
    for (const Relationship &r : relationships(workbookRels.bytes, &ok)) {
        const QString target = resolve(folderOf(workbookPart), r.target);
        // A relationship whose id is the first sheet's is taken as the sheet, whatever its type.
        if (r.id == firstSheetId)
            sheetPart = target;
        else if (r.type.endsWith(QLatin1String("/sharedStrings")))
            stringsPart = target;
        else if (r.type.endsWith(QLatin1String("/styles")))
            stylesPart = target;
    }
    // ok now holds the result for the workbook's relationships, replacing the one from the root.
    if (!ok || sheetPart.isEmpty())
        return failure(WorkbookError::Damaged, QStringLiteral("%1 中找不到第一个工作表").arg(relsOf(workbookPart)));

    QStringList strings;
    if (!stringsPart.isEmpty()) {
        const Part part = package.read(stringsPart);
        if (part.error != WorkbookError::None)
            return failure(part.error, part.detail);
        // A strings or styles part that is named but absent is tolerated; cells then have no
        // shared strings or formats to draw on.
        if (!part.missing) {
            WorkbookResult read = sharedStrings(stringsPart, part.bytes, limits, &strings);
            if (!read.ok())
                return read;
        }
    }
    std::vector<QString> formats;
    if (!stylesPart.isEmpty()) {
        const Part part = package.read(stylesPart);
        if (part.error != WorkbookError::None)
            return failure(part.error, part.detail);
        if (!part.missing) {
            WorkbookResult read = styleFormats(stylesPart, part.bytes, limits, &formats);
            if (!read.ok())
                return read;
        }
    }
    // The sheet is read last, with whatever remains of the budget.
    const Part sheet = package.read(sheetPart);
    if (sheet.error != WorkbookError::None)
        return failure(sheet.error, sheet.detail);
    if (sheet.missing)
        return failure(WorkbookError::Damaged, QStringLiteral("缺少部件 %1").arg(sheetPart));
    return readSheet(sheetPart, sheet.bytes, SheetContext{strings, formats, date1904}, limits);
}

} // namespace tovix::workbook::detail
