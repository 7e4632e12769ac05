/*
 * Binds each trade report window and its options dialog to one side's descriptor from
 * report_statements: the sales and purchase summaries, and the sales, purchase and quotation
 * details. Each dialog hands its base the report member of salesSummary(), purchaseSummary(),
 * salesDetail(), purchaseDetail() or quotationDetail(). Each report overrides createDialog to
 * build the dialog of the same side, with itself as owner. The classes add no state or behaviour
 * of their own beyond that choice.
 */
#pragma once
// The summary reports (271 TCK201G, 261 TCK211G) and the detail reports
// (272 TCK201M, 262 TCK211M, 198 TCK200M) with their options dialogs: the
// family's report forms and dialogs, each side chosen by its descriptor.
#include "modules/documents/reports/detail_forms.h"
#include "modules/documents/reports/summary_forms.h"
#include "modules/trade/reports/report_statements.h"

namespace tovix::trade {

using reports::DetailDialog;
using reports::DetailReport;
using reports::ReportDialog;
using reports::SummaryDialog;
using reports::SummaryReport;

// ---------------------------------------------------------------- summaries

class TCK201GF : public SummaryDialog {
    Q_OBJECT
public:
    explicit TCK201GF(QWidget *owner = nullptr) : SummaryDialog(salesSummary().report, owner) {}
};

class TCK211GF : public SummaryDialog {
    Q_OBJECT
public:
    explicit TCK211GF(QWidget *owner = nullptr) : SummaryDialog(purchaseSummary().report, owner) {}
};

// The summary report's base gets only the owner; the side it shows is reached through the dialog
// createDialog builds, which holds that side's descriptor and is created with the report as its
// owner.
class TCK201G : public SummaryReport {
    Q_OBJECT
public:
    explicit TCK201G(QWidget *owner = nullptr) : SummaryReport(owner) {}

protected:
    SummaryDialog *createDialog() override { return new TCK201GF(this); }
};

class TCK211G : public SummaryReport {
    Q_OBJECT
public:
    explicit TCK211G(QWidget *owner = nullptr) : SummaryReport(owner) {}

protected:
    SummaryDialog *createDialog() override { return new TCK211GF(this); }
};

// ---------------------------------------------------------------- details

class TCK201MF : public DetailDialog {
    Q_OBJECT
public:
    explicit TCK201MF(QWidget *owner = nullptr) : DetailDialog(salesDetail().report, owner) {}
};

class TCK211MF : public DetailDialog {
    Q_OBJECT
public:
    explicit TCK211MF(QWidget *owner = nullptr) : DetailDialog(purchaseDetail().report, owner) {}
};

class TCK200MF : public DetailDialog {
    Q_OBJECT
public:
    explicit TCK200MF(QWidget *owner = nullptr) : DetailDialog(quotationDetail().report, owner) {}
};

// Unlike the summaries, each detail report passes its side's report to its base as well as to its
// dialog, and both come from the same descriptor function, so report and dialog read one side.
class TCK201M : public DetailReport {
    Q_OBJECT
public:
    explicit TCK201M(QWidget *owner = nullptr) : DetailReport(salesDetail().report, owner) {}

protected:
    DetailDialog *createDialog() override { return new TCK201MF(this); }
};

class TCK211M : public DetailReport {
    Q_OBJECT
public:
    explicit TCK211M(QWidget *owner = nullptr) : DetailReport(purchaseDetail().report, owner) {}

protected:
    DetailDialog *createDialog() override { return new TCK211MF(this); }
};

class TCK200M : public DetailReport {
    Q_OBJECT
public:
    explicit TCK200M(QWidget *owner = nullptr) : DetailReport(quotationDetail().report, owner) {}

protected:
    DetailDialog *createDialog() override { return new TCK200MF(this); }
};

} // namespace tovix::trade
