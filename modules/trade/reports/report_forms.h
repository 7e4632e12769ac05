#pragma once
// The summary reports (271 TCK201G, 261 TCK211G) and the detail reports
// (272 TCK201M, 262 TCK211M, 198 TCK200M) with their options dialogs: one
// report form and one dialog per family, each side chosen by its descriptor.
#include "modules/trade/reports/report_statements.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/query_form.h"

#include <QPointer>
#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace tovix::data {
class ClientDataSet;
}
namespace tovix::widgets {
class PropStorage;
class TDBGridEh;
class TLinkEdit;
}
namespace tovix::lookup {
class TFrm_Sys_LINK_KH;
class TFrm_Sys_LINK_YW;
class TFrm_Sys_LINK_WL;
class TFrm_Sys_LINK_CK;
}

namespace tovix::trade {

// What the options dialogs of both families share: the partner, item,
// warehouse and salesman filters with their lookups, and the options kept in
// the INI file named after the program folder and the application title.
class ReportDialog : public tovix::basekit::TFrm_Sys_Filter {
    Q_OBJECT
public:
    explicit ReportDialog(QWidget *owner = nullptr);
    ~ReportDialog() override;

    tovix::widgets::TLinkEdit *KH_ID = nullptr, *wl_id = nullptr, *CK_ID = nullptr, *YW_ID = nullptr;
    QLabel *KH_NAME = nullptr, *WL_NAME = nullptr, *CK_NAME = nullptr, *YW_NAME = nullptr;
    QLabel *CK_Caption = nullptr;
    // The stored options (made on the first opening, named after the dialog).
    tovix::widgets::PropStorage *storage();

protected:
    // The filter edits in a grid under a section title; the lookups hang on
    // them at the dialog's InitForm (the module id known).
    QWidget *makeFilters(const QString &partnerCaption, int partnerKind, int partnerLength, const QString &salesmanCaption,
                         bool warehouse);
    void initLookups();
    // The warehouse filter: enabled for goods movements while the warehouse
    // is not fixed when reading (G_CKCOUNT_R off).
    void enableWarehouse(bool movements);
    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    QStringList storedProps_;

private:
    QPointer<tovix::lookup::TFrm_Sys_LINK_KH> khLink_;
    QPointer<tovix::lookup::TFrm_Sys_LINK_YW> ywLink_;
    QPointer<tovix::lookup::TFrm_Sys_LINK_WL> wlLink_;
    QPointer<tovix::lookup::TFrm_Sys_LINK_CK> ckLink_;
    std::unique_ptr<tovix::widgets::PropStorage> storage_;
};

// ---------------------------------------------------------------- summaries

class SummaryDialog : public ReportDialog {
    Q_OBJECT
public:
    SummaryDialog(const SummarySide &side, QWidget *owner = nullptr);
    ~SummaryDialog() override;

    const SummarySide &side() const { return side_; }

    void InitForm() override;
    using ReportDialog::InitForm;
    // Both grouping sets read (once).
    bool basedbopen();
    // The report's scratch data set that gets a copy of the rows used (widths).
    void setdataset(tovix::data::ClientDataSet *target) { target_ = target; }
    // Builds the statement for a sys_GROUP column ("A".."P", "group_show").
    void group(const QString &column);
    void btn_group(int tag);
    void btn_okClick() override;
    void BSCHK1Click();
    void BSCHK2Click();
    // The options as chosen.
    SummaryOptions options() const;

    QRadioButton *BSCHK1 = nullptr, *BSCHK2 = nullptr;
    QFrame *Pnl_m = nullptr;
    QCheckBox *BSCHK1_1 = nullptr, *BSCHK1_2 = nullptr, *BSCHK1_3 = nullptr, *BSCHK1_4 = nullptr;
    QCheckBox *BSCHK2_1 = nullptr, *BSCHK2_2 = nullptr, *BSCHK2_3 = nullptr, *BSCHK2_4 = nullptr;
    QRadioButton *RB1 = nullptr, *RB2 = nullptr, *RB3 = nullptr, *RB4 = nullptr;
    tovix::widgets::TDBGridEh *DBG_OTH = nullptr;
    tovix::data::ClientDataSet *group_main = nullptr, *group_b = nullptr;
    // The description of the pressed button.
    QString Description;

private:
    tovix::data::ClientDataSet *currentSet() const;
    void sourceChanged();
    const SummarySide &side_;
    tovix::data::ClientDataSet *target_ = nullptr;
    std::unique_ptr<tovix::data::ClientDataSet> main_, fixed_;
};

class TCK201GF : public SummaryDialog {
    Q_OBJECT
public:
    explicit TCK201GF(QWidget *owner = nullptr) : SummaryDialog(salesSummary(), owner) {}
};

class TCK211GF : public SummaryDialog {
    Q_OBJECT
public:
    explicit TCK211GF(QWidget *owner = nullptr) : SummaryDialog(purchaseSummary(), owner) {}
};

class SummaryReport : public tovix::basekit::TFrm_Base_Qry {
    Q_OBJECT
public:
    explicit SummaryReport(QWidget *owner = nullptr);
    ~SummaryReport() override;

