#pragma once
// tovix-sql --rebuild-ledger: makes the movement ledger STOCK_LEDGER anew from
// the documents (the rows of V_STOCK_DOC_MOVES), also in a database made
// before the ledger: the ledger's table and indexes when missing, and the
// stock schema's views, procedures and triggers as the program's schema files
// make them, then the ledger's rows in one batch.
#include "platform/sqlserver/engine.h"
#include "tools/tovix-sql/schema_files.h"

#include <QString>
#include <functional>
#include <vector>

namespace tovix::sql::cli {

// The batches that bring the ledger's objects to the program's definition:
// from the stock schema files, each view, procedure and trigger dropped (when
// there) and made again; a ledger table (STOCK_LEDGER, STOCK_LEDGER_SEQ) and
// its indexes only when exists says it is missing. Pure: a test reads them
// without a database.
std::vector<QString> ledgerSchemaBatches(const std::vector<schema_files::File> &files,
                                         const std::function<bool(const QString &table)> &exists);

// The batch that fills the ledger from the documents.
QString ledgerFillBatch();

// Runs both on db; the error text, or empty on success. rows gets the number
// of ledger rows made.
QString rebuildLedger(Database &db, const std::vector<schema_files::File> &files, long long *rows = nullptr);

} // namespace tovix::sql::cli
