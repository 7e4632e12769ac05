/*
 * Tests the workbook reader. It checks that the first worksheet of an .xls or .xlsx file comes
 * back as cell texts, how numbers and day serials are turned into text, and that the format is
 * detected from the file's bytes rather than its name. It also checks that broken, foreign,
 * missing or oversized input is refused with the right WorkbookError and a detail in the user's
 * language. The helpers build their inputs in three ways: an .xlsx written through XlsxFixture, a
 * zip package put together by hand with QuaZip, or a copy of items.xls patched byte by byte at
 * offsets worked out from its fixed sector layout. Each WorkbookReader test writes into its own
 * temporary directory.
 */
#include "platform/workbook/workbook_reader.h"
#include "tests/support/xlsx_writer/xlsx_fixture.h"

#include <gtest/gtest.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <utility>
#include <vector>

using namespace tovix::workbook;

namespace {

// Directory of the checked-in sample workbooks, taken from a compile-time definition; tests append
// names such as "/items.xls" to it.
const QString fixtures = QStringLiteral(TOVIX_WORKBOOK_FIXTURES);

// The cells of tests/data/items.xls (see make_items_xls.pl), written again with libxlsxwriter.
QString writeItemsXlsx(const QString &path, bool inlineStrings)
{
    // With inlineStrings set, libxlsxwriter's constant-memory mode stores texts inline instead of
    // in the shared-string table, so the same cells reach the reader through both string paths.
    tovix::testing::XlsxFixture x;
    if (inlineStrings)
        x.constantMemory();
    // The three named formats are registered here and used by name in the dateTime and blank calls
    // below; a cell's expected text depends on whether its format shows a date, a time or both.
    x.sheet("items").format("date", "yyyy-mm-dd").format("stamp", "yyyy-mm-dd hh:mm").format("time", "hh:mm:ss");
    const char *headings[] = {"条码", "品名", "规格", "零售价", "会员价", "备注"};
    for (int c = 0; c < 6; ++c)
        x.text(0, c, QString::fromUtf8(headings[c]));
    // The barcode in column 0 is written as text here but as a number on the next row; both must
    // come back as plain digits.
    x.text(1, 0, "6901234567892").text(1, 1, "可口可乐").text(1, 2, "330ml").number(1, 3, 3.5).number(1, 4, 3);
    x.number(2, 0, 6920000012345.0).text(2, 1, "雪碧").blank(2, 2, "date").number(2, 3, 12).number(2, 4, 10.25);
    // A zero date part makes this a time-only value, which the reader is expected to give back as
    // "08:15:00".
    x.dateTime(2, 5, "0000-00-00 08:15:00", "time");
    x.text(3, 0, "A-01").dateTime(3, 1, "2024-03-05 00:00:00", "date").dateTime(3, 2, "2024-03-05 14:30:00", "stamp");
    // The formula's cached result is 7; the reader returns that cached value rather than
    // evaluating "=D2*2".
    x.formula(3, 3, "=D2*2", 7).number(3, 4, 0.1).number(3, 5, -2.5);
    // Row 4 stays empty, so the reader must keep the gap and report six rows rather than closing
    // it up.
    x.text(5, 0, "after a gap");
    // A second sheet with content, so that the row count of 6 in expectItemCells shows that only
    // the first sheet is read.
    x.sheet("other").text(0, 0, "not read");
    QString error;
    // EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
    // returning void. The path is returned even after a failed write, and reading it then fails on
    // its own.
    EXPECT_TRUE(x.write(path, &error)) << error.toStdString();
    return path;
}

QString copyTo(const QString &from, const QString &to)
{
    // QFile::copy refuses to overwrite an existing file, so the target is removed first.
    QFile::remove(to);
    EXPECT_TRUE(QFile::copy(from, to));
    return to;
}

QString writeBytes(const QString &path, const QByteArray &bytes)
{
    // The QFile closes when it goes out of scope, so the bytes are on disk before the caller reads
    // the returned path. Truncate makes repeated writes to the same name replace the earlier
    // contents.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    return path;
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    // An empty array means the open failed; callers guard against this with ASSERT_FALSE(isEmpty)
    // or a size check.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void expectItemCells(const WorkbookResult &r, const QString &which)
{
    // Labels every failure below with the source being checked, because three formats share this
    // one table.
    SCOPED_TRACE(which.toStdString());
    // ASSERT returns from this helper only, which skips the cell checks on a failed result while
    // the calling test goes on.
    ASSERT_TRUE(r.ok()) << r.detail.toStdString();
    struct Cell {
        int row;
        int column;
        const char *text;
    };
    // Expected texts for the cells written by writeItemsXlsx and stored in items.xls. The {40, 40}
    // entry lies past every row and column and must read as an empty string, not fail.
    const Cell cells[] = {
        {0, 0, "条码"},
        {0, 5, "备注"},
        {1, 0, "6901234567892"},         // text
        {1, 1, "可口可乐"},
        {1, 3, "3.5"},                   // decimal
        {1, 4, "3"},                     // whole number
        {2, 0, "6920000012345"},         // long whole number: digits, no exponent
        {2, 2, ""},                      // blank cell with a format
        {2, 4, "10.25"},
        {2, 5, "08:15:00"},              // a time alone
        {3, 1, "2024-03-05"},            // date
        {3, 2, "2024-03-05 14:30:00"},   // date with the time its format shows
        {3, 3, "7"},                     // formula: its cached value
        {3, 4, "0.1"},
        {3, 5, "-2.5"},
        {4, 0, ""},                      // empty row
        {5, 0, "after a gap"},
        {5, 1, ""},
        {40, 40, ""},                    // outside the cells
    };
    for (const Cell &c : cells)
        EXPECT_EQ(r.sheet.cell(c.row, c.column), QString::fromUtf8(c.text)) << c.row << "," << c.column;
    EXPECT_EQ(r.sheet.rowCount(), 6); // the second worksheet is not read
}

// items.xls is a header and ten 512-byte sectors: the workbook stream in
// sectors 0-7, the directory in 8 (root entry, "Workbook"), the allocation
// table in 9. Offsets of the file below follow that layout.
constexpr int kSector = 512;
// Sector n of the compound file starts at (n + 1) * 512 because the 512-byte header comes first.
// For example, the allocation table (sector 9) starts at byte 5120, and fatEntryAt(3) is 5120 + 4
// * 3 = 5132.
constexpr int kFatSector = 9;
constexpr int kDirectorySector = 8;
int sectorAt(int sector) { return (sector + 1) * kSector; }
int fatEntryAt(int sector) { return sectorAt(kFatSector) + 4 * sector; }
// Directory entries are 128 bytes long: entry 0 (the root) starts at 4608 and entry 1 ("Workbook")
// at 4736. The mutant offsets 4673 and 4801 below are byte 65 of each.
int directoryEntryAt(int entry) { return sectorAt(kDirectorySector) + 128 * entry; }

void put32(QByteArray &bytes, int at, quint32 value)
{
    // Pads with zero bytes when the field lies past the end, so the crafted files can write into
    // sectors the original file does not have.
    if (bytes.size() < at + 4)
        bytes.resize(at + 4, '\0');
    // The compound file stores its fields little-endian, whatever the host's byte order.
    qToLittleEndian(value, bytes.data() + at);
}

void writeZip(const QString &path, const std::vector<std::pair<QString, QByteArray>> &entries)
{
    // A failed ASSERT here only leaves this void helper; the test then reads whatever was written
    // and sees the failure through the reader's result.
    QuaZip zip(path);
    ASSERT_TRUE(zip.open(QuaZip::mdCreate));
    for (const auto &[name, bytes] : entries) {
        QuaZipFile f(&zip);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly, QuaZipNewInfo(name)));
        f.write(bytes);
        f.close();
    }
    zip.close();
}

