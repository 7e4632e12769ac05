/*
 * Implements the stock editors. The base stock editor ties the item picker to the head's warehouse
 * and refuses the line picker until a warehouse is given. The transfer editor adds the receiving
 * warehouse, refuses a head whose two warehouse codes are judged the same, and wraps the save
 * batch on an edit. The assembly editor adds the main item, its unit row, quantity and totals to
 * the head. Those totals are recomputed as line amounts change and again in lineRefusal, which
 * also reloads the main item's unit row before the lines are checked; RefreshData fills the head
 * from the list row, and headToSave and SaveHeadData write the same fields back.
 */
#include "modules/stock/documents/stock_forms.h"

#include "modules/stock/documents/assembly_steps.h"
#include "modules/stock/documents/transfer_steps.h"
#include "platform/basekit/forms/card_builder.h"
#include "platform/basekit/forms/item_picker.h"
#include "platform/basekit/forms/lookup_kinds.h"
#include "platform/basekit/forms/lookup_dialogs.h"
#include "platform/widgets/lookup_edits/base_link.h"
#include "platform/basekit/data/dataset_calls.h"
#include "platform/basekit/forms/form_support.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/sql_literal.h"
#include "platform/data/client_dataset.h"
#include "platform/text/delphi_format.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/lookup_edits/link_edit.h"

#include <QLabel>
#include <QLineEdit>
#include <functional>
#include <vector>

