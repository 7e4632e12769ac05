/*
 * Opens a file only through a replaceable opener held in a function-local static, which starts as
 * DesktopFileOpener. localFile accepts only trimmed absolute paths of existing regular files and
 * resolves links. openLocalFile hands that checked path on, and setFileOpener swaps the opener.
 */
#include "platform/os/file_opener.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace tovix::os {

namespace {
std::shared_ptr<FileOpener> &installedFileOpener()
{
    static std::shared_ptr<FileOpener> opener = std::make_shared<DesktopFileOpener>();
    return opener;
}
} // namespace

bool DesktopFileOpener::open(const QString &file) { return QDesktopServices::openUrl(QUrl::fromLocalFile(file)); }

QString localFile(const QString &text)
{
    const QString path = text.trimmed();
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return {};
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return {};
    // The canonical path resolves links and "..", so the opener receives the real target.
    return info.canonicalFilePath();
}

bool openLocalFile(const QString &text)
{
    const QString file = localFile(text);
    if (file.isEmpty())
        return false;
    return installedFileOpener()->open(file);
}

std::shared_ptr<FileOpener> setFileOpener(std::shared_ptr<FileOpener> opener)
{
    // The previous opener is returned so the caller can put it back later.
    auto old = installedFileOpener();
    // Null installs a new desktop opener.
    installedFileOpener() = opener ? std::move(opener) : std::make_shared<DesktopFileOpener>();
    return old;
}

} // namespace tovix::os
