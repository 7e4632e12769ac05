#pragma once
// The stock in/out reports: one report form and one options dialog, each
// read from the report's descriptor (inout_logic.h), and the item's movement
// detail TCK255_1 the stock reports and the balance check open.
#include "modules/stock/inout/inout_logic.h"
#include "platform/basekit/forms/described_filter.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/query_form.h"

#include <QPointer>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;

namespace tovix::widgets {
class TBase_Link;
class TDBGridEh;
class TLinkEdit;
}

namespace tovix::basekit {
class DatePresetButton;
}

namespace tovix::stock {

class InOutDialog : public tovix::basekit::DescribedFilter {
    Q_OBJECT
public:
    InOutDialog(const InOutDescriptor &d, QWidget *owner = nullptr);

    tovix::widgets::TLinkEdit *WL_ID = nullptr, *CK_ID1 = nullptr, *CK_ID2 = nullptr;
    QCheckBox *YS = nullptr;
    QCheckBox *showAllDate = nullptr; // 252 only
    QPointer<tovix::widgets::TBase_Link> WlLink;
    QPointer<tovix::widgets::TBase_Link> CkLink1, CkLink2;

    // The SYS_ZM call and the condition text of the last OK; whether the
    // movement columns without movements are hidden (252).
    QString QueryText, ConditionText;
    bool HideEmptyColumns = false;

    // The first day of the month to today.
    void InitForm() override;
    InOutOptions options() const;
    void btn_okClick() override;

protected:

private:
    const InOutDescriptor &d_;
};

class InOutReport : public tovix::basekit::TFrm_Base_Qry {
    Q_OBJECT
public:
    InOutReport(const InOutDescriptor &d, QWidget *owner = nullptr);
    QPointer<InOutDialog> Dialog;

    void InitForm(const tovix::basekit::Trecord &r) override;
    using TFrm_Base_Qry::InitForm;
    void Act_LocateExecute() override;
    void Act_RefreshExecute() override;
    const InOutDescriptor &descriptor() const { return d_; }

private:
    // Loads under the busy flag (cleared also when the load fails).
    void load();
    void chooseMovementColumns(bool hideEmpty);
    const InOutDescriptor &d_;
    bool tabAtEnd_ = false;
};

class TCK252 : public InOutReport {
    Q_OBJECT
public:
    explicit TCK252(QWidget *owner = nullptr) : InOutReport(classesReport(), owner) {}
};
class TCK253 : public InOutReport {
    Q_OBJECT
public:
    explicit TCK253(QWidget *owner = nullptr) : InOutReport(summaryReport(), owner) {}
};
class TCK254 : public InOutReport {
    Q_OBJECT
public:
    explicit TCK254(QWidget *owner = nullptr) : InOutReport(movementReport(), owner) {}
};

// "进销存明细表": one item's movements over a date range in the caller's
// warehouse or range; the closing row shows the current stock.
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

// Opens the detail for the balance check's rows (registered as its hook).
void registerItemDetail();

} // namespace tovix::stock
