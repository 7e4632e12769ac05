#pragma once
// TB001: the item list. It opens the item card GPARAM23 chooses, its filter
// TB001F when it opens, the picture browser ("图片") and the import ("导入").
#include "modules/base/items/item_list_logic.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/outer_form.h"

class QAction;

namespace tovix::base {

class TB001 : public tovix::basekit::TFrm_Base_Outer {
    Q_OBJECT
public:
    explicit TB001(QWidget *owner = nullptr);

    QAction *Act_Other = nullptr; // "图片"
    QAction *Act_imp = nullptr;   // "导入"
    // The card the list opens (owned by the list).
    tovix::basekit::TFrm_Base_Detail *Card = nullptr;

    void InitForm(const tovix::basekit::Trecord &r) override;
    using TFrm_Base_Outer::InitForm;
    void GetData() override;
    // The picture browser over the listed items (at most 300).
    void Act_OtherExecute();
    // The import of new items from a workbook.
    void Act_impExecute();
    void applyRights() override;

    // The card GPARAM23 chose when the list opened.
    ItemCardKind cardKind() const { return cardKind_; }

private:
    ItemCardKind cardKind_ = ItemCardKind::Quick3;
};

} // namespace tovix::base
