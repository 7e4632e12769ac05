#include "modules/stock/inout/inout_forms.h"

#include "modules/stock/closing/closing_forms.h"
#include "platform/basekit/forms/lookup_dialogs.h"
#include "platform/widgets/lookup_edits/base_link.h"
#include "platform/basekit/forms/body_params.h"
#include "platform/basekit/forms/card_builder.h"
#include "platform/basekit/forms/date_presets.h"
#include "platform/basekit/forms/grid_columns.h"
#include "platform/basekit/forms/lookup_kinds.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/core/clock.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/grid/grid_column.h"
#include "platform/widgets/lookup_edits/link_edit.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovix::stock {

using namespace tovix::basekit;
using tovix::data::ClientDataSet;
using tovix::widgets::TDBGridEh;
using tovix::widgets::TLinkEdit;

namespace {

const QString kNoInOutQueryText = QStringLiteral("您还没选择任何查询参数,请按【F3】呼出查询选项!");

FilterDescription inOutFilter()
{
    FilterDescription f{.dateColumn = "BDATE", .dateCaption = "帐目日期"};
    f.entries.push_back({.kind = FilterEntryKind::Picked,
                         .field = {.column = "WL_ID", .object = "WL_ID", .caption = "商品编号", .storedLength = 20}});
    f.entries.push_back({.kind = FilterEntryKind::Picked,
                         .field = {.column = "CK_ID", .object = "CK_ID1", .caption = "仓库代号",
                                   .lookup = &records::readableWarehouses(), .storedLength = 6}});
    f.entries.push_back({.kind = FilterEntryKind::Picked,
                         .field = {.column = "CK_ID", .object = "CK_ID2", .caption = "至：",
                                   .lookup = &records::readableWarehouses(), .storedLength = 6}});
    return f;
}

double inOutFloat(ClientDataSet &ds, const char *name)
{
    const auto *f = ds.findField(QString::fromLatin1(name));
    return f ? f->asFloat() : 0.0;
}

void setInOutPrice(ClientDataSet &ds, const char *name, std::optional<double> v)
{
    auto *f = ds.findField(QString::fromLatin1(name));
    if (!f)
        return;
    if (v)
        f->setAsFloat(*v);
    else
        f->clear();
}

} // namespace

// ------------------------------------------------------------------ dialog

InOutDialog::InOutDialog(const InOutDescriptor &d, QWidget *owner) : DescribedFilter(inOutFilter(), owner), d_(d)
{
    setCaption(QString::fromUtf8(d.dialogCaption));
    WL_ID = linkEntry(QStringLiteral("WL_ID"));
    CK_ID1 = linkEntry(QStringLiteral("CK_ID1"));
    CK_ID2 = linkEntry(QStringLiteral("CK_ID2"));
    CK_ID2->setText(QStringLiteral("ZZZZZZ"));
    YS = new QCheckBox(QString::fromUtf8(d.ysCaption), ClientPanel);
    YS->setObjectName("YS");
    YS->setChecked(true);
    ClientLayout->addWidget(YS);
    if (d.showAllDate) {
        showAllDate = new QCheckBox(QStringLiteral("只显示有业务的类别(栏目)"), ClientPanel);
        showAllDate->setObjectName("showAllDate");
        showAllDate->setChecked(true);
        ClientLayout->addWidget(showAllDate);
    }
    if (U_glo().G_CKCOUNT_R) {
        for (TLinkEdit *e : {CK_ID1, CK_ID2}) {
            e->setEnabled(false);
            if (e->DispLabelForId)
                e->DispLabelForId->setEnabled(false);
        }
    } else {
        CkLink1 = hangLookupDialog(LookupDialog::Warehouses, CK_ID1, this);
        CkLink2 = hangLookupDialog(LookupDialog::Warehouses, CK_ID2, this);
    }
    WlLink = hangLookupDialog(LookupDialog::Items, WL_ID, this);
}

void InOutDialog::InitForm()
{
    const QDate today = tovix::today();
    EDATE->setValue(today);
    BDATE->setValue(QDate(today.year(), today.month(), 1));
    datechange();
}

InOutOptions InOutDialog::options() const
{
    return {.from = BDATE->value(),
            .to = EDATE->value(),
            .item = WL_ID->text(),
            .ck1 = CK_ID1->text(),
            .ck2 = CK_ID2->text(),
            .onlyMoved = YS->isChecked(),
            .checkCk = U_glo().G_CHKCK,
            .userId = U_glo().G_UserId};
}

