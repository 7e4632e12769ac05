#include "modules/stock/holdings/holdings_forms.h"

#include "modules/stock/holdings/holdings_logic.h"
#include "platform/basekit/forms/body_params.h"
#include "platform/basekit/forms/grid_columns.h"
#include "platform/basekit/messages.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

namespace tovix::stock {

using namespace tovix::basekit;

QString noOptionsYetText() { return QStringLiteral("您还没选择任何查询参数,请按【F3】呼出查询选项!"); }

// ---------------------------------------------------------------- 283

TCK283F::TCK283F(QWidget *owner) : TFrm_Sys_Filter(owner)
{
    setCaption(QStringLiteral("保质期提醒选项"));
    DatePanel->hide();
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("显示差"), ClientPanel));
    eDAY = new QSpinBox(ClientPanel);
    eDAY->setObjectName("eDAY");
    eDAY->setRange(1, 500);
    eDAY->setValue(60);
    row->addWidget(eDAY);
    row->addWidget(new QLabel(QStringLiteral("天到期商品"), ClientPanel));
    row->addStretch();
    ClientLayout->addLayout(row);
    ClientLayout->addStretch();
    resize(320, 140);
}

void TCK283F::btn_okClick()
{
    TFrm_Base_Condition::btn_okClick();
    eDAY->interpretText();
    Condition = QStringLiteral("(1>0)  ");
    ConditionCaption = shelfLifeCaption(eDAY->value());
    Days = QString::number(eDAY->value());
    setModalResult(mrOk);
    if (!isModalShowing())
        hide();
}

void TCK283F::FormKeyDown(int &key, Qt::KeyboardModifiers mods)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F2) {
        key = 0;
        runFormAction([this] { btn_okClick(); });
        return;
    }
    TFrm_Sys_Filter::FormKeyDown(key, mods);
}

TCK283::TCK283(QWidget *owner) : TFrm_Base_Qry(owner)
{
    setCaption(QStringLiteral("保质期提醒"));
    PagePanel->setEnabled(false);
    PagePanel->hide();
    DBGridEh->setFullGrid(false);
    setColumns(*DBGridEh, {{.field = "WL_ID", .title = "商品编码", .width = 90, .hideDuplicates = true},
                           {.field = "TM", .title = "条码", .width = 110, .hideDuplicates = true},
                           {.field = "WL_NAME", .title = "品名", .width = 160, .hideDuplicates = true},
                           {.field = "WL_GG", .title = "规格", .width = 80, .hideDuplicates = true},
                           {.field = "DW_NAME", .title = "单位", .width = 50, .hideDuplicates = true},
                           {.field = "KC", .title = "库存", .width = 70, .hideDuplicates = true},
                           {.field = "SL", .title = "本批数量", .width = 70},
                           {.field = "NOID", .title = "进货单号", .width = 100},
                           {.field = "BDATE", .title = "进货日期", .format = "yyyy-mm-dd", .width = 80},
                           {.field = "EDATE", .title = "保质期", .format = "yyyy-mm-dd", .width = 80},
                           {.field = "D", .title = "天数", .width = 50}});
}

void TCK283::InitForm(const Trecord &r)
{
    TFrm_Base_Qry::InitForm(r);
    PageSize = 0;
    setBodyParams(*this, {.keyField = QStringLiteral("NOID"), .itemField = QStringLiteral("wl_id")});
    SwitchOffInheritedActions();
    if (!Options) {
        Options = new TCK283F(this);
        Options->SetUserParam(r);
    }
    Options->InitForm();
    runFormAction([this] { Act_LocateExecute(); });
}

void TCK283::Act_LocateExecute()
{
    if (!Options || Options->ShowModal() != mrOk)
        return;
    Lab_Condition->setText(Options->ConditionCaption);
    changeBodyParams(*this, [this](BodyParams &p) { p.headQuery = shelfLifeCall(Options->Days.toInt()); });
    DBGridEh->setFullGrid(true);
    GetData();
}

void TCK283::Act_RefreshExecute()
{
    if (bodyParamsOf(*this).headQuery.isEmpty()) {
        DISPINFO(noOptionsYetText(), MsgNotice);
        return;
    }
    GetData();
    if (AdoQry_Main->active() && !AdoQry_Main->isEmpty())
        Act_Order->setEnabled(true);
}

} // namespace tovix::stock
