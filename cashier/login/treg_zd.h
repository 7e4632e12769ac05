#pragma once
// TREG_ZD, "注册终端信息": binds this machine to a new terminal row.
#include "platform/basekit/forms/dialog_form.h"
#include "platform/core/result_set.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace tovix::data {
class ClientDataSet;
}
namespace tovix::widgets {
class TDBGridEh;
}

namespace tovix::cashier {

class TREG_ZD : public tovix::basekit::TFrm_Base_Dialog {
    Q_OBJECT
public:
    // programDir holds the settings file and the local store.
    explicit TREG_ZD(const QString &programDir, QWidget *owner = nullptr);
    ~TREG_ZD() override;

    tovix::widgets::TDBGridEh *grid = nullptr; // the terminals there are
    QLineEdit *ZD_ID = nullptr;
    QLineEdit *ZD_NAME = nullptr;
    QCheckBox *db = nullptr;                   // the terminal keeps shifts
    QComboBox *DBLookupComboCK = nullptr;      // warehouse: CK_NAME shown, CK_ID kept

    tovix::data::ClientDataSet &ZD() const { return *zd_; }
    const tovix::ResultSet &CK() const { return ck_; }

    // The warehouses the user may choose; proposes the next free number.
    void InitRegistration(const tovix::ResultSet &warehouses);
    void btn_okClick() override;
    void btn_CancelClick() override;

    // The copy of the local store made by the last registration (empty: none).
    QString StoreCopy;

private:
    QString storePath() const;

    QString programDir_;
    std::unique_ptr<tovix::data::ClientDataSet> zd_;
    tovix::ResultSet ck_;
};

} // namespace tovix::cashier