    void InitForm(const tovix::basekit::Trecord &r) override;
    using TFrm_Base_Qry::InitForm;
    void GetData() override;
    void Act_LocateExecute() override;
    void Act_RefreshExecute() override;
    // Centred columns, widths from the grouping rows, formats or hidden duplicates.
    void AdoQry_MainAfterOpen();

    QPointer<SummaryDialog> Dialog;
    // The grouping rows of the last statement (for the widths).
    tovix::data::ClientDataSet *AdoQry_Tmp = nullptr;

protected:
    virtual SummaryDialog *createDialog() = 0;

private:
    std::unique_ptr<tovix::data::ClientDataSet> tmp_;
};

class TCK201G : public SummaryReport {
    Q_OBJECT
public:
    explicit TCK201G(QWidget *owner = nullptr) : SummaryReport(owner) {}

protected:
    SummaryDialog *createDialog() override { return new TCK201GF(this); }
};

class TCK211G : public SummaryReport {
    Q_OBJECT
public:
    explicit TCK211G(QWidget *owner = nullptr) : SummaryReport(owner) {}

protected:
    SummaryDialog *createDialog() override { return new TCK211GF(this); }
};

// ---------------------------------------------------------------- details

class DetailDialog : public ReportDialog {
    Q_OBJECT
public:
    DetailDialog(const DetailSide &side, QWidget *owner = nullptr);

    const DetailSide &side() const { return side_; }

    void InitForm() override;
    using ReportDialog::InitForm;
    void btn_group(int tag);
    // Either source radio.
    void CHKclick();
    DetailOptions options() const;
    // The source of the last statement: true goods movements, false orders.
    bool Movements = true;

    QRadioButton *BSCHK1 = nullptr, *BSCHK2 = nullptr;
    QFrame *Pnl_m = nullptr;
    QCheckBox *BSCHK1_1 = nullptr, *BSCHK1_2 = nullptr, *BSCHK1_3 = nullptr;
    QCheckBox *BSCHK2_1 = nullptr, *BSCHK2_2 = nullptr, *BSCHK2_3 = nullptr, *BSCHK2_4 = nullptr;
    QSpinBox *DAY = nullptr;
    QRadioButton *RB1 = nullptr, *RB2 = nullptr;
    QLabel *UnitLabel = nullptr;
    QPushButton *BTN4 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    // One unit per item (GPARAM4 off): the base unit, not to be changed.
    void applyUnitRule();
    const DetailSide &side_;
};

class TCK201MF : public DetailDialog {
    Q_OBJECT
public:
    explicit TCK201MF(QWidget *owner = nullptr) : DetailDialog(salesDetail(), owner) {}
};

class TCK211MF : public DetailDialog {
    Q_OBJECT
public:
    explicit TCK211MF(QWidget *owner = nullptr) : DetailDialog(purchaseDetail(), owner) {}
};

class TCK200MF : public DetailDialog {
    Q_OBJECT
public:
    explicit TCK200MF(QWidget *owner = nullptr) : DetailDialog(quotationDetail(), owner) {}
};

class DetailReport : public tovix::basekit::TFrm_Base_Qry {
    Q_OBJECT
public:
    explicit DetailReport(const DetailSide &side, QWidget *owner = nullptr);

    void InitForm(const tovix::basekit::Trecord &r) override;
    using TFrm_Base_Qry::InitForm;
    void Act_LocateExecute() override;
    void Act_RefreshExecute() override;
    void Act_PrintExecute() override;
    void Act_ShowReportExecute() override;

    QPointer<DetailDialog> Dialog;
    // The hidden template grids: orders and goods movements.
    tovix::widgets::TDBGridEh *DBGridEh1 = nullptr, *DBGridEh2 = nullptr;
    // 1 goods movements, 0 orders (the print layout).
    int SourceMark = 1;

protected:
    virtual DetailDialog *createDialog() = 0;

private:
    // Runs a print or preview with the source mark appended to UserParam1.
    void printMarked(const std::function<void()> &print);
    void showUnits(bool movements, bool baseUnits);
    const DetailSide &side_;
};

class TCK201M : public DetailReport {
    Q_OBJECT
public:
    explicit TCK201M(QWidget *owner = nullptr) : DetailReport(salesDetail(), owner) {}

protected:
    DetailDialog *createDialog() override { return new TCK201MF(this); }
};

class TCK211M : public DetailReport {
    Q_OBJECT
public:
    explicit TCK211M(QWidget *owner = nullptr) : DetailReport(purchaseDetail(), owner) {}

protected:
    DetailDialog *createDialog() override { return new TCK211MF(this); }
};

class TCK200M : public DetailReport {
    Q_OBJECT
public:
    explicit TCK200M(QWidget *owner = nullptr) : DetailReport(quotationDetail(), owner) {}

protected:
    DetailDialog *createDialog() override { return new TCK200MF(this); }
};

} // namespace tovix::trade
