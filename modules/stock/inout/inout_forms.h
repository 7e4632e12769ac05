#pragma once
// The stock in/out reports, procedure reports of the family, each read from
// the family's descriptor made of its in/out descriptor (inout_logic.h).
#include "modules/documents/reports/procedure_forms.h"
#include "modules/stock/common/item_detail.h"
#include "modules/stock/inout/inout_logic.h"

namespace tovix::stock {

// The family's descriptor of an in/out report: the dates, the item and the
// warehouse range with their lookups, the report's boxes; the SYS_ZM call,
// the columns, the prices after a load, 252's columns by their sums, 254's
// colours and Tab.
tovix::reports::ProcedureDescriptor inOutProcedure(const InOutDescriptor &d);
const tovix::reports::ProcedureDescriptor &classesProcedure();  // 252
const tovix::reports::ProcedureDescriptor &summaryProcedure();  // 253
const tovix::reports::ProcedureDescriptor &movementProcedure(); // 254

class TCK252 : public tovix::reports::ProcedureReport {
    Q_OBJECT
public:
    explicit TCK252(QWidget *owner = nullptr) : ProcedureReport(classesProcedure(), owner) {}
};
class TCK253 : public tovix::reports::ProcedureReport {
    Q_OBJECT
public:
    explicit TCK253(QWidget *owner = nullptr) : ProcedureReport(summaryProcedure(), owner) {}
};
class TCK254 : public tovix::reports::ProcedureReport {
    Q_OBJECT
public:
    explicit TCK254(QWidget *owner = nullptr) : ProcedureReport(movementProcedure(), owner) {}
};

} // namespace tovix::stock
