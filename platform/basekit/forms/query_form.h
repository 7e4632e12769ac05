#pragma once
// TFrm_Base_Qry: a report list.
#include "platform/basekit/forms/list_form.h"

#include <functional>

namespace tovix::basekit {

class TFrm_Sys_SortOrder;
class TFrm_Base_Detail;

// A report: options dialog in FilterForm, F3 locate, busy flag while loading,
// the sort dialog over the grid and the column setting.
class TFrm_Base_Qry : public TFrm_Base_List {
    Q_OBJECT
public:
    explicit TFrm_Base_Qry(QWidget *owner = nullptr);
    bool Busy = false;
    QAction *Act_Locate = nullptr;
    // "排序": the sort dialog over the grid's columns; the order chosen is
    // kept in body slot 9 (a refresh keeps it unless the report empties it).
    QAction *Act_Order = nullptr;
    // "列设置": which of the grid's columns are shown.
    QAction *Act_SetColumn = nullptr;
    QPointer<TFrm_Sys_SortOrder> SortForm;
    // "明细": opens DetailForm for the current row, read-only and modally.
    // Hidden until the report has a detail form.
    QAction *Act_Look = nullptr;
    QPointer<TFrm_Base_Detail> DetailForm;
    // Sets the detail form (owned by the report) and shows the look action.
    void setDetailForm(TFrm_Base_Detail *form);
    // Reports whose options come through the options action: the filter
    // action hidden and disabled, the sort and column setting disabled.
    void SwitchOffInheritedActions();
    void GetData() override;
    void applyRights() override;
    // Finds the next row whose visible text contains the text (from the row
    // after the current one, wrapping); false when none.
    bool Locate(const QString &text);
    virtual void Act_LocateExecute();
    virtual void Act_OrderExecute();
    virtual void Act_SetColumnExecute();
    virtual void Act_LookExecute();
    // Runs print (a print or its preview) with UserParam1, the key the print
    // dialog keeps its layout under, set to key; UserParam1 is the report's
    // own again afterwards, also when the print fails.
    void underReportKey(const QString &key, const std::function<void()> &print);
    static void setLocateTextSource(std::function<QString(QWidget *)> source);
};

} // namespace tovix::basekit
