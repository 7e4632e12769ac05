/*
 * Builds the stock count editor and list (TCK231_1, TCK231) and the count entry editor and list
 * (TCK235_1, TCK235) on the shared StockEditor and StockList, and registers both modules. A count
 * is either typed whole, or saved empty by its head alone and later filled in "Edit" by the "汇总"
 * action from the entries bound to its number. An entry is bound to an unapproved count through
 * the D8301NOID box, which supplies the entry's warehouse. The pure SQL and arithmetic come from
 * count_logic; this file wires them into the editors' refresh, check and save steps.
 */
#include "modules/stock/counts/count_forms.h"

#include "modules/documents/document_steps.h"
#include "modules/documents/warehouse_steps.h"
#include "modules/stock/counts/count_logic.h"
#include "platform/basekit/forms/card_builder.h"
#include "platform/basekit/forms/form_support.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/u_glo.h"
#include "platform/basekit/validators.h"
#include "platform/core/result_set.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "platform/widgets/edits/stored_length.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tovix::stock {

using namespace tovix::basekit;
using namespace tovix::documents;
using tovix::data::ClientDataSet;
using tovix::data::Field;

namespace {

// Used as the card caption, as the box's "Caption" property, and as the field name in the three
// checks of D8301NOIDEnter.
const QString kCountCaption = QStringLiteral("盘点单号");

// Both a plain add and a copy create a new document, so both count as fresh.
bool freshMode(const QString &mode) { return mode == kModeAdd || mode == kModeCopyAdd; }

} // namespace

// ---------------------------------------------------------------- count

TCK231_1::TCK231_1(QWidget *owner) : StockEditor(stockCount(), owner)
{
    // Index 0 is the partial count and index 1 the full one; the index is what headToSave stores
    // in CA and what countSummarySql branches on.
    CA = new QComboBox;
    CA->setObjectName("CA");
    CA->addItems({countKindItem(0), countKindItem(1)});
    CA->setCurrentIndex(0);
    headCard().place(QStringLiteral("类型"), CA);
    // Puts the kind right after the warehouse in tab order, when the card has a warehouse edit.
    if (CK_ID)
        QWidget::setTabOrder(CK_ID, CA);

    auto *hints = new QWidget(HeadPanel);
    auto *lay = new QVBoxLayout(hints);
    lay->setContentsMargins(0, 0, 0, 0);
    // Each hint label is parented to the panel and stacked in its layout, so the four texts read
    // top to bottom in the order they are created.
    const auto hint = [&](const char *name, const QString &text) {
        auto *l = new QLabel(text, hints);
        l->setObjectName(QString::fromLatin1(name));
        lay->addWidget(l);
        return l;
    };
    Label3 = hint("Label3", QStringLiteral("1、单人盘点可直接录入盘点总数，保存后审批生效。"));
    Label7 = hint("Label7", QStringLiteral("2-1、多人分批抄盘，请任意更改【经手】，或【备注】，保存一张空白盘点单。"));
    Label9 = hint("Label9", QStringLiteral("2-2、从【盘点录入】模块录入不同人员的盘点数据。"));
    Label10 = hint("Label10",
                   QStringLiteral("2-3、盘点录入完毕后。点击修改本盘点单，点击工具栏【汇总】，再保存后【审批】生效。"));
    HeadLayout->addWidget(hints);

    // Installs "汇总" as Act_Other; RefreshData and editFromNowOn decide when it can be used.
    useOther(QStringLiteral("汇总"));
    Act_Other->setToolTip(QStringLiteral("汇总【盘点表格】上的数量到盘点单上"));
}

// The summary reads entries by a stored count number, so it is offered only in "Edit".
void TCK231_1::RefreshData()
{
    const bool editing = EntryMode == kModeEdit;
    Act_Other->setEnabled(editing);
    Act_Other->setVisible(editing);
    StockEditor::RefreshData();
    // Set after the base refresh so that this value, not the base's, is the one left in place.
    StockFlag = 2; // lines carry the book stock of the warehouse
    // An empty save disables Act_Save; a new Add or CopyAdd must enable it again.
    if (freshMode(EntryMode)) {
        Act_Save->setEnabled(true);
        Act_Save->setVisible(true);
    }
    // Add always starts partial; Edit and CopyAdd take the row's CA, where 0 maps to index 0 and
    // any other value to index 1.
    CA->setCurrentIndex(EntryMode == kModeAdd || rowText(ListData, "CA").toInt() == 0 ? 0 : 1);
}

