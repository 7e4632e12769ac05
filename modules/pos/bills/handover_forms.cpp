#include "modules/pos/bills/handover_forms.h"

#include "modules/pos/bills/bill_descriptors.h"
#include "modules/pos/bills/zero_cells.h"
#include "platform/basekit/forms/lookup_dialogs.h"
#include "platform/widgets/lookup_edits/base_link.h"
#include "platform/basekit/forms/body_params.h"
#include "platform/basekit/forms/grid_columns.h"
#include "platform/basekit/u_glo.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/lookup_edits/link_edit.h"

namespace tovix::pos {

using tovix::basekit::DescribedFilter;
using tovix::basekit::TFrm_Base_Qry;

TV731F::TV731F(QWidget *owner) : DescribedFilter(handOverFilter(), owner)
{
    KH_ID = linkEntry(QStringLiteral("KH_ID"));
    zd_id = linkEntry(QStringLiteral("zd_id"));
    UserLink = tovix::basekit::hangLookupDialog(tovix::basekit::LookupDialog::Users, KH_ID, this);
    TerminalLink = tovix::basekit::hangLookupDialog(tovix::basekit::LookupDialog::Terminals, zd_id, this);
    for (tovix::widgets::TLinkEdit *edit : {KH_ID, zd_id})
        edit->OnButtonClick = [this](QObject *sender) { KH_IDButtonClick(sender); };
}

void TV731F::InitForm()
{
    DescribedFilter::InitForm();
    setdate04click();
}

void TV731F::KH_IDButtonClick(QObject *sender)
{
    auto *edit = qobject_cast<tovix::widgets::TLinkEdit *>(sender);
    if (edit && edit->MyForm)
        edit->MyForm->RefreshDate(false);
}

TV731::TV731(QWidget *owner) : TFrm_Base_Qry(owner)
{
    setCaption(QStringLiteral("交班明细表"));
    tovix::basekit::setColumns(*DBGridEh, handOverColumns());
    drawZeroCells(*DBGridEh, ZeroFields::Any);
}

void TV731::InitForm(const tovix::basekit::Trecord &r)
{
    TFrm_Base_Qry::InitForm(r);
    const auto &g = tovix::basekit::U_glo();
    tovix::basekit::setBodyParams(*this, {.headQuery = handOverQuery(g.G_CHKCK, g.G_UserId), .keyField = "NOID"});
    Filter = new TV731F(this);
    Filter->SetUserParam(r);
    Filter->InitForm();
    FilterForm = Filter.data();
    OpenList();
}

} // namespace tovix::pos
