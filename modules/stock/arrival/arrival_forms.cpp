/*
 * The arrival check of a transfer and the list that opens it. TCK234 lists transfers and, through
 * listEditor, opens the current one in a TCK234_1 editor in Edit mode; it hides add, copy and
 * delete. The editor fills two cards (the locked transfer head and the receiving remark) from the
 * list row. The lines sit in AdoQry_Main, where only SL_Y can be typed, and every change
 * recomputes the sent-minus-received figure in Y_WC. Confirm, give back and quit each set Mark
 * first. SaveHeadData writes Mark, the user and the difference back into the list row, and
 * SaveData turns the lines into an ArrivalSave and runs arrivalBatch.
 */
#include "modules/stock/arrival/arrival_forms.h"

#include "modules/documents/document_steps.h"
#include "modules/stock/arrival/arrival_logic.h"
#include "platform/basekit/forms/card_builder.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/form_support.h"
#include "platform/basekit/forms/grid_columns.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/basekit/validators.h"
#include "platform/core/result_set.h"
#include "platform/data/client_dataset.h"
#include "platform/data/controls_disabled.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/lookup_edits/link_edit.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace tovix::stock {

using namespace tovix::basekit;
using tovix::data::ClientDataSet;
using tovix::data::Field;

namespace {

// The colour for the sent and received quantity columns.
constexpr std::uint32_t kBlue = 0xFF0000; // $BBGGRR

// The caption the number's checks name in their messages; the head card shows its own caption for
// the same edit.
const char *const kArrivalNumberCaption = "调拔单号";

// The transfer's head as the check shows it, locked but for what the
// receiving side types: its remark.
const RecordDescription &transferHead()
{
    // Built once on first use. The CardBuilder creates one control per field, keyed by column
    // name, and the constructor fetches them back by those names. CK_ID_IN takes its name from the
    // row's CK_NAME_IN column, not from CK_NAME.
    static const RecordDescription r{
        .table = "D8303",
        .key = "NOID",
        .fields = {{.column = "NOID", .object = "Edit1", .caption = "调拨单号", .messageCaption = kArrivalNumberCaption},
                   // a date shown as the row's text
                   {.column = "BDATE", .object = "BDATE", .caption = "开单日期", .storedLength = 10},
                   {.column = "CK_ID", .object = "CK_ID", .caption = "仓    库",
                    .lookup = &records::writableWarehouses(), .nameLabel = "CK_NAME"},
                   {.column = "CK_ID_IN", .object = "CK_ID_IN", .caption = "调入仓库",
                    .lookup = &records::writableWarehouses(), .nameLabel = "CK_ID_IN_NAME", .nameColumn = "CK_NAME_IN"},
                   {.column = "STRPARAM1", .object = "STRPARAM1", .caption = "经手"},
                   {.column = "NOTE", .object = "NOTE", .caption = "备注"}}};
    return r;
}

// A second description over the same D8303 table holding only Y_NOTE, so the receipt card can fill
// and write that column on its own.
const RecordDescription &receiptHead()
{
    static const RecordDescription r{.table = "D8303",
                                     .key = "NOID",
                                     .fields = {{.column = "Y_NOTE", .object = "Y_NOTE", .caption = "备注："}}};
    return r;
}

} // namespace