void TCK231_1::SetFloatText(Field &field, const QString &text)
{
    Tfrm_Base_Entry_Body::SetFloatText(field, text);
    if (field.fieldName().compare(QLatin1String("SL1"), Qt::CaseInsensitive) != 0)
        return;
    try {
        ClientDataSet &l = *AdoQry_Main;
        const CountLine c = countLineFor(l.fieldByName("SL1")->asFloat(), l.fieldByName("KC")->asFloat(),
                                         l.fieldByName("DJ")->asFloat());
        l.fieldByName("SL")->setAsFloat(c.sl);
        l.fieldByName("MONEY")->setAsFloat(c.money);
    } catch (...) {
        // A line that cannot be recomputed keeps its values.
    }
}

// For the length of the barcode entry, each posted line is passed through SetFloatText on SL1 so
// it gets its difference and value; the guard removes the hook even if the base entry throws.
void TCK231_1::Act_TMExecute()
{
    AdoQry_Main->setBeforePost([this](ClientDataSet &) {
        if (Field *sl1 = AdoQry_Main->findField(QStringLiteral("SL1")))
            SetFloatText(*sl1, QStringLiteral("**"));
    });
    const auto cleared = qScopeGuard([this] { AdoQry_Main->setBeforePost({}); });
    Tfrm_Base_Entry_Body::Act_TMExecute();
}

// True only in Add or CopyAdd when no row has a non-blank WL_ID; an inactive dataset or one
// without WL_ID also counts as empty, as does a single blank appended row.
bool TCK231_1::emptyNewCount() const
{
    if (!freshMode(EntryMode))
        return false;
    const ClientDataSet &l = *AdoQry_Main;
    const Field *item = l.active() ? l.findField(QStringLiteral("WL_ID")) : nullptr;
    for (int r = 0; item && r < l.recordCount(); ++r)
        if (!l.textAt(r, item->index()).trimmed().isEmpty())
            return false;
    return true;
}

void TCK231_1::Act_SaveExecute()
{
    // The cell being typed is committed and posted first, so a line still in its editor counts
    // when deciding if the count is empty.
    if (!commitCellEditor())
        return;
    if (AdoQry_Main->active())
        AdoQry_Main->checkBrowseMode();
    if (!emptyNewCount()) {
        StockEditor::Act_SaveExecute();
        return;
    }
    // emptySave_ redirects AllCheck and SaveData while SaveOpen runs; the guard clears it even if
    // SaveOpen throws.
    emptySave_ = true;
    bool saved = false;
    {
        const auto done = qScopeGuard([this] { emptySave_ = false; });
        saved = SaveOpen(true);
    }
    if (!saved)
        return;
    // The head is stored: the editor shows one empty line, and saves no more.
    ClientDataSet &l = *AdoQry_Main;
    // One blank row is left for display; disabling the save keeps the stored head from being
    // inserted a second time.
    if (l.active()) {
        l.emptyDataSet();
        l.append();
    }
    Act_Save->setEnabled(false);
}

// The empty save runs only the base editor's head checks, skipping the family's line checks that a
// count with no lines would fail.
void TCK231_1::AllCheck()
{
    if (emptySave_)
        Tfrm_Base_Entry_Body::AllCheck();
    else
        StockEditor::AllCheck();
}

QString TCK231_1::lineRefusal(ClientDataSet &lines) { return checkLines(lines, QStringLiteral("WL_ID"), QString()); }

// T is written only on insert, so an edit never resets the approval state; CA is written on every
// save.
HeadSave TCK231_1::headToSave(SaveMode mode) const
{
    HeadSave h = headSave(mode);
    h.columns.push_back({QStringLiteral("CA"), sqlInt(CA->currentIndex())});
    h.insertOnly.push_back({QStringLiteral("T"), sqlInt(0)});
    h.approvedLocked = approvalStepOn(Document, U_glo().G_SK);
    return h;
}

