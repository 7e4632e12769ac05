#include "modules/documents/warehouse_forms.h"

#include "lookup/dialogs/sys_link_bj.h"
#include "platform/basekit/forms/card_builder.h"
#include "platform/basekit/forms/form_support.h"
#include "platform/basekit/forms/lookup_kinds.h"
#include "platform/basekit/u_glo.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "platform/widgets/support/delphi_color.h"

#include <QLabel>

namespace tovix::documents {

using namespace tovix::basekit;

// ---------------------------------------------------------------- editor

WarehouseEditor::WarehouseEditor(const DocumentDescriptor &d, QWidget *owner) : DocumentEditor(d, owner)
{
    // The cost columns follow the user's cost right, unless every user sees them.
    if (!d.warehouse.costForAll)
        costFields = QStringList{QStringLiteral("DJ"), QStringLiteral("MONEY")};
    CK_ID = qobject_cast<tovix::widgets::TLinkEdit *>(headCard().control("CK_ID"));
    CK_NAME = headCard().nameLabel("CK_ID");
    if (CK_ID)
        CK_ID->CheckParam1 = kWritableWarehouses;
    WarehouseEdit = CK_ID;
}

void WarehouseEditor::RefreshData()
{
    StockFlag = 1;
    for (QWidget *w : {static_cast<QWidget *>(CK_ID), static_cast<QWidget *>(KH_ID)})
        if (w)
            w->setEnabled(true);
    DocumentEditor::RefreshData();
    const bool fresh = EntryMode == kModeAdd || EntryMode == kModeCopyAdd;
    if (fresh) {
        FirstControl = KH_ID;
        if (CK_ID) {
            CK_ID->setText(U_glo().G_ckid);
            if (CK_NAME)
                CK_NAME->setText(U_glo().G_CkName);
        }
    } else {
        FirstControl = BDATE;
    }
    if (CK_ID) {
        const bool usable = !U_glo().G_CKCOUNT_W;
        CK_ID->setEnabled(usable);
        if (CK_ID->DispLabelForId)
            CK_ID->DispLabelForId->setEnabled(usable);
    }
}

void WarehouseEditor::pricePickerOnlyWithParam24()
{
    if (!PricePicker || U_glo().GPARAM24)
        return;
    for (int i = 0; i < DBGridEh->columnCount(); ++i)
        if (auto *c = DBGridEh->column(i); c->PopupForm == PricePicker.data()) {
            c->PopupForm = nullptr;
            c->PopupEdit = nullptr;
            c->ShowEditButton = false;
        }
    delete PricePicker.data();
}

HeadSave WarehouseEditor::warehouseHead(SaveMode mode) const
{
    HeadSave h = headSave(mode);
    addWarehouseInsert(Document, h, U_glo().G_SKSTR);
    return h;
}

void WarehouseEditor::SaveHeadData()
{
    DocumentEditor::SaveHeadData();
    writeHeadBack(*ListData, {{QStringLiteral("T"), QStringLiteral("0")}});
}

// ---------------------------------------------------------------- list

WarehouseList::WarehouseList(const DocumentDescriptor &d, QWidget *owner) : DocumentList(d, owner)
{
    DBGridEh->OnGetCellParams = [](tovix::widgets::TDBGridEh &, const tovix::widgets::GridCell &cell,
                                   tovix::widgets::CellParams &params) {
        if (cell.selected)
            return;
        if (const unsigned colour = warehouseRowColour(cell.value("T").toInt(), U_glo().G_SK))
            params.background = tovix::widgets::delphiColor(colour);
    };
}

BodyParams WarehouseList::listBody(const Trecord &r) const
{
    return warehouseBody(Document, r.qsrecord.allowCost(), U_glo().G_CHKCK, U_glo().G_UserId, bodyParam(6));
}

bool WarehouseList::listColumnShown(const ListColumnDescription &c) const
{
    return approvalColumnShown(c, U_glo().G_SK);
}

} // namespace tovix::documents