void InOutDialog::btn_okClick()
{
    TFrm_Sys_Filter::btn_okClick(); // the dates checked; a refusal stops here
    const InOutOptions o = options();
    QueryText = inOutQuery(d_, o);
    ConditionText = inOutCondition(d_, o);
    Condition = QueryText;
    ConditionCaption = ConditionText;
    HideEmptyColumns = showAllDate && showAllDate->isChecked();
    setModalResult(mrOk);
}

// ------------------------------------------------------------------ report

InOutReport::InOutReport(const InOutDescriptor &d, QWidget *owner) : TFrm_Base_Qry(owner), d_(d)
{
    setCaption(QString::fromUtf8(d.caption));
    Paging = false;
    LoadInParts = d.inParts;
    PagePanel->hide();
    PagePanel->setEnabled(false);
    if (d.locateAsSummary) {
        Act_Locate->setText(QStringLiteral("汇总"));
        Act_Locate->setToolTip(QStringLiteral("汇总"));
    }
    setColumns(*DBGridEh, d.columns);
    DBGridEh->setFrozenCols(d.frozenCols);
    if (d.code == 253)
        AdoQry_Main->setOnCalcFields([](ClientDataSet &ds) {
            setInOutPrice(ds, "bdj", averagePrice(inOutFloat(ds, "BeginKc_mon"), inOutFloat(ds, "BeginKc")));
            setInOutPrice(ds, "idj", averagePrice(inOutFloat(ds, "TOL_IN_mon"), inOutFloat(ds, "TOL_IN")));
            setInOutPrice(ds, "odj", averagePrice(inOutFloat(ds, "TOL_OUT_mon"), inOutFloat(ds, "TOL_OUT")));
            setInOutPrice(ds, "edj", averagePrice(inOutFloat(ds, "END_KC_mon"), inOutFloat(ds, "END_KC")));
        });
    if (d.lineMode) {
        AdoQry_Main->setOnCalcFields([](ClientDataSet &ds) {
            setInOutPrice(ds, "indj", unitPrice(inOutFloat(ds, "in_mon"), inOutFloat(ds, "in2")));
            setInOutPrice(ds, "oudj", unitPrice(inOutFloat(ds, "ou_mon"), inOutFloat(ds, "ou2")));
            setInOutPrice(ds, "jcdj", unitPrice(inOutFloat(ds, "jc_mon"), inOutFloat(ds, "jc")));
        });
        DBGridEh->setTitleSort(false);
        DBGridEh->OnGetCellParams = [](TDBGridEh &, const tovix::widgets::GridCell &cell,
                                       tovix::widgets::CellParams &p) {
            if (!cell.dataSet || cell.dataSet->isEmpty())
                return;
            const int kind = cell.value("mytype").toInt();
            if (kind == 2)
                p.fontColor = Qt::blue;
            else if (kind == 100)
                p.fontColor = Qt::red;
        };
        DBGridEh->OnKeyDown = [this](TDBGridEh &, int &key, Qt::KeyboardModifiers) {
            if (key != Qt::Key_Tab || !AdoQry_Main->active() || AdoQry_Main->isEmpty())
                return;
            QStringList ids;
            const auto *f = AdoQry_Main->findField(QStringLiteral("wl_id"));
            if (!f)
                return;
            for (int r = 0; r < AdoQry_Main->recordCount(); ++r)
                ids << AdoQry_Main->valueAt(r, f->index()).toString();
            const TabStep step = nextItemGroup(ids, AdoQry_Main->recNo() - 1, tabAtEnd_);
            tabAtEnd_ = step.atEnd;
            AdoQry_Main->setRecNo(step.row + 1);
            if (step.consumed)
                key = 0;
        };
        auto *hint = new QLabel(QStringLiteral("操作提示：【TAB 键】下一组，【空格/F3】重新筛选  "), this);
        hint->setObjectName("Lab_Hint");
        MainLayout->addWidget(hint);
    }
}

void InOutReport::InitForm(const Trecord &r)
{
    TFrm_Base_Qry::InitForm(r);
    PageSize = 0;
    changeBodyParams(*this, [this](BodyParams &p) {
        p.keyField = d_.body.keyField;
        p.itemField = d_.body.itemField;
        p.quantityFields = d_.body.quantityFields;
        p.amountFields = d_.body.amountFields;
        p.numericFields = d_.body.numericFields;
    });
    if (!Dialog) {
        Dialog = new InOutDialog(d_, this);
        Dialog->SetUserParam(UserParam1, UserParam2, UserParam3, UserParam4, UserParam5, UserParam6);
        Dialog->InitForm();
    }
    Act_Locate->trigger();
}