// The order matters. All fields and placed controls must exist before readStoredLengths sets each
// edit's byte limit from its table; the tests expect NOID 12, STRPARAM1 16 and the remarks 100.
TCK234_1::TCK234_1(QWidget *owner) : Tfrm_Base_Entry_Body(owner)
{
    setCaption(QStringLiteral("调拨到货点收"));
    auto *headBox = new QWidget(HeadPanel);
    HeadLayout->addWidget(headBox);
    // The head card; the receipt card is placed inside it as a row further down.
    head_ = std::make_unique<CardBuilder>(*this, headBox, nullptr, 3);
    head_->addFields(transferHead().fields);
    Edit1 = head_->edit(QStringLiteral("NOID"));
    BDATE = head_->edit(QStringLiteral("BDATE"));
    // qobject_cast yields null if the card built something other than a TLinkEdit for this column.
    CK_ID = qobject_cast<tovix::widgets::TLinkEdit *>(head_->control(QStringLiteral("CK_ID")));
    CK_NAME = head_->nameLabel(QStringLiteral("CK_ID"));
    CK_ID_IN = qobject_cast<tovix::widgets::TLinkEdit *>(head_->control(QStringLiteral("CK_ID_IN")));
    CK_ID_IN_NAME = head_->nameLabel(QStringLiteral("CK_ID_IN"));
    STRPARAM1 = head_->edit(QStringLiteral("STRPARAM1"));
    NOTE = head_->edit(QStringLiteral("NOTE"));
    // EDATE is only shown, never written, so it is a label placed by hand and not a card field.
    EDATE = new QLabel(headBox);
    EDATE->setObjectName("EDATE");
    head_->place(QStringLiteral("更改日期"), EDATE);
    // What the receiving side fills in, on a line of its own.
    auto *receipt = new QWidget(headBox);
    // Zero margins keep the receipt row aligned with the head card's other rows.
    auto *line = new QHBoxLayout(receipt);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(new QLabel(QStringLiteral("收货填写-->"), receipt));
    auto *receiptBox = new QWidget(receipt);
    line->addWidget(receiptBox, 1);
    receipt_ = std::make_unique<CardBuilder>(*this, receiptBox, nullptr, 2);
    receipt_->addFields(receiptHead().fields);
    Y_NOTE = receipt_->edit(QStringLiteral("Y_NOTE"));
    Y_WC = new QLabel(receiptBox);
    Y_WC->setObjectName("Y_WC");
    receipt_->place(QStringLiteral("收货误差数量："), Y_WC);
    // The receipt row goes into the head card, so the whole head is one block above the grid.
    head_->placeRow(receipt);
    head_->readStoredLengths(QString::fromLatin1(transferHead().table));
    receipt_->readStoredLengths(QString::fromLatin1(receiptHead().table));
    // Runs when focus leaves the number; see Edit1Exit.
    bindExitCheck(Edit1, [this] { Edit1Exit(); });
    // The goods arrive at the receiving warehouse.
    WarehouseEdit = CK_ID_IN;

    // Of the lines only the received quantity is typed.
    setColumns(*DBGridEh, {{.field = "WL_ID", .title = "商品编号", .width = 100, .readOnly = true},
                           {.field = "WL_NAME", .title = "商品名称", .width = 160, .readOnly = true},
                           {.field = "WL_GG", .title = "规格", .width = 70, .readOnly = true},
                           {.field = "SL", .title = "数量", .width = 70, .readOnly = true, .footerSum = true,
                            .footerFormat = "0.00", .fontColour = kBlue},
                           {.field = "DW_NAME", .title = "单位", .width = 50, .readOnly = true},
                           {.field = "SL_Y", .title = "点收数量", .width = 70, .footerSum = true,
                            .footerFormat = "0.00", .fontColour = kBlue, .bold = true},
                           {.field = "BDATE", .title = "保质期", .width = 80, .readOnly = true, .notTyped = true},
                           {.field = "TM", .title = "条码", .width = 100, .readOnly = true, .notTyped = true},
                           {.field = "DJ", .title = "成本价", .width = 70, .readOnly = true, .notTyped = true},
                           {.field = "MONEY", .title = "金额", .width = 80, .readOnly = true, .notTyped = true},
                           {.field = "NOTE", .title = "备注", .width = 120, .readOnly = true}});
    // No line is added: not by Down past the last one, nor by Enter there.
    DBGridEh->setAutoAppend(false);

    // The three spare actions are renamed: Other fills every line as sent, Check clears every
    // line, SetColumn gives the transfer back.
    useOther(QStringLiteral("全数收货"));
    Act_Other->setToolTip(QStringLiteral("将收货的数量填写为发出的数量。如有部分少数，再进行更正数量。"));
    useCheck(QStringLiteral("全数清零"));
    Act_Check->setToolTip(QStringLiteral("将收货数量全部清零"));
    useSetColumn(QStringLiteral("放弃"));
    Act_SetColumn->setToolTip(QStringLiteral("由于发货方单据填写错误可放弃返回将单据填写正确后再进行收货"));
    Act_Save->setText(QStringLiteral("确认"));
    Act_Save->setToolTip(QStringLiteral("填写收货数量后确认完成本次收货"));
    // Lines are fixed by the transfer, so line insert, delete and barcode entry stay hidden;
    // RefreshData hides them again on each load.
    for (QAction *a : {Act_InsertLine, Act_DeleteLine, Act_TM})
        a->setVisible(false);
}