namespace tovix::stock {

using namespace tovix::basekit;
using namespace tovix::documents;

// The descriptor's module number reaches the picker as text, so 217 becomes "217"; an editor
// without a picker skips this setup.
StockEditor::StockEditor(const DocumentDescriptor &d, QWidget *owner) : WarehouseEditor(d, owner)
{
    // The picker lists the items of the head's warehouse.
    if (ItemPicker)
        ItemPicker->init(AdoQry_Main, CK_ID, QString::number(d.module), QString(), QString(), nullptr);
}

void StockEditor::ColumnClick()
{
    // A read-only grid opens no picker and shows no notice.
    if (DBGridEh->ReadOnly())
        return;
    // Only a CK_ID that exists but is blank after trimming is refused; an editor without CK_ID
    // goes straight on to the base picker.
    if (CK_ID && CK_ID->text().trimmed().isEmpty()) {
        DISPINFO(QStringLiteral("请选择仓库!"), MsgNotice);
        return;
    }
    WarehouseEditor::ColumnClick();
}

TCK233_1::TCK233_1(QWidget *owner) : StockEditor(transfer(), owner)
{
    // The receiving warehouse controls are found by column name on the head card built from the
    // transfer descriptor.
    CK_ID_IN = qobject_cast<tovix::widgets::TLinkEdit *>(headCard().control(QStringLiteral("CK_ID_IN")));
    CK_ID_IN_NAME = headCard().nameLabel(QStringLiteral("CK_ID_IN"));
}

void TCK233_1::HeadCheck()
{
    // The base head checks run before the warehouse comparison.
    StockEditor::HeadCheck();
    if (sameWarehouses(CK_ID->text(), CK_ID_IN->text()))
        failWith(sameWarehousesText());
}

QString TCK233_1::saveBatchOf(const HeadSave &head, const std::vector<SaveLine> &lines,
                              const std::vector<LoadedLine> &loaded) const
{
    const QString batch = StockEditor::saveBatchOf(head, lines, loaded);
    // A new document saves the base batch unchanged; only an edit wraps it with the list number.
    return head.mode == SaveMode::Edit ? transferEditBatch(head.listNumber, batch) : batch;
}

// ---------------------------------------------------------------- assembly and split

namespace {

// The main item and its unit in the head; a unit picked sets the hidden ADW.
const std::vector<FieldDescription> &mainItemFields()
{
    // Built once and kept for the program's life; the constructor takes entry 0 as the item and
    // entry 1 as the unit, so the order matters.
    static const std::vector<FieldDescription> fields{
        {.column = "WL_ID", .object = "wl_id", .caption = "商品", .lookup = &records::items(), .nameLabel = "wl_name"},
        {.column = "DW_ID", .object = "DW_ID", .caption = "单位", .lookup = &records::itemUnits(),
         .nameLabel = "dw_name"}};
    return fields;
}

} // namespace

AssemblyEditor::AssemblyEditor(const DocumentDescriptor &d, QWidget *owner) : StockEditor(d, owner)
{
    // ADW holds the unit row number; the unit field is given it to set on a pick, and saving reads
    // it as an integer.
    ADW = new QLabel(this);
    ADW->setObjectName("ADW");
    ADW->hide();
    const FieldDescription &item = mainItemFields()[0], &unit = mainItemFields()[1];
    // The items the head's warehouse stocks; the units of the main item there.
    wl_id = qobject_cast<tovix::widgets::TLinkEdit *>(headCard().addField(item, {.warehouse = CK_ID}));
    // The unit lookup depends on the warehouse and on wl_id, so the item field must be created
    // first.
    DW_ID = qobject_cast<tovix::widgets::TLinkEdit *>(
        headCard().addField(unit, {.warehouse = CK_ID, .item = wl_id, .unitLabel = ADW}));
    wl_name = headCard().nameLabel(QStringLiteral("WL_ID"));
    dw_name = headCard().nameLabel(QStringLiteral("DW_ID"));
    sl = new QLineEdit(this);
    sl->setObjectName("sl");
    dj = new QLabel(this);
    dj->setObjectName("dj");
    money = new QLabel(this);
    money->setObjectName("money");
    // The quantity is editable; the price and amount are labels filled only from the totals.
    headCard().place(QStringLiteral("数量："), sl);
    headCard().place(QStringLiteral("单价："), dj);
    headCard().place(QStringLiteral("金额："), money);

    tovix::widgets::TBase_Link *items = wl_id->MyForm;
    WLLookup = items;
    tovix::widgets::TBase_Link *units = DW_ID->MyForm;
    DWLookup = units;
    // After typing has set CheckKeypress, the next key release reloads the lookup with true and
    // clears the flag, so a burst of typing reloads once; F3 or a missing lookup does nothing.
    auto reloadOnTyping = [](tovix::widgets::TLinkEdit *edit, tovix::widgets::TBase_Link *lookup) {
        edit->OnKeyUp = [edit, lookup](QObject *, int &key, Qt::KeyboardModifiers) {
            if (!edit->CheckKeypress || key == Qt::Key_F3 || !lookup)
                return;
            lookup->RefreshDate(true);
            edit->CheckKeypress = false;
        };
    };
    reloadOnTyping(wl_id, items);
    reloadOnTyping(DW_ID, units);
    // The unit button reloads its lookup with false instead.
    DW_ID->OnButtonClick = [units](QObject *) {
        if (units)
            units->RefreshDate(false);
    };
    // A main item or unit typed by hand has no unit row until one is picked.
    for (QLineEdit *typed : {static_cast<QLineEdit *>(wl_id), static_cast<QLineEdit *>(DW_ID)})
        connect(typed, &QLineEdit::textEdited, ADW, &QLabel::clear);
    closeOnQuit(units, false, PopupPlace::First);
    closeOnQuit(items, false, PopupPlace::First);
}

// Text that is not a number reads as 0: "3.5 " gives 3.5, "abc" gives 0.
double AssemblyEditor::quantity() const { return sl->text().trimmed().toDouble(); }

void AssemblyEditor::showTotals(const QString &moneyText, const QString &priceText)
{
    money->setText(moneyText);
    // An empty price text keeps the shown price, while the amount is always replaced.
    if (!priceText.isEmpty())
        dj->setText(priceText);
}

void AssemblyEditor::RefreshData()
{
    StockEditor::RefreshData();
    // A new document starts with no main item and zero quantity, price and amount; any other mode
    // takes the head from the list row.
    if (EntryMode == kModeAdd) {
        for (QLineEdit *e : {static_cast<QLineEdit *>(wl_id), static_cast<QLineEdit *>(DW_ID)})
            e->clear();
        for (QLabel *l : {wl_name, dw_name, ADW})
            l->clear();
        sl->setText(QStringLiteral("0"));
        dj->setText(QStringLiteral("0"));
        money->setText(QStringLiteral("0"));
        return;
    }
    ADW->setText(rowText(ListData, "ADW"));
    wl_id->setText(rowText(ListData, "WL_ID"));
    wl_name->setText(rowText(ListData, "WL_NAME"));
    DW_ID->setText(rowText(ListData, "DW_ID"));
    dw_name->setText(rowText(ListData, "DW_NAME"));
    sl->setText(tovix::text::floatToStr(ListData->fieldByName("SL")->asFloat()));
    dj->setText(tovix::text::floatToStr(ListData->fieldByName("DJ")->asFloat()));
    money->setText(tovix::text::floatToStr(ListData->fieldByName("MONEY")->asFloat()));
}

void AssemblyEditor::SetFloatText(tovix::data::Field &field, const QString &text)
{
    tovix::data::Field *amount = AdoQry_Main->findField(QStringLiteral("MONEY"));
    // The line's amount before the edit lets the total be rebuilt: lines of 80 and 20, the 20
    // changed to 30, give a sum of 110, and 110 - 30 + 20 = 100 is the sum before.
    const double before = amount ? amount->asFloat() : 0;
    StockEditor::SetFloatText(field, text);
    // Without a MONEY field the base edit still runs, but no totals are shown.
    if (!amount)
        return;
    const HeadTotals t = runningHeadTotals(AdoQry_Main->sum(QStringLiteral("MONEY")) - amount->asFloat() + before,
                                           amount->asFloat(), before, quantity());
    showTotals(t.money, t.price);
}

QString AssemblyEditor::lineRefusal(tovix::data::ClientDataSet &lines)
{
    // A refused head quantity stops before any totals or query.
    if (const auto refusal = headQuantityRefusal(quantity()))
        return *refusal;
    const auto totals = headTotals(lines.sum(QStringLiteral("MONEY")), quantity());
    showTotals(totals->money, totals->price);
    tovix::ResultSet unit;
    // A failed query and an empty result give the same refusal; ADW text that is not a number is
    // sent as 0.
    if (!opensql(unit, mainUnitSql(ADW->text().toInt(), wl_id->text().trimmed())) || unit.rows.empty())
        return mainUnitText();
    // The names as the row holds them, typed codes included.
    wl_name->setText(unit.text(0, QStringLiteral("WL_NAME")));
    DW_ID->setText(unit.text(0, QStringLiteral("DW_ID")));
    dw_name->setText(unit.text(0, QStringLiteral("DW_NAME")));
    // The lines are checked against the main item code as typed, without trimming.
    return assemblyLinesRefusal(lines, wl_id->text());
}

HeadSave AssemblyEditor::headToSave(SaveMode mode) const
{
    HeadSave h = StockEditor::headToSave(mode);
    // Each value goes in as a quoted literal; ADW passes through an int, so a blank label saves
    // '0', and SL is re-formatted from the parsed quantity.
    h.columns.insert(h.columns.end(), {{QStringLiteral("WL_ID"), QuotedStr(wl_id->text().trimmed())},
                                       {QStringLiteral("ADW"), QuotedStr(QString::number(ADW->text().toInt()))},
                                       {QStringLiteral("SL"), QuotedStr(tovix::text::floatToStr(quantity()))},
                                       {QStringLiteral("DJ"), QuotedStr(dj->text())},
                                       {QStringLiteral("MONEY"), QuotedStr(money->text())}});
    return h;
}

void AssemblyEditor::SaveHeadData()
{
    StockEditor::SaveHeadData();
    // The row gets the trimmed item code and the other texts as shown; SL comes from the parsed
    // quantity, so a blank box stores 0.
    writeHeadBack(*ListData, {{QStringLiteral("WL_ID"), wl_id->text().trimmed()},
                              {QStringLiteral("WL_NAME"), wl_name->text()},
                              {QStringLiteral("DW_ID"), DW_ID->text()},
                              {QStringLiteral("ADW"), ADW->text()},
                              {QStringLiteral("DW_NAME"), dw_name->text()},
                              {QStringLiteral("SL"), QString::number(quantity())},
                              {QStringLiteral("DJ"), dj->text()},
                              {QStringLiteral("MONEY"), money->text()}});
}

} // namespace tovix::stock
