#pragma once
// The descriptors of the documents drawn from orders: deliveries (202) and
// goods receipts (212), in the warehouse variant of the document family.
#include "modules/documents/document_descriptor.h"

namespace tovix::trade {

const tovix::documents::DocumentDescriptor &delivery();
const tovix::documents::DocumentDescriptor &goodsReceipt();

} // namespace tovix::trade
