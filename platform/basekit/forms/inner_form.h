#pragma once
// TFrm_Base_Inner: a list edited in the grid.
#include "platform/basekit/forms/list_form.h"

namespace tovix::basekit {

// A list edited in the grid. The save action runs SaveData as one save:
// registers run the base step first, then write the grid's pending changes
// with ApplyUpdate. Success merges the change log; a failure has been shown
// and keeps the changes pending.
class TFrm_Base_Inner : public TFrm_Base_List {
    Q_OBJECT
public:
    explicit TFrm_Base_Inner(QWidget *owner = nullptr);
    QAction *Act_Save = nullptr;
    void applyRights() override;

    // The base save step: posts the row being edited.
    virtual void SaveData();
    virtual void Act_SaveExecute() { Save(); }
    // True when SaveData ran to its end (the changes are then merged).
    bool Save();
    // Basekit's ApplyUpdate on the data set's pending changes; a failure,
    // shown by the call, stops the save or action (SilentAbort).
    void ApplyUpdate(const QString &moduleId, const QString &table, const QString &keyField,
                        const tovix::data::ClientDataSet &dataSet);

    // The grid's cursor has entered a column (DBGridEh->SelectedIndex());
    // a register may move it on with setSelectedIndex.
    virtual void DBGridEhColEnter() {}

    // Reloading (refresh, filter, another page), deleting and closing first
    // settle unsaved changes: the user saves them or lets them go.
    void GetData() override;
    void Act_DeleteExecute() override;
    // True when nothing unsaved is left.
    bool settlePending();

protected:
    void closeEvent(QCloseEvent *e) override;
};

} // namespace tovix::basekit
