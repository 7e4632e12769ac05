#include "modules/stock/documents/stock_forms.h"

#include "platform/basekit/forms/item_picker.h"
#include "platform/basekit/messages.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/lookup_edits/link_edit.h"

namespace tovix::stock {

using namespace tovix::basekit;
using namespace tovix::documents;

StockEditor::StockEditor(const DocumentDescriptor &d, QWidget *owner) : WarehouseEditor(d, owner)
{
    // The picker lists the items of the head's warehouse.
    if (ItemPicker)
        ItemPicker->init(AdoQry_Main, CK_ID, QString::number(d.module), QString(), QString(), nullptr);
}

void StockEditor::ColumnClick()
{
    if (DBGridEh->ReadOnly())
        return;
    if (CK_ID && CK_ID->text().trimmed().isEmpty()) {
        DISPINFO(QStringLiteral("请选择仓库!"), MsgNotice);
        return;
    }
    WarehouseEditor::ColumnClick();
}

} // namespace tovix::stock