void InOutReport::load()
{
    tabAtEnd_ = false;
    GetData(); // under the busy flag, cleared however the load ends
    if (!AdoQry_Main->active())
        return;
    const std::vector<const char *> calc =
        d_.code == 253 ? std::vector<const char *>{"bdj", "idj", "odj", "edj"}
                       : d_.lineMode ? std::vector<const char *>{"indj", "oudj", "jcdj"} : std::vector<const char *>{};
    bool added = false;
    for (const char *name : calc)
        if (!AdoQry_Main->findField(QString::fromLatin1(name))) {
            AdoQry_Main->addCalcField(QString::fromLatin1(name), tovix::data::FieldType::Float);
            added = true;
        }
    if (added) {
        AdoQry_Main->refreshCalcFields();
        DBGridEh->columnsChanged();
    }
    if (d_.reenablesSort && !AdoQry_Main->isEmpty())
        Act_Order->setEnabled(true);
}

void InOutReport::chooseMovementColumns(bool hideEmpty)
{
    for (int i = 0; i < DBGridEh->columnCount(); ++i) {
        auto *c = DBGridEh->column(i);
        if (movementFields().contains(c->FieldName, Qt::CaseInsensitive))
            c->Visible = movementColumnShown(DBGridEh->footerSum(i), hideEmpty);
    }
    DBGridEh->columnsChanged();
}

void InOutReport::Act_LocateExecute()
{
    if (!Dialog || Dialog->ShowModal() != mrOk)
        return;
    const QString query = withCostFlag(d_, Dialog->QueryText, costVisible());
    changeBodyParams(*this, [&](BodyParams &p) { p.headQuery = query; });
    Lab_Condition->setText(Dialog->ConditionText);
    load();
    if (d_.showAllDate && AdoQry_Main->active())
        chooseMovementColumns(Dialog->HideEmptyColumns);
}

void InOutReport::Act_RefreshExecute()
{
    if (bodyParamsOf(*this).headQuery.isEmpty()) {
        DISPINFO(kNoInOutQueryText, MsgNotice);
        return;
    }
    load();
}

// ------------------------------------------------------------------ detail

TCK255_1::TCK255_1(QWidget *owner) : TFrm_Base_Detail(owner), rows_(std::make_unique<ClientDataSet>())
{
    setCaption(QStringLiteral("进销存明细表"));
    Rows = rows_.get();
    btn_ok->setText(QStringLiteral("刷新"));
    wl_name = new QLabel(ClientPanel);
    wl_name->setObjectName("wl_name");
    ClientLayout->addWidget(wl_name);
    auto *dates = new QWidget(ClientPanel);
    auto *row = new QHBoxLayout(dates);
    row->setContentsMargins(0, 0, 0, 0);
    BDATE = new tovix::widgets::DateEdit(dates);
    BDATE->setObjectName("BDATE");
    EDATE = new tovix::widgets::DateEdit(dates);
    EDATE->setObjectName("EDATE");
    titDATE = new QLabel(dates);
    titDATE->setObjectName("titDATE");
    btn_dateset = new DatePresetButton(dates);
    btn_dateset->setObjectName("btn_dateset");
    btn_dateset->setDateEdits(BDATE, EDATE);
    row->addWidget(new QLabel(QStringLiteral("帐目日期:"), dates));
    row->addWidget(BDATE);
    row->addWidget(new QLabel(QStringLiteral("至："), dates));
    row->addWidget(EDATE);
    row->addWidget(titDATE);
    row->addWidget(btn_dateset);
    row->addStretch(1);
    ClientLayout->addWidget(dates);
    DBGridEh = new TDBGridEh(ClientPanel);
    DBGridEh->setObjectName("DBGridEh");
    DBGridEh->setReadOnly(true);
    DBGridEh->setRowSelect(true);
    setColumns(*DBGridEh, {{.field = "CK_ID", .title = "仓库代号", .visible = false},
                           {.field = "CK_NAME", .title = "仓库", .width = 80},
                           {.field = "wl_id", .title = "商品编码", .width = 100, .hideDuplicates = true},
                           {.field = "dw_name", .title = "单位", .width = 50, .hideDuplicates = true},
                           {.field = "BDATE", .title = "日期", .format = "MM-dd", .width = 50},
                           {.field = "TYPE_NAME", .title = "单据类型", .width = 80},
                           {.field = "NOID", .title = "单号", .width = 100},
                           {.field = "in1", .title = "进", .format = "0.##", .width = 60, .zeroEmpty = true,
                            .footerSum = true},
                           {.field = "ou1", .title = "出", .format = "0.##", .width = 60, .zeroEmpty = true,
                            .footerSum = true},
                           {.field = "jc", .title = "存", .format = "0.##", .width = 60, .zeroEmpty = true},
                           {.field = "wl_gg", .title = "现库存", .width = 70}});
    DBGridEh->findColumn(QStringLiteral("wl_gg"))->Alignment = Qt::AlignRight | Qt::AlignVCenter;
    // The opening, the period's total and the closing are no movements.
    DBGridEh->setTotalRows([](const ClientDataSet &d, int row) {
        const auto *kind = d.findField(QStringLiteral("mytype"));
        return kind && d.valueAt(row, kind->index()).toInt() != 1;
    });
    DBGridEh->setDataSet(Rows);
    ClientLayout->addWidget(DBGridEh, 1);
    auto *hint = new QLabel(
        QStringLiteral("操作提示：日期变更后请【刷新】一次，请尽量缩小日期范围以减少数据库服务器的运算。"), ClientPanel);
    ClientLayout->addWidget(hint);
    connect(BDATE, &QLineEdit::textChanged, this, [this] { datecan(); });
    connect(EDATE, &QLineEdit::textChanged, this, [this] { datecan(); });
    const QDate today = tovix::today();
    EDATE->setValue(today);
    BDATE->setValue(today.addDays(-30));
    datecan();
    resize(760, 480);
}

