#include "modules/pos/promotions/promotion_choosers.h"

#include "modules/pos/promotions/promotion_form_parts.h"
#include "platform/basekit/data/dataset_calls.h"
#include "platform/basekit/forms/body_params.h"
#include "platform/basekit/forms/data_access.h"
#include "platform/basekit/forms/grid_columns.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/core/clock.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/support/delphi_color.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovix::pos {

using namespace tovix::basekit;
using tovix::data::ClientDataSet;
using tovix::widgets::TDBGridEh;

namespace {

std::optional<double> promoNumberOf(const tovix::data::Field *f)
{
    if (!f || f->isNull())
        return std::nullopt;
    return f->asFloat();
}

QDateTime promoDateTimeOf(const tovix::data::Field *f)
{
    return f && !f->isNull() ? f->asDateTime() : QDateTime();
}

// The choosers' cell colours, every column but the first.
void paintPromoChooserCell(TDBGridEh &grid, const tovix::widgets::GridCell &cell, tovix::widgets::CellParams &p)
{
    if (!cell.column || grid.column(0) == cell.column)
        return;
    const bool focused = grid.view()->hasFocus() || grid.hasFocus();
    const ChooserCellColours c = chooserCellColours(cell.row == grid.row(), focused);
    p.background = tovix::widgets::delphiColor(c.background);
    p.fontColor = tovix::widgets::delphiColor(c.font);
}

} // namespace

// ---------------------------------------------------------------- item chooser

TV704_2::TV704_2(QWidget *owner)
    : TFrm_Base_Dialog(owner), CDS1(std::make_unique<ClientDataSet>("CDS1")),
      CDS2(std::make_unique<ClientDataSet>("CDS2"))
{
    setCaption(QStringLiteral("促销商品选择"));
    Label3 = new QLabel(ClientPanel);
    Label3->setObjectName("Label3");
    ClientLayout->addWidget(Label3);
    auto *top = new QWidget(ClientPanel);
    auto *topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->addWidget(new QLabel(QStringLiteral("默认时段"), top));
    bdate = promoDateEditor(top, "bdate", kPromoTimeFormat);
    edate = promoDateEditor(top, "edate", kPromoTimeFormat);
    topRow->addWidget(bdate);
    topRow->addWidget(new QLabel(QStringLiteral("至"), top));
    topRow->addWidget(edate);
    topRow->addStretch(1);
    ClientLayout->addWidget(top);
    const QDateTime midnight(tovix::today(), QTime(0, 0));
    bdate->setDateTime(midnight);
    edate->setDateTime(midnight);

    GRID2 = new TDBGridEh(ClientPanel);
    GRID2->setObjectName("GRID2");
    GRID2->setDataSet(CDS2.get());
    setColumns(*GRID2, {{.field = "CLASS_NAME", .title = "类别", .width = 70, .readOnly = true},
                        {.field = "WL_ID", .title = "商品编码", .width = 80, .readOnly = true},
                        {.field = "DW_NAME", .title = "单位", .width = 40, .readOnly = true},
                        {.field = "TM", .title = "条码", .width = 100, .readOnly = true},
                        {.field = "WL_NAME", .title = "商品名称", .width = 120, .readOnly = true},
                        {.field = "SJ", .title = "原价|零售价", .width = 60, .readOnly = true},
                        {.field = "VIPSJ", .title = "原价|会员价", .width = 60, .readOnly = true},
                        {.field = "SJT", .title = "促销|零售", .width = 60},
                        {.field = "VIPSJT", .title = "促销|会员", .width = 60, .fontColour = 0x0000FF},
                        {.field = "BDATE", .title = "开始时间", .width = 130},
                        {.field = "eDATE", .title = "结束时间", .width = 130}});
    ClientLayout->addWidget(GRID2, 1);
    auto *menu = new QMenu(GRID2);
    N1 = menu->addAction(QStringLiteral("删除"));
    N1->setObjectName("N1");
    connect(N1, &QAction::triggered, this, [this] { runFormAction([this] { N1Click(); }); });
    GRID2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(GRID2, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &at) { menu->popup(GRID2->mapToGlobal(at)); });
    GRID2->OnColEnter = [this](TDBGridEh &) { GRID2ColEnter(); };
    GRID2->OnDrawColumnCell = paintPromoChooserCell;

    GRID1 = new TDBGridEh(ClientPanel);
    GRID1->setObjectName("GRID1");
    GRID1->setDataSet(CDS1.get());
    GRID1->setReadOnly(true);
    setColumns(*GRID1, {{.field = "CLASS_NAME", .title = "类别", .width = 70},
                        {.field = "WL_ID", .title = "商品编码", .width = 80},
                        {.field = "DW_NAME", .title = "单位", .width = 40},
                        {.field = "TM", .title = "条码", .width = 100},
                        {.field = "WL_NAME", .title = "商品名称", .width = 120},
                        {.field = "SJ", .title = "零售价", .width = 60},
                        {.field = "VIPSJ", .title = "会员价", .width = 60}});
    GRID1->OnDblClick = [this](TDBGridEh &) { runFormAction([this] { GRID1DblClick(); }); };
    GRID1->OnDrawColumnCell = paintPromoChooserCell;
    ClientLayout->addWidget(GRID1, 1);

    auto *bottom = new QWidget(ClientPanel);
    auto *bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(0, 0, 0, 0);
    bottomRow->addWidget(new QLabel(QStringLiteral("商品编码 / 条码"), bottom));
    Edit1 = new QLineEdit(bottom);
    Edit1->setObjectName("Edit1");
    bottomRow->addWidget(Edit1, 1);
    ClientLayout->addWidget(bottom);
    connect(Edit1, &QLineEdit::textChanged, this, [this] { runFormAction([this] { Edit1Change(); }); });

    CDS2->setOnDataChange([this](ClientDataSet &, tovix::data::Field *) {
        if (writable_)
            btn_ok->setEnabled(true);
    });
    resize(900, 560);
}

