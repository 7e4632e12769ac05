#pragma once
// The descriptors of the documents drawn from orders: deliveries (202) and
// goods receipts (212), in the warehouse variant of the document family; and
// what they share with the cash documents, which keep their heads and lines
// in the same tables.
#include "modules/documents/document_descriptor.h"

namespace tovix::trade {

const tovix::documents::DocumentDescriptor &delivery();
const tovix::documents::DocumentDescriptor &goodsReceipt();

// The start of a document kept in d8102/D8102A (deliveries and cash sales,
// customers) or D8202/D8202A (receipts and cash purchases, suppliers), kind
// "0" or "1" in column C: the tables, the returns pointing to the lines, the
// warehouse variant without its cost columns, the sale price and amount on
// the sales side, the number check and the filter's date and number.
tovix::documents::DocumentDescriptor movementDocument(int module, tovix::documents::Partner partner,
                                                      const QString &kind);

} // namespace tovix::trade
