/*
 * Provides the settlement editor and its picker for one side, both driven by the SettlementSide
 * they are built with. The picker lists a partner's open documents, derives each one's outstanding
 * amount, and copies chosen rows into the editor's lines while staying open. The editor keeps a
 * type in CB1: a monthly settlement is a typed head amount alone, and any other type takes its
 * lines from the picker, with the head MONEY following the lines' footer sum. usePicker must be
 * called before ColumnClick, which opens the picker with the partner typed in the head. On save
 * the lines are checked, the head values are built for the statement, settlementBatch makes the
 * batch, and the saved values are written back to the list row.
 */
#include "modules/finance/settlements/settlement_forms.h"

#include "platform/basekit/data/dataset_calls.h"
#include "platform/basekit/forms/card_builder.h"
#include "platform/basekit/forms/form_support.h"
#include "platform/basekit/forms/grid_columns.h"
#include "platform/basekit/forms/lookup_kinds.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/u_glo.h"
#include "platform/basekit/validators.h"
#include "platform/data/client_dataset.h"
#include "platform/data/controls_disabled.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/edits/stored_length.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/grid/grid_column.h"
#include "platform/widgets/lookup_edits/base_link.h"
#include "platform/widgets/lookup_edits/link_edit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tovix::finance {

using namespace tovix::basekit;
using namespace tovix::documents;
using tovix::data::ClientDataSet;
using tovix::data::Field;

