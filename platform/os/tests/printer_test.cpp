/*
 * Tests the printers. PdfPrinter writes numbered PDF files or fails with a set text, and a job
 * that cannot be drawn fails. SystemPrinter without printers reports noPrinterText, and setPrinter
 * swaps the printer in use.
 */
#include "platform/os/printer.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tovix::os;

namespace {

// A one-line receipt job; painted, when given, is set only once paint has drawn, so tests can tell
// whether the printer called it.
PrintJob textJob(bool *painted = nullptr)
{
    PrintJob job;
    job.name = QStringLiteral("小票");
    job.paint = [painted](QPrinter &printer) {
        QPainter p;
        if (!p.begin(&printer))
            return false;
        p.drawText(10, 10, QStringLiteral("可乐"));
        if (painted)
            *painted = true;
        return p.end();
    };
    return job;
}

} // namespace

TEST(Printer, PdfPrinterWritesEachJobOrFailsWithItsText)
{
    QTemporaryDir dir;
    PdfPrinter pdf;
    pdf.folder = dir.path();
    // Two jobs into one folder give job1.pdf and job2.pdf, numbered from 1.
    for (int i = 1; i <= 2; ++i) {
        const PrintResult r = pdf.print(textJob());
        EXPECT_TRUE(r.ok()) << r.failure.toStdString();
    }
    ASSERT_EQ(pdf.printed, (QStringList{dir.filePath("job1.pdf"), dir.filePath("job2.pdf")}));
    QFile f(pdf.printed[1]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A written PDF begins with %PDF.
    EXPECT_TRUE(f.readAll().startsWith("%PDF"));

    // With failure set, print returns that text without calling paint and records no file.
    pdf.failure = QStringLiteral("打印机脱机");
    bool painted = false;
    const PrintResult r = pdf.print(textJob(&painted));
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.failure, "打印机脱机");
    EXPECT_FALSE(painted);
    EXPECT_EQ(pdf.printed.size(), 2);
}

TEST(Printer, AJobThatCannotBeDrawnFails)
{
    QTemporaryDir dir;
    PdfPrinter pdf;
    // The folder does not exist, so the file cannot be written; the job fails and nothing is
    // recorded.
    pdf.file = dir.filePath("no/such/folder/r.pdf");
    const PrintResult r = pdf.print(textJob());
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(pdf.printed.isEmpty());
}

TEST(Printer, WithoutAPrinterTheSystemSaysSo)
{
    // Only meaningful on a machine without printers.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    bool painted = false;
    const PrintResult r = SystemPrinter().print(textJob(&painted));
    EXPECT_EQ(r.failure, noPrinterText());
    EXPECT_FALSE(painted);
}

TEST(Printer, SetPrinterReplacesTheOneInUse)
{
    auto fake = std::make_shared<PdfPrinter>();
    fake->failure = QStringLiteral("x");
    const auto old = setPrinter(fake);
    EXPECT_EQ(&printer(), fake.get());
    // Null puts a SystemPrinter back, as the dynamic_cast checks.
    setPrinter(nullptr);
    EXPECT_NE(dynamic_cast<SystemPrinter *>(&printer()), nullptr);
    setPrinter(old);
}
