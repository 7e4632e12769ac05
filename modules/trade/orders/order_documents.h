#pragma once
// The documents kept without warehouse or approval: sales orders (201),
// purchase orders (211) and quotations (197), each a descriptor of the
// document family.
#include "modules/documents/document_descriptor.h"

namespace tovix::trade {

const tovix::documents::DocumentDescriptor &salesOrder();
const tovix::documents::DocumentDescriptor &purchaseOrder();
const tovix::documents::DocumentDescriptor &quotation();

} // namespace tovix::trade
