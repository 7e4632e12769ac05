#pragma once
// tovix-sql --rebuild-ledger: makes the movement ledger STOCK_LEDGER anew from
// the documents (the rows of V_STOCK_DOC_MOVES), also in a database made
// before the ledger: the stock schema's views and procedures as the program's
// schema files make them, the ledger's table made afresh and filled in one
// batch, then its indexes and the stock schema's triggers.
#include "platform/sqlserver/engine.h"
#include "tools/tovix-sql/schema_files.h"

#include <QString>
#include <functional>
#include <vector>

namespace tovix::sql::cli {

// The batches that bring the ledger's objects to the program's definition,
// from the stock schema files, in the order they run around the fill:
// before it, each view and procedure dropped (when there) and made again,
// the ledger table dropped and made again without its indexes (so no
// trigger or index is kept up row by row: dropping the table drops its
// triggers, which would turn SQLite's emptying of a table into a delete per
// row) and STOCK_LEDGER_SEQ made when exists says it is missing; after it,
// the ledger's indexes, then each trigger dropped (when there) and made
// again. Pure: a test reads them without a database.
struct LedgerBatches {
    std::vector<QString> beforeFill;
    std::vector<QString> afterFill;
};
LedgerBatches ledgerSchemaBatches(const std::vector<schema_files::File> &files,
                                  const std::function<bool(const QString &table)> &exists);

// The batch that fills the (empty) ledger from the documents and counts the
// change once for the cost recompute.
QString ledgerFillBatch();

// Runs them on db; the error text, or empty on success. rows gets the number
// of ledger rows made.
QString rebuildLedger(Database &db, const std::vector<schema_files::File> &files, long long *rows = nullptr);

} // namespace tovix::sql::cli
