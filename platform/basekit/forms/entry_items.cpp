// The document editor's item lines: typed item codes and units, the unit
// picker, and the barcode entry.
#include "platform/basekit/forms/data_access.h"
#include "platform/basekit/forms/item_picker.h"
#include "platform/basekit/forms/entry_body_form.h"
#include "platform/basekit/forms/pickers.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/core/silent_abort.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/support/popup_host.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QLabel>
#include <QLineEdit>

#include <memory>

namespace tovix::basekit {

using tovix::data::ClientDataSet;
using tovix::data::DataSetState;
using tovix::data::Field;

namespace {
void showPicker(QWidget *picker, tovix::widgets::TDBGridEh *grid);
}

void Tfrm_Base_Entry_Body::initItemLines()
{
    Act_TM = addAction("Act_TM", QStringLiteral("条码录入(F5)"), QKeySequence(Qt::Key_F5), [this] { Act_TMExecute(); });
}

void Tfrm_Base_Entry_Body::bindItemFields()
{
    auto bind = [this](const char *name, void (Tfrm_Base_Entry_Body::*handler)(Field &, const QString &)) {
        if (Field *f = AdoQry_Main->findField(QLatin1String(name)); f && !f->onSetText())
            f->setOnSetText([this, handler](Field &fld, const QString &t) { (this->*handler)(fld, t); });
    };
    bind("WL_ID", &Tfrm_Base_Entry_Body::WL_IDSetText);
    bind("DW_NAME", &Tfrm_Base_Entry_Body::DW_IDSetText);
    bind("DW_ID", &Tfrm_Base_Entry_Body::DW_IDSetText);
    if (UnitPicker && !UnitPicker->OnPicked)
        UnitPicker->OnPicked = [this] { repriceUnit(); };
}

LineContext Tfrm_Base_Entry_Body::lineContext(const QString &warehouse) const
{
    LineContext ctx;
    ctx.profile = itemProfile(UserParam1);
    ctx.moduleId = UserParam1;
    ctx.warehouse = ctx.profile.usesWarehouse ? warehouse.trimmed() : QString();
    ctx.customer = controlText(CustomerEdit).trimmed();
    ctx.pricePolicy = U_glo().GPARAM26;
    ctx.withStock = StockFlag == 2;
    return ctx;
}

QString Tfrm_Base_Entry_Body::itemWarehouse() const
{
    return WarehouseEdit ? controlText(WarehouseEdit).trimmed() : FormParam1.trimmed();
}

void Tfrm_Base_Entry_Body::WL_IDSetText(Field &field, const QString &text)
{
    ClientDataSet &lines = *field.dataSet();
    const QString code = text.trimmed();
    if (code.isEmpty()) {
        if (lines.state() == DataSetState::Browse)
            lines.edit();
        field.setAsString(QString());
        return;
    }
    const LineContext ctx = lineContext(FormParam1);
    const auto unit = findItemCode(requireDataAccess(), ctx.moduleId, code, ctx.warehouse);
    if (!unit) {
        DISPINFO(QStringLiteral("商品【%1】不存在!").arg(code), MsgNotice);
        throw tovix::SilentAbort();
    }
    const bool newLine = field.asString().trimmed().isEmpty();
    fillLine(requireDataAccess(), lines, ctx, *unit, newLine);
}

void Tfrm_Base_Entry_Body::repriceUnit()
{
    if (!AdoQry_Main->active() || AdoQry_Main->isEmpty())
        return;
    Field *adw = AdoQry_Main->findField("ADW");
    Field *wl = AdoQry_Main->findField("WL_ID");
    if (!adw || adw->isNull() || !wl || wl->asString().trimmed().isEmpty())
        return;
    const LineContext ctx = lineContext(itemWarehouse());
    if (const auto unit = findItemUnit(requireDataAccess(), ctx.moduleId, adw->asInteger(), ctx.warehouse))
        fillLine(requireDataAccess(), *AdoQry_Main, ctx, *unit, false);
}

void Tfrm_Base_Entry_Body::DW_IDSetText(Field &field, const QString &text)
{
    if (!U_glo().GPARAM4)
        return;
    ClientDataSet &lines = *field.dataSet();
    Field *wl = lines.findField("WL_ID");
    const QString unitText = text.trimmed();
    if (!wl || wl->asString().trimmed().isEmpty() || unitText.isEmpty())
        return;
    const LineContext ctx = lineContext(itemWarehouse());
    const auto unit =
        findItemUnitByName(requireDataAccess(), ctx.moduleId, wl->asString(), unitText, ctx.warehouse);
    if (!unit) {
        showdw();
        return;
    }
    Field *adw = lines.findField("ADW");
    if (adw && !adw->isNull() && adw->asInteger() == unit->adw)
        return;
    fillLine(requireDataAccess(), lines, ctx, *unit, false);
}

void Tfrm_Base_Entry_Body::showdw()
{
    if (!U_glo().GPARAM4 || !UnitPicker || DBGridEh->ReadOnly())
        return;
    if (!AdoQry_Main->active() || AdoQry_Main->isEmpty())
        return;
    Field *wl = AdoQry_Main->findField("WL_ID");
    if (!wl || wl->asString().trimmed().isEmpty())
        return;
    UnitPicker->OnPicked = [this] { repriceUnit(); };
    UnitPicker->RefreshList();
    showPicker(UnitPicker, DBGridEh);
}

namespace {
void showPicker(QWidget *picker, tovix::widgets::TDBGridEh *grid)
{
    auto &host = tovix::widgets::PopupHost::instance();
    QWidget *anchor = grid->cellEditor() ? grid->cellEditor() : static_cast<QWidget *>(grid);
    host.show(picker, anchor,
              tovix::widgets::TDBGridEh::dbgridehshowmodal == 9 ? tovix::widgets::PopupPlacement::UnderAnchor
                                                                : tovix::widgets::PopupPlacement::ScreenCorner);
    host.focusInto(picker);
}
} // namespace

void Tfrm_Base_Entry_Body::showItemPicker()
{
    if (ItemPicker && !DBGridEh->ReadOnly())
        showPicker(ItemPicker, DBGridEh);
}

void Tfrm_Base_Entry_Body::addScanned(const ItemUnit &unit, const LineContext &ctx)
{
    ClientDataSet &lines = *AdoQry_Main;
    lines.checkBrowseMode();
    Field *sl1 = lines.findField("SL1");
    Field *qty = sl1 ? sl1 : lines.findField("SL");
    try {
        if (lines.locate("WL_ID;ADW", QVariantList{unit.wlId, unit.adw})) {
            lines.edit();
            if (qty)
                qty->setAsFloat(qty->asFloat() + 1);
            recomputeAmounts(lines);
        } else {
            Field *wl = lines.findField("WL_ID");
            if (!lines.isEmpty() && wl && wl->asString().trimmed().isEmpty())
                lines.edit();
            else
                lines.append();
            fillLine(requireDataAccess(), lines, ctx, unit, true);
            if (sl1) {
                sl1->setAsFloat(1);
                recomputeAmounts(lines);
            }
        }
        lines.post();
    } catch (...) {
        if (lines.state() == DataSetState::Edit || lines.state() == DataSetState::Insert)
            lines.cancel();
        throw;
    }
}

void Tfrm_Base_Entry_Body::Act_TMExecute()
{
    if (EntryMode == QLatin1String("ReadOnly") || DBGridEh->ReadOnly() || !AdoQry_Main->active())
        return;
    const LineContext ctx = lineContext(itemWarehouse());
    if (ctx.profile.usesWarehouse && WarehouseEdit && ctx.warehouse.isEmpty()) {
        DISPINFO(QStringLiteral("请选择仓库!"), MsgNotice);
        return;
    }
    // The focus goes back where the user was: into the lines when it was
    // there (the cell editor it was in is closed by then).
    const QPointer<QWidget> was = QApplication::focusWidget();
    const bool inLines = !was || was == DBGridEh || DBGridEh->isAncestorOf(was);
    const auto focusBack = qScopeGuard([this, was, inLines] {
        QWidget *to = inLines || !was || !was->isVisible() || !was->isEnabled() ? DBGridEh : was.data();
        if (isVisible())
            activateWindow();
        to->setFocus(Qt::OtherFocusReason);
    });
    AdoQry_Main->checkBrowseMode();
    auto *prompt = new TFrm_Sys_TMInput(this);
    const std::unique_ptr<TFrm_Sys_TMInput> freeIt(prompt);
    for (;;) {
        prompt->Edit1->clear();
        prompt->Edit1->setFocus(Qt::OtherFocusReason);
        if (prompt->ShowModal() != mrOk)
            break;
        const QString code = prompt->Edit1->text().trimmed();
        if (code.isEmpty())
            break;
        const auto unit = findItemCode(requireDataAccess(), ctx.moduleId, code, ctx.warehouse);
        if (!unit) {
            const QString message = QStringLiteral("条码【%1】不存在!").arg(code);
            prompt->Lab_Last->setText(message);
            DISPINFO(message, MsgNotice);
            continue;
        }
        addScanned(*unit, ctx);
        prompt->Lab_Last->setText(unit->wlName + QLatin1Char(' ') + unit->dwName);
    }
}

} // namespace tovix::basekit
