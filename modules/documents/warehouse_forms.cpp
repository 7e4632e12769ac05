#include "modules/documents/warehouse_forms.h"

#include "lookup/dialogs/sys_link_bj.h"
#include "platform/basekit/data/dataset_calls.h"
#include "platform/basekit/forms/card_builder.h"
#include "platform/basekit/forms/form_support.h"
#include "platform/basekit/forms/item_picker.h"
#include "platform/basekit/forms/lookup_kinds.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/module_rights.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/u_glo.h"
#include "platform/core/result_set.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/grid/grid_column.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "platform/widgets/support/delphi_color.h"
#include "platform/widgets/support/popup_host.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

namespace tovix::documents {

using namespace tovix::basekit;
using tovix::data::ClientDataSet;
using tovix::data::Field;
using tovix::widgets::PopupHost;

// ---------------------------------------------------------------- editor

WarehouseEditor::WarehouseEditor(const DocumentDescriptor &d, QWidget *owner) : DocumentEditor(d, owner)
{
    // The cost columns follow the user's cost right, unless every user sees them.
    if (!d.warehouse.costForAll)
        costFields = QStringList{QStringLiteral("DJ"), QStringLiteral("MONEY")};
    CK_ID = qobject_cast<tovix::widgets::TLinkEdit *>(headCard().control("CK_ID"));
    CK_NAME = headCard().nameLabel("CK_ID");
    if (CK_ID)
        CK_ID->CheckParam1 = records::writableWarehouses().lookupKind;
    if (d.warehouse.baseWarehouse)
        WarehouseEdit = CK_ID;
}

void WarehouseEditor::WL_IDSetText(Field &field, const QString &text)
{
    if (Document.warehouse.typedInWarehouse && CK_ID)
        FormParam1 = CK_ID->text();
    DocumentEditor::WL_IDSetText(field, text);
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
        FirstControl = firstHeadControl();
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
    // A new document is paid from or into the account "1" ("现金").
    auto *account = qobject_cast<tovix::widgets::TLinkEdit *>(headCard().control(QStringLiteral("JY_ID")));
    if (EntryMode == kModeAdd && account) {
        account->setText(QStringLiteral("1"));
        if (QLabel *name = headCard().nameLabel(QStringLiteral("JY_ID")))
            name->setText(QStringLiteral("现金"));
    }
    if (Field *noid = AdoQry_Main->findField("NOID"); sourcePicker_ && noid && !noid->onSetText())
        noid->setOnSetText([this](Field &, const QString &) {
            // Text committed in the source column takes the picker's row;
            // the text itself is not kept.
            if (sourcePicker_ && PopupHost::instance().isShowing(sourcePicker_))
                sourcePicker_->setnoid();
        });
    const bool mayPrice = PriceChangeRight && EntryMode != kModeReadOnly;
    const QStringList &priced = Document.priceRightColumns;
    for (int i = 0; i < DBGridEh->columnCount(); ++i) {
        auto *c = DBGridEh->column(i);
        for (const QString &name : priced)
            if (isColumn(c, name))
                c->ReadOnly = !mayPrice;
        if (Document.expiryDate && isColumn(c, "JDATE") && !U_glo().GPARAM25)
            c->Visible = false;
    }
    DBGridEh->columnsChanged();
}

void WarehouseEditor::hangSourcePicker(SourceLinePicker *picker, const QString &partnerMissing,
                                       const QString &warehouseMissing)
{
    sourcePicker_ = picker;
    partnerMissing_ = partnerMissing;
    warehouseMissing_ = warehouseMissing;
    picker->SetUserParam(QString::number(Document.module), "", "", "", "", "1");
    picker->init(AdoQry_Main, CK_ID, KH_ID);
    auto *sources = pickerColumn(ColumnPicker::Item);
    sources->PopupForm = picker;
    sources->PopupEdit = picker->wl_name;
    closeOnQuit(PricePicker, true, PopupPlace::First);
    closeOnQuit(picker, true, PopupPlace::First);
    clearAppendOnEnter();
    appendOnEnter(QStringLiteral("NOID"), {QStringLiteral("NOID"), QStringLiteral("WL_ID")});
}

void WarehouseEditor::ColumnClick()
{
    if (!sourcePicker_) {
        DocumentEditor::ColumnClick();
        return;
    }
    if (DBGridEh->ReadOnly())
        return;
    if (KH_ID && KH_ID->text().trimmed().isEmpty())
        failWith(partnerMissing_);
    if (CK_ID->text().trimmed().isEmpty())
        failWith(warehouseMissing_);
    sourcePicker_->refdate();
    auto &host = PopupHost::instance();
    QWidget *anchor = DBGridEh->cellEditor() ? DBGridEh->cellEditor() : static_cast<QWidget *>(DBGridEh);
    host.show(sourcePicker_, anchor, tovix::widgets::PopupPlacement::ScreenCorner);
    host.focusInto(sourcePicker_);
}

void WarehouseEditor::SetFloatText(Field &field, const QString &text)
{
    if (Document.figures != Figures::CostAndSale) {
        DocumentEditor::SetFloatText(field, text);
        return;
    }
    Tfrm_Base_Entry_Body::SetFloatText(field, text);
    const QString name = field.fieldName().toUpper();
    if (name == QLatin1String("SJ") && U_glo().GPARAM24 && PricePicker && PricePicker->isVisible() &&
        field.asFloat() == 0) {
        PricePicker->setnoid();
        return;
    }
    try {
        ClientDataSet &l = *AdoQry_Main;
        const auto value = [&](const char *f) { return l.fieldByName(QLatin1String(f))->asFloat(); };
        const SaleFigures f =
            recomputeSale(name, {value("SL"), value("DJ"), value("MONEY"), value("SJ"), value("SMONEY")});
        if (name == QLatin1String("SL") || name == QLatin1String("SJ")) {
            l.fieldByName("MONEY")->setAsFloat(f.amount);
            l.fieldByName("SMONEY")->setAsFloat(f.saleAmount);
        } else if (name == QLatin1String("SMONEY")) {
            l.fieldByName("SJ")->setAsFloat(f.salePrice);
        }
    } catch (...) {
        // A line that cannot be recomputed keeps its values.
    }
}

LineExtras WarehouseEditor::lineExtras() const
{
    LineExtras e = DocumentEditor::lineExtras();
    e.fromHead = {{QStringLiteral("CK_ID"), QuotedStr(CK_ID->text())}};
    e.expiryShown = U_glo().GPARAM25;
    return e;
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

HeadSave WarehouseEditor::headToSave(SaveMode mode) const
{
    HeadSave h = headSave(mode);
    if (Document.warehouse.approval)
        addWarehouseInsert(Document, h, U_glo().G_SKSTR);
    h.approvedLocked = approvalStepOn(Document, U_glo().G_SK);
    return h;
}

void WarehouseEditor::SaveHeadData()
{
    DocumentEditor::SaveHeadData();
    if (Document.warehouse.approval)
        writeHeadBack(*ListData, {{QStringLiteral("T"), QStringLiteral("0")}});
}

// ---------------------------------------------------------------- list

WarehouseList::WarehouseList(const DocumentDescriptor &d, QWidget *owner) : DocumentList(d, owner)
{
    Act_Approve = addAction(QStringLiteral("Act_Approve"), QStringLiteral("审批"), {},
                            [this] { approveCurrent(true); });
    Act_Unapprove = addAction(QStringLiteral("Act_Unapprove"), QStringLiteral("取消审批"), {},
                              [this] { approveCurrent(false); });
    applyRights();
    if (!d.warehouse.approval)
        return;
    DBGridEh->OnGetCellParams = [always = d.warehouse.colourAlways](tovix::widgets::TDBGridEh &,
                                                                    const tovix::widgets::GridCell &cell,
                                                                    tovix::widgets::CellParams &params) {
        if (cell.selected)
            return;
        if (const unsigned colour = warehouseRowColour(cell.value("T").toInt(), U_glo().G_SK || always))
            params.background = tovix::widgets::delphiColor(colour);
    };
}

bool WarehouseList::approvedLocked() const { return approvalStepOn(Document, U_glo().G_SK); }

void WarehouseList::applyRights()
{
    DocumentList::applyRights();
    if (!Act_Approve)
        return;
    const bool readOnlyUser = UserParam2 == QLatin1String("1") || Rights.queryOnly();
    const bool shown = approvedLocked() && Rights.allows(tovix::basekit::Approve) && !readOnlyUser;
    for (QAction *a : {Act_Approve, Act_Unapprove}) {
        a->setVisible(shown);
        a->setEnabled(shown);
    }
}

void WarehouseList::approveCurrent(bool on)
{
    if (!AdoQry_Main->active() || AdoQry_Main->isEmpty())
        return;
    const QString number = rowText(AdoQry_Main, "NOID");
    const QString question =
        on ? QStringLiteral("是否审批单据【%1】?").arg(number) : QStringLiteral("是否取消审批单据【%1】?").arg(number);
    if (DISPINFO(question, MsgQuestion) != QLatin1String("y"))
        return;
    const auto outcome = tryExecSql(number, QStringLiteral("E"), approvalStatement(Document, number, U_glo().G_UserId, on));
    if (!outcome.ok()) {
        DISPINFO(outcome.text, MsgFailure);
        return;
    }
    // The row shows the state, the approver and the time as stored.
    tovix::ResultSet stored;
    if (!opensql(stored, QStringLiteral("SELECT T, SK, SDATE FROM %1 WHERE %2=%3")
                             .arg(Document.headTable, Document.keyColumn, QuotedStr(number))) ||
        stored.rows.empty())
        return;
    const auto &row = stored.rows.front();
    AdoQry_Main->edit();
    AdoQry_Main->fieldByName("T")->setAsInteger(row[0].toInt());
    for (const char *column : {"SK", "SDATE"})
        if (Field *f = AdoQry_Main->findField(QString::fromLatin1(column)))
            f->setValue(row[column[1] == 'K' ? 1 : 2]);
    AdoQry_Main->post();
    AdoQry_Main->mergeChangeLog();
}

BodyParams WarehouseList::listBody(const Trecord &r) const
{
    return warehouseBody(Document, r.qsrecord.allowCost(), U_glo().G_CHKCK, U_glo().G_UserId,
                         bodyParamsOf(*this).condition);
}

bool WarehouseList::listColumnShown(const ColumnDescription &c) const
{
    return approvalColumnShown(c, U_glo().G_SK && Document.warehouse.approval);
}

// ---------------------------------------------------------------- source-line picker

SourceLinePicker::SourceLinePicker(QWidget *owner) : TFrm_Base_Dialog(owner, Option::Skinned)
{
    setWindowFlag(Qt::Tool);
    btn_ok->hide();
    btn_ok->setEnabled(false);
}

SourceLinePicker::~SourceLinePicker()
{
    if (DBGridEh)
        DBGridEh->setDataSet(nullptr);
}

QLineEdit *SourceLinePicker::makeSearchEdit()
{
    wl_name = new QLineEdit(ClientPanel);
    wl_name->setObjectName("wl_name");
    connect(wl_name, &QLineEdit::textChanged, this, [this] { runFormAction([this] { refdate(); }); });
    return wl_name;
}

void SourceLinePicker::makeGrid()
{
    rows_ = std::make_unique<tovix::data::ClientDataSet>();
    AdoQry_Main = rows_.get();
    DBGridEh = new tovix::widgets::TDBGridEh(ClientPanel);
    DBGridEh->setObjectName("DBGridEh");
    DBGridEh->setDataSet(AdoQry_Main);
    DBGridEh->setReadOnly(true);
    DBGridEh->setShowSerialNo(true);
    DBGridEh->OnDblClick = [this](tovix::widgets::TDBGridEh &) { runFormAction([this] { BTN_INSClick(true); }); };
}

QHBoxLayout *SourceLinePicker::makeFooter(const QString &beforeWarehouse, const QString &afterWarehouse)
{
    auto *foot = new QHBoxLayout;
    BTN_INS = new QPushButton(QStringLiteral("加入(INS)"), ClientPanel);
    BTN_INS->setObjectName("BTN_INS");
    BTN_INS->setToolTip(QStringLiteral("只加入当前记录"));
    BTN_INS->setFocusPolicy(Qt::NoFocus);
    connect(BTN_INS, &QPushButton::clicked, this, [this] { runFormAction([this] { BTN_INSClick(false); }); });
    foot->addWidget(BTN_INS);
    foot->addWidget(new QLabel(QStringLiteral("合计记录:"), ClientPanel));
    Label7 = new QLabel(ClientPanel);
    Label7->setObjectName("Label7");
    foot->addWidget(Label7);
    ck_id = new QLabel(ClientPanel);
    ck_id->setObjectName("ck_id");
    foot->addWidget(new QLabel(beforeWarehouse, ClientPanel));
    foot->addWidget(ck_id);
    foot->addWidget(new QLabel(afterWarehouse, ClientPanel));
    return foot;
}

void SourceLinePicker::fitToGrid()
{
    DBGridEh->setMinimumWidth(DBGridEh->widthForColumns(999));
    const int wanted = minimumSizeHint().width();
    DBGridEh->setMinimumWidth(0);
    if (wanted > width())
        resize(wanted, height());
}

void SourceLinePicker::init(tovix::data::ClientDataSet *lines, QWidget *warehouseEdit, QWidget *partnerEdit,
                            const QString &)
{
    lines_ = lines;
    warehouseEdit_ = warehouseEdit;
    partnerEdit_ = partnerEdit;
}

QString SourceLinePicker::warehouseText() const { return warehouseEdit_ ? controlText(warehouseEdit_) : QString(); }

QString SourceLinePicker::partnerText() const { return partnerEdit_ ? controlText(partnerEdit_) : QString(); }

void SourceLinePicker::setnoid() { BTN_INSClick(false); }

void SourceLinePicker::openRows(const QString &sql, const QString &calcField)
{
    ck_id->setText(warehouseText());
    if (opensql(*AdoQry_Main, sql)) {
        if (!calcField.isEmpty() && !AdoQry_Main->findField(calcField))
            AdoQry_Main->addCalcField(calcField, tovix::data::FieldType::Float);
        DBGridEh->columnsChanged();
    }
    Label7->setText(QString::number(AdoQry_Main->active() ? AdoQry_Main->recordCount() : 0));
}

bool SourceLinePicker::rowToTake() const { return AdoQry_Main->active() && !AdoQry_Main->isEmpty() && lines_; }

tovix::data::ClientDataSet &SourceLinePicker::lineForRow(const char *emptyField)
{
    tovix::data::ClientDataSet &lines = *lines_;
    using tovix::data::DataSetState;
    if (lines.state() != DataSetState::Edit && lines.state() != DataSetState::Insert) {
        if (!lines.isEmpty()) {
            lines.last();
            if (lines.fieldByName(QLatin1String(emptyField))->asString().trimmed().isEmpty())
                lines.edit();
            else
                lines.append();
        } else {
            lines.append();
        }
    }
    return lines;
}

void SourceLinePicker::rowTaken(bool close)
{
    lines_->post();
    AdoQry_Main->deleteRecord();
    AdoQry_Main->mergeChangeLog();
    Label7->setText(QString::number(AdoQry_Main->recordCount()));
    if (close)
        tovix::widgets::PopupHost::instance().close(this);
}

void SourceLinePicker::FormKeyDown(int &key, Qt::KeyboardModifiers mods)
{
    TFrm_Base_Dialog::FormKeyDown(key, mods);
    const bool plain = !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
    const bool inSearch = wl_name && wl_name->hasFocus();
    const bool inList = DBGridEh && DBGridEh->isAncestorOf(QApplication::focusWidget());
    if (key == Qt::Key_Insert) {
        key = 0;
        BTN_INSClick(false);
    } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && plain && (inSearch || inList)) {
        // Enter takes the highlighted row, as Insert does.
        key = 0;
        BTN_INSClick(false);
    } else if (key == Qt::Key_Down && plain && inSearch && AdoQry_Main->active() && !AdoQry_Main->isEmpty()) {
        // The first Down from the search text moves into the list and on by
        // one row, as each further Down does.
        key = 0;
        DBGridEh->view()->setFocus(Qt::OtherFocusReason);
        AdoQry_Main->next();
    }
}

void SourceLinePicker::closeEvent(QCloseEvent *e)
{
    popupClosed();
    TFrm_Base_Dialog::closeEvent(e);
}

void SourceLinePicker::popupClosed()
{
    if (wl_name) {
        const QSignalBlocker quiet(wl_name);
        wl_name->clear();
    }
    AdoQry_Main->close();
}

} // namespace tovix::documents
