#pragma once
// A database made from the real schema files for one test: the schema and a
// seed are loaded once into a template file kept in the build tree (one a
// schema, engine and seed, shared by the test processes); each test copies it.
#include <QString>
#include <QStringList>

namespace tovix::testing {

// The schema files every test database is made from.
QStringList schemaFiles();

// Copies the template of the schema with seed (T-SQL run once after the
// schema) to path, writable by its owner. Throws when the schema or the seed
// fails to load or the copy cannot be made.
void copySchemaDatabase(const QString &path, const QString &seed);

} // namespace tovix::testing
