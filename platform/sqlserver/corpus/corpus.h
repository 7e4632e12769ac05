#pragma once
// The statement corpus and the databases it runs on, shared by the corpus
// tests and the benchmark.
#include "platform/sqlserver/engine.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace tovix::sql::corpus {

struct Entry {
    QString name;                  // what the statement does
    QString sql;
    std::optional<QString> fails;  // a deliberate failure: text the error contains
    std::optional<QString> pending; // expected to fail for now: the reason
    bool local = false;            // runs on the cashier's local store
    int line = 0;                  // line of the corpus file, for messages
};

// Reads a corpus file: "-- name", optional "-- fails: text" / "-- pending:
// reason" / "-- store: local", the statement, a GO line.
std::vector<Entry> load(const QString &path);
// The corpus of the source tree.
std::vector<Entry> loadDefault();

// findSchemaFiles over the source tree.
QStringList schemaFiles(bool localStore);

// Creates a database file from the schema files; the server store also gets
// the fixture rows. Throws std::runtime_error.
std::unique_ptr<Database> createDatabase(const QString &path, bool localStore);

} // namespace tovix::sql::corpus
