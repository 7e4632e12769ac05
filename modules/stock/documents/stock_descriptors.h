#pragma once
// The descriptors of the stock documents without partner: material issue
// (217, D8401/D8401A), its return (218, D8402/D8402A), goods into stock
// (219, D8403/D8403A) and scrap (232, D8302/D8302A), in the warehouse
// variant of the document family.
#include "modules/documents/document_descriptor.h"

namespace tovix::stock {

const tovix::documents::DocumentDescriptor &materialIssue();
const tovix::documents::DocumentDescriptor &issueReturn();
const tovix::documents::DocumentDescriptor &goodsIntoStock();
const tovix::documents::DocumentDescriptor &scrap();
// The transfer (233, D8303/D8303A): a receiving warehouse CK_ID_IN beside
// the sending one, a shelf-life date on each line, the arrival columns.
const tovix::documents::DocumentDescriptor &transfer();
// The arrival check's list (234) of approved transfers on the same tables:
// the receiving warehouse read by the user's rights, T the arrival mark, a
// transfer not yet received coloured.
const tovix::documents::DocumentDescriptor &arrivalCheck();

// The assembly (221, D8304/D8304A) and the split (222, D8305/D8305A): the
// head holds the main item, its unit row, quantity and totals; no approval,
// no re-pricing, prices shown to every user, the base editor's keys.
const tovix::documents::DocumentDescriptor &assembly();
const tovix::documents::DocumentDescriptor &split();

// The four, in module order.
std::vector<const tovix::documents::DocumentDescriptor *> stockDocuments();

} // namespace tovix::stock