// A package of one worksheet written by hand: the parts the reader follows,
// with the given shared strings, styles and sheet data.
void writeHandmadeXlsx(const QString &path, const QByteArray &strings, const QByteArray &styles,
                       const QByteArray &sheetData)
{
    // The package follows the chain the reader walks: _rels/.rels names xl/workbook.xml, whose
    // relationship rId1 leads to worksheets/sheet1.xml (relative to xl/) next to the
    // shared-strings and styles parts. The strings, styles and sheetData arguments are pasted
    // unchecked inside their root elements.
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    const QByteArray rels = R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    writeZip(path, {
        {"_rels/.rels", rels + R"(<Relationship Id="rId1" Type=")" + rel +
                            R"(officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
        {"xl/workbook.xml", R"(<workbook xmlns:r="r"><sheets><sheet name="a" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         rels + R"(<Relationship Id="rId1" Type=")" + rel + R"(worksheet" Target="worksheets/sheet1.xml"/>)" +
             R"(<Relationship Id="rId2" Type=")" + rel + R"(sharedStrings" Target="sharedStrings.xml"/>)" +
             R"(<Relationship Id="rId3" Type=")" + rel + R"(styles" Target="styles.xml"/></Relationships>)"},
        {"xl/sharedStrings.xml", "<sst>" + strings + "</sst>"},
        {"xl/styles.xml", "<styleSheet>" + styles + "</styleSheet>"},
        {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + sheetData + "</sheetData></worksheet>"},
    });
}