TCK234_1::~TCK234_1() = default;

// Runs on each load of a transfer. It fills the cards and labels from the list row, lets the base
// refresh do its part, then sets the actions and the difference last.
void TCK234_1::RefreshData()
{
    // The head controls locked against typing; only Y_NOTE and the grid's SL_Y stay open.
    EditLockList = QStringLiteral("EDIT1,CK_ID,CK_ID_IN,CK_ID,STRPARAM1,NOTE,BDATE");
    FirstControl = Y_NOTE;
    // Each card is cleared before it is filled, so a remark typed for an earlier transfer and
    // never saved does not show on the next one.
    for (CardBuilder *card : {head_.get(), receipt_.get()}) {
        card->clear();
        card->fillFromRow(ListData);
    }
    // The dates are set after fillFromRow so they show through rowDate rather than as the card's
    // raw text.
    Lab_User->setText(rowText(ListData, "USER_NAME"));
    BDATE->setText(rowDate(ListData, "BDATE"));
    // A copy-add has not been changed yet, so its change date stays empty.
    EDATE->setText(EntryMode == kModeCopyAdd ? QString() : rowDate(ListData, "EDATE"));
    Tfrm_Base_Entry_Body::RefreshData();
    // Set after the base refresh, so these settings are the ones that stand: in read-only or any
    // mode other than Edit the arrival actions are hidden and disabled.
    const bool editing = EntryMode == kModeEdit;
    for (QAction *a : {Act_Other, Act_Check, Act_SetColumn}) {
        a->setVisible(editing);
        a->setEnabled(editing);
    }
    for (QAction *a : {Act_InsertLine, Act_DeleteLine, Act_TM}) {
        a->setVisible(false);
        a->setEnabled(false);
    }
    // Called last, so it sums the lines as they stand after the base refresh.
    showDifference();
}

// If the typed number is already stored as a transfer, it is replaced with GetNOID(). The
// EditLockList keeps users from typing here, so in the check the transfer's number stays.
void TCK234_1::Edit1Exit()
{
    // Bound as an exit check, it runs only while the number can be changed.
    const QString caption = QString::fromUtf8(kArrivalNumberCaption);
    // Blank and text checks come before the lookup, so a rejected number never reaches the query.
    CheckBlankInstr(Edit1->text(), caption);
    tovix::basekit::CheckBlank(Edit1->text(), caption);
    CheckText(Edit1->text(), caption);
    // The transfers' descriptor (233, D8303 with D8303A lines) is built once and reused for every
    // check.
    static const tovix::documents::DocumentDescriptor transfers =
        tovix::documents::documentOf(233, "D8303", "D8303A", tovix::documents::Partner::None);
    tovix::ResultSet found;
    // A failed query and an empty result both leave the number as it is.
    if (opensql(found, tovix::documents::numberCheckSql(transfers, Edit1->text())) && !found.rows.empty())
        Edit1->setText(GetNOID());
}

