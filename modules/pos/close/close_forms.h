#pragma once
// The daily close TV717 (717) and its shortage list TV717_1; the work is in
// DailyClose (close_logic.h).
#include "modules/pos/close/close_logic.h"
#include "platform/basekit/forms/dialog_form.h"

#include <memory>
#include <vector>

class QLabel;
class QPushButton;

namespace tovix::data {
class ClientDataSet;
}
namespace tovix::widgets {
class TDBGridEh;
}

namespace tovix::pos {

class TV717 : public tovix::basekit::TFrm_Base_Dialog {
    Q_OBJECT
public:
    explicit TV717(QWidget *owner = nullptr);
    ~TV717() override;

    QLabel *Label1 = nullptr, *BDATE = nullptr, *Label2 = nullptr;
    // The terminals with open bills: T (the tick), ZD_ID, ZD_NAME, no_count,
    // MINNOID, MAXNOID.
    tovix::data::ClientDataSet *CDS_M = nullptr;
    tovix::widgets::TDBGridEh *DBGridEh1 = nullptr;
    QPushButton *bsSkinButton1 = nullptr; // "刷新"

    void InitForm(const tovix::basekit::Trecord &r) override;
    using TFrm_Base_Dialog::InitForm;
    // "日结(F2)": the close of the ticked terminals as last loaded.
    void btn_okClick() override;
    // "刷新": the terminal list again.
    void bsSkinButton1Click();

private:
    std::vector<CloseTerminal> terminals() const;
    std::unique_ptr<tovix::data::ClientDataSet> cdsM_;
};

class TV717_1 : public tovix::basekit::TFrm_Base_Dialog {
    Q_OBJECT
public:
    explicit TV717_1(QWidget *owner = nullptr);
    ~TV717_1() override;

    QLabel *Label1 = nullptr, *Label2 = nullptr;
    tovix::widgets::TDBGridEh *DBGridEh = nullptr;

    // Takes a copy of the rows; the caller keeps its own.
    void InitForm(tovix::data::ClientDataSet &rows);
    using TFrm_Base_Dialog::InitForm;
};

} // namespace tovix::pos
