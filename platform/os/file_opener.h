#pragma once
// Opening a document of this machine (a workbook template) in the desktop's
// program for its kind. Only an existing local file named by its absolute
// path is handed on: a folder, a missing file, a relative name or an address
// is refused whatever the text says.
#include <QString>
#include <memory>

namespace tovix::os {

class FileOpener {
public:
    virtual ~FileOpener() = default;
    // Opens a checked file (absolute, links resolved); false when it could not.
    virtual bool open(const QString &file) = 0;
};

// The desktop's program for the file (QDesktopServices on a file URL).
class DesktopFileOpener : public FileOpener {
public:
    bool open(const QString &file) override;
};

// The file text names, absolute with its links resolved, when it is an
// existing local file given by an absolute path; empty otherwise.
QString localFile(const QString &text);

// Opens the file text names through the installed opener; false when it was
// refused or could not be opened.
bool openLocalFile(const QString &text);

// Installs an opener (tests install a fake); returns the one before. Null
// restores the desktop's.
std::shared_ptr<FileOpener> setFileOpener(std::shared_ptr<FileOpener> opener);

} // namespace tovix::os