// Each test gets a fresh temporary directory, removed when the fixture is destroyed. Loops that
// reuse one file name inside it rely on writeBytes truncating the file.
class WorkbookReader : public ::testing::Test {
protected:
    // Fails the test at once if the temporary directory could not be created, since every path()
    // would then point nowhere.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

} // namespace

// numberText gives the shortest plain decimal: -0.0 loses its sign, 1e20 is written out in full
// digits with no exponent, and 0.1 + 0.2 (0.30000000000000004 in a double) becomes "0.3" once
// limited to 15 significant digits.
TEST(WorkbookTexts, NumbersInTheirShortestPlainForm)
{
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {3, "3"},
        {3.5, "3.5"},
        {-2.5, "-2.5"},
        {0.1 + 0.2, "0.3"}, // as Excel shows it, 15 significant digits
        {6901234567892, "6901234567892"},
        {123456789012345, "123456789012345"},
        {1e20, "100000000000000000000"},
        {0.000015, "0.000015"},
        {12.345678, "12.345678"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(numberText(c.value), QString::fromLatin1(c.text)) << c.value;
}

TEST(WorkbookTexts, DaySerialsAsDatesAndTimes)
{
    const struct {
        double serial;
        bool date1904;
        bool timeOnly;
        const char *text;
    } cases[] = {
        {45356, false, false, "2024-03-05"},
        {45356.6041666667, false, false, "2024-03-05 14:30:00"},
        {45356.99999999, false, false, "2024-03-06"}, // rounds to the next midnight
        {1, false, false, "1900-01-01"},
        {59, false, false, "1900-02-28"},
        {61, false, false, "1900-03-01"},
        {0, true, false, "1904-01-01"},
        {43894, true, false, "2024-03-05"},
        {0.34375, false, true, "08:15:00"},
        {-1, false, false, "-1"}, // no date
    };
    for (const auto &c : cases)
        EXPECT_EQ(serialDateText(c.serial, c.date1904, c.timeOnly), QString::fromLatin1(c.text)) << c.serial;
}

// The checked-in .xls and two freshly written .xlsx files, one per string storage, must all give
// exactly the same texts.
TEST_F(WorkbookReader, BothFormatsGiveTheSameCellTexts)
{
    expectItemCells(readFirstSheet(fixtures + "/items.xls"), "xls");
    expectItemCells(readFirstSheet(writeItemsXlsx(path("shared.xlsx"), false)), "xlsx, shared strings");
    expectItemCells(readFirstSheet(writeItemsXlsx(path("inline.xlsx"), true)), "xlsx, inline strings");
}

// Copies with the other format's extension check that detectFormat and readFirstSheet look at the
// bytes only.
TEST_F(WorkbookReader, FormatIsTakenFromTheContentNotTheName)
{
    const QString xlsx = writeItemsXlsx(path("items.xlsx"), false);
    EXPECT_EQ(detectFormat(fixtures + "/items.xls"), WorkbookFormat::Xls);
    EXPECT_EQ(detectFormat(xlsx), WorkbookFormat::Xlsx);
    const QString xlsNamedXlsx = copyTo(fixtures + "/items.xls", path("renamed.xlsx"));
    const QString xlsxNamedXls = copyTo(xlsx, path("renamed.xls"));
    EXPECT_EQ(detectFormat(xlsNamedXlsx), WorkbookFormat::Xls);
    expectItemCells(readFirstSheet(xlsNamedXlsx), "xls named .xlsx");
    expectItemCells(readFirstSheet(xlsxNamedXls), "xlsx named .xls");
}

TEST_F(WorkbookReader, DamagedForeignAndMissingFilesAreRefused)
{
    const QByteArray xls = readBytes(fixtures + "/items.xls");
    const QByteArray xlsx = readBytes(writeItemsXlsx(path("good.xlsx"), false));
    ASSERT_FALSE(xls.isEmpty());
    ASSERT_FALSE(xlsx.isEmpty());
    // Every seventh byte from offset 200 up to the middle is flipped, so the start of the file
    // still looks like a zip while the packed entries no longer unpack. That is why this case is
    // Damaged rather than Foreign.
    QByteArray scrambled = xlsx;
    for (int i = 200; i < scrambled.size() / 2; i += 7)
        scrambled[i] = static_cast<char>(scrambled[i] ^ 0x5A); // entries no longer unpack

    const struct {
        const char *name;
        QByteArray bytes;
        WorkbookError error;
    } cases[] = {
        {"half.xls", xls.left(xls.size() / 2), WorkbookError::Damaged},
        {"header.xls", xls.left(512), WorkbookError::Damaged},
        {"half.xlsx", xlsx.left(xlsx.size() / 2), WorkbookError::Damaged},
        {"scrambled.xlsx", scrambled, WorkbookError::Damaged},
        {"text.xlsx", "条码,品名\r\n6901234567892,可乐\r\n", WorkbookError::Foreign},
        {"picture.xls", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, '\0'), WorkbookError::Foreign},
        {"empty.xlsx", QByteArray(), WorkbookError::Foreign},
    };
    // Damaged means a file of a known format that does not hold together; Foreign means bytes of
    // some other kind, including an empty file. Either way no rows may be handed back.
    for (const auto &c : cases) {
        const WorkbookResult r = readFirstSheet(writeBytes(path(c.name), c.bytes));
        EXPECT_EQ(r.error, c.error) << c.name << ": " << r.detail.toStdString();
        EXPECT_EQ(r.sheet.rowCount(), 0) << c.name;
    }
    // A path that does not exist is a third kind of refusal, separate from a bad file.
    EXPECT_EQ(readFirstSheet(path("missing.xlsx")).error, WorkbookError::Unreadable);
}

