#pragma once
// The descriptors of the returns: sales returns (204) and purchase returns
// (214), in the warehouse variant of the document family.
#include "modules/documents/document_descriptor.h"

namespace tovix::trade {

const tovix::documents::DocumentDescriptor &salesReturnDocument();
const tovix::documents::DocumentDescriptor &purchaseReturnDocument();

} // namespace tovix::trade