namespace {

// A sum as plain decimal text with all its digits ("150.623").
QString plainDecimal(double v)
{
    // Six decimals, then trailing zeros and the point are chopped while a point remains: 150.623
    // gives "150.623000" and then "150.623", 150 gives "150". A tiny negative rounds to
    // "-0.000000", which is chopped to "-0" and returned as "0".
    QString s = QString::number(v, 'f', 6);
    while (s.contains(u'.') && (s.endsWith(u'0') || s.endsWith(u'.')))
        s.chop(1);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

} // namespace

// ---------------------------------------------------------------- picker

SettlementPicker::SettlementPicker(const SettlementSide &side, QWidget *owner) : SourceLinePicker(owner), Side(side)
{
    setWindowTitle(side.pickerCaption);
    resize(640, 400);
    auto *searchRow = new QHBoxLayout;
    auto *caption = new QLabel(side.pickerSearchLabel, ClientPanel);
    co_id = new QLineEdit(ClientPanel);
    co_id->setObjectName("co_id");
    limitToColumn(*this, co_id, side.documentTable, QStringLiteral("NOID"));
    caption->setBuddy(co_id);
    Refresh = new QPushButton(QStringLiteral("刷新(F5)"), ClientPanel);
    Refresh->setObjectName("Refresh");
    // Clicking the button leaves focus in the search field.
    Refresh->setFocusPolicy(Qt::NoFocus);
    connect(Refresh, &QPushButton::clicked, this, [this] { runFormAction([this] { RefreshClick(); }); });
    searchRow->addWidget(caption);
    searchRow->addWidget(co_id, 1);
    searchRow->addWidget(Refresh);
    ClientLayout->addLayout(searchRow);

    makeGrid();
    DBGridEh->setRowSelect(true);
    // The outstanding amount NMONEY is the total less the two settled sums, e.g. 100 - 30 - 20 =
    // 50; it is computed only when the rows carry NMONEY, and it becomes the taken line's MONEY.
    AdoQry_Main->setOnCalcFields([](ClientDataSet &ds) {
        if (Field *n = ds.findField("NMONEY"))
            n->setAsFloat(ds.fieldByName("TOLMONEY")->asFloat() - ds.fieldByName("SUMMONEY")->asFloat() -
                          ds.fieldByName("RMONEY")->asFloat());
    });
    setColumns(*DBGridEh, side.pickerColumns);
    DBGridEh->setFooterRowCount(1);
    ClientLayout->addWidget(DBGridEh, 1);
    QHBoxLayout *foot = makeFooter(QString(), QString());
    ck_id->hide();
    foot->addStretch(1);
    ClientLayout->addLayout(foot);
    fitToGrid();
}

// The unnamed arguments are unused; the partner is kept for RefreshClick, and the search text is
// cleared so the first list is the partner's whole list.
void SettlementPicker::init(ClientDataSet *lines, const QString &, const QString &partner, const QString &)
{
    SourceLinePicker::init(lines, nullptr, nullptr);
    partner_ = partner;
    co_id->clear();
    openRows(pickerSql(Side, partner_), QStringLiteral("NMONEY"));
}

// An empty search lists all of the partner's rows; otherwise the search statement narrows them by
// the typed text.
void SettlementPicker::RefreshClick()
{
    const QString text = co_id->text();
    openRows(text.isEmpty() ? pickerSql(Side, partner_) : pickerSearchSql(Side, partner_, text),
             QStringLiteral("NMONEY"));
}

void SettlementPicker::BTN_INSClick(bool)
{
    // Nothing is taken when no row qualifies.
    if (!rowToTake())
        return;
    ClientDataSet &row = *AdoQry_Main;
    // The line is looked up by the side's document column, which then gets the picked document's
    // NOID; the three totals are copied as they are, and the amount is the outstanding NMONEY.
    ClientDataSet &lines = lineForRow(Side.documentColumn.toLatin1().constData());
    lines.fieldByName(Side.documentColumn)->setValue(row.fieldByName("NOID")->value());
    for (const char *name : {"TOLMONEY", "SUMMONEY", "RMONEY"})
        lines.fieldByName(QLatin1String(name))->setValue(row.fieldByName(QLatin1String(name))->value());
    lines.fieldByName("MONEY")->setAsFloat(row.fieldByName("NMONEY")->asFloat());
    // The picker stays open for further rows.
    rowTaken(false);
}

void SettlementPicker::FormKeyDown(int &key, Qt::KeyboardModifiers mods)
{
    // The base handles the key first; F5 is then zeroed so nothing else acts on it, and the list
    // refreshes.
    SourceLinePicker::FormKeyDown(key, mods);
    if (key == Qt::Key_F5) {
        key = 0;
        RefreshClick();
    }
}

// ---------------------------------------------------------------- editor

SettlementEditor::SettlementEditor(const SettlementSide &side, QWidget *owner)
    : DocumentEditor(side.document, owner), Side(side)
{
    setMinimumWidth(650);
    setMaximumWidth(650);
    CB1 = new QComboBox(this);
    CB1->setObjectName("CB1");
    // The item index is the type, so typeNames must follow the order of the type values.
    CB1->addItems(side.typeNames);
    headCard().place(side.typeCaption, CB1);
    // activated fires on user choices only, so RefreshData calls typeChanged itself after setting
    // the index.
    connect(CB1, &QComboBox::activated, this, [this] { typeChanged(); });
    MONEY = headCard().edit("MONEY");
    PH = headCard().edit("PH");
    // Checks are bound only to controls the head card actually built.
    if (MONEY)
        bindCheck(MONEY, &TFrm_Base_Common::CheckFloat);
    if (BDATE)
        bindCheck(BDATE, &TFrm_Base_Common::CheckDateCk);
    if (auto *account = qobject_cast<tovix::widgets::TLinkEdit *>(headCard().control("JY_ID")))
        account->CheckParam1 = records::accountsButTheSystems().lookupKind;
    bindItemButton(pickerColumn(ColumnPicker::Item));
    Act_TM->setVisible(false);
    // The quit closes the account lookup, then the partner's, then the picker.
    closeOnQuit(KHLookup.data(), false, PopupPlace::First);
    closeOnQuit(JYLookup.data(), false, PopupPlace::First);
}

SettlementEditor::~SettlementEditor() = default;

// Must run before ColumnClick, which calls Picker. The picker gets the document's module id and is
// closed last on quit, after the two lookups.
void SettlementEditor::usePicker(SettlementPicker *picker)
{
    Picker = picker;
    picker->SetUserParam(QString::number(Side.document.module), "", "", "", "", "1");
    closeOnQuit(picker, false, PopupPlace::Last);
}

// No selection (-1) counts as type 0.
int SettlementEditor::type() const { return CB1->currentIndex() < 0 ? 0 : CB1->currentIndex(); }

void SettlementEditor::typeChanged()
{
    // The typed amount is editable for monthly settlements only; in read-only mode the field is
    // left as it is.
    if (EntryMode != kModeReadOnly && MONEY)
        MONEY->setEnabled(type() == Monthly);
}

void SettlementEditor::RefreshData()
{
    // The partner is enabled before the base refresh, which may change it again.
    if (KH_ID)
        KH_ID->setEnabled(true);
    DocumentEditor::RefreshData();
    // A copy-add counts as fresh for the first control, but only a plain add resets the type, the
    // account and the amount.
    const bool fresh = EntryMode == kModeAdd || EntryMode == kModeCopyAdd;
    if (EntryMode == kModeAdd) {
        CB1->setCurrentIndex(AgainstDocuments);
        if (auto *account = qobject_cast<tovix::widgets::TLinkEdit *>(headCard().control("JY_ID"))) {
            account->setText(QStringLiteral("1"));
            if (QLabel *name = headCard().nameLabel(QStringLiteral("JY_ID")))
                name->setText(QStringLiteral("现金"));
        }
        MONEY->clear();
    } else {
        // The stored type is clamped to 0..2, so 5 shows as 2 and -1 as 0.
        CB1->setCurrentIndex(std::clamp(int(rowText(ListData, "JY_KM").toInt()), 0, 2));
        MONEY->setText(plainDecimal(ListData->fieldByName("MONEY")->asFloat()));
    }
    // The documents come from the picker alone: text typed into their
    // column is not kept (the column stays typed so its button works).
    if (Field *f = AdoQry_Main->findField(Side.documentColumn); f && !f->onSetText())
        f->setOnSetText([](Field &, const QString &) {});
    // A new document starts at the partner, an existing one at the date.
    FirstControl = fresh ? static_cast<QWidget *>(KH_ID) : static_cast<QWidget *>(BDATE);
    CB1->setEnabled(EntryMode != kModeReadOnly);
    if (EntryMode == kModeReadOnly)
        MONEY->setEnabled(false);
    else
        typeChanged();
}

void SettlementEditor::ColumnClick()
{
    // The monthly and missing-partner refusals both come before the picker opens, and a read-only
    // grid or document opens nothing.
    DocumentEditor::ColumnClick();
    if (type() == Monthly)
        failWith(Side.monthlyRefusal);
    if (DBGridEh->ReadOnly() || EntryMode == kModeReadOnly)
        return;
    if (!KH_ID || KH_ID->text().trimmed().isEmpty())
        failWith(Side.partnerMissing);
    // The partner is passed trimmed, as it was checked.
    Picker->init(AdoQry_Main, QString(), KH_ID->text().trimmed(), QString());
    Picker->ShowModal();
}

// The footer sum of the first grid column bound to MONEY; 0 when no column is.
double SettlementEditor::linesSum() const
{
    for (int i = 0; i < DBGridEh->columnCount(); ++i)
        if (isColumn(DBGridEh->column(i), "MONEY"))
            return DBGridEh->footerSum(i);
    return 0;
}

void SettlementEditor::SetFloatText(Field &field, const QString &text)
{
    // After a line's amount is set, the head MONEY follows the new sum.
    DocumentEditor::SetFloatText(field, text);
    if (MONEY)
        MONEY->setText(plainDecimal(linesSum()));
}

void SettlementEditor::Act_SaveExecute()
{
    ClientDataSet &lines = *AdoQry_Main;
    if (EntryMode != kModeReadOnly && type() == Monthly) {
        // A monthly settlement is the typed amount alone.
        const double amount = tovix::basekit::CheckFloat(MONEY->text(), QString::fromUtf8(findField(Side.document.head, QStringLiteral("MONEY"))->caption));
        // A pending line edit is posted first, then all lines are replaced by one holding the
        // amount, with the grid not updated while this runs.
        lines.checkBrowseMode();
        {
            const tovix::data::ControlsDisabled quiet(lines);
            while (!lines.isEmpty()) {
                lines.first();
                lines.deleteRecord();
            }
            lines.append();
            lines.fieldByName("MONEY")->setAsFloat(amount);
            lines.post();
        }
    } else if (EntryMode != kModeReadOnly) {
        lines.checkBrowseMode();
        // For other types the head amount is recomputed from the posted lines just before saving.
        MONEY->setText(plainDecimal(linesSum()));
    }
    DocumentEditor::Act_SaveExecute();
}

void SettlementEditor::AllCheck()
{
    DocumentEditor::AllCheck();
    // A monthly settlement skips the line checks, as its one line is the typed amount.
    if (type() == Monthly)
        return;
    ClientDataSet &lines = *AdoQry_Main;
    lines.checkBrowseMode();
    std::vector<double> amounts;
    {
        // The amounts are collected with the grid not following the cursor.
        const tovix::data::ControlsDisabled quiet(lines);
        for (lines.first(); !lines.eof(); lines.next())
            amounts.push_back(lines.fieldByName("MONEY")->asFloat());
    }
    if (const int at = refusedAmount(amounts); at >= 0) {
        // refusedAmount gives a 0-based index and setRecNo is 1-based, so index 0 moves to record
        // 1; the cursor rests on the refused line when the refusal is raised.
        lines.setRecNo(at + 1);
        failWith(amountRefusal(amounts));
    }
    checkDatamore(lines, Side.documentColumn, QString());
}

HeadSave SettlementEditor::headToSave(SaveMode mode) const
{
    HeadSave h = headSave(mode);
    // MONEY is saved as its trimmed text read as a number, e.g. " 12.50 " becomes "12.5"; text
    // that does not parse saves as "0".
    for (ColumnValue &c : h.columns)
        if (c.column == QLatin1String("MONEY"))
            c.value = plainDecimal(MONEY->text().trimmed().toDouble());
    // Every save sets the type and KM_ID 1001, while T is given only when the head is inserted.
    h.columns.push_back({QStringLiteral("JY_KM"), sqlInt(type())});
    h.columns.push_back({QStringLiteral("KM_ID"), QuotedStr(QStringLiteral("1001"))});
    h.insertOnly.push_back({QStringLiteral("T"), sqlInt(1)});
    return h;
}

LineExtras SettlementEditor::lineExtras() const
{
    LineExtras e = DocumentEditor::lineExtras();
    // Each line takes the head's partner, quoted; it is empty when there is no partner edit.
    e.fromHead = {{QStringLiteral("KH_GYS_ID"), QuotedStr(KH_ID ? KH_ID->text() : QString())}};
    return e;
}

QString SettlementEditor::saveBatchOf(const HeadSave &head, const std::vector<SaveLine> &lines,
                                      const std::vector<LoadedLine> &) const
{
    // A monthly settlement is batched with no lines; the loaded lines are not used by either type.
    return settlementBatch(Side, head, type() == Monthly ? std::vector<SaveLine>{} : lines);
}

void SettlementEditor::SaveHeadData()
{
    DocumentEditor::SaveHeadData();
    // The list row is given the values just saved, including the type's name, so it shows them
    // without reloading.
    writeHeadBack(*ListData, {{QStringLiteral("MONEY"), MONEY->text()},
                              {QStringLiteral("JY_KM"), QString::number(type())},
                              {QStringLiteral("JY_KM_NAME"), typeName(Side, type())},
                              {QStringLiteral("KM_ID"), QStringLiteral("1001")},
                              {QStringLiteral("T"), QStringLiteral("1")}});
}

} // namespace tovix::finance