// A zip with no package relationships, and one whose main document is not a workbook, are both
// Foreign. A workbook whose one sheet is empty is still a success with zero rows.
TEST_F(WorkbookReader, ZipPackagesThatHoldNoWorkbookAreForeign)
{
    const QByteArray documentRels =
        R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
        R"(</Relationships>)";
    const struct {
        const char *name;
        std::vector<std::pair<QString, QByteArray>> entries;
    } cases[] = {
        {"plain.xlsx", {{"hello.txt", "hello"}}},
        {"letter.xlsx", {{"_rels/.rels", documentRels}, {"word/document.xml", "<w:document xmlns:w=\"w\"/>"}}},
    };
    for (const auto &c : cases) {
        writeZip(path(c.name), c.entries);
        const WorkbookResult r = readFirstSheet(path(c.name));
        EXPECT_EQ(r.error, WorkbookError::Foreign) << c.name << ": " << r.detail.toStdString();
    }
    // A workbook whose only sheet is empty reads as no rows.
    ASSERT_TRUE(tovix::testing::XlsxFixture().sheet().write(path("empty-sheet.xlsx")));
    const WorkbookResult empty = readFirstSheet(path("empty-sheet.xlsx"));
    EXPECT_TRUE(empty.ok()) << empty.detail.toStdString();
    EXPECT_EQ(empty.sheet.rowCount(), 0);
}

// The row limit is inclusive: the last value sits at row index 5, so 5 rows are refused and 6 are
// accepted. The same holds for both formats.
TEST_F(WorkbookReader, ReadingStaysWithinItsLimits)
{
    const QString xlsx = writeItemsXlsx(path("items.xlsx"), false);
    const QString xls = fixtures + "/items.xls";
    WorkbookLimits rows;
    rows.maxRows = 5; // the last value stands in row 6
    EXPECT_EQ(readFirstSheet(xlsx, rows).error, WorkbookError::TooLarge);
    EXPECT_EQ(readFirstSheet(xls, rows).error, WorkbookError::TooLarge);
    rows.maxRows = 6;
    EXPECT_TRUE(readFirstSheet(xlsx, rows).ok());
    EXPECT_TRUE(readFirstSheet(xls, rows).ok());

    WorkbookLimits unpacked;
    unpacked.maxUnpackedBytes = 2000;
    // The 2000-byte budget for unpacked bytes is smaller than the unpacked parts of the items
    // workbook, so the read is refused.
    EXPECT_EQ(readFirstSheet(xlsx, unpacked).error, WorkbookError::TooLarge);

    WorkbookLimits file;
    // Both sample files are larger than 1000 bytes; items.xls alone is 11 * 512 = 5632.
    file.maxFileBytes = 1000;
    EXPECT_EQ(readFirstSheet(xlsx, file).error, WorkbookError::TooLarge);
    EXPECT_EQ(readFirstSheet(xls, file).error, WorkbookError::TooLarge);

    // Unlike the other limits, the column limit does not refuse the file: columns past it are
    // dropped, so B2 keeps its text and C2 reads as empty.
    WorkbookLimits columns;
    columns.maxColumns = 2;
    const WorkbookResult narrow = readFirstSheet(xlsx, columns);
    ASSERT_TRUE(narrow.ok());
    EXPECT_EQ(narrow.sheet.cell(1, 1), QStringLiteral("可口可乐"));
    EXPECT_EQ(narrow.sheet.cell(1, 2), QString());
}

