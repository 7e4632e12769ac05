#pragma once
// The current-stock reports: the stock distribution TCK255 (module 255) with
// its options TCK255F, the stock query TCK255A (256) with TCK255AF and its
// category tree, the shelf-life reminder TCK283 (283) with TCK283F.
#include "modules/stock/holdings/holdings_logic.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/query_form.h"

#include <QPointer>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace tovix::data {
class ClientDataSet;
}
namespace tovix::widgets {
class PropStorage;
class TBase_Link;
class TLinkEdit;
}

namespace tovix::stock {

// The item's movement detail 255 and 256 open from a row, made where the
// movement reports live: the form (owned by the report) and the warehouse
// range handed to it before 255 opens it. Until it is set the reports have
// no detail form and no look action.
struct MovementDetailHook {
    std::function<tovix::basekit::TFrm_Base_Detail *(QWidget *owner)> make = {};
    std::function<void(tovix::basekit::TFrm_Base_Detail &, const QString &from, const QString &to)> initck = {};
};
void setMovementDetailHook(MovementDetailHook hook);

// The item, name, specification and warehouse edits of 255's and 256's
// options, with their lookups; the warehouses disabled and without lookups
// while the login holds one warehouse.
class StockOptionsDialog : public tovix::basekit::TFrm_Sys_Filter {
    Q_OBJECT
public:
    StockOptionsDialog(bool warehouseRange, QWidget *owner);
    tovix::widgets::TLinkEdit *WL_ID = nullptr;
    tovix::widgets::TLinkEdit *CK_ID1 = nullptr, *CK_ID2 = nullptr; // CK_ID2 only with a range
    QLineEdit *Edit2 = nullptr, *Edit3 = nullptr;
    tovix::widgets::TBase_Link *ItemLink = nullptr;
    tovix::widgets::TBase_Link *StoreLink1 = nullptr, *StoreLink2 = nullptr;
    QLabel *CK_NAME = nullptr;
    void InitForm() override;
    using TFrm_Sys_Filter::InitForm;
    StockOptions options() const;

protected:
    QWidget *Rows = nullptr;
};

class TCK255F : public StockOptionsDialog {
    Q_OBJECT
public:
    explicit TCK255F(QWidget *owner = nullptr);
    void btn_okClick() override;
};

class TCK255AF : public StockOptionsDialog {
    Q_OBJECT
public:
    explicit TCK255AF(QWidget *owner = nullptr);
    ~TCK255AF() override;
    QCheckBox *YS = nullptr;    // "隐藏库存为0的商品信息"
    QCheckBox *rtree = nullptr; // "显示类别目录"
    void btn_okClick() override;

private:
    std::unique_ptr<tovix::widgets::PropStorage> storage_;
};

class TCK255 : public tovix::basekit::TFrm_Base_Qry {
    Q_OBJECT
public:
    explicit TCK255(QWidget *owner = nullptr);
    QPointer<TCK255F> Options;
    void InitForm(const tovix::basekit::Trecord &r) override;
    using TFrm_Base_Qry::InitForm;
    void GetData() override;
    void Act_LocateExecute() override;
    void Act_RefreshExecute() override;
    void Act_LookExecute() override;

private:
    // The columns of the pivot's fields.
    void AdoQry_MainAfterOpen();
    QString ck1_, ck2_ = QStringLiteral("ZZZZZZ");
};

class TCK255A : public tovix::basekit::TFrm_Base_Qry {
    Q_OBJECT
public:
    explicit TCK255A(QWidget *owner = nullptr);
    ~TCK255A() override;
    QTreeWidget *TV = nullptr;
    tovix::data::ClientDataSet *AdoQry_Tmp = nullptr;
    void InitForm(const tovix::basekit::Trecord &r) override;
    using TFrm_Base_Qry::InitForm;
    void Act_LocateExecute() override;
    void TVClick(QTreeWidgetItem *node);
    // The tree from the category list in AdoQry_Tmp.
    void CreateTv();

private:
    std::unique_ptr<tovix::data::ClientDataSet> tmp_;
};

class TCK283F : public tovix::basekit::TFrm_Sys_Filter {
    Q_OBJECT
public:
    explicit TCK283F(QWidget *owner = nullptr);
    QSpinBox *eDAY = nullptr; // 1 to 500 days, 60 at first
    QString Days;             // the days OK kept, as text
    void btn_okClick() override;

protected:
    // Enter and F2 confirm.
    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override;
};

class TCK283 : public tovix::basekit::TFrm_Base_Qry {
    Q_OBJECT
public:
    explicit TCK283(QWidget *owner = nullptr);
    QPointer<TCK283F> Options;
    void InitForm(const tovix::basekit::Trecord &r) override;
    using TFrm_Base_Qry::InitForm;
    void Act_LocateExecute() override;
    void Act_RefreshExecute() override;
};

// The notice of a refresh before any options were confirmed.
QString noOptionsYetText();

} // namespace tovix::stock