// For the empty save, the chunked save is built with no lines; its first chunk holds the head, and
// it runs under the number as key and EntryMode as the operation word. A mode that saveModeOf
// cannot map stores nothing.
void TCK231_1::SaveData()
{
    if (!emptySave_) {
        StockEditor::SaveData();
        return;
    }
    // The head alone, under the mode as the operation word.
    const auto mode = saveModeOf(EntryMode);
    if (!mode)
        return;
    ExecSql(Edit1->text(), EntryMode, chunkedSave(Document, headToSave(*mode), {}).front().sql);
}

// A user with the cost right saved real prices, so no chunk needs an ending; otherwise each chunk
// ends with the re-pricing, keyed to this count's number.
QString TCK231_1::chunkEnd(const HeadSave &head) const
{
    return CostRight ? QString() : withQuotedKey(countRepricing(), head.number);
}

// After a partly failed save the editor continues as an edit, where the summary becomes usable.
void TCK231_1::editFromNowOn()
{
    StockEditor::editFromNowOn();
    Act_Other->setEnabled(true);
    Act_Other->setVisible(true);
}

// Writes the kind back into the list row, so the list shows the code and name without reloading.
void TCK231_1::SaveHeadData()
{
    StockEditor::SaveHeadData();
    const int kind = CA->currentIndex();
    writeHeadBack(*ListData, {{QStringLiteral("CA"), QString::number(kind)}, {QStringLiteral("CA_NAME"), countKindName(kind)}});
}

// Takes the kind, number and warehouse as they stand on screen. Controls stay disabled during the
// load, and the guard enables them again even if the load throws.
void TCK231_1::Act_OtherExecute()
{
    if (EntryMode != kModeEdit || !commitCellEditor())
        return;
    tovix::ResultSet rows;
    opensql(rows, countSummarySql(CA->currentIndex(), Edit1->text(), CK_ID->text().trimmed()));
    // The summary's rows replace the lines, bound as loaded lines are.
    ClientDataSet &l = *AdoQry_Main;
    l.disableControls();
    {
        const auto enabled = qScopeGuard([&l] { l.enableControls(); });
        l.loadFromResultSet(std::move(rows));
    }
    // The rows loaded here are not bound as loaded lines are, so formats, float text on the field
    // lists of body params 10, 11, 12 and 14, item lookups and cost visibility are applied again
    // before the grid refreshes.
    applyNumberFormats();
    QStringList numeric;
    for (int s : {10, 11, 12, 14})
        numeric << bodyParam(s).split(u',', Qt::SkipEmptyParts);
    bindFloatText(numeric);
    bindItemFields();
    setcbj(costVisible());
    DBGridEh->columnsChanged();
    // Signals a change on SL1 so that anything hooked to data changes reacts to the new lines.
    DataSourceDataChange(l.findField(QStringLiteral("SL1")));
    Act_Save->setEnabled(true);
    Act_Save->setVisible(true);
}

// The base creates Editor; a count editor takes the record's cost right, which chunkEnd uses to
// decide on re-pricing.
RecordEditor *TCK231::listEditor(const Trecord &r, const BodyParams &body)
{
    RecordEditor *e = StockList::listEditor(r, body);
    if (auto *count = qobject_cast<TCK231_1 *>(Editor))
        count->CostRight = r.qsrecord.allowCost();
    return e;
}

// ---------------------------------------------------------------- entry

void DropDownBox::showPopup()
{
    if (OnDropDown)
        OnDropDown();
    QComboBox::showPopup();
}

