#pragma once
// The summary report of the family and its options dialog, both read from a
// summary descriptor: the sources (a radio each when there are two) with
// their check boxes and sys_GROUP sets, the date bucket, the filters, the
// preset buttons and the custom choice over the set's rows.
#include "modules/documents/reports/report_dialog.h"
#include "platform/basekit/forms/query_form.h"

#include <map>
#include <utility>
#include <vector>

class QCheckBox;
class QRadioButton;

namespace tovix::data {
class ClientDataSet;
}
namespace tovix::widgets {
class TDBGridEh;
}

namespace tovix::reports {

class SummaryDialog : public ReportDialog {
    Q_OBJECT
public:
    SummaryDialog(const SummaryDescriptor &descriptor, QWidget *owner = nullptr);
    ~SummaryDialog() override;

    const SummaryDescriptor &descriptor() const { return descriptor_; }

    void InitForm() override;
    using ReportDialog::InitForm;
    // The sources' grouping sets read (once each).
    bool basedbopen();
    // The report's scratch data set that gets a copy of the rows used (widths).
    void setdataset(tovix::data::ClientDataSet *target) { target_ = target; }
    // Builds the statement for a sys_GROUP column ("A".."P", "group_show").
    void group(const QString &column);
    void btn_group(int tag) override;
    void btn_okClick() override;
    void BSCHK1Click();
    void BSCHK2Click();
    // The options as chosen.
    SummaryOptions options() const;
    // The rows of the chosen source's set, as the grid shows them.
    tovix::data::ClientDataSet *currentSet() const;

    QRadioButton *RB1 = nullptr, *RB2 = nullptr, *RB3 = nullptr, *RB4 = nullptr;
    tovix::widgets::TDBGridEh *DBG_OTH = nullptr;
    // The description of the pressed button.
    QString Description;

private:
    int setOf(size_t source) const;
    void sourceChanged();
    const SummaryDescriptor &descriptor_;
    // The radios of the descriptor's own date buckets and their report types.
    std::vector<std::pair<QRadioButton *, int>> ownTypes_;
    tovix::data::ClientDataSet *target_ = nullptr;
    // One data set a sys_GROUP set, shared by the sources that read it.
    std::map<int, std::unique_ptr<tovix::data::ClientDataSet>> sets_;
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
    // The statement of the last run, as its dialog built it.
    ReportStatement Statement;
    QString listQuery() const override;
    // The grouping rows of the last statement (for the widths).
    tovix::data::ClientDataSet *AdoQry_Tmp = nullptr;

protected:
    virtual SummaryDialog *createDialog() = 0;

private:
    std::unique_ptr<tovix::data::ClientDataSet> tmp_;
};

} // namespace tovix::reports
