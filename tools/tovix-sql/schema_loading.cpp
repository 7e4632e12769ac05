#include "tools/tovix-sql/schema_loading.h"

#include <stdexcept>

namespace tovix::sql::cli {

QString loadSchemaFiles(Database &db, const std::vector<schema_files::File> &files)
{
    try {
        for (const schema_files::File &f : files)
            db.loadSchemaText(f.text, f.path);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

} // namespace tovix::sql::cli
