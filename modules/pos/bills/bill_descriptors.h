#pragma once
// The POS documents as data: the daily-close documents (718) and the POS
// bills (719) on the document family, and the shift hand-overs (731): their
// statements as given, the join on the user's warehouses, the columns, the
// view heads and the filters.
#include "modules/documents/document_descriptor.h"
#include "platform/basekit/forms/filter_description.h"

#include <QString>
#include <vector>

namespace tovix::pos {

// A document list of this family: its descriptor and its head query, which
// takes the join on the user's warehouses between two pieces.
struct PosDocumentList {
    tovix::documents::DocumentDescriptor document;
    const char *headBefore = "";
    const char *headAfter = "";
    const char *rightsTable = ""; // whose CK_ID the join takes ("D713")
};

const PosDocumentList &closeDocuments(); // 718, D713/D713A
const PosDocumentList &posBills();       // 719, D712/D712A

// The join on the user's warehouses (G_CHKCK on): " sys_USER_CK ON
// <table>.CK_ID = sys_USER_CK.CK_ID AND (sys_USER_CK.user_id='<user>') INNER
// JOIN "; "" while it is off.
QString userWarehouseJoin(const QString &table, bool on, const QString &userId);

// The list's head query for the user.
QString headQueryOf(const PosDocumentList &list, bool rightsOn, const QString &userId);

// The hand-over list: its query for the user, its key, its columns and its
// filter (the cashier KH_ID and the terminal zd_id).
QString handOverQuery(bool rightsOn, const QString &userId);
const std::vector<tovix::basekit::ColumnDescription> &handOverColumns();
const tovix::basekit::FilterDescription &handOverFilter();

// Terminals (D701) as a record the filters name.
const tovix::basekit::RecordDescription &terminals();

} // namespace tovix::pos
