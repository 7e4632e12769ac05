#include "modules/stock/documents/stock_forms.h"

#include "modules/stock/documents/transfer_steps.h"
#include "platform/basekit/forms/card_builder.h"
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

TCK233_1::TCK233_1(QWidget *owner) : StockEditor(transfer(), owner)
{
    CK_ID_IN = qobject_cast<tovix::widgets::TLinkEdit *>(headCard().control(QStringLiteral("CK_ID_IN")));
    CK_ID_IN_NAME = headCard().nameLabel(QStringLiteral("CK_ID_IN"));
}

QString TCK233_1::lineRefusal(tovix::data::ClientDataSet &lines)
{
    if (sameWarehouses(CK_ID->text(), CK_ID_IN->text()))
        return sameWarehousesText();
    return StockEditor::lineRefusal(lines);
}

QString TCK233_1::saveBatchOf(const HeadSave &head, const std::vector<SaveLine> &lines,
                              const std::vector<LoadedLine> &loaded) const
{
    const QString batch = StockEditor::saveBatchOf(head, lines, loaded);
    return head.mode == SaveMode::Edit ? keepingReceived(head.listNumber, batch) : batch;
}

} // namespace tovix::stock
