#pragma once
// A list's print driven as a user prints it: the report dialog's print goes
// into a PDF in a folder of the driver's own (the print target, cleared when
// the driver ends), and answer() takes the dialog when it is the report's.
#include "platform/basekit/forms/base_form.h"
#include "platform/basekit/forms/report.h"
#include "platform/core/silent_abort.h"

#include <QPushButton>
#include <QTemporaryDir>

namespace tovix::testing {

class ReportPrintDriver {
public:
    explicit ReportPrintDriver(const QString &fileName = QStringLiteral("print.pdf")) : pdf_(dir_.filePath(fileName))
    {
        tovix::basekit::TFrm_Sys_Report::setPrintTarget(pdf_);
    }
    ~ReportPrintDriver() { tovix::basekit::TFrm_Sys_Report::setPrintTarget({}); }
    ReportPrintDriver(const ReportPrintDriver &) = delete;
    ReportPrintDriver &operator=(const ReportPrintDriver &) = delete;

    // The file the print goes into.
    QString pdf() const { return pdf_; }

    // True when f is the report dialog: its key kept in printedKey, then its
    // print clicked and the dialog closed with OK; with failPrint set the
    // dialog stops silently instead, as a print that failed.
    bool answer(tovix::basekit::TFrm_Base &f)
    {
        auto *report = qobject_cast<tovix::basekit::TFrm_Sys_Report *>(&f);
        if (!report)
            return false;
        printedKey = report->reportKey();
        if (failPrint)
            throw tovix::SilentAbort();
        report->btn_print->click();
        f.setModalResult(tovix::basekit::mrOk);
        return true;
    }

    QString printedKey;
    bool failPrint = false;

private:
    QTemporaryDir dir_;
    QString pdf_;
};

} // namespace tovix::testing
