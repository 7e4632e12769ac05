#pragma once
// TFrm_Net: the network settings of the programs in the program folder.
//   [sys]   NET      edition, 1 stand-alone / 0 networked      (TOVIX.DLL)
//   [Login] DATAPORT port of the data server                    (TOVIX.DLL)
//   [Login] MSGPORT  message port                               (TOVIX.DLL)
//   [POS]   server   the data server's host  (per-user file named by G_inifielname)
// OK checks the input and writes what changed (all of it or nothing); Cancel
// writes nothing.
#include "platform/basekit/forms/dialog_form.h"

class QComboBox;
class QLineEdit;

namespace tovix::basekit {

class TFrm_Net : public TFrm_Base_Dialog {
    Q_OBJECT
public:
    explicit TFrm_Net(QWidget *owner = nullptr);

    // The folder of the settings files; the program's folder by default.
    QString SettingsDir;
    QString mainFile() const;
    QString userFile() const;

    // Reads the settings into the dialog and puts it at that left position.
    void init(int left);

    QComboBox *NET = nullptr; // "单机版" (1), "网络版" (0)
    QLineEdit *SERVER = nullptr;
    QLineEdit *DATAPORT = nullptr;
    QLineEdit *MSGPORT = nullptr;

    void btn_okClick() override;

private:
    int checkedPort(QLineEdit *edit, const QString &caption);
    int loadedNet_ = 1;
};

} // namespace tovix::basekit