TV704_2::~TV704_2()
{
    GRID1->setDataSet(nullptr);
    GRID2->setDataSet(nullptr);
}

void TV704_2::InitForm(int slot, int mode, bool writable, const QString &warehouse)
{
    Q_UNUSED(mode);
    slot_ = slot;
    writable_ = false; // nothing counts as a change while loading
    warehouse_ = warehouse;
    GRID2->setReadOnly(!writable);
    N1->setEnabled(writable);
    Label3->setText(slot == 1 ? QStringLiteral(" 促销特价 设定 ") : QStringLiteral(" 促销折扣设定 折扣格式:0.99"));
    Edit1Change();
    opensql(*CDS2, chosenItemsSql(warehouse, slot));
    CDS2->setIndexFieldNames(QStringLiteral("CLASS_ID;WL_ID"));
    CDS2->first();
    writable_ = writable;
    btn_ok->setEnabled(false);
}

void TV704_2::Edit1Change()
{
    opensql(*CDS1, itemSearchSql(warehouse_, Edit1->text()));
    CDS1->setIndexFieldNames(QStringLiteral("CLASS_ID;WL_ID"));
    CDS1->first();
}

void TV704_2::GRID1DblClick()
{
    if (!CDS1->active() || CDS1->isEmpty() || GRID2->ReadOnly() || !CDS2->active())
        return;
    CDS2->append();
    for (const char *name : {"ADW", "WL_ID", "TM", "WL_NAME", "DW_NAME", "CLASS_ID", "CLASS_NAME", "SJ", "VIPSJ"})
        CDS2->fieldByName(QString::fromLatin1(name))->setValue(CDS1->fieldByName(QString::fromLatin1(name))->value());
    CDS2->fieldByName(QStringLiteral("BDATE"))->setAsDateTime(bdate->dateTime());
    CDS2->fieldByName(QStringLiteral("EDATE"))->setAsDateTime(edate->dateTime());
    CDS2->post();
    CDS1->deleteRecord();
    if (writable_)
        btn_ok->setEnabled(true);
}

void TV704_2::N1Click()
{
    if (!writable_ || !CDS2->active() || CDS2->isEmpty())
        return;
    CDS2->deleteRecord();
    btn_ok->setEnabled(true);
}

void TV704_2::GRID2ColEnter()
{
    const int sjt = 7; // the first column typed in
    if (GRID2->SelectedIndex() < sjt)
        GRID2->setSelectedIndex(sjt);
}

void TV704_2::btn_okClick()
{
    TFrm_Base_Dialog::btn_okClick();
    if (!writable_)
        return;
    CDS2->checkBrowseMode();
    checkDatamore(*CDS2, QStringLiteral("WL_ID"));
    std::vector<ChosenItem> rows;
    for (int r = 1; r <= CDS2->recordCount(); ++r) {
        CDS2->setRecNo(r);
        rows.push_back({.adw = int(CDS2->fieldByName(QStringLiteral("ADW"))->asInteger()),
                        .wlId = CDS2->fieldByName(QStringLiteral("WL_ID"))->asString(),
                        .sjt = promoNumberOf(CDS2->findField(QStringLiteral("SJT"))),
                        .vipsjt = promoNumberOf(CDS2->findField(QStringLiteral("VIPSJT"))),
                        .bdate = promoDateTimeOf(CDS2->findField(QStringLiteral("BDATE"))),
                        .edate = promoDateTimeOf(CDS2->findField(QStringLiteral("EDATE")))});
    }
    if (const auto bad = firstItemWithoutPrice(rows)) {
        CDS2->setRecNo(*bad + 1);
        DISPINFO(itemPriceRefusal(rows[size_t(*bad)].wlId), MsgNotice);
        return;
    }
    if (!sendPromotionBatch(itemSaveSql(warehouse_, slot_, rows)))
        return;
    setModalResult(mrOk);
}

