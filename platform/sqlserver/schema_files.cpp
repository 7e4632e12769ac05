// Which files under a tree are schema files, and in what order they load.
#include "platform/sqlserver/engine.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace tovix::sql {
namespace {

// Folders never searched: build trees at the top, hidden folders, and the
// fixtures of tests anywhere.
bool skippedFolder(const QString &name, int depth)
{
    return name.startsWith(QLatin1Char('.')) || name == QLatin1String("tests")
           || (depth == 0 && name.startsWith(QLatin1String("build")));
}

// folders: the path of the file's folder below the root, split on '/'.
bool inStore(const QStringList &folders, bool localStore)
{
    const qsizetype n = folders.size();
    if (localStore)
        return n >= 2 && folders[n - 1] == QLatin1String("local") && folders[n - 2] == QLatin1String("schema");
    return n >= 1 && folders[n - 1] == QLatin1String("schema");
}

struct Found {
    QString name, relative;
};

void walk(const QString &root, QStringList &folders, bool localStore, std::vector<Found> &out)
{
    const QString here = folders.isEmpty() ? root : root + QLatin1Char('/') + folders.join(QLatin1Char('/'));
    const QFileInfoList entries =
        QDir(here).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    const bool store = inStore(folders, localStore);
    for (const QFileInfo &e : entries) {
        if (e.isDir()) {
            if (skippedFolder(e.fileName(), int(folders.size())))
                continue;
            folders.push_back(e.fileName());
            walk(root, folders, localStore, out);
            folders.pop_back();
        } else if (store && e.fileName().endsWith(QLatin1String(".sql"))) {
            QStringList parts = folders;
            parts.push_back(e.fileName());
            out.push_back({e.fileName(), parts.join(QLatin1Char('/'))});
        }
    }
}

} // namespace

QStringList findSchemaFiles(const QString &root, bool localStore)
{
    const QString base = QDir::cleanPath(root);
    std::vector<Found> found;
    QStringList folders;
    walk(base, folders, localStore, found);
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        return a.name != b.name ? a.name < b.name : a.relative < b.relative;
    });
    QStringList out;
    for (const Found &f : found)
        out.push_back(base + QLatin1Char('/') + f.relative);
    return out;
}

} // namespace tovix::sql
