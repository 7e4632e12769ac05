/*
 * Builds the cash sale and cash purchase editors on top of the warehouse document editor, and the
 * two lists that choose which editor to open. The constructor wires up the head's account edit and
 * the item picker. By side, it then adds either the automatic-print box or the F10 action. The
 * double-quantity switch makes the unit column read-only and sends typed cases, loose units and
 * the side's price through doubleQuantity to recompute SL and the amounts. A save runs SaveData,
 * then the base's save with saveBatchOf appending the sale's cost rule, then SaveHeadData, which
 * may print. The box's state is read from the per-user settings file by loadSettings and written
 * back by the destructor; keepLayout also stores the grid layout and the box in property storage.
 */
#include "modules/trade/cash/cash_forms.h"

#include "lookup/dialogs/sys_link_bj.h"
#include "modules/trade/deliveries/drawn_logic.h"
#include "platform/basekit/forms/card_builder.h"
#include "platform/basekit/forms/form_support.h"
#include "platform/basekit/forms/item_picker.h"
#include "platform/basekit/forms/lent_forms.h"
#include "platform/basekit/forms/lookup_kinds.h"
#include "platform/basekit/forms/report.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/u_glo.h"
#include "platform/data/client_dataset.h"
#include "platform/text/ini_file.h"
#include "platform/widgets/edits/prop_storage.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/grid/grid_column.h"
#include "platform/widgets/lookup_edits/base_link.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "platform/widgets/support/popup_host.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace tovix::trade {

using namespace tovix::basekit;
using namespace tovix::documents;
using tovix::data::ClientDataSet;
using tovix::data::DataSetState;
using tovix::data::Field;

namespace {

// Section and key of the box's setting in the per-user settings file. loadSettings reads them and
// the destructor writes them.
const QString kLogin = QStringLiteral("Login");
const QString kAutoPrint = QStringLiteral("autoprint");

} // namespace

CashEditor::CashEditor(const DocumentDescriptor &d, CashSide side, bool doubleQuantity, QWidget *owner)
    : WarehouseEditor(d, owner), Side(side), DoubleQuantity(doubleQuantity)
{
    const bool sale = side == CashSide::Sale;
    // qobject_cast yields null when the head card has no "JY_ID" control of this type, so every
    // later use of JY_ID checks it first.
    JY_ID = qobject_cast<tovix::widgets::TLinkEdit *>(headCard().control("JY_ID"));
    JY_NAME = headCard().nameLabel("JY_ID");
    // Account lookups from this edit get the kind of records::accountsButTheSystems.
    if (JY_ID)
        JY_ID->CheckParam1 = records::accountsButTheSystems().lookupKind;
    // Only the sale names KH_ID as the customer edit and hands it to the item picker below; the
    // purchase passes nullptr there.
    if (sale)
        CustomerEdit = KH_ID;
    else
        WarehouseEdit = nullptr; // the purchase looks items up in the head's warehouse through FormParam1
    ItemPicker->init(AdoQry_Main, CK_ID, QString::number(d.module), "", "", sale ? KH_ID : nullptr);
    pricePickerOnlyWithParam24();
    // pickerColumn is asked for only in double-quantity editors; otherwise c is null and the unit
    // column keeps its picker.
    if (auto *c = DoubleQuantity ? pickerColumn(ColumnPicker::Unit) : nullptr) {
        // Cases and loose units keep the line's unit.
        c->ReadOnly = true;
        // With no edit button, popup form or popup edit, nothing in the grid can change a line's
        // unit.
        c->ShowEditButton = false;
        c->PopupForm = nullptr;
        c->PopupEdit = nullptr;
    }
    if (sale) {
        // Only the sale gets the box. AutoPrint stays null on the purchase, and loadSettings, the
        // destructor, SaveHeadData, keepLayout and FormKeyDown all test that null.
        AutoPrint = new QCheckBox(QStringLiteral("新单保存成功即打印(F6)"), this);
        AutoPrint->setObjectName("AutoPrint");
        // The box never takes keyboard focus; F6 reaches it through FormKeyDown instead.
        AutoPrint->setFocusPolicy(Qt::NoFocus);
        MainLayout->addWidget(AutoPrint, 0, Qt::AlignRight);
        // Set before loadSettings, because settingsFile builds the path from SettingsDir.
        SettingsDir = QCoreApplication::applicationDirPath();
        loadSettings();
    } else {
        useOther(QStringLiteral("增加商品(F10)"));
        // The edit's key-up handler is replaced, so each key release in the purchase's account
        // edit goes to JY_IDKeyUp.
        if (JY_ID)
            JY_ID->OnKeyUp = [this](QObject *, int &, Qt::KeyboardModifiers) { JY_IDKeyUp(); };
    }
}