// ---------------------------------------------------------------- category chooser

TV704_3::TV704_3(QWidget *owner)
    : TFrm_Base_Dialog(owner), CDS1(std::make_unique<ClientDataSet>("CDS1")),
      CDS2(std::make_unique<ClientDataSet>("CDS2"))
{
    setCaption(QStringLiteral("类别促销设定"));
    auto *body = new QWidget(ClientPanel);
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    GRID1 = new TDBGridEh(body);
    GRID1->setObjectName("GRID1");
    GRID1->setDataSet(CDS1.get());
    GRID1->setReadOnly(true);
    setColumns(*GRID1, {{.field = "CLASS_ID", .title = "代号", .width = 50},
                        {.field = "CLASS_NAME", .title = "类别", .width = 100},
                        {.field = "SJT", .visible = false},
                        {.field = "VIPSJT", .visible = false}});
    GRID1->OnDblClick = [this](TDBGridEh &) { runFormAction([this] { btn_Click(1); }); };
    GRID1->OnDrawColumnCell = paintPromoChooserCell;
    row->addWidget(GRID1, 1);

    auto *middle = new QWidget(body);
    auto *col = new QVBoxLayout(middle);
    col->addWidget(new QLabel(QStringLiteral("默认促销折扣"), middle));
    col->addWidget(new QLabel(QStringLiteral("零售   会员"), middle));
    auto *defaults = new QHBoxLayout;
    LS = new QLineEdit(middle);
    LS->setObjectName("LS");
    VIP = new QLineEdit(middle);
    VIP->setObjectName("VIP");
    VIP->setStyleSheet(QStringLiteral("color: red;"));
    for (QLineEdit *e : {LS, VIP}) {
        auto *v = new QDoubleValidator(0, 1, 2, e);
        v->setNotation(QDoubleValidator::StandardNotation);
        v->setLocale(QLocale::c());
        e->setValidator(v);
        defaults->addWidget(e);
    }
    col->addLayout(defaults);
    auto button = [&](QPushButton *&b, const char *name, const QString &text, int tag) {
        b = new QPushButton(text, middle);
        b->setObjectName(QString::fromLatin1(name));
        col->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, tag] { runFormAction([this, tag] { btn_Click(tag); }); });
    };
    button(Btn_Select, "Btn_Select", QStringLiteral("增加  > "), 1);
    button(Button1, "Button1", QStringLiteral("删除  <"), 2);
    button(Button4, "Button4", QStringLiteral("全部 >>"), 5);
    button(Button5, "Button5", QStringLiteral("全部 <<"), 6);
    col->addStretch(1);
    row->addWidget(middle);

    GRID2 = new TDBGridEh(body);
    GRID2->setObjectName("GRID2");
    GRID2->setDataSet(CDS2.get());
    setColumns(*GRID2, {{.field = "CLASS_ID", .title = "代号", .width = 50, .readOnly = true},
                        {.field = "CLASS_NAME", .title = "类别", .width = 100, .readOnly = true},
                        {.field = "SJT", .title = "促销折扣|零售", .width = 70},
                        {.field = "VIPSJT", .title = "促销折扣|会员", .width = 70, .fontColour = 0x0000FF}});
    GRID2->OnDblClick = [this](TDBGridEh &) { runFormAction([this] { btn_Click(2); }); };
    GRID2->OnColEnter = [this](TDBGridEh &) { GRID2ColEnter(); };
    GRID2->OnDrawColumnCell = paintPromoChooserCell;
    row->addWidget(GRID2, 1);
    ClientLayout->addWidget(body, 1);
    ClientLayout->addWidget(new QLabel(
        QStringLiteral("只列出本仓库的款号，如果款号已参与其他方案将不能参加本方案(即列表中不显示)"), ClientPanel));
    ClientLayout->addWidget(
        new QLabel(QStringLiteral("系统提示：如不填写会员折扣，会员折扣默认为零售折扣。折扣格式:0.99"), ClientPanel));

    CDS2->setOnDataChange([this](ClientDataSet &, tovix::data::Field *) {
        if (writable_)
            btn_ok->setEnabled(true);
    });
    resize(640, 460);
}

