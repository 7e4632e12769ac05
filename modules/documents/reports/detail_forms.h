#pragma once
// The detail report of the family and its options dialog, both read from a
// detail descriptor: two sources (each a radio, its check boxes and its
// template grid) or none, the recent days, the unit choice, the filters and
// the grouping buttons; the rows come in groups (groupid) from the call.
#include "modules/documents/reports/report_dialog.h"
#include "platform/basekit/forms/query_form.h"

class QCheckBox;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace tovix::widgets {
class TDBGridEh;
struct GridCell;
struct CellParams;
} // namespace tovix::widgets

namespace tovix::data {
class ClientDataSet;
}

namespace tovix::reports {

// A cell of rows in groups (rows with a groupid, from a detail's call) drawn
// by its row's style: headings, subtotals, totals and negative lines; the
// columns of emptyOnTotals drawn empty on the subtotal and total rows.
void drawGroupRow(const tovix::widgets::GridCell &cell, tovix::widgets::CellParams &p, bool negativeInRed,
                  const QStringList &emptyOnTotals = {});
// Tab over rows in groups: to the next heading, or the first row from the
// last; false where the current row stays (the key left to the grid).
bool tabToNextHeading(tovix::data::ClientDataSet &rows);

class DetailDialog : public ReportDialog {
    Q_OBJECT
public:
    DetailDialog(const DetailDescriptor &descriptor, QWidget *owner = nullptr);

    const DetailDescriptor &descriptor() const { return descriptor_; }

    void InitForm() override;
    using ReportDialog::InitForm;
    void btn_group(int tag) override;
    // Either source radio.
    void CHKclick();
    DetailOptions options() const;
    // The source of the last statement: true the first, false the second.
    bool Movements = true;

    QSpinBox *DAY = nullptr;
    QRadioButton *RB1 = nullptr, *RB2 = nullptr;
    QLabel *UnitLabel = nullptr;
    QPushButton *BTN4 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    // One unit per item (GPARAM4 off): the base unit, not to be changed.
    void applyUnitRule();
    const DetailDescriptor &descriptor_;
};

class DetailReport : public tovix::basekit::TFrm_Base_Qry {
    Q_OBJECT
public:
    explicit DetailReport(const DetailDescriptor &descriptor, QWidget *owner = nullptr);

    void InitForm(const tovix::basekit::Trecord &r) override;
    using TFrm_Base_Qry::InitForm;
    void Act_LocateExecute() override;
    void Act_RefreshExecute() override;
    void Act_PrintExecute() override;
    void Act_ShowReportExecute() override;

    QPointer<DetailDialog> Dialog;
    // The statement of the last run, as its dialog built it.
    ReportStatement Statement;
    QString listQuery() const override;
    // The hidden template grids of the two sources (the second's, the first's).
    tovix::widgets::TDBGridEh *DBGridEh1 = nullptr, *DBGridEh2 = nullptr;
    // 1 the first source, 0 the second (the print layout).
    int SourceMark = 1;

protected:
    virtual DetailDialog *createDialog() = 0;

private:
    // Runs a print or preview with the source mark appended to UserParam1.
    void printMarked(const std::function<void()> &print);
    void showUnits(bool movements, bool baseUnits);
    bool hasSources() const { return descriptor_.sources.size() > 1; }
    const DetailDescriptor &descriptor_;
};

} // namespace tovix::reports
