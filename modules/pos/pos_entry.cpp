#include "modules/pos/pos_entry.h"

#include "modules/pos/members/card_form.h"
#include "platform/basekit/forms/module_entry.h"

namespace {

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

tovix::basekit::TFrm_Base_Detail *CreateVipCard(QWidget *owner) { return new tovix::pos::TV702_1(owner); }
