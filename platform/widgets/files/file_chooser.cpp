/*
 * Routes open and save file requests through one replaceable chooser, held in a function-local
 * shared pointer that starts as the desktop-dialog chooser. The choose functions copy the pointer
 * before asking. setFileChooser swaps the pointer and never leaves it null.
 */
#include "platform/widgets/files/file_chooser.h"

#include <QFileDialog>

namespace tovix::widgets {

namespace {
std::shared_ptr<FileChooser> &installed()
{
    // Created on the first use of any function here.
    static std::shared_ptr<FileChooser> chooser = std::make_shared<DialogFileChooser>();
    return chooser;
}
} // namespace

QString DialogFileChooser::choose(FileDialogMode mode, QWidget *parent, const QString &title,
                                  const QString &fileName, const QString &filter)
{
    return mode == FileDialogMode::Open ? QFileDialog::getOpenFileName(parent, title, fileName, filter)
                                        : QFileDialog::getSaveFileName(parent, title, fileName, filter);
}

QString chooseOpenFile(QWidget *parent, const QString &title, const QString &fileName, const QString &filter)
{
    auto chooser = installed(); // a chooser replaced while its dialog runs stays alive
    return chooser->choose(FileDialogMode::Open, parent, title, fileName, filter);
}

QString chooseSaveFile(QWidget *parent, const QString &title, const QString &fileName, const QString &filter)
{
    auto chooser = installed();
    return chooser->choose(FileDialogMode::Save, parent, title, fileName, filter);
}

std::shared_ptr<FileChooser> setFileChooser(std::shared_ptr<FileChooser> chooser)
{
    // The previous chooser is returned so a test can put it back when done.
    auto old = installed();
    // A null argument installs a fresh desktop chooser, so the choose functions never call through
    // a null pointer.
    installed() = chooser ? std::move(chooser) : std::make_shared<DialogFileChooser>();
    return old;
}

} // namespace tovix::widgets