// The sum of SL_Y over all lines, or 0 while no lines are open. Null cells presumably count as
// nothing in the sum, so T1 as loaded gives 0.
double TCK234_1::received() const
{
    return AdoQry_Main->active() ? AdoQry_Main->sum(QStringLiteral("SL_Y")) : 0;
}

// Example: T1 sends 10 of A and 5 of B, so with nothing received the label shows "15"; with 7 and
// 5 received it shows "3".
void TCK234_1::showDifference()
{
    const double sent = AdoQry_Main->active() ? AdoQry_Main->sum(QStringLiteral("SL")) : 0;
    Y_WC->setText(arrivalDifferenceText(sent, received()));
}

// Every field change, typed or set by setReceived, refreshes the difference once the base has
// handled it.
void TCK234_1::DataSourceDataChange(Field *field)
{
    Tfrm_Base_Entry_Body::DataSourceDataChange(field);
    showDifference();
}

// Commits the cell being typed first, so a pending entry is not lost or overwritten. Nothing
// happens when the lines are closed or the commit fails.
void TCK234_1::setReceived(const std::function<double(double)> &fromSent)
{
    if (!AdoQry_Main->active() || !commitCellEditor())
        return;
    {
        // While this guard lives, posting each row does not refresh the bound grid; it ends before
        // showDifference runs.
        const tovix::data::ControlsDisabled quiet(*AdoQry_Main);
        for (AdoQry_Main->first(); !AdoQry_Main->eof(); AdoQry_Main->next()) {
            AdoQry_Main->edit();
            // Each line's new SL_Y is computed from its own SL.
            AdoQry_Main->fieldByName("SL_Y")->setAsFloat(fromSent(AdoQry_Main->fieldByName("SL")->asFloat()));
            AdoQry_Main->post();
        }
        // Goes back to the first line so the grid shows the top after the pass.
        AdoQry_Main->first();
    }
    showDifference();
}

// Re-enables Save, which a successful give-back had disabled.
void TCK234_1::Act_OtherExecute()
{
    setReceived(fullyReceived);
    Act_Save->setEnabled(true);
}

// Sets every line to 0, not null. After a give-back the stored lines read 0.
void TCK234_1::Act_CheckExecute()
{
    setReceived([](double) { return 0.0; });
}

// Mark must be 1 before the base save, because SaveData and SaveHeadData read it.
void TCK234_1::Act_SaveExecute()
{
    Mark = 1;
    Tfrm_Base_Entry_Body::Act_SaveExecute();
}

// Gives the transfer back while keeping the editor open. It saves with Mark 0 only if every
// received quantity is 0.
void TCK234_1::Act_SetColumnExecute()
{
    if (!commitCellEditor())
        return;
    // Posts any row still in edit so received() sums what was typed.
    if (AdoQry_Main->active())
        AdoQry_Main->checkBrowseMode();
    // Example: after Other fills T1 with 10 and 5, received() is 15 and the give-back is refused
    // with a notice. Nothing is saved.
    if (const auto refusal = giveBackRefusal(received())) {
        DISPINFO(*refusal, MsgNotice);
        return;
    }
    // Mark is 0 only for this save; the next confirm sets it back to 1.
    Mark = 0;
    // Save is disabled only when the save succeeded; after a failed batch it stays enabled.
    if (SaveOpen(false))
        Act_Save->setEnabled(false);
}

// The mark is set before the base quit, which may ask whether to save; a save from that question
// stores "received" exactly when something nonzero was entered.
void TCK234_1::Act_QuitExecute()
{
    Mark = quitMark(received());
    Tfrm_Base_Entry_Body::Act_QuitExecute();
}