TEST_F(WorkbookReader, CraftedCompoundFilesAreRefusedAsDamaged)
{
    const QByteArray items = readBytes(fixtures + "/items.xls");
    // The offsets below assume the exact layout described above: a header plus ten sectors.
    ASSERT_EQ(items.size(), 11 * kSector);
    // The end-of-chain marker in the allocation table.
    constexpr quint32 end = 0xFFFFFFFE;
    const struct {
        const char *name;
        std::function<void(QByteArray &)> craft;
        const char *detail; // part of the refusal's detail
    } cases[] = {
        {"huge allocation count", [](QByteArray &f) { put32(f, 0x2C, 0x01FFFFFF); }, "个分配表扇区"},
        {"huge more-list count", [](QByteArray &f) { put32(f, 0x48, 0x01FFFFFF); }, "个扩展列表扇区"},
        {"allocation list looping on itself",
         [](QByteArray &f) {
             // 240 sectors: the header lists 109 allocation sectors, the
             // more-list sector 239 lists 127 more and names itself as the next.
             f.resize(sectorAt(240), '\0');
             // 237 allocation sectors are claimed, but the header's 109 slots plus the 127 in
             // sector 239 list only 236. This makes the reader go on to the next more-list sector,
             // which the last slot of sector 239 names as 239 itself.
             put32(f, 0x2C, 237);
             put32(f, 0x48, 1);
             put32(f, 0x44, 239);
             // Header slot 0 already holds the real allocation sector 9; slots 1 to 108 are filled
             // with sectors 10 to 117.
             for (int i = 1; i < 109; ++i)
                 put32(f, 0x4C + 4 * i, static_cast<quint32>(9 + i));
             for (int i = 0; i < 127; ++i)
                 put32(f, sectorAt(239) + 4 * i, static_cast<quint32>(118 + i));
             put32(f, sectorAt(239) + 4 * 127, 239);
         },
         "又回到扇区 239"},
        {"allocation sector listed twice",
         [](QByteArray &f) {
             f.resize(sectorAt(12), '\0');
             // A count of 2 makes the reader take the second header slot, which is set to sector
             // 9, the same sector as the first.
             put32(f, 0x2C, 2);
             put32(f, 0x50, kFatSector);
         },
         "列出两次"},
        {"directory looping on itself", [](QByteArray &f) { put32(f, fatEntryAt(kDirectorySector), kDirectorySector); },
         "目录: 扇区链又回到扇区 8"},
        {"stream looping back", [](QByteArray &f) { put32(f, fatEntryAt(3), 1); }, "数据流: 扇区链又回到扇区"},
        {"stream chain outside the file", [](QByteArray &f) { put32(f, fatEntryAt(3), 5000); }, "在文件之外"},
        {"stream ending early", [](QByteArray &f) { put32(f, fatEntryAt(3), end); }, "扇区链提前结束"},
        {"stream larger than the file", [](QByteArray &f) { put32(f, directoryEntryAt(1) + 0x78, 0x7FFFFFFF); },
         "数据流 Workbook 记为 2147483647 字节"},
        {"small stream looping",
         [](QByteArray &f) {
             // The workbook becomes a 200-byte small stream in the root's store
             // (sectors 0-6); sector 7 is the small allocation table, 0 -> 1 -> 0.
             put32(f, directoryEntryAt(0) + 0x74, 0);
             // The root entry's store becomes sectors 0 to 6 (7 * 512 bytes), ended in the
             // allocation table after sector 6. Sector 7 becomes a chain of its own, which the
             // header then names as the one-sector small allocation table.
             put32(f, directoryEntryAt(0) + 0x78, 7 * kSector);
             put32(f, fatEntryAt(6), end);
             put32(f, fatEntryAt(7), end);
             put32(f, 0x3C, 7);
             put32(f, 0x40, 1);
             // In the small table, small sector 0 leads to 1 and 1 back to 0, so the workbook's
             // 200 bytes can never be collected.
             put32(f, sectorAt(7), 1);
             put32(f, sectorAt(7) + 4, 0);
             put32(f, directoryEntryAt(1) + 0x74, 0);
             put32(f, directoryEntryAt(1) + 0x78, 200);
         },
         "小数据流: 扇区链又回到扇区 0"},
    };
    // Each case patches a fresh copy of items.xls. The detail must carry the case's fragment,
    // which also shows that the refusal came from that particular check.
    for (const auto &c : cases) {
        QByteArray bytes = items;
        c.craft(bytes);
        const WorkbookResult r = readFirstSheet(writeBytes(path("crafted.xls"), bytes));
        EXPECT_EQ(r.error, WorkbookError::Damaged) << c.name << ": " << r.detail.toStdString();
        EXPECT_TRUE(r.detail.contains(QString::fromUtf8(c.detail))) << c.name << ": " << r.detail.toStdString();
    }
}

