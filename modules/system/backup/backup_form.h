#pragma once
// Tsys_back, the database backup (931): backs the database up into the first
// folder of the backup path under the date stamp, keeps the history and the
// path, hands the file to the upload program and, in the stand-alone
// edition, copies it into the second folder.
#include "platform/basekit/forms/dialog_form.h"

#include <QString>
#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tovix::widgets {
class TDBGridEh;
}

namespace tovix::sys {

class Tsys_back : public tovix::basekit::TFrm_Base_Dialog {
    Q_OBJECT
public:
    explicit Tsys_back(QWidget *owner = nullptr);
    ~Tsys_back() override;

    // The history: the last six backups, oldest first.
    tovix::widgets::TDBGridEh *DBGridEh = nullptr;
    tovix::data::ClientDataSet *AdoQry_Back = nullptr;
    QLineEdit *path = nullptr;
    QSpinBox *backday = nullptr;
    QPushButton *savepath = nullptr, *delpath = nullptr, *bsSkinButton1 = nullptr;
    QCheckBox *c_ftp = nullptr;

    // The folder of the settings file TOVIX.DLL and of the upload program.
    QString ProgramDir;
    // The second copy (the backup logic's copyBackup unless a test replaces it).
    std::function<QString(const QString &source, const QString &target, const QString &folder,
                          const QString &liveDatabase)>
        CopySecond;

    // The date stamp of this showing ("yyyyMMdd" of the server's date).
    const QString &stamp() const { return stamp_; }

    void InitForm(const tovix::basekit::Trecord &r) override;
    using TFrm_Base_Dialog::InitForm;
    // The backup (also a double click on the history).
    void btn_okClick() override;
    void savepathClick();
    void delpathClick();
    void bsSkinButton1Click();

private:
    QString settingsFile() const;
    void openHistory();
    void secondCopy(const QString &file);
    // Where a typed folder is known to exist.
    std::function<bool(const QString &)> folderTest() const;

    std::unique_ptr<tovix::data::ClientDataSet> back_;
    QString stamp_;
};

} // namespace tovix::sys