TV704_3::~TV704_3()
{
    GRID1->setDataSet(nullptr);
    GRID2->setDataSet(nullptr);
}

void TV704_3::InitForm(bool writable, const QString &warehouse)
{
    writable_ = false;
    warehouse_ = warehouse;
    GRID2->setReadOnly(!writable);
    for (QPushButton *b : {Btn_Select, Button1, Button4, Button5})
        b->setEnabled(writable);
    opensql(*CDS1, categoriesSql(warehouse));
    CDS2->close();
    CDS2->clearFields();
    CDS2->addField(QStringLiteral("CLASS_ID"), tovix::data::FieldType::String, 4);
    CDS2->addField(QStringLiteral("CLASS_NAME"), tovix::data::FieldType::String, 40);
    CDS2->addField(QStringLiteral("SJT"), tovix::data::FieldType::Float);
    CDS2->addField(QStringLiteral("VIPSJT"), tovix::data::FieldType::Float);
    CDS2->createDataSet();
    for (int r = CDS1->recordCount(); r >= 1; --r) {
        CDS1->setRecNo(r);
        if (!CDS1->fieldByName(QStringLiteral("SJT"))->isNull())
            moveCurrent(*CDS1, *CDS2, false);
    }
    CDS2->setIndexFieldNames(QStringLiteral("CLASS_ID"));
    CDS1->setIndexFieldNames(QStringLiteral("CLASS_ID"));
    CDS2->first();
    CDS1->first();
    writable_ = writable;
    btn_ok->setEnabled(false);
}

void TV704_3::moveCurrent(ClientDataSet &from, ClientDataSet &to, bool defaults)
{
    to.append();
    for (const char *name : {"CLASS_ID", "CLASS_NAME"})
        to.fieldByName(QString::fromLatin1(name))->setValue(from.fieldByName(QString::fromLatin1(name))->value());
    auto number = [](const QString &text) {
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        return ok ? QVariant(v) : QVariant();
    };
    for (const char *name : {"SJT", "VIPSJT"}) {
        QVariant v = from.fieldByName(QString::fromLatin1(name))->value();
        if (defaults)
            v = number(QLatin1String(name) == QLatin1String("SJT") ? LS->text() : VIP->text());
        to.fieldByName(QString::fromLatin1(name))->setValue(v);
    }
    to.post();
    from.deleteRecord();
}

void TV704_3::btn_Click(int tag)
{
    if (writable_)
        btn_ok->setEnabled(true);
    if (!writable_)
        return;
    CDS2->checkBrowseMode();
    switch (tag) {
    case 1:
        if (!CDS1->isEmpty())
            moveCurrent(*CDS1, *CDS2, true);
        break;
    case 2:
        if (!CDS2->isEmpty())
            moveCurrent(*CDS2, *CDS1, false);
        break;
    case 5:
        while (!CDS1->isEmpty()) {
            CDS1->first();
            moveCurrent(*CDS1, *CDS2, false);
        }
        break;
    case 6:
        while (!CDS2->isEmpty()) {
            CDS2->first();
            moveCurrent(*CDS2, *CDS1, false);
        }
        break;
    default:
        break;
    }
}

void TV704_3::GRID2ColEnter()
{
    const int sjt = 2;
    if (GRID2->SelectedIndex() < sjt)
        GRID2->setSelectedIndex(sjt);
}

void TV704_3::btn_okClick()
{
    TFrm_Base_Dialog::btn_okClick();
    if (!writable_)
        return;
    CDS2->checkBrowseMode();
    std::vector<CategoryDiscount> rows;
    for (int r = 1; r <= CDS2->recordCount(); ++r) {
        CDS2->setRecNo(r);
        rows.push_back({.classId = CDS2->fieldByName(QStringLiteral("CLASS_ID"))->asString(),
                        .sjt = promoNumberOf(CDS2->findField(QStringLiteral("SJT"))),
                        .vipsjt = promoNumberOf(CDS2->findField(QStringLiteral("VIPSJT")))});
    }
    if (const auto bad = firstBadDiscount(rows)) {
        CDS2->setRecNo(*bad + 1);
        DISPINFO(kDiscountRefusal, MsgNotice);
        return;
    }
    if (!sendPromotionBatch(categorySaveSql(warehouse_, rows)))
        return;
    setModalResult(mrOk);
}

} // namespace tovix::pos
