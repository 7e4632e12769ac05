#include "modules/stock/yearly/year_report_forms.h"

#include "platform/basekit/forms/lookup_dialogs.h"
#include "platform/widgets/lookup_edits/base_link.h"
#include "platform/basekit/forms/body_params.h"
#include "platform/basekit/forms/grid_columns.h"
#include "platform/basekit/messages.h"
#include "platform/core/clock.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/edits/stored_length.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/lookup_edits/link_edit.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

namespace tovix::stock {

using namespace tovix::basekit;
using tovix::widgets::TLinkEdit;

QString noSummaryOptionsYetText() { return QStringLiteral("您还没选择任何汇总参数,请按【F3】呼出汇总选项!"); }

// ---------------------------------------------------------------- options

YearReportOptions::YearReportOptions(const YearReportDescriptor &d, QWidget *owner)
    : TFrm_Sys_Filter(owner), Descriptor(d)
{
    setCaption(QString::fromUtf8(d.optionsCaption));
    auto *box = new QGroupBox(QStringLiteral("数据来源"), ClientPanel);
    box->setObjectName("GroupSources");
    auto *boxes = new QHBoxLayout(box);
    for (const YearSource &s : d.sources) {
        auto *c = new QCheckBox(QString::fromUtf8(s.caption), box);
        c->setObjectName(s.box);
        c->setChecked(true);
        boxes->addWidget(c);
        Sources.push_back(c);
    }
    ClientLayout->insertWidget(0, box);
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("商品编号"), ClientPanel);
    WL_ID = new TLinkEdit(ClientPanel);
    WL_ID->setObjectName("WL_ID");
    tovix::widgets::limitStoredLength(WL_ID, 20);
    WL_ID->CheckBlank = false;
    WL_ID->setFixedWidth(140);
    auto *name = new QLabel(ClientPanel);
    WL_ID->DispLabel = name;
    WL_ID->DispLabelForId = label;
    label->setBuddy(WL_ID);
    row->addWidget(label);
    row->addWidget(WL_ID);
    row->addWidget(name, 1);
    ClientLayout->addLayout(row);
    ClientLayout->addStretch();
    ItemLink = hangLookupDialog(LookupDialog::Items, WL_ID, this);
    WL_ID->OnButtonClick = [this](QObject *) {
        runFormAction([this] { ItemLink->RefreshDate(false); });
    };
    EDATE->setValue(tovix::today());
    BDATE->setValue(QDate(tovix::today().year(), 1, 1));
    datechange();
    resize(460, 240);
}

void YearReportOptions::btn_okClick()
{
    TFrm_Sys_Filter::btn_okClick();
    std::vector<bool> ticked;
    for (QCheckBox *c : Sources)
        ticked.push_back(c->isChecked());
    const QString inner = yearInnerSelect(Descriptor, ticked, BDATE->value(), EDATE->value(), WL_ID->text());
    if (inner.isEmpty()) {
        DISPINFO(QStringLiteral("<数据来源> 至少选择一项以上进行查询"), MsgNotice);
        return;
    }
    QueryText = yearCall(inner);
    ConditionCaption = yearCaption(BDATE->value(), EDATE->value(), titDATE->text(), WL_ID->text());
    setModalResult(mrOk);
    if (!isModalShowing())
        hide();
}

// ---------------------------------------------------------------- report

YearReport::YearReport(const YearReportDescriptor &d, QWidget *owner) : TFrm_Base_Qry(owner), Descriptor(d)
{
    setCaption(QString::fromUtf8(d.caption));
    PagePanel->setEnabled(false);
    PagePanel->hide();
    Act_Locate->setText(QStringLiteral("汇总"));
    Act_Locate->setToolTip(QStringLiteral("汇总"));
    static const char *const months[] = {"一月", "二月", "三月", "四月", "五月", "六月",
                                         "七月", "八月", "九月", "十月", "十一月", "十二月"};
    static const char *const fields[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};
    std::vector<ColumnDescription> cols{{.field = "wl_id", .title = "年份", .width = 60}};
    for (int m = 0; m < 12; ++m)
        cols.push_back({.field = fields[m], .title = months[m], .format = "0.00", .width = 80, .footerSum = true});
    cols.push_back({.field = "total", .title = "本年合计", .format = "0.00", .width = 90, .footerSum = true});
    setColumns(*DBGridEh, cols);
}

void YearReport::InitForm(const Trecord &r)
{
    TFrm_Base_Qry::InitForm(r);
    PageSize = 0;
    setBodyParams(*this, {.numericFields = yearMonthColumns()});
    SwitchOffInheritedActions();
    if (!Options) {
        Options = createOptions();
        Options->SetUserParam(r);
    }
    Options->InitForm();
    runFormAction([this] { Act_LocateExecute(); });
}

void YearReport::load()
{
    GetData();
    if (!AdoQry_Main->active() || AdoQry_Main->isEmpty())
        return;
    // The month list's row of 1920 sorts first.
    AdoQry_Main->first();
    AdoQry_Main->deleteRecord();
    AdoQry_Main->mergeChangeLog();
    RecordTotal = AdoQry_Main->recordCount();
    FormParam2 = Lab_Condition->text();
}

void YearReport::Act_LocateExecute()
{
    if (!Options || Options->ShowModal() != mrOk)
        return;
    changeBodyParams(*this, [this](BodyParams &p) { p.headQuery = Options->QueryText; });
    Lab_Condition->setText(Options->ConditionCaption);
    load();
}

void YearReport::Act_RefreshExecute()
{
    if (bodyParamsOf(*this).headQuery.isEmpty()) {
        DISPINFO(noSummaryOptionsYetText(), MsgNotice);
        return;
    }
    load();
}

} // namespace tovix::stock
