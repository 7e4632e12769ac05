#pragma once
// TB001F: the item list's filter: number or barcode, name, size (规格),
// category and validity.
#include "platform/basekit/forms/dialog_form.h"

class QCheckBox;
class QLineEdit;

namespace tovix::widgets {
class TBase_Link;
class TLinkEdit;
}

namespace tovix::base {

class TB001F : public tovix::basekit::TFrm_Sys_Filter {
    Q_OBJECT
public:
    explicit TB001F(QWidget *owner = nullptr);

    QLineEdit *Edit1 = nullptr; // "编码/条码"
    QLineEdit *Edit2 = nullptr; // "商品名称"
    QLineEdit *Edit3 = nullptr; // "规格"
    tovix::widgets::TLinkEdit *CLASS_ID = nullptr; // "商品类型"
    QCheckBox *YS = nullptr; // "有效"
    QCheckBox *NO = nullptr; // "失效"
    tovix::widgets::TBase_Link *ClassLink = nullptr;

    void InitForm() override;
    using TFrm_Sys_Filter::InitForm;
    // Builds the condition and its caption and closes; without a validity
    // box ticked it refuses and stays open.
    void btn_okClick() override;

protected:
    void showEvent(QShowEvent *e) override;
};

} // namespace tovix::base
