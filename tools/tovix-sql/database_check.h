#pragma once
// tovix-sql --check: is a database file whole, and does it hold the schema the
// program's schema files make (tables with their columns and declared types,
// views, indexes, triggers and procedures, and the module table's rows), and
// does its movement ledger hold what its documents move?
#include "tools/tovix-sql/schema_files.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace tovix::sql::cli {

struct CheckReport {
    QStringList problems; // each a line for the operator; empty when the database is sound
    QStringList extras;   // objects the schema files do not make (a shop's own tables); not faults
    int tables = 0;       // tables the schema files make
    // Batches that bring a table whose columns differ only in their types to
    // the program's definition, keeping its rows (for tovix-sql -Q)
    QStringList fixes;
    // Inserts of the module table rows the program seeds and the database lacks
    QStringList rowFixes;
    // The movement ledger differs from the documents or is missing: tovix-sql
    // --rebuild-ledger makes it anew
    bool ledgerStale = false;
};

// Checks the file against a database built from the files in a temporary folder.
// Opens the file read-only; a server may go on using it meanwhile.
CheckReport checkDatabase(const QString &path, const std::vector<schema_files::File> &files);

} // namespace tovix::sql::cli
