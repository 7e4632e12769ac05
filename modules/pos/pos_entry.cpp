#include "modules/pos/pos_entry.h"

#include "modules/pos/members/card_form.h"
#include "modules/pos/module_codes.h"
#include "platform/basekit/forms/lent_forms.h"

namespace {

// The till's member card, lent when the library loads.
[[maybe_unused]] const bool memberCardLent = tovix::basekit::lendForm<tovix::basekit::MemberCard>(
    [](QWidget *owner) { return new tovix::pos::TV702_1(owner); });

} // namespace

void ProcDLL7(const tovix::basekit::Trecord *record, tovix::basekit::ModuleHost *host)
{
    if (record && host)
        tovix::pos::posModuleTable().open(*record, *host);
}
