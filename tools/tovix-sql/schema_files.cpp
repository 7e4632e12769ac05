#include "tools/tovix-sql/schema_files.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

static void initSchemaResources()
{
#ifdef TOVIX_HAVE_SCHEMA_RESOURCES
    Q_INIT_RESOURCE(tovix_schema_files);
#endif
}

namespace tovix::sql::schema_files {
namespace {

const QString kRoot = QStringLiteral(":/schema-files/");

std::vector<File> all()
{
    initSchemaResources();
    std::vector<File> out;
    QDirIterator it(kRoot, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString resource = it.next();
        QFile f(resource);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        out.push_back({resource.mid(kRoot.size()), QString::fromUtf8(f.readAll())});
    }
    return out;
}

} // namespace

std::vector<File> files(Store store)
{
    std::vector<File> out;
    for (File &f : all()) {
        if (!f.path.endsWith(QLatin1String(".sql")))
            continue;
        const bool local = f.path.startsWith(QLatin1String("cashier/schema/local/"));
        if (local == (store == Store::Local))
            out.push_back(std::move(f));
    }
    std::sort(out.begin(), out.end(), [](const File &a, const File &b) {
        const QString na = QFileInfo(a.path).fileName(), nb = QFileInfo(b.path).fileName();
        return na != nb ? na < nb : a.path < b.path;
    });
    return out;
}

std::optional<File> file(const QString &path)
{
    initSchemaResources();
    QFile f(kRoot + path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return File{path, QString::fromUtf8(f.readAll())};
}

} // namespace tovix::sql::schema_files
