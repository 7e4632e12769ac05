#include "modules/pos/close/close_forms.h"

#include "platform/basekit/forms/data_access.h"
#include "platform/basekit/forms/grid_columns.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/core/clock.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/support/delphi_color.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovix::pos {

using namespace tovix::basekit;
using tovix::data::FieldType;

namespace {

QLabel *closeLabel(const char *name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

// ------------------------------------------------------------------ TV717

TV717::TV717(QWidget *owner) : TFrm_Base_Dialog(owner), cdsM_(std::make_unique<tovix::data::ClientDataSet>("CDS_M"))
{
    setCaption(QStringLiteral("POS销售日结"));
    CDS_M = cdsM_.get();
    CDS_M->addField(QStringLiteral("T"), FieldType::Boolean);
    CDS_M->addField(QStringLiteral("ZD_ID"), FieldType::String);
    CDS_M->addField(QStringLiteral("ZD_NAME"), FieldType::String);
    CDS_M->addField(QStringLiteral("no_count"), FieldType::Integer);
    CDS_M->addField(QStringLiteral("MINNOID"), FieldType::String);
    CDS_M->addField(QStringLiteral("MAXNOID"), FieldType::String);
    CDS_M->createDataSet();

    auto *dateRow = new QHBoxLayout;
    Label1 = closeLabel("Label1", QStringLiteral("将生成日结单据的日期为："), ClientPanel);
    BDATE = closeLabel("BDATE", QString(), ClientPanel);
    QFont bold = BDATE->font();
    bold.setBold(true);
    BDATE->setFont(bold);
    dateRow->addWidget(Label1);
    dateRow->addWidget(BDATE);
    dateRow->addStretch();
    ClientLayout->addLayout(dateRow);
    const char *notes[] = {
        "1、日结将根据POS销售单，按每一个(仓库/店面)汇总生成一张日结单据，并冲减库存。",
        "2、每天可进行多次日结。系统建议每天进行一次日结，及时冲减库存。",
        "3、对于网络版用户，如已使用脱机销售功能，请及时上传离线销售数据后再进行日结。",
        "4、日结对【仓库权限】进行约束，您只能对你拥有权限的仓库进行日结。",
        "5、您也可以对部分终端单据进行日结，去除勾选表格中【选定】，则不对该终端进行日结。",
    };
    int n = 3;
    for (const char *note : notes) {
        const QByteArray name = "Label" + QByteArray::number(n++);
        ClientLayout->addWidget(closeLabel(name.constData(), QString::fromUtf8(note), ClientPanel));
    }
    auto *titleRow = new QHBoxLayout;
    Label2 = closeLabel("Label2", QStringLiteral("终端机未日结单据信息："), ClientPanel);
    bsSkinButton1 = new QPushButton(QStringLiteral("刷新"), ClientPanel);
    bsSkinButton1->setObjectName("bsSkinButton1");
    bsSkinButton1->setAutoDefault(false);
    titleRow->addWidget(Label2);
    titleRow->addStretch();
    titleRow->addWidget(bsSkinButton1);
    ClientLayout->addLayout(titleRow);

    DBGridEh1 = new tovix::widgets::TDBGridEh(ClientPanel);
    DBGridEh1->setObjectName("DBGridEh1");
    DBGridEh1->setShowSerialNo(true);
    QFont gridFont = DBGridEh1->font();
    gridFont.setPixelSize(16);
    DBGridEh1->setGridFont(gridFont);
    DBGridEh1->setDataSet(CDS_M);
    setColumns(*DBGridEh1, {{.field = "T", .title = "选定", .checkboxes = true, .width = 50},
                            {.field = "ZD_ID", .title = "终端代号", .width = 80, .readOnly = true},
                            {.field = "ZD_NAME", .title = "终端名称", .width = 140, .readOnly = true},
                            {.field = "no_count", .title = "终端POS待结单数", .width = 130, .readOnly = true,
                             .footerSum = true},
                            {.field = "MINNOID", .title = "开始单号", .width = 130, .readOnly = true},
                            {.field = "MAXNOID", .title = "结束单号", .width = 130, .readOnly = true}});
    ClientLayout->addWidget(DBGridEh1, 1);
    // The keys start in the terminal list, before "刷新".
    setTabOrder(DBGridEh1->view(), bsSkinButton1);

    btn_ok->setText(QStringLiteral("日结(F2)"));
    connect(bsSkinButton1, &QPushButton::clicked, this, [this] { runFormAction([this] { bsSkinButton1Click(); }); });
    resize(760, 520);
}

TV717::~TV717() { DBGridEh1->setDataSet(nullptr); }

void TV717::InitForm(const Trecord &r)
{
    TFrm_Base_Dialog::InitForm(r);
    BDATE->setText(tovix::today().toString(QStringLiteral("yyyy-MM-dd")));
    bsSkinButton1Click();
    // Closing needs the module's modify right; without it the list is only shown.
    btn_ok->setEnabled(r.qsrecord.allowModify());
}

void TV717::bsSkinButton1Click()
{
    const auto &g = U_glo();
    opensql(*CDS_M, closeTerminalListSql(g.G_CHKCK, g.G_UserId));
    CDS_M->first();
}

std::vector<CloseTerminal> TV717::terminals() const
{
    std::vector<CloseTerminal> out;
    if (!CDS_M->active())
        return out;
    if (CDS_M->state() == tovix::data::DataSetState::Edit || CDS_M->state() == tovix::data::DataSetState::Insert)
        CDS_M->post();
    const int at = CDS_M->recNo();
    for (CDS_M->first(); !CDS_M->eof(); CDS_M->next())
        out.push_back({.ticked = CDS_M->fieldByName(QStringLiteral("T"))->asBoolean(),
                       .zdId = CDS_M->fieldByName(QStringLiteral("ZD_ID"))->asString(),
                       .count = int(CDS_M->fieldByName(QStringLiteral("no_count"))->asInteger()),
                       .minNoid = CDS_M->fieldByName(QStringLiteral("MINNOID"))->asString(),
                       .maxNoid = CDS_M->fieldByName(QStringLiteral("MAXNOID"))->asString()});
    if (at > 0)
        CDS_M->setRecNo(at);
    return out;
}

void TV717::btn_okClick()
{
    TFrm_Base_Dialog::btn_okClick();
    const auto &g = U_glo();
    DailyClose close(requireDataAccess(), UserParam1, g.G_UserId, g.G_CHKCK);
    const CloseOutcome outcome = close.run(terminals());
    switch (outcome.kind) {
    case CloseOutcome::Done:
        DISPINFO(outcome.text, outcome.messageKind);
        bsSkinButton1Click();
        break;
    case CloseOutcome::Shortage: {
        if (!outcome.shortageLoaded)
            break;
        AdoQry_Tmp->close();
        AdoQry_Tmp->clearFields();
        AdoQry_Tmp->loadFromResultSet(outcome.shortage);
        auto *list = new TV717_1(this);
        list->SetUserParam(UserParam1, UserParam2, UserParam3, UserParam4, UserParam5, UserParam6);
        list->InitForm(*AdoQry_Tmp);
        showModalOnce(list);
        break;
    }
    case CloseOutcome::Nothing:
    case CloseOutcome::Refused:
    case CloseOutcome::Failed:
        DISPINFO(outcome.text, outcome.messageKind);
        break;
    }
}

// ------------------------------------------------------------------ TV717_1

TV717_1::TV717_1(QWidget *owner) : TFrm_Base_Dialog(owner)
{
    setCaption(QStringLiteral("日结库存不足商品列表"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);

    Label1 = closeLabel("Label1", QStringLiteral("日结错误:库存不足,本次日结不成功!"), ClientPanel);
    QFont heading = Label1->font();
    heading.setBold(true);
    heading.setPixelSize(21);
    Label1->setFont(heading);
    QPalette red = Label1->palette();
    red.setColor(QPalette::WindowText, tovix::widgets::delphiColor(tovix::widgets::dc::clRed));
    Label1->setPalette(red);
    ClientLayout->addWidget(Label1);
    Label2 = closeLabel("Label2", QStringLiteral("下表列出日结过程中库存不足以支持本次日结扣数的商品列表"), ClientPanel);
    ClientLayout->addWidget(Label2);

    DBGridEh = new tovix::widgets::TDBGridEh(ClientPanel);
    DBGridEh->setObjectName("DBGridEh");
    DBGridEh->setReadOnly(true);
    DBGridEh->setShowSerialNo(true);
    DBGridEh->setRowSelect(true);
    DBGridEh->setMultiSelect(true);
    DBGridEh->setCopyAllowed(true);
    DBGridEh->setDataSet(AdoQry_Tmp);
    setColumns(*DBGridEh, {{.field = "CK_NAME", .title = "仓库", .width = 80},
                           {.field = "wl_id", .title = "商品编号", .width = 100},
                           {.field = "wl_name", .title = "商品名称", .width = 200},
                           {.field = "wl_gg", .title = "规格", .width = 90},
                           {.field = "dw_name", .title = "主单位", .width = 60},
                           {.field = "SL", .title = "终端销售数量", .width = 100},
                           {.field = "KC", .title = "库存数", .width = 90}});
    ClientLayout->addWidget(DBGridEh, 1);
    btn_ok->hide();
    resize(700, 420);
}

TV717_1::~TV717_1() { DBGridEh->setDataSet(nullptr); }

void TV717_1::InitForm(tovix::data::ClientDataSet &rows)
{
    AdoQry_Tmp->setData(rows.data());
    AdoQry_Tmp->first();
}

} // namespace tovix::pos
