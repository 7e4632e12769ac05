#pragma once
// Opening stock: the list Tck341, its card TCK341_1 and its filter TCK341F.
#include "platform/basekit/forms/described_filter.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/outer_form.h"

class QLabel;
class QLineEdit;

namespace tovix::widgets {
class TBase_Link;
class TLinkEdit;
}

namespace tovix::stock {

// The card of one item's opening quantity and amount in one warehouse.
class TCK341_1 : public tovix::basekit::TFrm_Base_Detail {
    Q_OBJECT
public:
    explicit TCK341_1(QWidget *owner = nullptr);

    QLineEdit *Edit1 = nullptr; // item code
    QLabel *WL_NAME = nullptr, *WL_GG = nullptr, *CLASS_NAME = nullptr, *DW_NAME = nullptr;
    tovix::widgets::TLinkEdit *CK_ID = nullptr;
    QLabel *CK_NAME = nullptr;
    QLineEdit *SL = nullptr, *DJ = nullptr, *MONEY = nullptr;

    void RefreshData() override;
    void AllCheck() override;
    void SaveData() override;
    void SaveHeadData() override;

    // Leaving the item code: the item's name, specification, category and
    // base unit, or "商品【x】不存在!".
    void Edit1Exit();
    // Typing into SL, DJ or MONEY: the amount or the price follows.
    void MONEYKeyUp(QLineEdit *edit);
};

class TCK341F : public tovix::basekit::DescribedFilter {
    Q_OBJECT
public:
    explicit TCK341F(QWidget *owner = nullptr);
    tovix::widgets::TLinkEdit *CLASS_ID = nullptr;
    tovix::widgets::TBase_Link *ClassLink = nullptr;

protected:
};

// The opening stock of every item in every warehouse. A row is deleted by its
// item and warehouse.
class Tck341 : public tovix::basekit::TFrm_Base_Outer {
    Q_OBJECT
public:
    explicit Tck341(QWidget *owner = nullptr);
    TCK341_1 *Card = nullptr;
    TCK341F *Filter = nullptr;

    void InitForm(const tovix::basekit::Trecord &r) override;
    using TFrm_Base_Outer::InitForm;
    // Loads the rows with their average price BEGIN_DJ.
    void GetData() override;
    QString RowDeleteSql() const override;
};

} // namespace tovix::stock
