#include "platform/basekit/forms/lookup_dialogs.h"

#include "platform/basekit/forms/base_form.h"
#include "platform/widgets/lookup_edits/base_link.h"
#include "platform/widgets/lookup_edits/link_edit.h"

namespace tovix::basekit {

LookupDialogs &LookupDialogs::instance()
{
    static LookupDialogs registry;
    return registry;
}

bool LookupDialogs::lend(LookupDialog kind, LookupDialogFactory factory)
{
    factories_[kind] = std::move(factory);
    return true;
}

void LookupDialogs::withdraw(LookupDialog kind) { factories_.erase(kind); }

LookupDialogFactory LookupDialogs::factory(LookupDialog kind) const
{
    const auto it = factories_.find(kind);
    return it == factories_.end() ? LookupDialogFactory() : it->second;
}

tovix::widgets::TBase_Link *hangLookupDialog(LookupDialog kind, tovix::widgets::TLinkEdit *edit, QWidget *owner,
                                             const LookupSource &source)
{
    if (!edit || kind == LookupDialog::None)
        return nullptr;
    const LookupDialogFactory make = LookupDialogs::instance().factory(kind);
    if (!make)
        return nullptr;
    tovix::widgets::TBase_Link *dialog = make(owner, edit, source);
    if (!dialog)
        return nullptr;
    edit->MyForm = dialog;
    for (QObject *o = owner; o; o = o->parent())
        if (auto *form = qobject_cast<TFrm_Base *>(o)) {
            form->closeOnQuit(dialog);
            break;
        }
    return dialog;
}

tovix::widgets::TBase_Link *hangLookupDialog(const RecordDescription &record, tovix::widgets::TLinkEdit *edit,
                                             QWidget *owner, const LookupSource &source)
{
    return hangLookupDialog(record.dialog, edit, owner, source);
}

ScopedLookupDialog::ScopedLookupDialog(LookupDialog kind, LookupDialogFactory factory)
    : kind_(kind), old_(LookupDialogs::instance().factory(kind))
{
    LookupDialogs::instance().lend(kind_, std::move(factory));
}

ScopedLookupDialog::~ScopedLookupDialog()
{
    if (old_)
        LookupDialogs::instance().lend(kind_, std::move(old_));
    else
        LookupDialogs::instance().withdraw(kind_);
}

} // namespace tovix::basekit
