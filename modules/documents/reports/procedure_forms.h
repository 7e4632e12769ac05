#pragma once
// The third report form of the family and its options dialog, both read from
// a procedure descriptor (procedure_descriptor.h); the report takes the
// statement from the dialog as a value.
#include "modules/documents/reports/procedure_descriptor.h"
#include "platform/basekit/forms/described_filter.h"
#include "platform/basekit/forms/query_form.h"

#include <QPointer>

#include <array>
#include <memory>

class QCheckBox;
class QFrame;
class QRadioButton;
class QSpinBox;

namespace tovix::widgets {
class PropStorage;
}

namespace tovix::reports {

// The options dialog of a procedure report.
class ProcedureDialog : public tovix::basekit::DescribedFilter {
    Q_OBJECT
public:
    explicit ProcedureDialog(const ProcedureDescriptor &descriptor, QWidget *owner = nullptr);
    ~ProcedureDialog() override;

    const ProcedureDescriptor &descriptor() const { return descriptor_; }
    // A box (source or further) by object name, the number's spin.
    QCheckBox *box(const QString &object) const;
    QSpinBox *numberSpin() const { return number_; }
    std::vector<QCheckBox *> sourceBoxes() const;
    // The data sources' radios (with data sources) and the frame behind the
    // ticked one; the report types where a source offers them (RB1..RB4).
    QRadioButton *BSCHK1 = nullptr, *BSCHK2 = nullptr;
    QFrame *Pnl_m = nullptr;
    std::array<QRadioButton *, 4> ReportTypes{};
    // The data source ticked (0 the first).
    int source() const;

    // The first dates.
    void InitForm() override;
    using DescribedFilter::InitForm;
    ProcedureOptions options() const;
    // The dates read, then the statement built (its dates checked there): kept,
    // or its refusal shown with the focus in its control.
    void btn_okClick() override;
    // The statement of the last OK.
    const ReportStatement &statement() const { return statement_; }

protected:
    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override;

private:
    // The frame behind the ticked source, the report types shown with a source offering them.
    void showSource();
    const ProcedureDescriptor &descriptor_;
    std::map<QString, QCheckBox *> boxes_;
    std::vector<QCheckBox *> sources_;
    QSpinBox *number_ = nullptr;
    ReportStatement statement_{};
    std::unique_ptr<tovix::widgets::PropStorage> storage_;
};

class ProcedureReport : public tovix::basekit::TFrm_Base_Qry {
    Q_OBJECT
public:
    explicit ProcedureReport(const ProcedureDescriptor &descriptor, QWidget *owner = nullptr);
    ~ProcedureReport() override;

    const ProcedureDescriptor &descriptor() const { return descriptor_; }
    QPointer<ProcedureDialog> Dialog;
    // The statement the dialog handed over at its last OK.
    ReportStatement Statement;
    // The data source of that statement (0 the first).
    int SourceMark = 0;

    void InitForm(const tovix::basekit::Trecord &r) override;
    using TFrm_Base_Qry::InitForm;
    void Act_LocateExecute() override;
    void Act_RefreshExecute() override;
    void Act_LookExecute() override;
    void Act_PrintExecute() override;
    void Act_ShowReportExecute() override;
    // The held statement; a list whose dialog is its filter: its own query.
    QString listQuery() const override;

protected:
    // After the options' OK and each refresh, once the rows came.
    virtual void afterLoad() {}

private:
    void load();
    // Runs a print or preview under the print key of the report or of its
    // source; with keys by source, refused before the first statement.
    void printUnderKey(const std::function<void()> &print);
    const ProcedureDescriptor &descriptor_;
    ProcedureOptions last_{};
    bool tabAtEnd_ = false;
};

} // namespace tovix::reports
