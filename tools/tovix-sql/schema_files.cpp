#include "tools/tovix-sql/schema_files.h"

#include "platform/sqlserver/engine.h"

#include <QFile>

static void initSchemaResources()
{
#ifdef TOVIX_HAVE_SCHEMA_RESOURCES
    Q_INIT_RESOURCE(tovix_schema_files);
#endif
}

namespace tovix::sql::schema_files {
namespace {

const QString kRoot = QStringLiteral(":/schema-files");

std::optional<File> read(const QString &path)
{
    QFile f(kRoot + QLatin1Char('/') + path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return File{path, QString::fromUtf8(f.readAll())};
}

} // namespace

// The same choice and order as for a source tree: findSchemaFiles over the
// compiled-in copy.
std::vector<File> files(Store store)
{
    initSchemaResources();
    std::vector<File> out;
    for (const QString &path : findSchemaFiles(kRoot, store == Store::Local))
        if (auto f = read(path.mid(kRoot.size() + 1)))
            out.push_back(std::move(*f));
    return out;
}

std::optional<File> file(const QString &path)
{
    initSchemaResources();
    return read(path);
}

} // namespace tovix::sql::schema_files
