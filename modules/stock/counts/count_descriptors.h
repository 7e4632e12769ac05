#pragma once
// The descriptors of the stock count (231, D8301/D8301A) and the count entry
// (235, D8300/D8300A), stock documents without partner in the warehouse
// variant of the document family: their lines sent in chunks of 100, the
// count's lines with the book stock KC and the counted totals SL1 to SL3.
#include "modules/documents/document_descriptor.h"

namespace tovix::stock {

const tovix::documents::DocumentDescriptor &stockCount();
const tovix::documents::DocumentDescriptor &countEntry();

} // namespace tovix::stock
