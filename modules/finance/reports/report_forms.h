#pragma once
// The receipt and payment reports (632 TCW631M, 633 TCW631G, 642 TCW641M,
// 643 TCW641G): the report family's procedure forms, each choosing its
// descriptor.
#include "modules/documents/reports/procedure_forms.h"
#include "modules/finance/reports/report_statements.h"

namespace tovix::finance {

using reports::ProcedureReport;

class TCW631M : public ProcedureReport {
    Q_OBJECT
public:
    explicit TCW631M(QWidget *owner = nullptr) : ProcedureReport(receiptDetail(), owner) {}
};

class TCW641M : public ProcedureReport {
    Q_OBJECT
public:
    explicit TCW641M(QWidget *owner = nullptr) : ProcedureReport(paymentDetail(), owner) {}
};

// The summaries: the options command named "汇总".
class TCW631G : public ProcedureReport {
    Q_OBJECT
public:
    explicit TCW631G(QWidget *owner = nullptr) : ProcedureReport(receiptSummary(), owner) {}
};

class TCW641G : public ProcedureReport {
    Q_OBJECT
public:
    explicit TCW641G(QWidget *owner = nullptr) : ProcedureReport(paymentSummary(), owner) {}
};

} // namespace tovix::finance
