/*
 * Opens a folder only through a replaceable opener held in a function-local static, which starts
 * as DesktopFolderOpener. localFolder accepts only trimmed absolute paths of existing directories
 * and resolves links. openLocalFolder hands that checked path on, and setFolderOpener swaps the
 * opener and returns the old one.
 */
#include "platform/os/folder_opener.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace tovix::os {

namespace {
std::shared_ptr<FolderOpener> &installedFolderOpener()
{
    static std::shared_ptr<FolderOpener> opener = std::make_shared<DesktopFolderOpener>();
    return opener;
}
} // namespace

bool DesktopFolderOpener::open(const QString &folder)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

QString localFolder(const QString &text)
{
    const QString path = text.trimmed();
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return {};
    const QFileInfo info(path);
    // Files and missing paths are refused here, so only a directory reaches the opener.
    if (!info.exists() || !info.isDir())
        return {};
    // The canonical path resolves links, so the opener shows the real folder.
    return info.canonicalFilePath();
}

bool openLocalFolder(const QString &text)
{
    const QString folder = localFolder(text);
    if (folder.isEmpty())
        return false;
    return installedFolderOpener()->open(folder);
}

std::shared_ptr<FolderOpener> setFolderOpener(std::shared_ptr<FolderOpener> opener)
{
    auto old = installedFolderOpener();
    // Null installs a new desktop opener.
    installedFolderOpener() = opener ? std::move(opener) : std::make_shared<DesktopFolderOpener>();
    return old;
}

} // namespace tovix::os
