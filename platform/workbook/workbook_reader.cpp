/*
 * Holds the format-independent half of reading: the Sheet grid both readers fill, sniffing a
 * file's first bytes, the checks readFirstSheet makes before handing the path to readXls or
 * readXlsx, and the number and date texts that cell values are built from.
 */
#include "platform/workbook/workbook_reader.h"
#include "platform/workbook/workbook_formats.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tovix::workbook {

QString Sheet::cell(int row, int column) const
{
    if (row < 0 || row >= rowCount())
        return {};
    const QStringList &cells = rows_[static_cast<std::size_t>(row)];
    return column >= 0 && column < cells.size() ? cells[column] : QString();
}

void Sheet::set(int row, int column, const QString &text)
{
    // An empty text is never stored, so it cannot clear a value set earlier. Rows and columns grow
    // on demand and are padded with empty strings: set(2, 3, x) on an empty sheet makes three
    // rows, the last holding four cells.
    if (row < 0 || column < 0 || text.isEmpty())
        return;
    if (row >= rowCount())
        rows_.resize(static_cast<std::size_t>(row) + 1);
    QStringList &cells = rows_[static_cast<std::size_t>(row)];
    while (cells.size() <= column)
        cells.append(QString());
    cells[column] = text;
}

WorkbookFormat detectFormat(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return WorkbookFormat::Unknown;
    // A file shorter than eight bytes cannot match the compound-file signature; the zip test needs
    // only the first four.
    const QByteArray head = f.read(8);
    if (head == QByteArray::fromHex("D0CF11E0A1B11AE1"))
        return WorkbookFormat::Xls;
    if (head.startsWith(QByteArray("PK\x03\x04", 4)))
        return WorkbookFormat::Xlsx;
    return WorkbookFormat::Unknown;
}

WorkbookResult readFirstSheet(const QString &path, const WorkbookLimits &limits)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return detail::failure(WorkbookError::Unreadable, QStringLiteral("无法读取文件 ") + path);
    // The size limit is checked before any content is opened, so an oversized file is TooLarge
    // even when it is no workbook.
    if (info.size() > limits.maxFileBytes)
        return detail::failure(WorkbookError::TooLarge, QStringLiteral("文件大于 %1 字节").arg(limits.maxFileBytes));
    switch (detectFormat(path)) {
    case WorkbookFormat::Xls:
        return detail::readXls(path, limits);
    case WorkbookFormat::Xlsx:
        return detail::readXlsx(path, limits);
    case WorkbookFormat::Unknown:
        break;
    }
    return detail::failure(WorkbookError::Foreign, QStringLiteral("文件开头没有 Excel 工作簿的标志"));
}

QString numberText(double value)
{
    if (!std::isfinite(value))
        return {};
    // Excel shows at most 15 significant digits: a sum such as 0.1+0.2 reads 0.3.
    char buf[512];
    // Rounds to 15 significant digits, then writes that double in fixed notation at its shortest
    // round-trip form: 1e20 comes out as 100000000000000000000, with no exponent.
    std::snprintf(buf, sizeof buf, "%.15g", value);
    double shown = std::strtod(buf, nullptr);
    // Also turns -0 into 0.
    if (shown == 0)
        return QStringLiteral("0");
    const auto r = std::to_chars(buf, buf + sizeof buf, shown, std::chars_format::fixed);
    return QString::fromLatin1(buf, static_cast<int>(r.ptr - buf));
}

QString serialDateText(double serial, bool date1904, bool timeOnly)
{
    if (!std::isfinite(serial) || serial < 0 || serial > 2958465.99999) // past 9999-12-31
        return numberText(serial);
    double whole = std::floor(serial);
    qint64 seconds = std::llround((serial - whole) * 86400.0);
    // A fraction that rounds to a whole day carries into the date: 0.999999 gives 86400 seconds,
    // so the next day at 00:00:00.
    if (seconds >= 86400) {
        whole += 1;
        seconds -= 86400;
    }
    const QString time = QTime(0, 0).addSecs(static_cast<int>(seconds)).toString(QStringLiteral("hh:mm:ss"));
    if (timeOnly)
        return time;
    // The 1900 system counts a 29 February 1900 that never was (serial 60).
    const QDate base = date1904 ? QDate(1904, 1, 1) : whole < 61 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    const QString date = base.addDays(static_cast<qint64>(whole)).toString(QStringLiteral("yyyy-MM-dd"));
    // A time of exactly midnight is left off.
    return seconds ? date + u' ' + time : date;
}

} // namespace tovix::workbook
