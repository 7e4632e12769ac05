#pragma once
// The schema files of the source tree (every *.sql and *.sql.in template below
// a folder named "schema"), compiled into the program as resources so a database
// can be created anywhere the program runs.
#include <QString>
#include <optional>
#include <vector>

namespace tovix::sql::schema_files {

struct File {
    QString path; // relative to the repository root, '/' separated
    QString text; // UTF-8 decoded
};

enum class Store {
    Server, // every schema folder except the cashier's local one; templates excluded
    Local,  // a schema/local folder: the cashier's local store
};

// The files of one store in loading order, chosen and ordered by
// findSchemaFiles as for a source tree: by file name (its numeric prefix is a
// phase across folders), then by path.
std::vector<File> files(Store store);

// One file by its path, e.g. a template such as "modules/system/schema/admin.sql.in".
std::optional<File> file(const QString &path);

} // namespace tovix::sql::schema_files
