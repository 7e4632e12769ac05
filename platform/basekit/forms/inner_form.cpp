/*
 * Forms whose rows are edited directly in the grid. The constructor adds the F6 save action and
 * makes the grid editable. Save runs SaveData inside runSave and merges the change log on success.
 * settlePending guards reloading, deleting and closing, so unsaved changes are saved or discarded
 * first.
 */
#include "platform/basekit/forms/inner_form.h"

#include "platform/basekit/data/dataset_calls.h"
#include "platform/basekit/forms/data_access.h"
#include "platform/basekit/messages.h"
#include "platform/core/silent_abort.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"

#include <QAction>
#include <QCloseEvent>

namespace tovix::basekit {

using tovix::data::ClientDataSet;

TFrm_Base_Inner::TFrm_Base_Inner(QWidget *owner) : TFrm_Base_List(owner)
{
    Act_Save = addAction("Act_Save", QStringLiteral("保存"), QKeySequence(Qt::Key_F6), [this] { Act_SaveExecute(); });
    DBGridEh->setReadOnly(false);
    DBGridEh->setRowSelect(false);
    DBGridEh->OnColEnter = [this](tovix::widgets::TDBGridEh &) { DBGridEhColEnter(); };
    // Copy-add, edit and read-only are hidden here; applyRights hides copy-add and edit again
    // after the base applies rights.
    for (QAction *a : {Act_CopyAdd, Act_Edit, Act_ReadOnly})
        a->setVisible(false);
}

void TFrm_Base_Inner::SaveData()
{
    if (AdoQry_Main->active())
        AdoQry_Main->checkBrowseMode();
}

bool TFrm_Base_Inner::Save()
{
    const bool ok = runSave({[this] { SaveData(); }});
    // Merging the change log only after success clears the pending changes; a failed save leaves
    // them to be applied again.
    if (ok && AdoQry_Main->active())
        AdoQry_Main->mergeChangeLog();
    return ok;
}

bool TFrm_Base_Inner::settlePending()
{
    if (!AdoQry_Main->active())
        return true;
    // Posts the row being edited so its changes count in changeCount.
    AdoQry_Main->checkBrowseMode();
    if (AdoQry_Main->changeCount() == 0)
        return true;
    // Answering "y" saves, and the result of Save decides; any other answer discards all pending
    // changes with cancelUpdates.
    if (DISPINFO(QStringLiteral("数据已修改,是否保存?"), MsgQuestion) == QLatin1String("y"))
        return Save();
    AdoQry_Main->cancelUpdates();
    return true;
}

void TFrm_Base_Inner::GetData()
{
    if (settlePending())
        TFrm_Base_List::GetData();
}

void TFrm_Base_Inner::Act_DeleteExecute()
{
    if (settlePending())
        TFrm_Base_List::Act_DeleteExecute();
}

void TFrm_Base_Inner::closeEvent(QCloseEvent *e)
{
    bool settled = false;
    // If settlePending throws inside runFormAction, settled stays false and the close is refused.
    runFormAction([&] { settled = settlePending(); });
    if (!settled) {
        e->ignore();
        return;
    }
    TFrm_Base_List::closeEvent(e);
}

void TFrm_Base_Inner::ApplyUpdate(const QString &moduleId, const QString &table, const QString &keyField,
                                  const ClientDataSet &dataSet)
{
    if (!dataSet.active())
        return;
    const QString result =
        requireDataAccess().applyUpdate(moduleId, table, keyField, changeLogFromDelta(dataSet.delta()));
    // Any result other than "Y" stops the caller with SilentAbort.
    if (result != QLatin1String("Y"))
        throw tovix::SilentAbort(); // shown by the call
}

void TFrm_Base_Inner::applyRights()
{
    TFrm_Base_List::applyRights();
    // Rows are changed in the grid: no copy and no editor, whatever the rights.
    for (QAction *a : {Act_CopyAdd, Act_Edit}) {
        a->setVisible(false);
        a->setEnabled(false);
    }
}

} // namespace tovix::basekit