TEST_F(WorkbookReader, WhatAnXlsxBuildsIsBoundedAsItsBytesAre)
{
    // A few bytes of XML each: an empty shared string, a style, a cell.
    const auto repeat = [](const char *piece, int times) { return QByteArray(piece).repeated(times); };
    // A1 refers to shared string 0, so it has text only when the first <si> holds some.
    const QByteArray oneCell = R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)";
    const QByteArray threeCells = R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1"><v>2</v></c><c r="C1"><v>3</v></c></row>)";
    const struct {
        const char *name;
        QByteArray strings, styles, sheet;
        WorkbookLimits limits;
        WorkbookError error;
        const char *detail;
    } cases[] = {
        {"empty shared strings", repeat("<si/>", 1001), {}, oneCell, {.maxSharedStrings = 1000},
         WorkbookError::TooLarge, "超过 1000 个共享字符串"},
        {"shared strings at the limit", "<si><t>x</t></si>" + repeat("<si/>", 9), {}, oneCell,
         {.maxSharedStrings = 10}, WorkbookError::None, ""},
        {"styles", {}, "<cellXfs>" + repeat(R"(<xf numFmtId="0"/>)", 101) + "</cellXfs>", threeCells,
         {.maxStyles = 100}, WorkbookError::TooLarge, "超过 100 个样式"},
        {"cells", {}, {}, threeCells, {.maxCells = 2}, WorkbookError::TooLarge, "超过 2 个单元格"},
        {"cells at the limit", {}, {}, threeCells, {.maxCells = 3}, WorkbookError::None, ""},
    };
    for (const auto &c : cases) {
        writeHandmadeXlsx(path("built.xlsx"), c.strings, c.styles, c.sheet);
        // Keeping each file below 100000 bytes shows that the limits apply to the number of
        // objects built, not to the file's size.
        ASSERT_LT(QFileInfo(path("built.xlsx")).size(), 100000) << c.name; // a small file
        const WorkbookResult r = readFirstSheet(path("built.xlsx"), c.limits);
        EXPECT_EQ(r.error, c.error) << c.name << ": " << r.detail.toStdString();
        // For the accepted cases the expected detail is empty, which every detail contains, so
        // only the error is checked for them.
        EXPECT_TRUE(r.detail.contains(QString::fromUtf8(c.detail))) << c.name << ": " << r.detail.toStdString();
        if (r.ok()) {
            // The first case's A1 gets its text "x" from shared string 0; the three-cell case's A1
            // holds the number 1.
            EXPECT_FALSE(r.sheet.cell(0, 0).isEmpty()) << c.name;
        }
    }
}

// A refusal says, in the user's words, which part of the file is wrong and
// how: the reason the import shows.
TEST_F(WorkbookReader, RefusalsSayWhichPartIsWrongAndHow)
{
    const QByteArray cell = R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)";
    const QByteArray xls = readBytes(fixtures + "/items.xls");
    QByteArray badRecord = xls;
    // The same single-byte change as the 2356 mutant below, here checked for what its refusal
    // says.
    badRecord[2356] = 0; // a BLANK record becomes a short second DIMENSIONS
    const struct {
        const char *name;
        std::function<void(const QString &)> write;
        QStringList says;
    } cases[] = {
        {"worksheet XML cut short", [&](const QString &p) { writeHandmadeXlsx(p, "<si><t>x</t></si>", {}, "<row r=\"1\"><c r="); },
         {"xl/worksheets/sheet1.xml", "第 1 行", "XML"}},
        {"shared strings not well formed",
         [&](const QString &p) { writeHandmadeXlsx(p, "<si><t>x</si>", {}, cell); },
         {"xl/sharedStrings.xml", "第 1 行", "XML 格式不正确"}},
        {"styles not well formed", [&](const QString &p) { writeHandmadeXlsx(p, {}, "<cellXfs><xf></cellXfs>", cell); },
         {"xl/styles.xml", "XML 格式不正确"}},
        {"half a zip", [&](const QString &p) { const QByteArray whole = readBytes(writeItemsXlsx(path("whole.xlsx"), false)); writeBytes(p, whole.left(whole.size() / 2)); },
         {"zip 压缩包"}},
        {"an .xls record that does not hold together", [&](const QString &p) { writeBytes(p, badRecord); },
         {"工作簿数据流第", "字节处的记录", "尺寸记录"}},
        {"an .xls cut in half", [&](const QString &p) { writeBytes(p, xls.left(xls.size() / 2)); }, {"复合文档", "扇区"}},
        {"a text file", [&](const QString &p) { writeBytes(p, "条码,品名\r\n"); }, {"Excel 工作簿的标志"}},
    };
    // The file format's own words and the part names aside, Chinese.
    const QRegularExpression english(QStringLiteral("\\b(?!XML\\b|zip\\b|Excel\\b|Office\\b|BOF\\b|BIFF\\b|DIMENSIONS\\b|Workbook\\b)[A-Za-z]{3,}"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case is written to "bad.xlsx", including .xls content; the reader goes by the
        // bytes, not the name.
        c.write(path("bad.xlsx"));
        const WorkbookResult r = readFirstSheet(path("bad.xlsx"));
        EXPECT_FALSE(r.ok());
        for (const QString &piece : c.says)
            EXPECT_TRUE(r.detail.contains(piece)) << piece.toStdString() << " in " << r.detail.toStdString();
        QString words = r.detail;
        // Part paths ending in .xml or .rels are cut out first, so their Latin letters do not
        // count as English words.
        words.remove(QRegularExpression(QStringLiteral("[\\w/]+\\.(xml|rels)")));
        // Any other run of three or more Latin letters, apart from the listed file-format terms,
        // counts as an English word in the detail.
        EXPECT_FALSE(english.match(words).hasMatch()) << r.detail.toStdString();
    }
}

