#pragma once
// The stock analysis TCK281 (the share of funds in stock, the year stock)
// and the business analyses TCK282 (prices, months, comparison), both run
// from buttons in their head panels.
#include "platform/basekit/forms/column_description.h"
#include "platform/basekit/forms/query_form.h"

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace tovix::data {
class ClientDataSet;
}
namespace tovix::widgets {
class DateEdit;
}

namespace tovix::stock {

class AnalysisForm : public tovix::basekit::TFrm_Base_Qry {
    Q_OBJECT
public:
    explicit AnalysisForm(QWidget *owner = nullptr);
    void InitForm(const tovix::basekit::Trecord &r) override;
    using TFrm_Base_Qry::InitForm;
    void Act_PrintExecute() override;
    void Act_ShowReportExecute() override;

    QSpinBox *Y = nullptr;
    // 0 before any analysis.
    int Analysis = 0;
    QString LastSql;

protected:
    // The grid's columns and frozen columns as described, when they differ.
    void takeLayout(const std::vector<tovix::basekit::ColumnDescription> &columns, int frozen);
    // Runs the query into AdoQry_Main; the record count shown.
    bool runQuery(const QString &sql);
    // The print layout key: the module id with the analysis number appended.
    QString analysisKey() const { return UserParam1 + QString::number(Analysis); }
    void hideActions(const std::vector<QAction *> &actions);
};

class TCK281 : public AnalysisForm {
    Q_OBJECT
public:
    explicit TCK281(QWidget *owner = nullptr);
    QRadioButton *RB1 = nullptr, *RB2 = nullptr;
    tovix::widgets::DateEdit *EDATE = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;
    // sender: 1 the share of funds, 2 the year stock, 0 the refresh action.
    void RefreshBy(int tag);
    void Act_RefreshExecute() override { RefreshBy(0); }
    // bl: the row's share in the money of all rows.
    void cds1CalcFields();
    // A click on bl orders the rows by money: first the marker, then
    // ascending, then descending.
    void blTitleClick();
    int BlMarker = 0; // 0 none, -1 down, 1 up
};

class TCK282 : public AnalysisForm {
    Q_OBJECT
public:
    explicit TCK282(QWidget *owner = nullptr);
    tovix::widgets::DateEdit *BDATE = nullptr, *EDATE = nullptr;
    QPushButton *BTN[6] = {};
    QPushButton *Button1 = nullptr;
    QLabel *Label4 = nullptr;
    // tag 1 to 6: the button's analysis; 0 the refresh action.
    void RefreshBy(int tag);
    void Act_RefreshExecute() override { RefreshBy(0); }
    int Marked = 0; // the button showing the glyph
};

} // namespace tovix::stock