// The base save runs first, then the whole check goes to the database as one arrivalBatch for this
// number.
void TCK234_1::SaveData()
{
    Tfrm_Base_Entry_Body::SaveData();
    // The note is the receipt card's Y_NOTE, and the user is the signed-in name, stored as YNAME.
    ArrivalSave s{.number = Edit1->text(), .mark = Mark, .userName = U_glo().G_UserName, .note = Y_NOTE->text()};
    {
        // Rows are walked with grid updates off and a pending edit posted first, so the last typed
        // cell is included.
        const tovix::data::ControlsDisabled quiet(*AdoQry_Main);
        AdoQry_Main->checkBrowseMode();
        for (AdoQry_Main->first(); !AdoQry_Main->eof(); AdoQry_Main->next()) {
            // Each line's received value comes from SL_Y; a null SL_Y stays empty and the batch
            // stores it as 0.
            const Field *got = AdoQry_Main->fieldByName("SL_Y");
            s.lines.push_back({.item = AdoQry_Main->fieldByName("WL_ID")->asString(),
                               .unit = static_cast<int>(AdoQry_Main->fieldByName("ADW")->asInteger()),
                               .sent = AdoQry_Main->fieldByName("SL")->asFloat(),
                               .received = got->isNull() ? std::nullopt : std::optional<double>(got->asFloat())});
        }
        AdoQry_Main->first();
    }
    // Each line carries item, unit row and sent quantity as loaded; the batch compares them with
    // the stored lines before writing.
    ExecSql(Edit1->text(), EntryMode, arrivalBatch(s));
}

// Writes back into the list's row so the list shows the outcome without reloading.
void TCK234_1::SaveHeadData()
{
    Tfrm_Base_Entry_Body::SaveHeadData();
    // Both cards write into the same row, the receipt card only its remark.
    head_->writeRow(ListData, transferHead());
    receipt_->writeRow(ListData, receiptHead());
    setRowText(ListData, "BDATE", BDATE->text());
    setRowText(ListData, "YNAME", U_glo().G_UserName);
    setRowText(ListData, "Y_WC", Y_WC->text());
    // The list row's Y follows the mark: true for confirm, false for give-back.
    setRowBool(ListData, "Y", Mark == 1);
}

// The base handles the key first. If that left an empty, unmodified appended row, the row is
// cancelled, so Enter on the last line never adds one.
void TCK234_1::FormKeyPress(QChar &key)
{
    Tfrm_Base_Entry_Body::FormKeyPress(key);
    // Enter after the last line appends none here.
    if (AdoQry_Main->active() && AdoQry_Main->state() == tovix::data::DataSetState::Insert &&
        !AdoQry_Main->modified())
        AdoQry_Main->cancel();
}

// The editor is parented to the list. The list's call record and body parameters are applied
// before it is shown.
TCK234_1 *arrivalEditor(QWidget *list, const Trecord &r, const BodyParams &body)
{
    auto *editor = new TCK234_1(list);
    editor->SetUserParam(r);
    setBodyParams(*editor, body);
    return editor;
}

// A StockFilter built from arrivalCheck() that keeps its own refusal text for a start date after
// the end date.
TCK234F::TCK234F(QWidget *owner) : StockFilter(arrivalCheck(), owner)
{
    DateOrderRefusal = QStringLiteral("<开始日期> 不能大于 <结束日期>!");
}

// Only the text and tooltip of Act_Edit change here; the shown text gains its shortcut elsewhere,
// as "点收(F2)".
TCK234::TCK234(QWidget *owner) : StockList(arrivalCheck(), owner)
{
    Act_Edit->setText(QStringLiteral("点收"));
    Act_Edit->setToolTip(QStringLiteral("根据点收数量填写"));
}

// Runs after the base applies the module's rights, so even with every right the list cannot add,
// copy or delete.
void TCK234::applyRights()
{
    StockList::applyRights();
    for (QAction *a : {Act_Add, Act_CopyAdd, Act_Delete}) {
        a->setVisible(false);
        a->setEnabled(false);
    }
}

// The list's edit action opens the current row through this.
RecordEditor *TCK234::listEditor(const Trecord &r, const BodyParams &body) { return arrivalEditor(this, r, body); }

} // namespace tovix::stock
