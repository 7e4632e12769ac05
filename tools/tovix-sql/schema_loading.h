#pragma once
// Hands the compiled-in schema files to the engine's schema loader.
#include "platform/sqlserver/engine.h"
#include "tools/tovix-sql/schema_files.h"

namespace tovix::sql::cli {

// Creates the objects of the files in the database; returns the error text, empty on success.
QString loadSchemaFiles(Database &db, const std::vector<schema_files::File> &files);

} // namespace tovix::sql::cli
