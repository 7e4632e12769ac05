#pragma once
// TFrm_Base_Entry_Head: a list of documents, opened in a document editor.
#include "platform/basekit/forms/list_form.h"

namespace tovix::basekit {

class TFrm_Base_Entry_Head : public TFrm_Base_List {
    Q_OBJECT
public:
    explicit TFrm_Base_Entry_Head(QWidget *owner = nullptr);

    // "中止": suspends or resumes the documents (Act_CheckExecute). Hidden
    // unless the list uses it; then shown with the modify right to a user
    // who writes.
    QAction *Act_end = nullptr;
    void useSuspend(bool on = true);
    bool usesSuspend() const { return suspend_; }
    virtual void Act_CheckExecute() {}

    void applyRights() override;

private:
    bool suspend_ = false;
};

} // namespace tovix::basekit