// Workbooks saved by LibreOffice Calc 7.4: calc_items.xls and .xlsx (from
// calc_items.fods): a barcode kept as a number formatted 0000000000000, a
// price formatted 0.00, a date-time formatted yyyy-mm-dd hh:mm holding
// seconds, and text formulas in row 3. calc_imp.xls and .xlsx: item rows
// whose names are a shared text formula filled down (="雪碧"&D2), prices
// with thousands separators (2,899.00) and currency (¥2,999.00). calc_vip.xls:
// dates formatted 2024年3月15日 and 03/15/24, a percent, a member without a
// phone.
TEST_F(WorkbookReader, CellsAreReadAsValuesWhateverTheirFormatShows)
{
    const struct {
        const char *file;
        int row;
        int column;
        const char *text;
    } cells[] = {
        {"calc_items", 1, 0, "0123456789012"},
        {"calc_items", 1, 1, "可乐"},
        {"calc_items", 1, 2, "330ml"},               // ="3"&"30ml"
        {"calc_items", 1, 3, "3.5"},                 // shown 3.50
        {"calc_items", 1, 4, "3"},
        {"calc_items", 1, 5, "2024-03-05 14:30:45"}, // shown without its seconds
        {"calc_items", 2, 0, "6901234"},             // ="69"&"01234"
        {"calc_items", 2, 1, "雪碧"},                // =CONCATENATE("雪";"碧")
        {"calc_items", 2, 2, "330ml"},               // =C2
        {"calc_items", 2, 3, "7"},                   // =D2*2
        {"calc_items", 2, 4, "AB"},
        {"calc_items", 2, 5, "005"},                 // =TEXT(5;"000")
        {"calc_imp", 1, 2, "雪碧330ml"},             // the first of a shared formula
        {"calc_imp", 2, 2, "雪碧600ml"},
        {"calc_imp", 1, 10, "2899"},                 // shown 2,899.00
        {"calc_imp", 1, 11, "2999"},                 // shown ¥2,999.00
        {"calc_imp", 1, 23, "1234.5"},
        {"calc_imp", 1, 24, "1000"},                 // shown 1,000
        {"calc_imp", 2, 10, "3.5"},                  // shown ¥3.50
        {"calc_imp", 3, 2, "饼干"},
    };
    // The file is read again for each cell, in both formats; no cell may be marked as a formula
    // whose text was lost.
    for (const char *ext : {".xls", ".xlsx"}) {
        for (const auto &c : cells) {
            const QString name = QLatin1String(c.file) + QLatin1String(ext);
            const WorkbookResult r = readFirstSheet(fixtures + "/" + name);
            ASSERT_TRUE(r.ok()) << name.toStdString() << r.detail.toStdString();
            EXPECT_EQ(r.sheet.cell(c.row, c.column), QString::fromUtf8(c.text))
                << name.toStdString() << " " << c.row << "," << c.column;
            EXPECT_FALSE(r.sheet.formulaTextLost(c.row, c.column)) << c.row << "," << c.column;
        }
    }
    const struct {
        int row;
        int column;
        const char *text;
    } members[] = {
        {1, 0, " V0001 "},     // a text as stored
        {1, 7, "2024-03-15"},  // shown 2024年3月15日
        {1, 8, "2025-03-15"},  // shown 03/15/25
        {1, 11, "0.95"},       // shown 95%
        {1, 12, "1200"},       // shown 1,200
        {1, 13, "2300"},       // shown ¥2,300.00
        {2, 0, "V0002"},
        {2, 2, ""},            // no phone
        {2, 7, "2024-03-15"},  // shown 03/15/24
        {3, 13, "1234.5"},     // shown 1,234.50
    };
    const WorkbookResult vip = readFirstSheet(fixtures + "/calc_vip.xls");
    ASSERT_TRUE(vip.ok()) << vip.detail.toStdString();
    for (const auto &c : members)
        EXPECT_EQ(vip.sheet.cell(c.row, c.column), QString::fromUtf8(c.text)) << c.row << "," << c.column;
}