CashEditor::~CashEditor()
{
    if (AutoPrint) {
        // The file is built from SettingsDir as it stands when the editor goes, which may differ
        // from the folder the box was loaded from.
        tovix::text::IniFile ini(settingsFile());
        ini.writeBool(kLogin, kAutoPrint, AutoPrint->isChecked()); // errors ignored
    }
    // storage_ is only set by keepLayout, so only the double-quantity editors save their layout
    // here.
    if (storage_)
        storage_->save(); // errors ignored
}

void CashEditor::keepLayout()
{
    // metaObject gives the most derived class, e.g. "tovix::trade::TCK203_1_pf" becomes the
    // section "TCK203_1_pf". This holds only because keepLayout is called from the subclass
    // constructor's body; called from CashEditor's own constructor, it would give CashEditor.
    const QString section = QString::fromLatin1(metaObject()->className()).section(QStringLiteral("::"), -1);
    storage_ = std::make_unique<tovix::widgets::PropStorage>(this, section);
    // Properties are named by object name, so AutoPrint's object name must already be set, as the
    // constructor does.
    QStringList props{DBGridEh->objectName() + QStringLiteral(".Layout")};
    if (AutoPrint)
        props << AutoPrint->objectName() + QStringLiteral(".Checked");
    storage_->setStoredProps(props);
    storage_->setActive(true);
    // Loading after activation restores the saved layout and box state now, overriding what
    // loadSettings read from the per-user file.
    storage_->load();
}

// G_inifielname may hold a relative path with folders, e.g. "cash-user-ab12/tovix", under
// SettingsDir.
QString CashEditor::settingsFile() const { return SettingsDir + u'/' + U_glo().G_inifielname; }

void CashEditor::loadSettings()
{
    if (!AutoPrint)
        return;
    const tovix::text::IniFile ini(settingsFile());
    // A missing file or key leaves the box unticked.
    AutoPrint->setChecked(ini.readBool(kLogin, kAutoPrint, false));
}

void CashEditor::ColumnClick()
{
    if (DBGridEh->ReadOnly())
        return;
    // A sale with an empty or blank warehouse stops at this message, and the picker does not open.
    if (Side == CashSide::Sale && CK_ID->text().trimmed().isEmpty())
        failWith(QStringLiteral("请选择仓库!"));
    showItemPicker();
}

void CashEditor::WL_IDSetText(Field &field, const QString &text)
{
    // Refreshed on each item entry, so the base's handling sees the head's current warehouse even
    // if CK_ID changed since the last line.
    FormParam1 = CK_ID->text();
    WarehouseEditor::WL_IDSetText(field, text);
    auto &host = tovix::widgets::PopupHost::instance();
    // In the double-quantity editors, entering an item closes the item picker if it is still open.
    if (DoubleQuantity && ItemPicker && host.isShowing(ItemPicker))
        host.close(ItemPicker);
}

void CashEditor::SetFloatText(Field &field, const QString &text)
{
    if (!DoubleQuantity) {
        WarehouseEditor::SetFloatText(field, text);
        return;
    }
    // Goes past WarehouseEditor's override to Tfrm_Base_Entry_Body's, so only the recomputation
    // below changes SL and the amounts.
    Tfrm_Base_Entry_Body::SetFloatText(field, text);
    const QString name = field.fieldName().toUpper();
    const bool sale = Side == CashSide::Sale;
    try {
        ClientDataSet &l = *AdoQry_Main;
        const auto value = [&](const char *f) { return l.fieldByName(QLatin1String(f))->asFloat(); };
        // The side's own price column: SJ on the sale, DJ on the purchase. Typing SL, MONEY or any
        // other field changes nothing else.
        const char *price = sale ? "SJ" : "DJ";
        if (name != QLatin1String("DW_J") && name != QLatin1String("DW_L") && name != QLatin1String(price))
            return;
        // Example: DW_ZH 12, DW_J 2, DW_L 3 give SL 27. On a purchase with DJ 4, MONEY becomes
        // 108; on a sale with SJ 4, SMONEY becomes 108.
        const double sl = doubleQuantity(value("DW_ZH"), value("DW_J"), value("DW_L"));
        l.fieldByName("SL")->setAsFloat(sl);
        l.fieldByName("MONEY")->setAsFloat(sl * value("DJ"));
        if (sale)
            l.fieldByName("SMONEY")->setAsFloat(sl * value("SJ"));
    } catch (...) {
        // A line that cannot be recomputed keeps its values.
    }
}

