#include "modules/pos/module_codes.h"

#include "modules/pos/promotions/promotion_forms.h"
#include "modules/pos/close/close_forms.h"
#include "platform/basekit/forms/common_form.h"
#include "platform/basekit/forms/message_forms.h"

// Terminals, shift classes and points rules.
#include "modules/pos/registers/register_forms.h"
// Sales summary and detail.
#include "modules/pos/reports/report_forms.h"

// Members.
#include "modules/pos/members/member_list.h"

// POS documents and hand-overs.
#include "modules/pos/bills/bill_forms.h"
#include "modules/pos/bills/handover_forms.h"

namespace tovix::pos {

using tovix::basekit::listModule;
using tovix::basekit::ModuleRow;

const std::vector<ModuleRow> &posModules()
{
    // One row per module code.
    static const std::vector<ModuleRow> rows = {
        tovix::basekit::withUserParams(tovix::basekit::listModule<TV704>(704, "促销方案")),
        listModule<tV701>(710, "终端资料"),
        listModule<TV705>(711, "积分换购"),
        listModule<tV701>(712, "终端资料"),
        listModule<TV722M>(721, "POS单明细表"),
        listModule<TV722G>(722, "POS销售单汇总查询"),
        listModule<TV702>(701, "会员信息管理"),
        tovix::basekit::dialogModule<TV717>(717, "POS销售日结"),
        // POS documents and hand-overs.
        listModule<TV718>(718, "POS日结单"),
        listModule<TV719>(719, "POS销售单"),
        listModule<TV731>(731, "交班明细表"),
    };
    return rows;
}

const tovix::basekit::ModuleTable &posModuleTable()
{
    static const tovix::basekit::ModuleTable table = [] {
        tovix::basekit::ModuleTable t(tovix::basekit::ModuleTable::Unknown::Dispinfo);
        t.add(posModules());
        // The system message form, owned by the host's frame, shown without waiting.
        t.custom(750, [](const tovix::basekit::Trecord &, tovix::basekit::ModuleHost &host) {
            using tovix::basekit::Frm_SYS_Msg;
            Frm_SYS_Msg = new tovix::basekit::TFrm_SYS_Msg(host.frame());
            Frm_SYS_Msg->Tag = 750;
            Frm_SYS_Msg->show();
        });
        return t;
    }();
    return table;
}

} // namespace tovix::pos