// A text formula whose .xls record holds a number for its result keeps the
// text of the STRING record that follows it.
TEST_F(WorkbookReader, TheStringAfterAFormulaIsItsTextWhateverItsRecordHolds)
{
    QByteArray xls = readBytes(fixtures + "/calc_items.xls");
    // Finds the formula record of A3. Its result field, bytes 10 to 17 from the record's start, is
    // then overwritten with zeros.
    const int at = static_cast<int>(xls.indexOf(QByteArray::fromHex("06002400020000000f00"))); // A3
    ASSERT_GT(at, 0);
    for (int k = 10; k < 18; ++k)
        xls[at + k] = '\0'; // the saved result: the number 0
    // The record right after the formula (4 header bytes plus a 36-byte body later) must be the
    // STRING record, or the test would not be testing what it claims.
    ASSERT_EQ(qFromLittleEndian<quint16>(xls.constData() + at + 4 + 36), 0x0207);
    const WorkbookResult r = readFirstSheet(writeBytes(path("number.xls"), xls));
    ASSERT_TRUE(r.ok()) << r.detail.toStdString();
    // The text comes from the STRING record, even though the formula's own result now reads as the
    // number 0.
    EXPECT_EQ(r.sheet.cell(2, 0), "6901234");
    EXPECT_FALSE(r.sheet.formulaTextLost(2, 0));
}

// An .xls whose text formulas were saved with the number 0 for their result
// and no STRING record (as LibreOffice writes them) keeps the 0 and marks the
// cell; formulas saved with their text or giving a number are not marked.
TEST_F(WorkbookReader, TextFormulasSavedWithANumberAreMarked)
{
    QByteArray xls = readBytes(fixtures + "/calc_items.xls");
    for (const char *formula : {"06002400020000000f00", "06002400020001000f00"}) { // A3, B3
        const int at = static_cast<int>(xls.indexOf(QByteArray::fromHex(formula)));
        ASSERT_GT(at, 0) << formula;
        for (int k = 10; k < 18; ++k)
            xls[at + k] = '\0'; // the saved result: the number 0
        const int string = at + 4 + 36;
        ASSERT_EQ(qFromLittleEndian<quint16>(xls.constData() + string), 0x0207) << formula;
        // Changing the type's high byte gives a record type the reader skips, so A3 and B3 keep
        // the zero result with no STRING record after them. C3 to E3 are left unchanged and must
        // not be marked.
        xls[string + 1] = '\x0F'; // 0x0F07: a record no reader knows, skipped as the STRING was not written
    }
    const WorkbookResult r = readFirstSheet(writeBytes(path("lost.xls"), xls));
    ASSERT_TRUE(r.ok()) << r.detail.toStdString();
    const struct {
        int column;
        const char *text;
        bool lost;
    } cells[] = {{0, "0", true}, {1, "0", true}, {2, "330ml", false}, {3, "7", false}, {4, "AB", false}};
    for (const auto &c : cells) {
        EXPECT_EQ(r.sheet.cell(2, c.column), QString::fromUtf8(c.text)) << c.column;
        EXPECT_EQ(r.sheet.formulaTextLost(2, c.column), c.lost) << c.column;
    }
}

// One-byte changes of items.xls that made FreeXL read past its buffers or
// free twice (each byte of the file set to 00, FF, one more and one less):
// our own checks refuse them first.
TEST_F(WorkbookReader, MutantsThatMisleadFreeXlAreRefusedFirst)
{
    // Each mutant is one byte of a fresh copy of items.xls. Whatever the byte breaks, in the
    // header, the directory or the workbook stream, the reader must refuse the file as Damaged.
    const QByteArray items = readBytes(fixtures + "/items.xls");
    ASSERT_EQ(items.size(), 11 * kSector);
    const struct {
        int offset;
        unsigned char byte;
        const char *what;
    } mutants[] = {
        {48, 0x00, "directory start: the workbook stream read as the directory"},
        {2324, 0x00, "NUMBER becomes a second DIMENSIONS"},
        {2356, 0x00, "BLANK becomes a short DIMENSIONS"},
        {2422, 0xFF, "a LABELSST swallowing the records after it"},
        {2452, 0x00, "NUMBER becomes a second DIMENSIONS"},
        {2505, 0x00, "NUMBER becomes a second DIMENSIONS"},
        {4673, 0xFF, "the root entry's name of 65 302 bytes"},
        {4801, 0xFF, "the workbook entry's name of 65 298 bytes"},
    };
    for (const auto &m : mutants) {
        QByteArray bytes = items;
        bytes[m.offset] = static_cast<char>(m.byte);
        const WorkbookResult r = readFirstSheet(writeBytes(path("mutant.xls"), bytes));
        EXPECT_EQ(r.error, WorkbookError::Damaged) << m.offset << " " << m.what << ": " << r.detail.toStdString();
    }
}
