#pragma once
// The POS documents as data: the daily-close documents (718) and the POS
// bills (719) on the document family, and the shift hand-overs (731): their
// statements as given, the columns, the view heads and the filters.
#include "modules/documents/document_descriptor.h"
#include "platform/basekit/forms/filter_description.h"

#include <QString>
#include <vector>

namespace tovix::pos {

// The lists of this family, their head queries built around the join on the
// user's warehouses.
const tovix::documents::DocumentDescriptor &closeDocuments(); // 718, D713/D713A
const tovix::documents::DocumentDescriptor &posBills();       // 719, D712/D712A, a page at a time

// The hand-over list: its query for the user, its key, its columns and its
// filter (the cashier KH_ID and the terminal zd_id).
QString handOverQuery(bool rightsOn, const QString &userId);
const std::vector<tovix::basekit::ColumnDescription> &handOverColumns();
const tovix::basekit::FilterDescription &handOverFilter();

// Terminals (D701) as a record the filters name.
const tovix::basekit::RecordDescription &terminals();

} // namespace tovix::pos
