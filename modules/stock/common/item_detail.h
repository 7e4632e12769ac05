#pragma once
// The item's movement detail TCK255_1 ("进销存明细表") that the balance check,
// the in/out reports, the stock distribution and the stock query open.
#include "modules/stock/common/item_detail_logic.h"
#include "platform/basekit/forms/dialog_form.h"

#include <array>
#include <memory>

class QLabel;

namespace tovix::data {
class ClientDataSet;
}
namespace tovix::widgets {
class DateEdit;
class TDBGridEh;
}
namespace tovix::basekit {
class DatePresetButton;
}

namespace tovix::stock {

// One item's movements over a date range in the caller's warehouse or range;
// the closing row shows the current stock.
class TCK255_1 : public tovix::basekit::TFrm_Base_Detail {
    Q_OBJECT
public:
    explicit TCK255_1(QWidget *owner = nullptr);
    ~TCK255_1() override;

    QLabel *wl_name = nullptr;
    tovix::basekit::DatePresetButton *btn_dateset = nullptr;
    tovix::widgets::DateEdit *BDATE = nullptr, *EDATE = nullptr;
    QLabel *titDATE = nullptr;
    tovix::widgets::TDBGridEh *DBGridEh = nullptr;
    tovix::data::ClientDataSet *Rows = nullptr;

    // The warehouse range for callers other than "256" and "242".
    void Initck(const QString &from, const QString &to);
    const WarehouseRange &keptWarehouses() const { return kept_; }
    // Keeps the source (positioned on the row to show) and runs the query.
    void InitForm(const QString &mode, tovix::data::ClientDataSet *source);
    using TFrm_Base_Detail::InitForm;
    void InitCard(const QString &mode, tovix::data::ClientDataSet *listData) override;
    // "刷新": the query again with the dates now shown.
    void btn_okClick() override;
    void datecan();

private:
    std::unique_ptr<tovix::data::ClientDataSet> rows_;
    tovix::data::ClientDataSet *source_ = nullptr;
    WarehouseRange kept_ = {QString(), QStringLiteral("ZZZZZZ")};
};

// The detail opened read-only on the current row of rows with the six user
// parameters (the module id first), modal, released after.
void openItemDetail(QWidget *owner, const std::array<QString, 6> &userParams, tovix::data::ClientDataSet &rows);

} // namespace tovix::stock
