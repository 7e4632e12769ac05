#pragma once
// The descriptors of the cash documents: cash sales (203) and cash purchases
// (213), in the warehouse variant of the document family, each with the
// grid of its single editor and of its double-quantity editor.
#include "modules/documents/document_descriptor.h"

namespace tovix::trade {

const tovix::documents::DocumentDescriptor &cashSale();
const tovix::documents::DocumentDescriptor &cashSaleDouble();
const tovix::documents::DocumentDescriptor &cashPurchase();
const tovix::documents::DocumentDescriptor &cashPurchaseDouble();

} // namespace tovix::trade
