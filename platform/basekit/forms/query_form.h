#pragma once
// TFrm_Base_Qry: a report list.
#include "platform/basekit/forms/list_form.h"

namespace tovix::basekit {

// A report: options dialog in FilterForm, F3 locate, busy flag while loading.
class TFrm_Base_Qry : public TFrm_Base_List {
    Q_OBJECT
public:
    explicit TFrm_Base_Qry(QWidget *owner = nullptr);
    bool Busy = false;
    QAction *Act_Locate = nullptr;
    void GetData() override;
    void applyRights() override;
    // Finds the next row whose visible text contains the text (from the row
    // after the current one, wrapping); false when none.
    bool Locate(const QString &text);
    virtual void Act_LocateExecute();
    static void setLocateTextSource(std::function<QString(QWidget *)> source);
};

} // namespace tovix::basekit
