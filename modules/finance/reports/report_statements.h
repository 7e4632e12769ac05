#pragma once
// The receipt and payment reports as data: one side each (receipts over
// SYS_YS, D631 and D1102; payments over SYS_YF, D641 and D1103), the
// procedure descriptors of the report family made from it (two sources: the
// ledger's call and the receipts), and the statements and titles their
// options dialogs hand over.
#include "modules/documents/reports/procedure_descriptor.h"
#include "modules/documents/reports/report_descriptors.h"

namespace tovix::finance {

struct SettlementReportSide {
    int detailModule, summaryModule; // 632/633, 642/643
    const char *procedure;           // SYS_YS
    const char *head, *partners;     // D631, D1102
    const char *types[3];            // the JY_KM captions
    const char *detailCaption, *summaryCaption;
    const char *summaryOptionsCaption;          // the summary's options dialog
    const char *detailStoredAs, *summaryStoredAs; // the INI sections of the options' choices
    const char *ledgerPrintKey, *paidPrintKey;    // the detail's keys: the module id and the source
    const char *ledgerSource, *paidSource;           // the radios
    const char *ledgerTitle, *paidTitle, *paidSummaryTitle;
    const char *partnerCaption, *partnerTitle;       // "客    户", " ●客户："
    const tovix::basekit::RecordDescription *partnerRecord; // its lookup
    const char *partnerColumns; // the summary's partner and amount columns
    // What the receipts narrow by: the detail over the partners' table, the
    // summary over the receipts' head.
    tovix::reports::FilterColumns paidDetailFilter, paidSummaryFilter;
    std::vector<tovix::basekit::ColumnDescription> ledgerDetail, paidDetail, ledgerSummary;
};

const SettlementReportSide &receiptReports();
const SettlementReportSide &paymentReports();

// What the statements read of the options dialog: the source (the ledger
// first), the partner, the dates and the report type.
tovix::reports::DetailOptions settlementOptions(const tovix::reports::ProcedureOptions &options);

// The statement and title of the detail: the ledger's call (options.movements)
// or SYS_M over the receipts of the dates.
tovix::reports::ReportStatement settlementDetail(const SettlementReportSide &side,
                                                 const tovix::reports::DetailOptions &options);
// The summary: the ledger's call, or the receipts grouped by partner after
// the report type's date columns.
tovix::reports::ReportStatement settlementSummary(const SettlementReportSide &side,
                                                  const tovix::reports::DetailOptions &options);

// The family's descriptors of a side.
const tovix::reports::ProcedureDescriptor &receiptDetail();
const tovix::reports::ProcedureDescriptor &paymentDetail();
const tovix::reports::ProcedureDescriptor &receiptSummary();
const tovix::reports::ProcedureDescriptor &paymentSummary();

} // namespace tovix::finance
