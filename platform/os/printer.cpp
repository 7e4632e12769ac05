/*
 * Provides the two printers and the replaceable current one. Each print builds a high-resolution
 * QPrinter, applies the job's name and setUp, then runs paint. A missing paint, a false from it,
 * or an error or aborted printer state becomes failure text. SystemPrinter first refuses when
 * there is no native printer; PdfPrinter writes a file and records it.
 */
#include "platform/os/printer.h"

#include <QDir>
#include <QPrinter>

namespace tovix::os {

namespace {

std::shared_ptr<Printer> &current()
{
    static std::shared_ptr<Printer> p = std::make_shared<SystemPrinter>();
    return p;
}

bool failed(const QPrinter &printer)
{
    return printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted;
}

} // namespace

QString noPrinterText()
{
    return QStringLiteral("没有可用的打印机!");
}

QString printFailedText(const QString &printer)
{
    return QStringLiteral("打印失败!打印机 %1 没有接受打印任务,请检查打印机和打印服务是否开启。").arg(printer);
}

PrintResult SystemPrinter::print(const PrintJob &job)
{
    QPrinter printer(QPrinter::HighResolution);
    // Without a print service or a printer, Qt falls back to writing a PDF
    // file, which is no printing at all.
    if (!printer.isValid() || printer.outputFormat() != QPrinter::NativeFormat || printer.printerName().isEmpty())
        return {noPrinterText()};
    if (!job.name.isEmpty())
        printer.setDocName(job.name);
    if (job.setUp)
        job.setUp(printer);
    // The printer's state is checked after painting too, because paint can return true on a job
    // the printer then rejected.
    if (!job.paint || !job.paint(printer) || failed(printer))
        return {printFailedText(printer.printerName())};
    return {};
}

PrintResult PdfPrinter::print(const PrintJob &job)
{
    // A set failure returns before any file is made.
    if (!failure.isEmpty())
        return {failure};
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // file wins over folder. In folder the number counts earlier successes, so after two printed
    // jobs the next is job3.pdf; failed jobs do not advance it.
    const QString target =
        !file.isEmpty() ? file : QDir(folder).filePath(QStringLiteral("job%1.pdf").arg(printed.size() + 1));
    printer.setOutputFileName(target);
    if (!job.name.isEmpty())
        printer.setDocName(job.name);
    if (job.setUp)
        job.setUp(printer);
    if (!job.paint || !job.paint(printer) || failed(printer))
        return {printFailedText(target)};
    printed << target;
    return {};
}

Printer &printer()
{
    return *current();
}

std::shared_ptr<Printer> setPrinter(std::shared_ptr<Printer> printer)
{
    std::shared_ptr<Printer> old = current();
    // Null installs a new SystemPrinter. The old printer is returned so the caller can restore it.
    current() = printer ? std::move(printer) : std::make_shared<SystemPrinter>();
    return old;
}

} // namespace tovix::os
