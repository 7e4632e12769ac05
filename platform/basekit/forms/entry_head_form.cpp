#include "platform/basekit/forms/entry_head_form.h"

#include <QAction>

namespace tovix::basekit {

TFrm_Base_Entry_Head::TFrm_Base_Entry_Head(QWidget *owner) : TFrm_Base_List(owner)
{
    Act_end = addAction("Act_end", QStringLiteral("中止"), {}, [this] { Act_CheckExecute(); });
    applyRights();
}

void TFrm_Base_Entry_Head::useSuspend(bool on)
{
    suspend_ = on;
    applyRights();
}

void TFrm_Base_Entry_Head::applyRights()
{
    TFrm_Base_List::applyRights();
    if (!Act_end)
        return;
    const bool readOnlyUser = UserParam2 == QLatin1String("1") || Rights.queryOnly();
    Act_end->setVisible(suspend_ && Rights.allows(Modify) && !readOnlyUser);
    Act_end->setEnabled(Act_end->isVisible());
}

} // namespace tovix::basekit
