#include "modules/documents/document_editor.h"

#include "lookup/dialogs/sys_link.h"
#include "lookup/dialogs/sys_link_bj.h"
#include "platform/basekit/forms/lookup_dialogs.h"
#include "platform/basekit/data/dataset_calls.h"
#include "platform/basekit/forms/card_builder.h"
#include "platform/basekit/forms/data_access.h"
#include "platform/basekit/forms/form_support.h"
#include "platform/basekit/forms/grid_columns.h"
#include "platform/basekit/forms/item_picker.h"
#include "platform/basekit/forms/long_work.h"
#include "platform/basekit/forms/lookup_kinds.h"
#include "platform/basekit/forms/pickers.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/sys_params.h"
#include "platform/basekit/u_glo.h"
#include "platform/basekit/validators.h"
#include "platform/core/clock.h"
#include "platform/core/silent_abort.h"
#include "platform/data/client_dataset.h"
#include "platform/data/controls_disabled.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/grid/grid_column.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "platform/widgets/support/delphi_color.h"
#include "platform/widgets/support/popup_host.h"

#include <QAction>
#include <QGridLayout>
#include <QThread>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

namespace tovix::documents {

using namespace tovix::basekit;
using tovix::data::ClientDataSet;
using tovix::data::Field;

namespace {

const QString kItem = QStringLiteral("WL_ID");
const QString kQuantity = QStringLiteral("SL");

} // namespace

bool isColumn(const tovix::widgets::TColumnEh *c, const QString &name)
{
    return c && c->FieldName.compare(name, Qt::CaseInsensitive) == 0;
}

// ---------------------------------------------------------------- editor

DocumentEditor::DocumentEditor(const DocumentDescriptor &d, QWidget *owner)
    : Tfrm_Base_Entry_Body(owner), Document(d), ChunkPause([](int ms) { QThread::msleep(ulong(ms)); })
{
    costFields.clear(); // prices and amounts are the document's own, never hidden
    auto *headBox = new QWidget(HeadPanel);
    HeadLayout->addWidget(headBox);
    head_ = std::make_unique<CardBuilder>(*this, headBox, nullptr, 4);
    head_->addFields(d.head.fields);
    Edit1 = head_->edit("NOID");
    KH_ID = qobject_cast<tovix::widgets::TLinkEdit *>(head_->control("KH_GYS_ID"));
    BDATE = qobject_cast<tovix::widgets::DateEdit *>(head_->control("BDATE"));
    JDATE = qobject_cast<tovix::widgets::DateEdit *>(head_->control("JDATE"));
    NOTE = head_->edit("NOTE");
    for (const ViewHead &v : d.list.viewHeads) {
        auto *label = new QLabel(headBox);
        label->setObjectName(QStringLiteral("Lab_") + QString::fromLatin1(v.columns.empty() ? "" : v.columns.front()));
        head_->place(QString::fromUtf8(v.caption), label);
        ViewHeads.push_back(label);
    }
    EDATE = new QLabel(headBox);
    EDATE->setObjectName("EDATE");
    if (d.list.viewOnly)
        EDATE->hide();
    else
        head_->place(QStringLiteral("更改日期"), EDATE);
    Lab_over = new QLabel(QStringLiteral("执行完毕"), HeadPanel);
    Lab_over->setObjectName("Lab_over");
    Lab_over->setStyleSheet(QStringLiteral("color: red; font-weight: bold; font-size: 14px;"));
    HeadLayout->addWidget(Lab_over, 0, Qt::AlignRight);
    Lab_over->hide();
    if (!d.list.caption.isEmpty() || !d.editor.caption.isEmpty())
        setWindowTitle(d.editor.caption.isEmpty() ? d.list.caption : d.editor.caption);
    if (Edit1)
        bindExitCheck(Edit1, [this] { Edit1Exit(); });
    if (d.partner == Partner::Customer)
        CustomerEdit = KH_ID;
    // Each head lookup opens the dialog its record names (a second warehouse
    // column as the first), hung by the head's builder; the handles are found
    // by record, not by column.
    for (const FieldDescription &f : d.head.fields) {
        if (!f.lookup)
            continue;
        auto *edit = qobject_cast<tovix::widgets::TLinkEdit *>(head_->control(QString::fromLatin1(f.column)));
        tovix::widgets::TBase_Link *lookup = edit ? edit->MyForm.data() : nullptr;
        // A warehouse code that does not exist is refused on exit and at save.
        if (f.lookup == &records::warehouses() && edit)
            bindCheck(edit, &TFrm_Base_Common::CheckId);
        if (!lookup)
            continue;
        headLookups_.push_back(lookup);
        QPointer<tovix::widgets::TBase_Link> *handle = f.lookup->dialog == LookupDialog::Partners  ? &KHLookup
                                                        : f.lookup == &records::deliveryMethods() ? &SELookup
                                                        : f.lookup == &records::paymentMethods()  ? &FSLookup
                                                        : f.lookup == &records::staff()           ? &YWLookup
                                                        : f.lookup == &records::accounts()        ? &JYLookup
                                                                                                  : nullptr;
        if (handle && !*handle)
            *handle = lookup;
    }
    if (d.editor.background) {
        QPalette p = palette();
        p.setColor(backgroundRole(), tovix::widgets::delphiColor(d.editor.background));
        setPalette(p);
        setAutoFillBackground(true);
    }

    setColumns(*DBGridEh, d.columns);
    DBGridEh->setFooterRowCount(1); // a footer row with or without sums
    const QString module = QString::number(d.module);
    const bool pickers = d.lines == Lines::Items && !d.list.viewOnly;
    if (auto *col = pickers ? pickerColumn(ColumnPicker::Item) : nullptr) {
        bindItemButton(col);
        ItemPicker = new TFrm_Sys_GETCK_WL(this);
        if (d.pickers.itemUserParams)
            ItemPicker->SetUserParam(module, "", "", "", "", "1");
        ItemPicker->init(AdoQry_Main, nullptr, module, "", "", d.partner == Partner::Customer ? KH_ID : nullptr);
        col->PopupForm = ItemPicker.data();
        col->PopupEdit = ItemPicker->SearchEdit;
    }
    if (auto *col = pickers ? pickerColumn(ColumnPicker::Unit) : nullptr) {
        const bool readOnly = !U_glo().GPARAM4 && d.singleUnit == SingleUnit::ReadOnly;
        col->Tag = U_glo().GPARAM4 || readOnly ? 0 : 1;
        if (readOnly) {
            col->ReadOnly = true;
            col->ShowEditButton = false;
        }
        if (U_glo().GPARAM4) {
            UnitPicker = new TFrm_Sys_GETDW(this);
            UnitPicker->SetUserParam(module, "", "", "", "", "1");
            UnitPicker->init(AdoQry_Main, module);
            col->PopupForm = UnitPicker.data();
            col->PopupEdit = UnitPicker->SearchEdit;
            col->ShowEditButton = true;
            col->OnEditButtonClick = [this](tovix::widgets::TColumnEh &) { showdw(); };
        }
    }
    if (auto *col = pickers && d.pickers.price != PricePicker::Never ? pickerColumn(ColumnPicker::Price) : nullptr) {
        const QString literal = d.pickers.priceModule ? QString::number(d.pickers.priceModule) : module;
        PricePicker = new tovix::lookup::TFrm_Sys_BJ(this);
        PricePicker->SetUserParam(module, "", "", "", "", "1");
        PricePicker->init(AdoQry_Main, KH_ID, literal, "", "");
        col->PopupForm = PricePicker.data();
        col->PopupEdit = PricePicker->WL_ID;
        col->ShowEditButton = true;
    }
    if (d.pickers.price != PricePicker::Never)
        DBGridEh->OnKeyPress = [this](tovix::widgets::TDBGridEh &, QChar &key) { DBGridEhKeyPress(key); };
    // Esc and the quit close the partner, delivery-method, price,
    // payment-method and salesman pop-ups first, the other head lookups (an
    // account, the warehouses) after them.
    const std::initializer_list<QWidget *> first{KHLookup.data(), SELookup.data(), PricePicker.data(), FSLookup.data(),
                                                 YWLookup.data()};
    for (QWidget *popup : first)
        closeOnQuit(popup);
    for (const auto &lookup : headLookups_)
        if (lookup && std::find(first.begin(), first.end(), lookup.data()) == first.end())
            closeOnQuit(lookup.data());
    if (d.lines == Lines::Items && d.ownEnterAndBarcode && !d.columns.empty())
        appendOnEnter(QString::fromLatin1(d.columns.front().field), {kItem});
    setBodyParams(*this, d.body);
}

DocumentEditor::~DocumentEditor() = default;

tovix::widgets::TColumnEh *DocumentEditor::pickerColumn(ColumnPicker role) const
{
    const std::vector<ColumnDescription> &described = Document.columns;
    for (size_t i = 0; i < described.size(); ++i)
        if (described[i].picker == role) {
            auto *col = DBGridEh->column(int(i));
            return isColumn(col, described[i].field) ? col : nullptr;
        }
    return nullptr;
}


void DocumentEditor::fitInto(const QSize &room)
{
    const QMargins m = MainLayout->contentsMargins();
    const int width = maximumWidth() - m.left() - m.right();
    for (int pairs = head_->pairsPerRow(); pairs > 1 && head_->grid()->minimumSize().width() > width; --pairs)
        head_->setPairsPerRow(pairs - 1);
    Tfrm_Base_Entry_Body::fitInto(room);
}

QString DocumentEditor::headText(const QString &column) const
{
    return valueOf(head_->values(), column);
}

QWidget *DocumentEditor::firstHeadControl() const
{
    if (KH_ID)
        return KH_ID;
    for (const FieldDescription &f : Document.head.fields)
        if (QString::fromLatin1(f.column) != Document.keyColumn)
            if (QWidget *w = head_->control(QString::fromLatin1(f.column)))
                return w;
    return Edit1;
}

void DocumentEditor::RefreshData()
{
    if (!lengthsRead_) {
        // The head's edits take their columns' stored lengths, and the room to show them.
        head_->readStoredLengths(QStringList{Document.headTable});
        lengthsRead_ = true;
    }
    FirstControl = firstHeadControl();
    const bool fresh = EntryMode == kModeAdd || EntryMode == kModeCopyAdd;
    loaded_.clear();
    Lab_over->hide();
    if (EntryMode != kModeAdd)
        head_->fillFromRow(ListData);
    else
        head_->clear();
    for (size_t i = 0; i < ViewHeads.size(); ++i)
        ViewHeads[i]->setText(viewHeadText(Document.list.viewHeads[i], ListData));
    if (fresh && Edit1) {
        Edit1->setText(GetNOID());
        BDATE->setValue(tovix::today());
        if (JDATE && EntryMode == kModeAdd)
            JDATE->setValue(tovix::today());
    } else if (Edit1) {
        Edit1->setText(rowText(ListData, "NOID"));
        if (EntryMode == kModeEdit)
            EditLockList = Document.editor.editLocks.join(u',');
        if (!Document.editor.overQuery.isEmpty()) {
            tovix::ResultSet open;
            if (opensql(open, withQuotedKey(Document.editor.overQuery, Edit1->text())))
                Lab_over->setVisible(open.rows.empty());
        }
    }
    const QString edate = rowDate(ListData, "EDATE");
    EDATE->setText(EntryMode == kModeAdd || EntryMode == kModeCopyAdd ? QString() : edate);
    if (EntryMode != kModeAdd)
        Lab_User->setText(rowText(ListData, "USER_NAME"));
    Tfrm_Base_Entry_Body::RefreshData();
    // The lines as loaded: an edit keeps their IDs; a copy saves fresh ones.
    if (Document.linesHaveId() && EntryMode == kModeEdit && AdoQry_Main->findField("ID")) {
        const int at = AdoQry_Main->recNo();
        const bool items = Document.lines == Lines::Items;
        for (AdoQry_Main->first(); !AdoQry_Main->eof(); AdoQry_Main->next())
            loaded_.push_back({int(AdoQry_Main->fieldByName("ID")->asInteger()),
                               items ? AdoQry_Main->fieldByName(kItem)->asString() : QString(),
                               items ? int(AdoQry_Main->fieldByName("ADW")->asInteger()) : 0});
        if (at > 0)
            AdoQry_Main->setRecNo(at);
        else
            AdoQry_Main->first();
    }
}

void DocumentEditor::DataSourceDataChange(Field *field)
{
    Tfrm_Base_Entry_Body::DataSourceDataChange(field);
    for (const QString &column : Document.editor.linesFixHead) {
        QWidget *w = headCard().control(column);
        if (!w || (w == KH_ID && KH_ID->text().trimmed().isEmpty()))
            continue;
        moveFocusOff(w);
        w->setEnabled(false);
    }
}

void DocumentEditor::Edit1Exit()
{
    // A number the user cannot change is the document's own: never replaced.
    if (!userCanChange(Edit1))
        return;
    const QString caption = QString::fromUtf8(Document.editor.numberCaption);
    CheckBlankInstr(Edit1->text(), caption);
    tovix::basekit::CheckBlank(Edit1->text(), caption);
    CheckText(Edit1->text(), caption);
    tovix::ResultSet found;
    if (opensql(found, numberCheckSql(Document, Edit1->text())) && !found.rows.empty())
        Edit1->setText(GetNOID(numberGroup()));
}

QString DocumentEditor::numberGroup() const { return KH_ID ? KH_ID->text() : QString(); }

void DocumentEditor::Act_SaveExecute()
{
    if (Document.editor.deliveryDate && JDATE && BDATE->value().isValid() && JDATE->value().isValid() &&
        BDATE->value() > JDATE->value())
        refuse(JDATE, QStringLiteral("【交货日期】不能比【开单日期】还早!"));
    Tfrm_Base_Entry_Body::Act_SaveExecute();
}

void DocumentEditor::AllCheck()
{
    Tfrm_Base_Entry_Body::AllCheck();
    if (Document.lines != Lines::Items)
        return;
    ClientDataSet &lines = *AdoQry_Main;
    lines.checkBrowseMode();
    if (lines.recordCount() > 1 && lineIsBlank(lines))
        lines.deleteRecord();
    QString refusal;
    {
        const tovix::data::ControlsDisabled quiet(lines);
        refusal = lineRefusal(lines);
    }
    if (!refusal.isEmpty())
        failWith(refusal);
    if (!duplicateKey().isEmpty())
        checkDatamore(lines, duplicateKey(), QString());
    checkMoreLines(lines);
}

QString DocumentEditor::lineRefusal(ClientDataSet &lines) { return checkLines(lines, kItem, kQuantity); }

HeadSave DocumentEditor::headSave(SaveMode mode) const
{
    HeadSave h{.mode = mode,
               .number = Edit1->text(),
               .listNumber = rowText(ListData, "NOID"),
               .quantityDecimals = decimalsOf(U_glo().G_QtyFormat)};
    const RecordValues values = head_->values();
    for (const FieldDescription &f : Document.head.fields) {
        if (QString::fromLatin1(f.column) == Document.keyColumn)
            continue;
        h.columns.push_back({QString::fromLatin1(f.column), fieldLiteral(f, valueOf(values, f.column))});
    }
    h.columns.push_back({QStringLiteral("USER_ID"), QuotedStr(U_glo().G_UserId)});
    h.insertOnly.push_back({QStringLiteral("EDATE"), QStringLiteral("NULL")});
    h.updateOnly.push_back({QStringLiteral("EDATE"), QStringLiteral("GETDATE()")});
    return h;
}

HeadSave DocumentEditor::headToSave(SaveMode mode) const
{
    HeadSave h = headSave(mode);
    if (Document.hasState)
        h.insertOnly.push_back({QStringLiteral("T"), sqlInt(0)});
    return h;
}

LineExtras DocumentEditor::lineExtras() const
{
    return {.links = [this](const ClientDataSet &line) { return lineLinks(line); }};
}

QString DocumentEditor::saveBatchOf(const HeadSave &head, const std::vector<SaveLine> &lines,
                                    const std::vector<LoadedLine> &loaded) const
{
    return saveBatch(Document, head, lines, loaded);
}

void DocumentEditor::SaveData()
{
    Tfrm_Base_Entry_Body::SaveData();
    const auto mode = saveModeOf(EntryMode);
    if (!mode)
        return;
    if (KH_ID && KH_ID->isEnabled() && KH_ID->text().trimmed().isEmpty())
        KH_ID->setFocus(Qt::OtherFocusReason);
    checkPartner(Document, headText(QStringLiteral("KH_GYS_ID")));
    const HeadSave h = headToSave(*mode);
    const bool keepIds = *mode == SaveMode::Edit && Document.linesHaveId();
    const std::vector<SaveLine> lines = linesToSave(Document, *AdoQry_Main, keepIds, lineExtras());
    if (Document.chunks.on()) {
        saveInChunks(h, lines);
        return;
    }
    ExecSql(Edit1->text(), EntryMode, saveBatchOf(h, lines, keepIds ? loaded_ : std::vector<LoadedLine>{}));
}

QString DocumentEditor::chunkEnd(const HeadSave &head) const
{
    return Document.repricing.isEmpty() ? QString() : withQuotedKey(Document.repricing, head.number);
}

void DocumentEditor::saveInChunks(const HeadSave &head, const std::vector<SaveLine> &lines)
{
    DataAccess &da = requireDataAccess();
    const QString key = Edit1->text();
    const std::vector<SaveChunk> chunks = chunkedSave(Document, head, lines, chunkEnd(head));
    // The chunks and their pauses go behind a progress; a cancel fails the
    // call in progress, which stops the save as any refusal does.
    ChunksSent sent;
    const LongWork::Outcome outcome = LongWork::run(this, QStringLiteral("保存"), [&](LongWork::Progress &) {
        sent = sendChunks(
            chunks,
            [&](const SaveChunk &c) {
                return da.execFlagged(UserParam1, key, Document.chunks.operation, c.sql, ExecFlags{.mark = c.mark});
            },
            ChunkPause);
    });
    if (outcome == LongWork::Outcome::Busy)
        failWithError(QStringLiteral("保存失败!"));
    if (sent.ok)
        return;
    if (sent.chunks == 0)
        failWithError(sent.text.isEmpty() ? QStringLiteral("保存失败!") : sent.text);
    // The head and the earlier chunks are stored: the list shows the head.
    const auto pending = [this] {
        return ListData && (ListData->state() == tovix::data::DataSetState::Edit ||
                            ListData->state() == tovix::data::DataSetState::Insert);
    };
    try {
        SaveHeadData();
        if (pending())
            ListData->post();
        if (ListData && ListData->active())
            ListData->mergeChangeLog();
    } catch (...) {
        // The list row stays as it was; the stop below is what the user reads.
        if (pending())
            ListData->cancel();
    }
    editFromNowOn();
    failWithError(chunksStoppedText(sent.lines, sent.text));
}

void DocumentEditor::editFromNowOn()
{
    EntryMode = kModeEdit;
    EditLockList = Document.editor.editLocks.join(u',');
    applyMode();
}

void DocumentEditor::SaveHeadData()
{
    Tfrm_Base_Entry_Body::SaveHeadData();
    head_->writeRow(ListData, Document.head);
    const QString user = Document.editor.userNameFromLabel ? Lab_User->text() : U_glo().G_UserName;
    std::vector<std::pair<QString, QString>> values{{QStringLiteral("USER_ID"), U_glo().G_UserId},
                                                    {QStringLiteral("USER_NAME"), user}};
    if (Document.hasState && (EntryMode == kModeAdd || EntryMode == kModeCopyAdd)) {
        values.push_back({QStringLiteral("T"), QStringLiteral("0")});
        values.push_back({QStringLiteral("T_NAME"), stateName(0)});
    }
    if (const QStringList contact = partnerContactFields(*ListData); !contact.isEmpty() && KH_ID) {
        tovix::ResultSet partner;
        try {
            opensql(partner, partnerContactSql(Document, contact, KH_ID->text()));
        } catch (const tovix::SilentAbort &) {
            // The document is saved and the failure shown: the row takes the head.
        }
        for (const QString &f : contact)
            values.push_back({f, partner.text(0, f)});
    }
    writeHeadBack(*ListData, values);
}

void DocumentEditor::ColumnClick()
{
    Tfrm_Base_Entry_Body::ColumnClick();
    if (!DBGridEh->ReadOnly() && Document.lines == Lines::Items)
        showItemPicker();
}

bool DocumentEditor::pricePickerOn() const
{
    switch (Document.pickers.price) {
    case PricePicker::Never:
        return false;
    case PricePicker::WithParam24:
        return U_glo().GPARAM24;
    case PricePicker::Always:
        return true;
    }
    return false;
}

void DocumentEditor::bindFigures(bool on)
{
    for (const QString &name : {kQuantity, Document.priceField, Document.amountField})
        if (Field *f = AdoQry_Main->findField(name))
            f->setOnSetText(on ? Field::SetTextHandler([this](Field &fld, const QString &t) { SetFloatText(fld, t); })
                               : Field::SetTextHandler());
}

void DocumentEditor::SetFloatText(Field &field, const QString &text)
{
    Tfrm_Base_Entry_Body::SetFloatText(field, text);
    const auto figure = figureOf(Document, field.fieldName());
    if (!figure || !AdoQry_Main->findField(kQuantity))
        return;
    if (*figure == Figure::Price && pricePickerOn() && PricePicker && PricePicker->isVisible() &&
        field.asFloat() == 0) {
        PricePicker->setnoid();
        return;
    }
    bindFigures(false);
    try {
        Field *sl = AdoQry_Main->fieldByName(kQuantity);
        Field *price = AdoQry_Main->fieldByName(Document.priceField);
        Field *amount = AdoQry_Main->fieldByName(Document.amountField);
        const LineFigures after =
            recomputeLine(*figure, {sl->asFloat(), price->asFloat(), amount->asFloat()}, Document.amountGives);
        if (*figure == Figure::Amount && Document.amountGives == AmountGives::Quantity)
            sl->setAsFloat(after.quantity);
        else if (*figure == Figure::Amount)
            price->setAsFloat(after.price);
        else
            amount->setAsFloat(after.amount);
    } catch (...) {
        // A line that cannot be recomputed keeps its values.
    }
    bindFigures(true);
}

void DocumentEditor::Act_TMExecute()
{
    if (!Document.ownEnterAndBarcode) {
        Tfrm_Base_Entry_Body::Act_TMExecute();
        return;
    }
    AdoQry_Main->setBeforePost([this](ClientDataSet &) {
        if (Field *sl = AdoQry_Main->findField(kQuantity))
            SetFloatText(*sl, QStringLiteral("**"));
    });
    try {
        Tfrm_Base_Entry_Body::Act_TMExecute();
    } catch (...) {
        AdoQry_Main->setBeforePost({});
        throw;
    }
    AdoQry_Main->setBeforePost({});
}

void DocumentEditor::appendOnEnter(const QString &column, const QStringList &filled)
{
    std::erase_if(appendRules_, [&](const AppendRule &r) { return r.column.compare(column, Qt::CaseInsensitive) == 0; });
    appendRules_.push_back({column, filled});
}

void DocumentEditor::FormKeyPress(QChar &key)
{
    if (key == QChar(13) && EntryMode != kModeReadOnly && DBGridEh->view()->hasFocus()) {
        const int at = DBGridEh->SelectedIndex();
        auto *col = DBGridEh->column(at);
        for (const AppendRule &rule : appendRules_) {
            if (!col || !col->Visible || !isColumn(col, rule.column))
                continue;
            ClientDataSet &l = *AdoQry_Main;
            l.checkBrowseMode();
            const bool filled = std::any_of(rule.filled.begin(), rule.filled.end(), [&](const QString &f) {
                return !l.fieldByName(f)->asString().trimmed().isEmpty();
            });
            if (l.recNo() == l.recordCount() && filled) {
                l.setIndexName(QString());
                l.append();
                DBGridEh->setSelectedIndex(at);
            }
            break;
        }
    }
    Tfrm_Base_Entry_Body::FormKeyPress(key);
}

void DocumentEditor::DBGridEhKeyPress(QChar &key)
{
    if (DBGridEh->ReadOnly())
        return;
    auto *col = DBGridEh->column(DBGridEh->SelectedIndex());
    if (!col || col->FieldName.compare(Document.priceField, Qt::CaseInsensitive) != 0)
        return;
    if (key == QChar(u' ')) {
        AdoQry_Main->edit();
        AdoQry_Main->fieldByName(Document.priceField)->clear();
        key = QChar(u'0');
    }
}

} // namespace tovix::documents
