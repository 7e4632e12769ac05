#pragma once
// The steps of the warehouse variant of the document family, as plain
// functions: the pieces its descriptors share (the head's fields, the list's
// columns), the list's slots for a user (the kind condition, the head query
// for the user, the cost columns or zeros), the list's
// approval columns and row colour, and the head's insert-only columns.
#include "modules/documents/document_descriptor.h"
#include "modules/documents/document_steps.h"

#include <QString>

namespace tovix::documents {

// The head of a warehouse document, in tab order: the number, the partner,
// the warehouse, the date, the supplier's delivery-note number, the
// salesman, the account, the delivery method and the remark.
struct WarehouseHead {
    const char *table = "";
    const char *numberCaption = "";
    Partner partner = Partner::Customer; // None: no partner field
    const char *partnerCaption = "";
    const char *dateCaption = "开单日期";
    bool note = false;               // GYS_NOID, "送货单号"
    const char *account = nullptr;   // JY_ID's caption; none when null
    bool deliveryMethod = false;     // SEND_ID
};
tovix::basekit::RecordDescription warehouseHeadRecord(const WarehouseHead &h);

// The list columns of a warehouse document: number, partner, the supplier's
// delivery-note number, salesman, warehouse, dates, account, delivery method,
// user, the approval columns and the remark.
struct WarehouseListColumns {
    bool partner = true; // KH_GYS_ID and KG_NAME
    const char *codeTitle = "客户代号";
    const char *nameTitle = "";
    bool note = false;                // GYS_NOID
    const char *accountCode = nullptr; // JY_ID's title; no account columns when null
    const char *accountTitle = nullptr;
    int accountWidth = 100;
    bool deliveryMethod = false;      // SEND_ID, SEND_NAME
};
std::vector<tovix::basekit::ColumnDescription> warehouseListColumns(const WarehouseListColumns &c);

// The saved values of a warehouse document's line: SL, the cases DW_J,
// DW_L, DW_ZH (between quotes) where the line counts cases, SJ and SMONEY
// where it keeps a sale price, DJ, MONEY and NOTE; the numbers between
// quotes when quoted.
std::vector<tovix::basekit::LineColumn> warehouseLineColumns(Figures figures, bool quoted, bool cases = false);

// A condition joined with " and " to the one a slot already holds.
QString joinedCondition(const QString &held, const QString &added);

// The slots of a warehouse document's list: slot 1 the list's head query
// for the user (listHeadQuery), slot 2 with the cost
// columns for a user with the cost right (else "0.00 as DJ,0.00 as MONEY,"),
// slot 6 the kind condition joined to held.
tovix::basekit::BodyParams warehouseBody(const DocumentDescriptor &d, bool costRight, bool userWarehouses,
                                         const QString &userId, const QString &held = {});

// The list's columns "审批" and "审批日期" are shown only while approval is in use.
bool approvalColumnShown(const tovix::basekit::ColumnDescription &c, bool approvalInUse);

// The background of a list row ($BBGGRR): $FFFF80 for a document awaiting
// approval (T 0) while approval is in use, else 0 (none).
unsigned warehouseRowColour(int state, bool approvalInUse);

// Whether the list approves and takes back its documents, and an approved one
// stays as it is until taken back: a posting document with an approval,
// while the approval step is in use (gSk) or whatever it says
// (approvalAlways).
bool approvalStepOn(const DocumentDescriptor &d, bool gSk);

// The insert-only columns of a warehouse document's head: the kind C (when
// the table holds two kinds) and the state T as the new documents' state.
void addWarehouseInsert(const DocumentDescriptor &d, HeadSave &head, const QString &newState);

// Numbers between quotes, in the fixed-point form of their kind.
QString quotedQty(double v);
QString quotedPrice(double v);
QString quotedAmount(double v);

} // namespace tovix::documents
