#include "modules/base/common/item_dialogs.h"

#include "modules/base/common/item_card_logic.h"
#include "platform/basekit/forms/grid_columns.h"
#include "platform/basekit/messages.h"
#include "platform/core/silent_abort.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tovix::base {

using namespace tovix::basekit;
using tovix::data::ClientDataSet;
using tovix::data::FieldType;

namespace {

// Sends a dialog's batch under module 101: a failure is shown and stops.
bool saveBatch(TFrm_Base_Common &form, const QString &key, const QString &sql)
{
    return form.runSave({[&] { form.ExecSql(key, kModeEdit, sql); }});
}

} // namespace

// ---------------------------------------------------------------- barcodes

TB001_TM::TB001_TM(QWidget *owner) : TFrm_Base_Dialog(owner)
{
    setCaption(QStringLiteral("一品多码设定"));
    UserParam1 = QStringLiteral("101");
    Memo1 = new QPlainTextEdit(ClientPanel);
    Memo1->setObjectName("Memo1");
    Memo1->setTabChangesFocus(true);
    ClientLayout->addWidget(Memo1, 1);
    auto *row = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("系统提示：换行请按 【CTRL+回车】，本模块点击【确定】后即保存。"), ClientPanel);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);
    btn_clear = new QPushButton(QStringLiteral("清空"), ClientPanel);
    btn_clear->setObjectName("btn_clear");
    btn_clear->setAutoDefault(false);
    row->addWidget(Label1, 1);
    row->addWidget(btn_clear);
    ClientLayout->addLayout(row);
    connect(btn_clear, &QPushButton::clicked, Memo1, &QPlainTextEdit::clear);
    resize(320, 360);
}

void TB001_TM::init(const QString &adw)
{
    adw_ = adw;
    Memo1->clear();
    tovix::ResultSet rs;
    opensql(rs, extraBarcodesSql(adw));
    const int tm = rs.columnIndex(QStringLiteral("tm"));
    QStringList lines;
    for (const auto &r : rs.rows)
        if (tm >= 0)
            lines << r[size_t(tm)].toString();
    Memo1->setPlainText(lines.join(u'\n'));
}

void TB001_TM::btn_okClick()
{
    TFrm_Base_Dialog::btn_okClick();
    const auto sql = extraBarcodesSaveSql(adw_, Memo1->toPlainText().split(u'\n'));
    if (!sql) {
        DISPINFO(QStringLiteral("条码长度不可超过30位!"), MsgNotice);
        Memo1->setFocus(Qt::OtherFocusReason);
        throw tovix::SilentAbort();
    }
    if (saveBatch(*this, adw_, *sql))
        setModalResult(mrOk);
}

// ---------------------------------------------------------------- prices

TB001_SJ::TB001_SJ(QWidget *owner) : TFrm_Base_Dialog(owner)
{
    setCaption(QStringLiteral("区域售价设定"));
    UserParam1 = QStringLiteral("101");
    ds_ = std::make_unique<ClientDataSet>("DataSet");
    DataSet = ds_.get();
    DataSet->addField("CK_ID", FieldType::String, 4);
    DataSet->addField("CK_NAME", FieldType::String, 40);
    DataSet->addField("SJ", FieldType::Float);
    DataSet->addField("VIPSJ", FieldType::Float);
    DataSet->createDataSet();
    DBGridEh1 = new tovix::widgets::TDBGridEh(ClientPanel);
    DBGridEh1->setObjectName("DBGridEh1");
    DBGridEh1->setDataSet(DataSet);
    setColumns(*DBGridEh1, {{.field = "CK_ID", .title = "库号", .width = 60, .readOnly = true},
                            {.field = "CK_NAME", .title = "仓库名称", .width = 140, .readOnly = true},
                            {.field = "SJ", .title = "零售价", .width = 70},
                            {.field = "VIPSJ", .title = "会员价", .width = 70}});
    // The first two columns are not entered: the cursor goes on to the prices.
    DBGridEh1->OnColEnter = [](tovix::widgets::TDBGridEh &g) {
        if (g.SelectedIndex() < 2)
            g.setSelectedIndex(2);
    };
    ClientLayout->addWidget(DBGridEh1, 1);
    Label1 = new QLabel(QStringLiteral("系统提示：价格为0或空白将不被保存。本模块确定后即保存。"), ClientPanel);
    Label1->setObjectName("Label1");
    ClientLayout->addWidget(Label1);
    resize(400, 320);
}

TB001_SJ::~TB001_SJ()
{
    DBGridEh1->setDataSet(nullptr);
}

void TB001_SJ::init(const QString &adw)
{
    adw_ = adw;
    tovix::ResultSet rs;
    opensql(rs, warehousePricesSql(adw));
    DataSet->loadFromResultSet(rs);
    DataSet->first();
    DBGridEh1->setSelectedIndex(2);
}

void TB001_SJ::btn_okClick()
{
    TFrm_Base_Dialog::btn_okClick();
    DataSet->checkBrowseMode();
    std::vector<WarehousePrice> prices;
    const auto *ck = DataSet->fieldByName("CK_ID");
    const auto *sj = DataSet->fieldByName("SJ");
    const auto *vipsj = DataSet->fieldByName("VIPSJ");
    for (int row = 0; row < DataSet->recordCount(); ++row)
        prices.push_back({DataSet->valueAt(row, ck->index()).toString(), DataSet->valueAt(row, sj->index()),
                          DataSet->valueAt(row, vipsj->index())});
    if (saveBatch(*this, adw_, warehousePricesSaveSql(adw_, prices)))
        setModalResult(mrOk);
}

// ---------------------------------------------------------------- history

TB001_2::TB001_2(QWidget *owner) : TFrm_Base_Dialog(owner)
{
    setCaption(QStringLiteral("商品资料更改记录"));
    UserParam1 = QStringLiteral("101");
    DBGridEh1 = new tovix::widgets::TDBGridEh(ClientPanel);
    DBGridEh1->setObjectName("DBGridEh1");
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setDataSet(AdoQry_Tmp);
    setColumns(*DBGridEh1, {{.field = "BDATE", .title = "更改日期", .width = 130, .hideDuplicates = true},
                            {.field = "WL_ID", .title = "商品编号", .width = 90, .hideDuplicates = true},
                            {.field = "WL_NAME", .title = "商品名称", .width = 150, .hideDuplicates = true},
                            {.field = "WL_GG", .title = "规格", .width = 80, .hideDuplicates = true},
                            {.field = "WL_YS", .title = "有效", .width = 40, .hideDuplicates = true},
                            {.field = "EDATE", .title = "修改日期", .width = 130, .hideDuplicates = true},
                            {.field = "CD", .title = "产地", .width = 80, .hideDuplicates = true},
                            {.field = "NOTE", .title = "备注", .width = 120, .hideDuplicates = true}});
    ClientLayout->addWidget(DBGridEh1, 1);
    btn_ok->hide();
    resize(760, 360);
}

void TB001_2::init(const QString &number)
{
    opensql(*AdoQry_Tmp, itemHistorySql(number));
    AdoQry_Tmp->first();
}

} // namespace tovix::base