TCK235_1::TCK235_1(QWidget *owner) : StockEditor(countEntry(), owner)
{
    D8301NOID = new DropDownBox;
    D8301NOID->setObjectName("D8301NOID");
    // Typed text is never added as an item, and its length is limited to the head table's
    // D8301NOID column.
    D8301NOID->setEditable(true);
    D8301NOID->setInsertPolicy(QComboBox::NoInsert);
    limitToColumn(*this, D8301NOID->lineEdit(), Document.headTable, QStringLiteral("D8301NOID"));
    D8301NOID->setProperty("Caption", kCountCaption);
    headCard().place(kCountCaption, D8301NOID);
    QWidget::setTabOrder(Edit1, D8301NOID);
    if (BDATE)
        QWidget::setTabOrder(D8301NOID, BDATE);
    // Opening the list reloads the unapproved counts; leaving the box validates the number and
    // takes the warehouse.
    D8301NOID->OnDropDown = [this] { runFormAction([this] { D8301NOIDClick(); }); };
    bindExitCheck(D8301NOID, [this] { D8301NOIDEnter(); });
}

void TCK235_1::RefreshData()
{
    // Set before the base refresh so the base refresh sees the module id.
    UserParam1 = QStringLiteral("235");
    StockEditor::RefreshData();
    StockFlag = 2;
    if (freshMode(EntryMode)) {
        EditLockList = QStringLiteral("CK_ID");
        // A new or copied entry starts without a count, so a copy must be bound again; an existing
        // entry shows its row's count.
        D8301NOID->setEditText(QString()); // a copy is bound anew
    } else {
        D8301NOID->setEditText(rowText(ListData, "D8301NOID"));
    }
    // The warehouse comes from the count.
    if (CK_ID) {
        // The warehouse always comes from the bound count, so both the edit and its label stay
        // disabled.
        CK_ID->setEnabled(false);
        if (CK_ID->DispLabelForId)
            CK_ID->DispLabelForId->setEnabled(false);
    }
}

void TCK235_1::D8301NOIDClick()
{
    tovix::ResultSet counts;
    opensql(counts, openCountsSql());
    const QString typed = D8301NOID->currentText();
    // Signals are blocked while the items are replaced, and the typed text is put back so opening
    // the list does not lose it.
    const QSignalBlocker quiet(D8301NOID);
    D8301NOID->clear();
    for (size_t r = 0; r < counts.rows.size(); ++r)
        D8301NOID->addItem(counts.text(r, QStringLiteral("noid")));
    D8301NOID->setEditText(typed);
}

void TCK235_1::D8301NOIDEnter()
{
    // Moving to cancel skips every check, so the user can leave with a bad number.
    if (QWidget *to = QApplication::focusWidget(); to && to->objectName() == QLatin1String("btn_Cancel"))
        return;
    const QString number = D8301NOID->currentText();
    CheckBlankInstr(number, kCountCaption);
    tovix::basekit::CheckBlank(number, kCountCaption);
    CheckText(number, kCountCaption);
    tovix::ResultSet count;
    opensql(count, openCountSql(number));
    // No row means the number is unknown, already approved, or its warehouse is missing from
    // D1007; it is refused with unknownCountText.
    if (count.rows.empty())
        failWith(unknownCountText());
    CK_ID->setText(count.text(0, QStringLiteral("CK_ID")));
    if (CK_NAME)
        CK_NAME->setText(count.text(0, QStringLiteral("CK_NAME")));
}

QString TCK235_1::lineRefusal(ClientDataSet &lines) { return checkLines(lines, QStringLiteral("WL_ID"), QString()); }

HeadSave TCK235_1::headToSave(SaveMode mode) const
{
    HeadSave h = headSave(mode);
    // The bound count is written only on insert, so an edit cannot move an entry to another count.
    if (mode != SaveMode::Edit)
        h.insertOnly.push_back({QStringLiteral("D8301NOID"), QuotedStr(D8301NOID->currentText())});
    return h;
}

void TCK235_1::SaveHeadData()
{
    StockEditor::SaveHeadData();
    // Writes the bound count back into the list row.
    writeHeadBack(*ListData, {{QStringLiteral("D8301NOID"), D8301NOID->currentText()}});
}

// Registers the count list under 231 and the entry list under 235.
std::vector<ModuleRow> countModules()
{
    return {listModule<TCK231>(231, "盘点单"), listModule<TCK235>(235, "盘点录入")};
}

} // namespace tovix::stock