TCK255_1::~TCK255_1()
{
    DBGridEh->setDataSet(nullptr);
}

void TCK255_1::Initck(const QString &from, const QString &to) { kept_ = {from, to}; }

void TCK255_1::datecan() { titDATE->setText(dayCountText(BDATE->value(), EDATE->value())); }

void TCK255_1::InitCard(const QString &mode, ClientDataSet *listData)
{
    EntryMode = mode;
    ListData = listData;
    InitForm(mode, listData);
    btn_ok->setEnabled(true);
}

void TCK255_1::InitForm(const QString &, ClientDataSet *source)
{
    source_ = source;
    if (!source || !source->active() || source->isEmpty())
        return;
    const QString name = source->fieldByName(QStringLiteral("wl_name"))->asString();
    const QString spec = source->fieldByName(QStringLiteral("wl_gg"))->asString();
    wl_name->setText(spec.isEmpty() ? name : name + QStringLiteral(" / ") + spec);
    CheckDate(BDATE);
    CheckDate(EDATE);
    if (BDATE->value() > EDATE->value()) {
        DISPINFO(QStringLiteral("<开始日期> 不能大于 <结束日期>!"), MsgNotice);
        BDATE->setFocus(Qt::OtherFocusReason);
        return;
    }
    const auto *ck = source->findField(QStringLiteral("ck_id"));
    const WarehouseRange range = detailWarehouses(UserParam1, ck ? ck->asString() : QString(), kept_);
    const QString sql = itemDetailQuery(BDATE->value(), EDATE->value(), range,
                                        source->fieldByName(QStringLiteral("WL_ID"))->asString(),
                                        U_glo().G_CHKCK, U_glo().G_UserId);
    const QString stock = stockFromKc(UserParam1)
                              ? source->fieldByName(QStringLiteral("kc"))->asString()
                              : source->field(source->fieldCount() - 1)->asString();
    if (!opensql(*Rows, sql))
        return;
    for (Rows->first(); !Rows->eof(); Rows->next()) {
        Rows->edit();
        Rows->fieldByName(QStringLiteral("wl_gg"))
            ->setAsString(Rows->fieldByName(QStringLiteral("mytype"))->asInteger() == 100 ? stock : QString());
        Rows->post();
    }
    Rows->first();
    DBGridEh->columnsChanged();
}

void TCK255_1::btn_okClick() { InitForm(EntryMode, source_); }

void registerItemDetail()
{
    setItemDetailOpener([](QWidget *owner, const std::array<QString, 6> &p, ClientDataSet &rows) {
        const std::unique_ptr<TCK255_1> detail(new TCK255_1(owner));
        detail->SetUserParam(p[0], p[1], p[2], p[3], p[4], p[5]);
        detail->InitForm(QStringLiteral("ReadOnly"), &rows);
        detail->ShowModal();
    });
}

} // namespace tovix::stock
