#pragma once
// TFrm_Base_Qry: a report list.
#include "platform/basekit/forms/list_form.h"

namespace tovix::basekit {

class TFrm_Sys_SortOrder;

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
    void GetData() override;
    void applyRights() override;
    // Finds the next row whose visible text contains the text (from the row
    // after the current one, wrapping); false when none.
    bool Locate(const QString &text);
    virtual void Act_LocateExecute();
    virtual void Act_OrderExecute();
    virtual void Act_SetColumnExecute();
    static void setLocateTextSource(std::function<QString(QWidget *)> source);
};

} // namespace tovix::basekit
