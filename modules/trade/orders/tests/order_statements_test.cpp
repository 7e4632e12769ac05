// The order statements the sales and purchase sides build from one shape,
// each as the documents have always run it, to the letter.
#include "modules/trade/orders/order_documents.h"

#include <gtest/gtest.h>

using tovix::documents::DocumentDescriptor;
using tovix::documents::EditorDescription;

namespace {

// Pins the SQL text that each order document descriptor builds against a fixed copy, so any change
// to spacing, case or joins fails the test. Each row names a descriptor getter and, through a
// member pointer into EditorDescription, the statement to read. A null pointer selects the body's
// line query instead. The single test walks the rows and compares each built text with its pinned
// text.
struct PinnedStatement {
    const char *name;
    // Getter for the descriptor under test; it is called once per row.
    const DocumentDescriptor &(*document)();
    QString EditorDescription::*statement; // null: the body's line query
    // Expected statement, compared character for character, including leading and trailing spaces
    // and the %S placeholder.
    const char *text;
};

// Four rows: the line query and the open-lines over-query, for each of the sales and purchase
// order descriptors.
const PinnedStatement kPinnedOrderStatements[] = {
    {"sales order lines", tovix::trade::salesOrder, nullptr,
     " SELECT d8101a.ID,d8101a.noid,d1801.wl_id,d1801.wl_name,d1801.wl_gg, d1003.dw_id,d1003.dw_name,d8101a.sl,"
     "d8101a.dj, d8101a.money,d8101a.note,d8101a.adw, S.SL_SEND,D1801DW.TM FROM d8101a INNER JOIN d1801 ON "
     "d8101a.wl_id = d1801.wl_id INNER JOIN d1801dw ON d8101a.adw = d1801dw.adw INNER JOIN d1003 ON d1801dw.dw_id = "
     "d1003.dw_id LEFT OUTER JOIN   (SELECT d8101AID AS ID, SUM(SL) AS SL_SEND  FROM d8102A GROUP BY d8101AID) S ON "
     "d8101A.ID = S.ID WHERE (d8101A.NOID =%S) ORDER BY d8101A.ID"},
    {"purchase order lines", tovix::trade::purchaseOrder, nullptr,
     " SELECT d8201a.ID,d8201a.noid,d1801.wl_id,d1801.wl_name,d1801.wl_gg, d1003.dw_id,d1003.dw_name,d8201a.sl,"
     "d8201a.dj, d8201a.money,d8201a.note,d8201a.adw, S.SL_SEND,D1801DW.TM FROM d8201a INNER JOIN d1801 ON "
     "d8201a.wl_id = d1801.wl_id INNER JOIN d1801dw ON d8201a.adw = d1801dw.adw INNER JOIN d1003 ON d1801dw.dw_id = "
     "d1003.dw_id LEFT OUTER JOIN   (SELECT D8201AID AS ID, SUM(SL) AS SL_SEND  FROM D8202A GROUP BY D8201AID) S ON "
     "D8201A.ID = S.ID WHERE (d8201A.NOID =%S) ORDER BY d8201A.ID"},
    {"sales order open lines", tovix::trade::salesOrder, &EditorDescription::overQuery,
     "SELECT SL FROM (SELECT D8101A.SL, ISNULL(S.SL_SEND, 0) AS SL_SEND FROM D8101A LEFT OUTER JOIN (SELECT D8101AID "
     "AS ID, SUM(SL) AS SL_SEND, SUM(MONEY) AS MONEY_SEND FROM D8102A  GROUP BY D8101AID) S ON S.ID = D8101A.ID WHERE "
     "(D8101A.NOID = %S)) T WHERE SL>SL_SEND "},
    {"purchase order open lines", tovix::trade::purchaseOrder, &EditorDescription::overQuery,
     "SELECT SL FROM (SELECT D8201A.SL, ISNULL(S.SL_SEND, 0) AS SL_SEND FROM D8201A LEFT OUTER JOIN (SELECT D8201AID "
     "AS ID, SUM(SL) AS SL_SEND, SUM(MONEY) AS MONEY_SEND FROM D8202A  GROUP BY D8201AID) S ON S.ID = D8201A.ID WHERE "
     "(D8201A.NOID = %S)) T WHERE SL>SL_SEND "},
};

TEST(OrderStatements, BothSidesBuildTheirStatementsToTheLetter)
{
    for (const PinnedStatement &c : kPinnedOrderStatements) {
        // Labels any failure with the row name, since all rows run inside one test.
        SCOPED_TRACE(c.name);
        const DocumentDescriptor &d = c.document();
        // A row with a member pointer reads that field of the editor description, for example
        // overQuery; a row without one reads body.lineQuery.
        const QString built = c.statement ? d.editor.*c.statement : d.body.lineQuery;
        // Both sides are compared as std::string, so a mismatch prints both texts in full.
        EXPECT_EQ(built.toStdString(), std::string(c.text));
    }
}

} // namespace
