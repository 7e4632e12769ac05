#pragma once
// TB001_IMP "新商品导入": reads a workbook's first sheet into the work table
// D_MAIN ("刷新") and imports its rows as new items (OK) under a default
// category and unit, one batch per row; refused rows stay with their note.
#include "modules/base/itemimport/import_logic.h"
#include "platform/basekit/forms/dialog_form.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tovix::widgets {
class TBase_Link;
class TLinkEdit;
}

namespace tovix::data {
class ClientDataSet;
}
namespace tovix::widgets {
class PropStorage;
class TDBGridEh;
}

namespace tovix::base {

class TB001_IMP : public tovix::basekit::TFrm_Base_Dialog {
    Q_OBJECT
public:
    explicit TB001_IMP(QWidget *owner = nullptr);
    ~TB001_IMP() override;

    // The item list's data set: imported items are appended to it.
    void InitForm(tovix::data::ClientDataSet *list);
    using TFrm_Base_Dialog::InitForm;

    tovix::widgets::TLinkEdit *CLASS_ID = nullptr; // default category (kind 1004)
    tovix::widgets::TLinkEdit *dw_id = nullptr;    // default unit (kind 504)
    tovix::widgets::TBase_Link *ClassLink = nullptr;
    tovix::widgets::TBase_Link *UnitLink = nullptr;
    QLineEdit *Edt_path = nullptr;
    QToolButton *btn_path = nullptr; // browse
    QPushButton *btn_ref = nullptr;  // "刷新"
    QLabel *lab_hint = nullptr;      // the row counter
    tovix::widgets::TDBGridEh *GRID1 = nullptr;
    tovix::data::ClientDataSet *D_MAIN = nullptr;

    // "刷新": reads the workbook at Edt_path into D_MAIN.
    void btn_refClick();
    // Imports the rows of D_MAIN.
    void btn_okClick() override;

protected:

private:
    void browse();
    ImportDefaults defaults() const;

    tovix::data::ClientDataSet *list_ = nullptr;
    std::unique_ptr<tovix::data::ClientDataSet> work_;
    std::unique_ptr<tovix::widgets::PropStorage> storage_;
};

} // namespace tovix::base
