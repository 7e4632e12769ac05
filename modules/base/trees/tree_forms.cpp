#include "modules/base/trees/tree_forms.h"

#include "platform/basekit/forms/form_support.h"
#include "platform/basekit/forms/grid_columns.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/core/silent_abort.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/support/delphi_color.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovix::base {

using namespace tovix::basekit;
using tovix::data::ClientDataSet;

// ---------------------------------------------------------------- warehouses

TB007_1::TB007_1(QWidget *owner)
    : TFrm_Record_Card(warehouseRegister().record, warehouseRegister().card, owner)
{
    BTN_QS = new QPushButton(QStringLiteral("  权限设定"), ClientPanel);
    BTN_QS->setObjectName("BTN_QS");
    ClientLayout->addWidget(BTN_QS, 0, Qt::AlignLeft);
    BTN_QS->setVisible(U_glo().G_CHKCK);
    connect(BTN_QS, &QPushButton::clicked, this, [this] { runFormAction([this] { BTN_QSClick(); }); });
    RightsForm = new TB007_2(this);
}

void TB007_1::BTN_QSClick()
{
    RightsForm->init(CodeEdit->text(), EntryMode == kModeReadOnly);
    if (RightsForm->ShowModal() == mrOk && EntryMode != kModeReadOnly)
        btn_ok->setEnabled(true);
}

QString TB007_1::extraStatements() { return RightsForm ? RightsForm->refresqltext(CodeEdit->text()) : QString(); }

// ---------------------------------------------------------------- rights dialog

TB007_2::TB007_2(QWidget *owner) : TFrm_Base_Dialog(owner, Option::Skinned)
{
    setCaption(QStringLiteral("仓库权限设定"));
    Label16 = new QLabel(QStringLiteral("系统提示：拥有写权限，系统自动赋于读权限。"), ClientPanel);
    Label16->setObjectName("Label16");
    Label16->setAutoFillBackground(true);
    QPalette pal = Label16->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
    Label16->setPalette(pal);
    ClientLayout->addWidget(Label16);
    DBGridEh1 = new tovix::widgets::TDBGridEh(ClientPanel);
    DBGridEh1->setObjectName("DBGridEh1");
    DBGridEh1->setDataSet(AdoQry_Tmp);
    ClientLayout->addWidget(DBGridEh1, 1);
    setColumns(*DBGridEh1, {{.field = "G", .title = "组", .width = 40, .readOnly = true, .hideDuplicates = true},
                            {.field = "USER_ID", .title = "用户号", .width = 90, .readOnly = true},
                            {.field = "USER_NAME", .title = "名称", .width = 160, .readOnly = true},
                            {.field = "R", .title = "读", .checkboxes = true, .width = 50},
                            {.field = "W", .title = "写", .checkboxes = true, .width = 50}});
    // Cell colours: the focused selected cell, other selected cells, the rest.
    DBGridEh1->OnGetCellParams = [](tovix::widgets::TDBGridEh &, const tovix::widgets::GridCell &cell,
                                    tovix::widgets::CellParams &p) {
        if (cell.selected && cell.focused) {
            p.background = tovix::widgets::delphiColor(0xC08080);
            p.fontColor = Qt::white;
        } else if (cell.selected) {
            p.background = tovix::widgets::delphiColor(0x80FFFF);
            p.fontColor = Qt::black;
        } else {
            p.background = Qt::white;
            p.fontColor = Qt::black;
        }
    };
    bsSkinButton1 = new QPushButton(QStringLiteral("清空"), ClientPanel);
    bsSkinButton1->setObjectName("bsSkinButton1");
    ClientLayout->addWidget(bsSkinButton1, 0, Qt::AlignLeft);
    connect(bsSkinButton1, &QPushButton::clicked, this, [this] { runFormAction([this] { bsSkinButton1Click(); }); });
    btn_Cancel->setText(QStringLiteral("取消 ESC"));
    resize(549, 451);
}

void TB007_2::init(const QString &warehouse, bool readOnly)
{
    bsSkinButton1->setVisible(!readOnly);
    btn_ok->setEnabled(!readOnly);
    DBGridEh1->setReadOnly(readOnly);
    if (warehouse != loaded_ || !AdoQry_Tmp->active() || AdoQry_Tmp->isEmpty()) {
        loaded_ = warehouse;
        // The rights are read under the warehouse module's neighbour code.
        const QString keep = UserParam1;
        UserParam1 = QStringLiteral("101");
        bool ok = false;
        try {
            ok = opensql(*AdoQry_Tmp, warehouseRightsSql(warehouse));
        } catch (...) {
            UserParam1 = keep;
            throw;
        }
        UserParam1 = keep;
        if (ok) {
            if (auto *w = AdoQry_Tmp->findField(QStringLiteral("W")))
                w->setOnValidate([this](tovix::data::Field &) { AdoQry_TmpWValidate(); });
            AdoQry_Tmp->mergeChangeLog();
        }
    }
}

void TB007_2::AdoQry_TmpWValidate()
{
    auto *w = AdoQry_Tmp->findField(QStringLiteral("W"));
    auto *r = AdoQry_Tmp->findField(QStringLiteral("R"));
    if (w && r && w->asBoolean() && !r->asBoolean())
        r->setValue(true);
}

std::vector<UserWarehouseRight> TB007_2::rows() const
{
    std::vector<UserWarehouseRight> out;
    if (!AdoQry_Tmp->active())
        return out;
    auto *ds = AdoQry_Tmp;
    const int keep = ds->recNo();
    for (ds->first(); !ds->eof(); ds->next())
        out.push_back({ds->fieldByName(QStringLiteral("USER_ID"))->asString(),
                       ds->fieldByName(QStringLiteral("R"))->asBoolean(),
                       ds->fieldByName(QStringLiteral("W"))->asBoolean()});
    if (keep > 0)
        ds->setRecNo(keep);
    return out;
}

QString TB007_2::refresqltext(const QString &warehouse)
{
    RightsSql = AdoQry_Tmp->active() ? warehouseRightsStatements(loaded_, warehouse, rows()) : QString();
    return RightsSql;
}

void TB007_2::btn_okClick()
{
    TFrm_Base_Dialog::btn_okClick();
    if (AdoQry_Tmp->active()) {
        AdoQry_Tmp->checkBrowseMode();
        AdoQry_Tmp->mergeChangeLog();
    }
    refresqltext(loaded_);
    setModalResult(mrOk);
}

void TB007_2::btn_CancelClick()
{
    if (AdoQry_Tmp->active()) {
        if (AdoQry_Tmp->state() != tovix::data::DataSetState::Browse)
            AdoQry_Tmp->cancel();
        AdoQry_Tmp->cancelUpdates();
    }
    TFrm_Base_Dialog::btn_CancelClick();
}

void TB007_2::bsSkinButton1Click()
{
    if (!AdoQry_Tmp->active())
        return;
    auto *ds = AdoQry_Tmp;
    ds->disableControls();
    try {
        for (ds->first(); !ds->eof(); ds->next()) {
            ds->edit();
            ds->fieldByName(QStringLiteral("R"))->setValue(false);
            ds->fieldByName(QStringLiteral("W"))->setValue(false);
            ds->post();
        }
        ds->first();
    } catch (...) {
        ds->enableControls();
        throw;
    }
    ds->enableControls();
}

void TB007_2::closeado() { AdoQry_Tmp->close(); }

} // namespace tovix::base
