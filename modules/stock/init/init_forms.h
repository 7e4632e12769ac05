#pragma once
// The initialisation tools: TCKS01 "系统初始化" (932: the item, customer,
// supplier and member sheets, clearing all documents), its import dialog
// TCKS01_1 "导入" and TCKS02 "帐套清转" (933, shows the open period).
#include "modules/stock/init/init_logic.h"
#include "platform/basekit/forms/dialog_form.h"

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QRadioButton;
class QCheckBox;
class QSpinBox;
class QTabWidget;

namespace tovix::data {
class ClientDataSet;
}
namespace tovix::widgets {
class TDBGridEh;
class DateEdit;
}

namespace tovix::stock {

class TCKS01 : public tovix::basekit::TFrm_Base_Dialog {
    Q_OBJECT
public:
    explicit TCKS01(QWidget *owner = nullptr);
    ~TCKS01() override;

    QTabWidget *bspc = nullptr;
    // Items: the template, scan, upload, checks and confirmation.
    QPushButton *Button5 = nullptr, *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr,
                *Button4 = nullptr;
    // Customers, suppliers, members: their templates and imports.
    QPushButton *Button10 = nullptr, *Button6 = nullptr, *Button11 = nullptr, *Button7 = nullptr,
                *Button12 = nullptr, *Button8 = nullptr;
    QRadioButton *bsSkinCheckRadioBox1 = nullptr, *bsSkinCheckRadioBox2 = nullptr;
    QRadioButton *bsSkinCheckRadioBox3 = nullptr, *bsSkinCheckRadioBox4 = nullptr;
    QRadioButton *bsSkinCheckRadioBox5 = nullptr, *bsSkinCheckRadioBox6 = nullptr;
    // Clearing.
    QRadioButton *CHK_2 = nullptr, *CHK_3 = nullptr;
    QPushButton *Button9 = nullptr;
    QLabel *Label1 = nullptr;

    // The scanned rows (the hidden grid g) and the warehouse names of the last scan.
    ScannedRows g;
    // How the last upload ended: the checks, the confirmation and the import
    // refuse after one that did not store every row.
    std::optional<UploadOutcome> lastUpload;
    // The folder of the templates (r/) and the upload log (LOG/).
    QString ProgramDir;

    void InitForm(const tovix::basekit::Trecord &r) override;
    using TFrm_Base_Dialog::InitForm;

    void Button5Click(int tag); // the templates, Tag 10 to 13
    void Button1Click();        // the item scan
    void Button2Click();        // the upload
    void Button3Click();        // the checks
    void Button4Click();        // the import dialog
    void Button6Click(int tag); // customers, suppliers, members, Tag 21 to 23
    void Button9Click();        // clearing all documents
    void bspcChange();

private:
    QPushButton *importButton(int tag) const;
    bool clearBeforeImport(int tag) const;
};

class TCKS01_1 : public tovix::basekit::TFrm_Base_Dialog {
    Q_OBJECT
public:
    explicit TCKS01_1(QWidget *owner = nullptr);
    ~TCKS01_1() override;

    tovix::data::ClientDataSet *CDS1 = nullptr; // CLASS_ID, CLASS_NAME
    tovix::data::ClientDataSet *CDS2 = nullptr; // DW_ID, I
    tovix::data::ClientDataSet *CDS3 = nullptr; // CK_ID, CK_NAME, ID
    tovix::widgets::TDBGridEh *GRID1 = nullptr, *GRID2 = nullptr, *GRID3 = nullptr;
    QCheckBox *chkparam2 = nullptr;
    QSpinBox *chkparam3 = nullptr;
    QPushButton *Button1 = nullptr;

    // Fills the grids from the staged rows and the warehouse names of the sheet.
    void InitForm(const tovix::basekit::Trecord &r, const QString &name1, const QString &name2,
                  const QString &name3);
    using TFrm_Base_Dialog::InitForm;

    void Button1Click(); // the code format
    void btn_okClick() override;

    // The grids' rows as they stand.
    ImportGrids grids() const;

private:
    std::unique_ptr<tovix::data::ClientDataSet> cds1_, cds2_, cds3_;
};

class TCKS02 : public tovix::basekit::TFrm_Base_Dialog {
    Q_OBJECT
public:
    explicit TCKS02(QWidget *owner = nullptr);

    tovix::widgets::DateEdit *BDATE = nullptr;

    void InitForm(const tovix::basekit::Trecord &r) override;
    using TFrm_Base_Dialog::InitForm;
};

} // namespace tovix::stock
