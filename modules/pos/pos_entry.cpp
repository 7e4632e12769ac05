#include "modules/pos/pos_entry.h"

#include "modules/pos/members/card_form.h"
#include "platform/basekit/forms/lent_forms.h"
#include "platform/basekit/forms/module_entry.h"

namespace {

// The till's member card, lent when the library loads.
[[maybe_unused]] const bool memberCardLent = tovix::basekit::lendForm<tovix::basekit::MemberCard>(
    [](QWidget *owner) { return new tovix::pos::TV702_1(owner); });

const tovix::basekit::ModuleTable &table()
{
    // Codes without a form answer "模块未制作" and the code.
    static const tovix::basekit::ModuleTable t(tovix::basekit::ModuleTable::Unknown::Dispinfo);
    return t;
}

} // namespace

void ProcDLL7(const tovix::basekit::Trecord *record, tovix::basekit::ModuleHost *host)
{
    if (record && host)
        table().open(*record, *host);
}
