// The workbook writer, read back with the workbook reader: texts stay texts,
// numbers and dates show in their formats, columns past Z keep their place.
#include "platform/workbook/workbook_reader.h"
#include "platform/workbook/workbook_writer.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

using namespace tovix::workbook;

namespace {

TEST(WorkbookWriter, CellsReadBackAsWritten)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("cells.xlsx");
    OutSheet sheet;
    sheet.name = QStringLiteral("进出存汇总表[12/15]");
    const QDateTime at(QDate(2026, 12, 15), QTime(14, 30));
    sheet.rows = {
        {OutCell::ofText(QStringLiteral("标题"), true)},
        {OutCell::ofText("0101000001"), OutCell::ofText(" <a & b> "), OutCell::ofText(QString("x") + QChar(1) + "y"),
         OutCell::ofNumber(1234567.891, "#,##0.00"), OutCell::ofNumber(-0.5, ""), OutCell::ofDate(at, "yyyy-mm-dd"),
         OutCell::ofDate(at, "yyyy-mm-dd hh:mm"), {}, OutCell::ofNumber(42, "0")},
    };
    std::vector<OutCell> wide(30);
    wide[26] = OutCell::ofText("AA");
    wide[29] = OutCell::ofNumber(7, "0.00");
    sheet.rows.push_back(wide);
    sheet.merged = {{0, 0, 0, 8}};
    sheet.columnWidths = {12, 0, 8};
    ASSERT_EQ(writeXlsx(file, sheet), QString());
    const WorkbookResult read = readFirstSheet(file);
    ASSERT_TRUE(read.ok()) << read.detail.toStdString();
    // The reader hands over values: numbers whole, dates and times as text.
    const std::vector<QStringList> expected = {
        {QStringLiteral("标题")},
        {"0101000001", " <a & b> ", "xy", "1234567.891", "-0.5", "2026-12-15", "2026-12-15 14:30:00", "", "42"},
        {"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
         "AA", "", "", "7"},
    };
    EXPECT_EQ(read.sheet.rows(), expected);
    EXPECT_DOUBLE_EQ(excelSerial(QDateTime(QDate(1900, 3, 1), QTime(12, 0))), 61.5);
}

TEST(WorkbookWriter, AFileThatCannotBeWrittenSaysWhy)
{
    QTemporaryDir dir;
    EXPECT_FALSE(writeXlsx(dir.filePath("no/such/folder/x.xlsx"), OutSheet{}).isEmpty());
}

} // namespace
