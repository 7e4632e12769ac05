// .xls (BIFF in a compound file): our own reading checks the compound file
// and the workbook's records and reads the number and formula cells with
// their formats; FreeXL gives the texts.
#include "platform/workbook/compound_file.h"
#include "platform/workbook/number_format.h"
#include "platform/workbook/workbook_formats.h"

#include <freexl.h>

#include <QFile>
#include <set>
#include <utility>

namespace tovix::workbook::detail {

namespace {

// Closes the handle on every way out (FreeXL wants a close also after a failed open).
class XlsHandle {
public:
    ~XlsHandle()
    {
        if (handle)
            freexl_close(handle);
    }
    const void *handle = nullptr;
};

// The texts FreeXL gives; numbers and formulas are read from their records.
QString cellText(const FreeXL_CellValue &v)
{
    const bool text = v.type == FREEXL_CELL_TEXT || v.type == FREEXL_CELL_SST_TEXT;
    return text && v.value.text_value ? QString::fromUtf8(v.value.text_value) : QString();
}

} // namespace

WorkbookResult readXls(const QString &path, const WorkbookLimits &limits)
{
    // The compound file and its workbook stream are checked first, by our own
    // bounded reading: FreeXL only sees a file whose chains are sound.
    QByteArray bytes;
    {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            return failure(WorkbookError::Unreadable, QStringLiteral("无法读取文件 ") + path);
        bytes = in.readAll();
    }
    const CompoundFile compound(bytes);
    QByteArray book;
    QString why;
    const QString name = compound.contains(QStringLiteral("Book")) && !compound.contains(QStringLiteral("Workbook"))
                             ? QStringLiteral("Book") // BIFF5
                             : QStringLiteral("Workbook");
    if (!compound.stream(name, &book, &why))
        return failure(WorkbookError::Damaged, QStringLiteral("文件的复合文档结构损坏: ") + why);
    // Its records next: FreeXL trusts the lengths and counts they state.
    const XlsRecords records = readXlsRecords(book);
    if (records.error != WorkbookError::None)
        return failure(records.error, records.detail);
    if (records.encrypted)
        return failure(WorkbookError::Encrypted, QStringLiteral("工作簿有密码保护"));

    const QByteArray file = QFile::encodeName(path);
    unsigned int rows = 0;
    unsigned short columns = 0;
    {
        // The dimensions first, from the abbreviated parse: the full one allocates every cell.
        XlsHandle info;
        if (freexl_open_info(file.constData(), &info.handle) != FREEXL_OK)
            return failure(WorkbookError::Damaged, QStringLiteral("无法打开工作簿"));
        unsigned int password = 0;
        if (freexl_get_info(info.handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK
            && password == FREEXL_BIFF_OBFUSCATED)
            return failure(WorkbookError::Encrypted, QStringLiteral("工作簿有密码保护"));
        unsigned int sheets = 0;
        if (freexl_get_info(info.handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
            return failure(WorkbookError::Damaged, QStringLiteral("工作簿中没有工作表"));
        if (freexl_select_active_worksheet(info.handle, 0) == FREEXL_OK
            && freexl_worksheet_dimensions(info.handle, &rows, &columns) == FREEXL_OK
            && static_cast<qint64>(rows) * columns > limits.maxXlsCells)
            return failure(WorkbookError::TooLarge,
                           QStringLiteral("第一个工作表有 %1 行 × %2 列单元格").arg(rows).arg(columns));
    }
    XlsHandle xls;
    const int rc = freexl_open(file.constData(), &xls.handle);
    if (rc != FREEXL_OK)
        return failure(WorkbookError::Damaged, QStringLiteral("无法读取工作簿 (错误号 %1)").arg(rc));
    if (freexl_select_active_worksheet(xls.handle, 0) != FREEXL_OK
        || freexl_worksheet_dimensions(xls.handle, &rows, &columns) != FREEXL_OK)
        return failure(WorkbookError::Damaged, QStringLiteral("无法读取第一个工作表"));

    // The cells read from their records below are not taken from FreeXL.
    std::set<std::pair<int, int>> ownCells;
    for (const XlsValue &v : records.values)
        ownCells.insert({v.row, v.column});
    WorkbookResult result;
    const unsigned short readColumns =
        static_cast<unsigned short>(std::min<int>(columns, limits.maxColumns));
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < readColumns; ++c) {
            FreeXL_CellValue v;
            if (ownCells.count({static_cast<int>(r), c}) || freexl_get_cell_value(xls.handle, r, c, &v) != FREEXL_OK)
                continue;
            const QString text = cellText(v);
            if (text.isEmpty())
                continue;
            if (r >= static_cast<unsigned int>(limits.maxRows))
                return failure(WorkbookError::TooLarge, tooManyRows(limits));
            result.sheet.set(static_cast<int>(r), c, text);
        }
    }
    // Numbers as their values under their cell's format, and the formulas'
    // saved results (FreeXL gives neither).
    for (const XlsValue &v : records.values) {
        if (v.column >= limits.maxColumns)
            continue;
        const QString text =
            !v.isNumber ? v.text
            : v.xf < static_cast<int>(records.xfFormats.size())
                ? cellValue(v.number, records.xfFormats[static_cast<std::size_t>(v.xf)], records.date1904)
                : numberText(v.number);
        if (text.isEmpty() && !v.formulaTextLost)
            continue;
        if (v.row >= limits.maxRows)
            return failure(WorkbookError::TooLarge, tooManyRows(limits));
        result.sheet.set(v.row, v.column, text);
        if (v.formulaTextLost)
            result.sheet.markFormulaTextLost(v.row, v.column);
    }
    return result;
}

} // namespace tovix::workbook::detail
