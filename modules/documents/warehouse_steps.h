#pragma once
// The steps of the warehouse variant of the document family, as plain
// functions: the list's slots for a user (the kind condition, the join on the
// user's warehouses, the cost columns or zeros), the list's approval columns
// and row colour, and the head's insert-only columns.
#include "modules/documents/document_descriptor.h"
#include "modules/documents/document_steps.h"

#include <QString>

namespace tovix::documents {

// A condition joined with " and " to the one a slot already holds.
QString joinedCondition(const QString &held, const QString &added);

// The slots of a warehouse document's list: slot 1 with the join on the
// user's warehouses while userWarehouses is on, slot 2 with the cost
// columns for a user with the cost right (else "0.00 as DJ,0.00 as MONEY,"),
// slot 6 the kind condition joined to held.
tovix::basekit::BodyParams warehouseBody(const DocumentDescriptor &d, bool costRight, bool userWarehouses,
                                         const QString &userId, const QString &held = {});

// The list's columns "审批" and "审批日期" are shown only while approval is in use.
bool approvalColumnShown(const tovix::basekit::ListColumnDescription &c, bool approvalInUse);

// The background of a list row ($BBGGRR): $FFFF80 for a document awaiting
// approval (T 0) while approval is in use, else 0 (none).
unsigned warehouseRowColour(int state, bool approvalInUse);

// The insert-only columns of a warehouse document's head: the kind C (when
// the table holds two kinds) and the state T as the new documents' state.
void addWarehouseInsert(const DocumentDescriptor &d, HeadSave &head, const QString &newState);

// Numbers between quotes, in the fixed-point form of their kind.
QString quotedQty(double v);
QString quotedPrice(double v);
QString quotedAmount(double v);

} // namespace tovix::documents
