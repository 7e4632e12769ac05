#pragma once
// The open and save file dialogs, behind one small seam: forms ask for a file
// name through chooseOpenFile / chooseSaveFile, tests install a fake chooser
// that answers without showing a dialog.
#include <QString>
#include <memory>

class QWidget;

namespace tovix::widgets {

enum class FileDialogMode { Open, Save };

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // The chosen path, or "" when the user cancels. fileName is the proposed
    // name (or folder); filter as QFileDialog takes it ("CSV (*.csv)").
    virtual QString choose(FileDialogMode mode, QWidget *parent, const QString &title, const QString &fileName,
                           const QString &filter) = 0;
};

// The desktop's dialogs (QFileDialog).
class DialogFileChooser : public FileChooser {
public:
    QString choose(FileDialogMode mode, QWidget *parent, const QString &title, const QString &fileName,
                   const QString &filter) override;
};

// An existing file to read; "" when cancelled.
QString chooseOpenFile(QWidget *parent, const QString &title, const QString &fileName = {},
                       const QString &filter = {});
// A file to write (the dialog asks before overwriting); "" when cancelled.
QString chooseSaveFile(QWidget *parent, const QString &title, const QString &fileName = {},
                       const QString &filter = {});

// Installs a chooser (tests install a fake); returns the one before. Null
// restores the desktop's dialogs.
std::shared_ptr<FileChooser> setFileChooser(std::shared_ptr<FileChooser> chooser);

} // namespace tovix::widgets
