#pragma once
// Opening a folder of this machine in the desktop's file browser. Only an
// existing local folder named by its absolute path is handed on: a file, a
// program, a missing folder, a relative name or an address is refused
// whatever the text says.
#include <QString>
#include <memory>

namespace tovix::os {

class FolderOpener {
public:
    virtual ~FolderOpener() = default;
    // Shows a checked folder (absolute, links resolved); false when it could not.
    virtual bool open(const QString &folder) = 0;
};

// The file browser of the desktop (QDesktopServices on a file URL).
class DesktopFolderOpener : public FolderOpener {
public:
    bool open(const QString &folder) override;
};

// The folder text names, absolute with its links resolved, when it is an
// existing local folder given by an absolute path; empty otherwise.
QString localFolder(const QString &text);

// Opens the folder text names through the installed opener; false when it
// was refused or could not be opened.
bool openLocalFolder(const QString &text);

// Installs an opener (tests install a fake); returns the one before. Null
// restores the desktop's.
std::shared_ptr<FolderOpener> setFolderOpener(std::shared_ptr<FolderOpener> opener);

} // namespace tovix::os
