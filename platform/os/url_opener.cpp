/*
 * Keeps one process-wide opener, the desktop's by default. A URL is handed to it only after
 * isWebUrl accepts it, and setUrlOpener swaps the opener and returns the previous one.
 */
#include "platform/os/url_opener.h"

#include <QDesktopServices>

namespace tovix::os {

namespace {
std::shared_ptr<UrlOpener> &installedUrlOpener()
{
    // The function-local static is created on first use.
    static std::shared_ptr<UrlOpener> opener = std::make_shared<DesktopUrlOpener>();
    return opener;
}
} // namespace

bool DesktopUrlOpener::open(const QUrl &url) { return QDesktopServices::openUrl(url); }

bool isWebUrl(const QUrl &url)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool openWebUrl(const QUrl &url)
{
    if (!isWebUrl(url))
        return false;
    return installedUrlOpener()->open(url);
}

std::shared_ptr<UrlOpener> setUrlOpener(std::shared_ptr<UrlOpener> opener)
{
    auto old = installedUrlOpener();
    // A null argument installs a fresh desktop opener, so the slot is never empty.
    installedUrlOpener() = opener ? std::move(opener) : std::make_shared<DesktopUrlOpener>();
    return old;
}

} // namespace tovix::os
