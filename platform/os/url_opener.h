#pragma once
// Opening web addresses in the user's browser. Only absolute http and https
// URLs with a host are ever handed on: a file, a program or another scheme
// is refused whatever the text says.
#include <QUrl>
#include <memory>

namespace tovix::os {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Hands a checked web URL to the browser; false when it could not.
    virtual bool open(const QUrl &url) = 0;
};

// The browser of the desktop (QDesktopServices).
class DesktopUrlOpener : public UrlOpener {
public:
    bool open(const QUrl &url) override;
};

// A valid absolute http or https URL with a host, nothing else.
bool isWebUrl(const QUrl &url);

// Opens url through the installed opener when it is a web URL; false when it
// was refused or could not be opened.
bool openWebUrl(const QUrl &url);

// Installs an opener (tests install a fake); returns the one before. Null
// restores the desktop's.
std::shared_ptr<UrlOpener> setUrlOpener(std::shared_ptr<UrlOpener> opener);

} // namespace tovix::os
