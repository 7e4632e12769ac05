#pragma once
// The price-tag query TB001A (module 102) and its options dialog TB001AF.
#include "modules/base/itemquery/item_query_logic.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/query_form.h"

#include <QPointer>

class QLabel;
class QRadioButton;

namespace tovix::widgets {
class TBase_Link;
class TLinkEdit;
}

namespace tovix::base {

class TB001AF : public tovix::basekit::TFrm_Sys_Filter {
    Q_OBJECT
public:
    explicit TB001AF(QWidget *owner = nullptr);

    QRadioButton *CHK1 = nullptr, *CHK2 = nullptr, *CHK3 = nullptr;
    QRadioButton *chk3_1 = nullptr, *chk3_2 = nullptr;
    tovix::widgets::TLinkEdit *wl_id = nullptr;  // "商品编号/条码 ="
    tovix::widgets::TLinkEdit *CK_ID1 = nullptr; // "仓库代号:"
    QLabel *LabelCk = nullptr;
    tovix::widgets::TBase_Link *ItemLink = nullptr;
    tovix::widgets::TBase_Link *StoreLink = nullptr; // only when the warehouse can be chosen

    // The query OK built, its kind and the heading describing it.
    QString QueryText;
    TagKind Kind = TagKind::AllItems;

    // Enables the warehouse when the login lets the user choose one.
    void InitForm() override;
    using TFrm_Sys_Filter::InitForm;
    TagKind chosenKind() const;
    void btn_okClick() override;

protected:
    void showEvent(QShowEvent *e) override;
};

class TB001A : public tovix::basekit::TFrm_Base_Qry {
    Q_OBJECT
public:
    explicit TB001A(QWidget *owner = nullptr);

    QPointer<TB001AF> Options;

    // Opens the options at once.
    void InitForm(const tovix::basekit::Trecord &r) override;
    using TFrm_Base_Qry::InitForm;
    // Loads the query and orders a non-empty result as its kind says.
    void GetData() override;
    // F3 and Space: the options; OK makes their query the form's and loads it.
    void Act_LocateExecute() override;
    // Without a query: the hint to open the options.
    void Act_RefreshExecute() override;

protected:
    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override;

private:
    QString indexFields_;
};

} // namespace tovix::base
