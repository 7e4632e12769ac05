#pragma once
// The system's printers, behind a seam tests replace: a print job sets the
// printer's page up and draws its pages; the printer answers whether it took
// the job, and why not.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QPrinter;

namespace tovix::os {

struct PrintJob {
    QString name;                                  // the document's name in the printer's queue
    std::function<void(QPrinter &)> setUp;         // page size, orientation, margins
    std::function<bool(QPrinter &)> paint;         // draws the pages; false when it failed
};

// What became of a job: no failure text when the printer took it.
struct [[nodiscard]] PrintResult {
    QString failure;
    bool ok() const { return failure.isEmpty(); }
};

// The texts of the failures.
QString noPrinterText();                           // "没有可用的打印机!"
QString printFailedText(const QString &printer);   // the printer did not take the job

class Printer {
public:
    virtual ~Printer() = default;
    virtual PrintResult print(const PrintJob &job) = 0;
};

// The real one: the default printer of the system's print service.
class SystemPrinter : public Printer {
public:
    PrintResult print(const PrintJob &job) override;
};

// Test fake and headless runs: each job is printed into a PDF file (file, or
// job1.pdf, job2.pdf, ... in folder); with failure set, every job fails with
// that text and nothing is written.
class PdfPrinter : public Printer {
public:
    PrintResult print(const PrintJob &job) override;

    QString file;
    QString folder;
    QString failure;
    QStringList printed;   // the files written, in order
};

// The printer the program uses (the system's unless replaced).
Printer &printer();
// Replaces it (null puts the system's back); answers the previous one.
std::shared_ptr<Printer> setPrinter(std::shared_ptr<Printer> printer);

} // namespace tovix::os