void CashEditor::SaveData()
{
    // Cleared before the base's save walks the lines, so a sort chosen in the grid does not set
    // their order.
    AdoQry_Main->setIndexName(QString());
    WarehouseEditor::SaveData();
}

QString CashEditor::saveBatchOf(const HeadSave &head, const std::vector<SaveLine> &lines,
                                const std::vector<LoadedLine> &loaded) const
{
    QString batch = WarehouseEditor::saveBatchOf(head, lines, loaded);
    if (Side == CashSide::Sale)
        batch += costRuleSql(Edit1->text());
    return batch;
}

void CashEditor::SaveHeadData()
{
    WarehouseEditor::SaveHeadData();
    // The base reaches this only after the server answered "Y".
    if (!AutoPrint || !printsAfterSave(AutoPrint->isChecked(), true, EntryMode))
        return;
    // Save stays disabled while the report is built and is re-enabled on both paths; the catch
    // re-enables it before rethrowing.
    Act_Save->setEnabled(false);
    try {
        // Report is created once per editor and reused. User and body parameters are set only at
        // creation, while form parameters are set again for each print because FormParam1 follows
        // the warehouse.
        if (!Report) {
            Report = new TFrm_Sys_Report(this);
            Report->SetUserParam(UserParam1, QStringLiteral("B"), UserParam3, UserParam4, UserParam5, UserParam6);
            Report->SetBodyParam(bodyParamsOf(*this).slotTexts());
        }
        Report->SetFormParam(FormParam1, FormParam2, FormParam3, FormParam4, FormParam5, FormParam6);
        Report->InitReport(ListData, nullptr, QStringLiteral("1"), windowTitle(), QString(),
                           QStringLiteral("printnotshow"));
    } catch (...) {
        Act_Save->setEnabled(true);
        throw;
    }
    Act_Save->setEnabled(true);
}

void CashEditor::Act_OtherExecute()
{
    if (Side != CashSide::Purchase)
        return;
    // Outcomes by mode, right and GPARAM23, as decided in cash_logic.
    const NewItemRoute route = newItemRoute(EntryMode, PriceChangeRight, U_glo().GPARAM23);
    // A refusal stops the action with its message before any card is lent.
    if (const QString refusal = newItemRefusal(route); !refusal.isEmpty())
        failWith(refusal);
    if (route == NewItemRoute::Nothing)
        return;
    // borrowForm may yield no card, and then nothing happens.
    auto card = borrowForm<ItemCard>(this);
    if (!card)
        return;
    card->SetStatus(AdoQry_Main); // the full card leaves the lines alone
    card.form->ShowModal();
    delete card.form;
    // Only a quick card moves on: focus goes to the grid's DW_J column. A single-quantity grid has
    // no such column, so the loop selects nothing.
    if (route != NewItemRoute::QuickCard)
        return;
    DBGridEh->setFocus(Qt::OtherFocusReason);
    for (int i = 0; i < DBGridEh->columnCount(); ++i)
        if (isColumn(DBGridEh->column(i), "DW_J")) {
            DBGridEh->setSelectedIndex(i);
            break;
        }
}

void CashEditor::JY_IDKeyUp()
{
    // Refreshes only while CheckKeypress is set. The flag is cleared after every release, so a
    // later release refreshes only if the flag has been set again.
    if (JY_ID->CheckKeypress && JYLookup)
        JYLookup->RefreshDate(true);
    JY_ID->CheckKeypress = false;
}

void CashEditor::FormKeyDown(int &key, Qt::KeyboardModifiers mods)
{
    if (key == Qt::Key_F6 && AutoPrint) {
        AutoPrint->toggle();
        // Zeroing the key keeps the base from also handling F6.
        key = 0;
        return;
    }
    WarehouseEditor::FormKeyDown(key, mods);
}

DocumentEditor *TCK203::createEditor()
{
    // GPARAM28 is read each time an editor is created and chooses between the double-quantity
    // editor and the single one.
    if (U_glo().GPARAM28)
        return new TCK203_1_pf(this);
    return new TCK203_1(this);
}

DocumentEditor *TCK213::createEditor()
{
    if (U_glo().GPARAM28)
        return new TCK213_1_PF(this);
    return new TCK213_1(this);
}

} // namespace tovix::trade
