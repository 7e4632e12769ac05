#pragma once
// The year reports: one report form and one options dialog over a
// descriptor; TCK263/TCK263F (purchases, module 263) and TCK273/TCK273F
// (sales, module 273) choose theirs.
#include "modules/stock/yearly/year_report_logic.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/query_form.h"

#include <QPointer>
#include <vector>

class QCheckBox;

namespace tovix::widgets {
class TBase_Link;
class TLinkEdit;
}

namespace tovix::stock {

class YearReportOptions : public tovix::basekit::TFrm_Sys_Filter {
    Q_OBJECT
public:
    YearReportOptions(const YearReportDescriptor &d, QWidget *owner);
    const YearReportDescriptor &Descriptor;
    std::vector<QCheckBox *> Sources; // the source boxes, in the descriptor's order
    tovix::widgets::TLinkEdit *WL_ID = nullptr;
    tovix::widgets::TBase_Link *ItemLink = nullptr;
    QString QueryText; // the SYS_JX call OK built
    void btn_okClick() override;

protected:
};

class YearReport : public tovix::basekit::TFrm_Base_Qry {
    Q_OBJECT
public:
    YearReport(const YearReportDescriptor &d, QWidget *owner);
    const YearReportDescriptor &Descriptor;
    QPointer<YearReportOptions> Options;
    void InitForm(const tovix::basekit::Trecord &r) override;
    using TFrm_Base_Qry::InitForm;
    void Act_LocateExecute() override;
    void Act_RefreshExecute() override;

protected:
    // The report's own options dialog.
    virtual YearReportOptions *createOptions() = 0;

private:
    // The load, then the month list's row taken away.
    void load();
};

class TCK263F : public YearReportOptions {
    Q_OBJECT
public:
    explicit TCK263F(QWidget *owner = nullptr) : YearReportOptions(purchaseYearReport(), owner) {}
};
class TCK273F : public YearReportOptions {
    Q_OBJECT
public:
    explicit TCK273F(QWidget *owner = nullptr) : YearReportOptions(salesYearReport(), owner) {}
};
class TCK263 : public YearReport {
    Q_OBJECT
public:
    explicit TCK263(QWidget *owner = nullptr) : YearReport(purchaseYearReport(), owner) {}

protected:
    YearReportOptions *createOptions() override { return new TCK263F(this); }
};
class TCK273 : public YearReport {
    Q_OBJECT
public:
    explicit TCK273(QWidget *owner = nullptr) : YearReport(salesYearReport(), owner) {}

protected:
    YearReportOptions *createOptions() override { return new TCK273F(this); }
};

// The notice of a refresh before any options were confirmed.
QString noSummaryOptionsYetText();

} // namespace tovix::stock
