#pragma once
// The year reports, procedure reports of the family over a year descriptor:
// TCK263 (purchases, module 263) and TCK273 (sales, module 273).
#include "modules/documents/reports/procedure_forms.h"
#include "modules/stock/yearly/year_report_logic.h"

namespace tovix::stock {

// The family's descriptor of a year report: the sources' boxes, the item and
// the dates; the SYS_JX call, its month columns and the list row dropped.
tovix::reports::ProcedureDescriptor yearProcedure(const YearReportDescriptor &d);
const tovix::reports::ProcedureDescriptor &purchaseYearProcedure(); // 263
const tovix::reports::ProcedureDescriptor &salesYearProcedure();    // 273

class TCK263 : public tovix::reports::ProcedureReport {
    Q_OBJECT
public:
    explicit TCK263(QWidget *owner = nullptr) : ProcedureReport(purchaseYearProcedure(), owner) {}
};
class TCK273 : public tovix::reports::ProcedureReport {
    Q_OBJECT
public:
    explicit TCK273(QWidget *owner = nullptr) : ProcedureReport(salesYearProcedure(), owner) {}
};

} // namespace tovix::stock
