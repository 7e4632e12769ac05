#include "modules/stock/settings/settings_forms.h"

#include "platform/basekit/forms/card_builder.h"
#include "platform/basekit/forms/form_support.h"
#include "platform/basekit/u_glo.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/stored_length.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <vector>

namespace tovix::stock {

using namespace tovix::basekit;

namespace {

template <class W>
W *namedControl(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QSpinBox *settingsSpin(const char *name, int lo, int hi, int value, QWidget *parent)
{
    auto *s = namedControl(new QSpinBox(parent), name);
    s->setRange(lo, hi);
    s->setValue(value);
    s->setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    return s;
}

QLineEdit *settingsEdit(const char *name, int maxBytes, QWidget *parent)
{
    auto *e = namedControl(new QLineEdit(parent), name);
    tovix::widgets::limitStoredLength(e, maxBytes);
    return e;
}

const QString kCompanyTable = QStringLiteral("sys_co");

// An edit of a column of the sys_co row, as long as the column.
QLineEdit *companyEdit(const TFrm_Base_Common &form, const char *name, const char *column, QWidget *parent)
{
    auto *e = namedControl(new QLineEdit(parent), name);
    limitToColumn(form, e, kCompanyTable, QLatin1String(column));
    return e;
}

// The company's columns of the sys_co row (the first tab).
const std::vector<FieldDescription> &companyFields()
{
    static const std::vector<FieldDescription> fields{
        {.column = "co", .object = "t1", .caption = "公司名称"},
        {.column = "fzr", .object = "t2", .caption = "负 责 人"},
        {.column = "tel", .object = "t3", .caption = "电    话", .upperCase = true},
        {.column = "fax", .object = "t4", .caption = "传    真"},
        {.column = "addr", .object = "t5", .caption = "地    址"},
        {.column = "email", .object = "t6", .caption = "电    邮"},
        {.column = "note", .object = "t7", .caption = "备    注"}};
    return fields;
}

// The barcodes that charge and spend a count card (the count cards' tab).
const std::vector<FieldDescription> &countCardFields()
{
    static const std::vector<FieldDescription> fields{
        {.column = "CI", .object = "CI", .caption = "充值定义的条码为："},
        {.column = "CU", .object = "CU", .caption = "计次消费的条码为："}};
    return fields;
}

// Checks one radio of a group, or none.
void setRadio(QRadioButton *r, bool on)
{
    if (r->isChecked() == on)
        return;
    QButtonGroup *g = r->group();
    if (g && !on)
        g->setExclusive(false);
    r->setChecked(on);
    if (g && !on)
        g->setExclusive(true);
}

// The text a place-12/13 spin keeps, or a radio choice.
void chooseRadio(std::initializer_list<std::pair<QRadioButton *, int>> radios, int value)
{
    for (const auto &[r, v] : radios)
        if (v == value)
            setRadio(r, true);
}

int chosen(std::initializer_list<std::pair<QRadioButton *, int>> radios, int otherwise)
{
    for (const auto &[r, v] : radios)
        if (r->isChecked())
            return v;
    return otherwise;
}

} // namespace

QButtonGroup *TRVsys_co::group(std::initializer_list<QRadioButton *> radios)
{
    auto *g = new QButtonGroup(this);
    for (QRadioButton *r : radios)
        g->addButton(r);
    return g;
}

TRVsys_co::TRVsys_co(QWidget *owner) : TFrm_Base_Dialog(owner)
{
    setCaption(QStringLiteral("系统设置"));
    auto *title = new QLabel(QStringLiteral("系统参数设置"), ClientPanel);
    QFont big = title->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    title->setFont(big);
    ClientLayout->addWidget(title);

    bspc = namedControl(new QTabWidget(ClientPanel), "bspc");
    ClientLayout->addWidget(bspc, 1);
    const auto sheet = [&](const char *name, const QString &caption) {
        auto *w = namedControl(new QWidget(bspc), name);
        bspc->addTab(w, caption);
        return w;
    };
    bsSkinTabSheet1 = sheet("bsSkinTabSheet1", QStringLiteral("软件使用企业信息"));
    bsSkinTabSheet2 = sheet("bsSkinTabSheet2", QStringLiteral("备份及优化"));
    bsSkinTabSheet3 = sheet("bsSkinTabSheet3", QStringLiteral("常规"));
    pnl_pos = sheet("pnl_pos", QStringLiteral("POS收银"));
    sk4 = sheet("sk4", QStringLiteral("菜单显示"));
    sk5 = sheet("sk5", QStringLiteral("批发功能选用"));
    sk6 = sheet("sk6", QStringLiteral("计次卡功能"));

    const auto check = [](const char *name, const QString &text, QWidget *parent) {
        return namedControl(new QCheckBox(text, parent), name);
    };
    const auto radio = [](const char *name, const QString &text, QWidget *parent) {
        return namedControl(new QRadioButton(text, parent), name);
    };

    // The company.
    {
        company_ = std::make_unique<CardBuilder>(*this, bsSkinTabSheet1);
        company_->addFields(companyFields());
        company_->readStoredLengths(kCompanyTable);
        company_->grid()->setRowStretch(company_->grid()->rowCount(), 1);
        for (auto [edit, column] : {std::pair{&t1, "co"}, std::pair{&t2, "fzr"}, std::pair{&t3, "tel"},
                                    std::pair{&t4, "fax"}, std::pair{&t5, "addr"}, std::pair{&t6, "email"},
                                    std::pair{&t7, "note"}})
            *edit = company_->edit(QLatin1String(column));
        bindCheck(t1, &TFrm_Base_Common::CheckBlank);
    }
    // Backup and the ways of working.
    {
        auto *v = new QVBoxLayout(bsSkinTabSheet2);
        auto *f = new QFormLayout;
        path = companyEdit(*this, "path", "BACKPATH", bsSkinTabSheet2);
        f->addRow(QStringLiteral("备份文件存放路径:"), path);
        auto *dayRow = new QHBoxLayout;
        backday = settingsSpin("backday", 0, 365, 0, bsSkinTabSheet2);
        dayRow->addWidget(backday);
        dayRow->addWidget(new QLabel(QStringLiteral("天提醒备份"), bsSkinTabSheet2));
        dayRow->addStretch();
        f->addRow(QStringLiteral("隔"), dayRow);
        PriceLen = settingsSpin("PriceLen", 0, 4, 2, bsSkinTabSheet2);
        AmountLen = settingsSpin("AmountLen", 0, 4, 2, bsSkinTabSheet2);
        QtyLen = settingsSpin("QtyLen", 0, 4, 2, bsSkinTabSheet2);
        ck_date = settingsSpin("ck_date", 1, 31, 1, bsSkinTabSheet2);
        f->addRow(QStringLiteral("单    价"), PriceLen);
        f->addRow(QStringLiteral("金    额"), AmountLen);
        f->addRow(QStringLiteral("数    量"), QtyLen);
        f->addRow(QStringLiteral("会计期间"), ck_date);
        v->addLayout(f);
        chkparam21 = check("chkparam21", QStringLiteral("正式启用  (单机版有效/更改后重新登录生效)"), bsSkinTabSheet2);
        v->addWidget(chkparam21);
        auto *key = new QHBoxLayout;
        key->addWidget(new QLabel(QStringLiteral("主要检索关键字："), bsSkinTabSheet2));
        chkparam22_2 = radio("chkparam22_2", QStringLiteral("商品编码"), bsSkinTabSheet2);
        chkparam22_1 = radio("chkparam22_1", QStringLiteral("条码"), bsSkinTabSheet2);
        key->addWidget(chkparam22_2);
        key->addWidget(chkparam22_1);
        key->addStretch();
        group({chkparam22_1, chkparam22_2});
        v->addLayout(key);
        auto *entry = new QHBoxLayout;
        entry->addWidget(new QLabel(QStringLiteral("商品录入窗口："), bsSkinTabSheet2));
        chkparam23_1 = radio("chkparam23_1", QStringLiteral("简单表达(收银类)"), bsSkinTabSheet2);
        chkparam23_2 = radio("chkparam23_2", QStringLiteral("商品多单位录入方式"), bsSkinTabSheet2);
        chkparam23_3 = radio("chkparam23_3", QStringLiteral("简单表达（多种销售价格）"), bsSkinTabSheet2);
        for (QRadioButton *r : {chkparam23_1, chkparam23_2, chkparam23_3})
            entry->addWidget(r);
        entry->addStretch();
        group({chkparam23_1, chkparam23_2, chkparam23_3});
        v->addLayout(entry);
        v->addStretch();
    }
    // 常规.
    {
        auto *v = new QVBoxLayout(bsSkinTabSheet3);
        QWidget *p = bsSkinTabSheet3;
        chkparam1 = check("chkparam1", QStringLiteral("商品自动编码"), p);
        v->addWidget(chkparam1);
        auto *serial = new QHBoxLayout;
        chkparam2 = check("chkparam2", QStringLiteral("类别+          位流水码"), p);
        chkparam3 = settingsSpin("chkparam3", 4, 10, 6, p);
        serial->addWidget(chkparam2);
        serial->addWidget(chkparam3);
        serial->addStretch();
        v->addLayout(serial);
        chkparam4 = check("chkparam4", QStringLiteral("启用仓库权限控制:可设定不同用户有权操作不同的仓库"), p);
        chkparam5 = check("chkparam5", QStringLiteral("启用商品多单位(一个商品多种计量单位)"), p);
        chkparam15 = check("chkparam15",
                           QStringLiteral("单仓库自动初始化库存信息(单仓库应该选用/多仓库此功能不生效)"), p);
        for (QCheckBox *c : {chkparam4, chkparam5, chkparam15})
            v->addWidget(c);
        auto *partner = new QHBoxLayout;
        chkparam16 = check("chkparam16", QStringLiteral("客户/供应商自动编码"), p);
        chkparam17 = settingsSpin("chkparam17", 4, 6, 4, p);
        partner->addWidget(chkparam16);
        partner->addWidget(chkparam17);
        partner->addStretch();
        v->addLayout(partner);
        chkparam18 = check("chkparam18", QStringLiteral("记录用户操作日记"), p);
        v->addWidget(chkparam18);
        auto *decimals = new QHBoxLayout;
        decimals->addWidget(new QLabel(QStringLiteral("销售金额小数位数："), p));
        chkparam19 = settingsSpin("chkparam19", 0, 2, 1, p);
        decimals->addWidget(chkparam19);
        decimals->addStretch();
        v->addLayout(decimals);
        auto *round = new QHBoxLayout;
        round->addWidget(new QLabel(QStringLiteral("金额进位方法："), p));
        chkparam20_1 = radio("chkparam20_1", QStringLiteral("四舍五入"), p);
        chkparam20_2 = radio("chkparam20_2", QStringLiteral("直接进位"), p);
        chkparam20_3 = radio("chkparam20_3", QStringLiteral("直接抹去"), p);
        for (QRadioButton *r : {chkparam20_1, chkparam20_2, chkparam20_3})
            round->addWidget(r);
        round->addStretch();
        group({chkparam20_1, chkparam20_2, chkparam20_3});
        v->addLayout(round);
        auto *member = new QHBoxLayout;
        chkparam29 = check("chkparam29", QStringLiteral("会员自动编码"), p);
        chkparam29_1 = settingsSpin("chkparam29_1", 4, 6, 5, p);
        member->addWidget(chkparam29);
        member->addWidget(chkparam29_1);
        member->addStretch();
        v->addLayout(member);
        v->addStretch();
    }
    // POS收银.
    {
        auto *v = new QVBoxLayout(pnl_pos);
        QWidget *p = pnl_pos;
        chkparam6 = check("chkparam6", QStringLiteral("启用<折扣>"), p);
        chkparam7 = check("chkparam7", QStringLiteral("启用<无码>"), p);
        chkparam8 = check("chkparam8", QStringLiteral("显示<规格>栏"), p);
        for (QCheckBox *c : {chkparam6, chkparam7, chkparam8})
            v->addWidget(c);
        auto *code = new QHBoxLayout;
        chkparam9 = radio("chkparam9", QStringLiteral("条码"), p);
        chkparam10 = radio("chkparam10", QStringLiteral("商品编码"), p);
        code->addWidget(chkparam9);
        code->addWidget(chkparam10);
        code->addStretch();
        group({chkparam9, chkparam10});
        v->addLayout(code);
        auto *weigh = new QHBoxLayout;
        chkparam11 = check("chkparam11", QStringLiteral("称重码=标识码     +         位商品码+         位价格码"), p);
        chkparam12 = namedControl(new QLineEdit(p), "chkparam12");
        chkparam12->setInputMask(QStringLiteral("99"));
        chkparam12->setText(QStringLiteral("99"));
        chkparam13 = settingsSpin("chkparam13", 4, 8, 5, p);
        chkparam14 = settingsSpin("chkparam14", 5, 7, 6, p);
        for (QWidget *w : {static_cast<QWidget *>(chkparam11), static_cast<QWidget *>(chkparam12),
                           static_cast<QWidget *>(chkparam13), static_cast<QWidget *>(chkparam14)})
            weigh->addWidget(w);
        weigh->addStretch();
        v->addLayout(weigh);
        auto *name = new QHBoxLayout;
        name->addWidget(new QLabel(QStringLiteral("无码商品名称显示为："), p));
        chkparam7_1 = settingsEdit("chkparam7_1", kNoBarcodeNameLength, p);
        name->addWidget(chkparam7_1);
        v->addLayout(name);
        auto *points = new QHBoxLayout;
        points->addWidget(new QLabel(QStringLiteral("消费"), p));
        VIPF = settingsEdit("VIPF", kPointsRateLength, p);
        points->addWidget(VIPF);
        points->addWidget(new QLabel(QStringLiteral("元积 1 分"), p));
        points->addStretch();
        v->addLayout(points);
        v->addWidget(new QLabel(
            QStringLiteral("收银系统库存扣数方法：(此参数在前台收银无销售数据时更改，如录入销售数据后更改无效)"), p));
        auto *deduct = new QHBoxLayout;
        chkparam34_1 = radio("chkparam34_1", QStringLiteral("日结扣数"), p);
        chkparam34_2 = radio("chkparam34_2", QStringLiteral("POS销售单保存成功即扣数"), p);
        deduct->addWidget(chkparam34_1);
        deduct->addWidget(chkparam34_2);
        deduct->addStretch();
        group({chkparam34_1, chkparam34_2});
        v->addLayout(deduct);
        v->addStretch();
    }
    // 菜单显示.
    {
        auto *v = new QVBoxLayout(sk4);
        v->addWidget(new QLabel(QStringLiteral("显示以下进销存业务单据：(改动后需重新登录)"), sk4));
        ALLMENU = check("ALLMENU", QStringLiteral("全部"), sk4);
        v->addWidget(ALLMENU);
        const char *captions[kMenuBoxes] = {"销售订单", "销售开单", "采购订单", "采购收货", "领料单", "退料单",
                                            "商品入仓", "组装单",   "折分单",   "商品报废", "商品调拨/调拨点收",
                                            "显示【初始化菜单】"};
        auto *grid = new QGridLayout;
        for (int i = 0; i < kMenuBoxes; ++i) {
            const QByteArray name = "m" + QByteArray::number(i + 1);
            m[size_t(i)] = check(name.constData(), QString::fromUtf8(captions[i]), sk4);
            grid->addWidget(m[size_t(i)], i / 3, i % 3);
        }
        m[7]->setVisible(false); // the assembly and split boxes are not shown
        m[8]->setVisible(false);
        v->addLayout(grid);
        v->addStretch();
        connect(ALLMENU, &QCheckBox::clicked, this, [this] { runFormAction([this] { ALLMENUClick(); }); });
    }
    // 批发功能选用.
    {
        auto *v = new QVBoxLayout(sk5);
        chkparam24 = check("chkparam24",
                           QStringLiteral("启用报价功能 （菜单将显示 销售报价  及 报价明细表 模块）"), sk5);
        chkparam25 = check("chkparam25",
                           QStringLiteral("启用保质期提醒  （现款采购单将需要录入保质期，查询报表多出保质期查询模块）"),
                           sk5);
        v->addWidget(chkparam24);
        v->addWidget(chkparam25);
        auto *price = new QHBoxLayout;
        price->addWidget(new QLabel(QStringLiteral("销售价格选定："), sk5));
        chkparam26_2 = radio("chkparam26_2", QStringLiteral("批发价/零售价"), sk5);
        chkparam26_1 = radio("chkparam26_1", QStringLiteral("零售价"), sk5);
        chkparam26_3 = radio("chkparam26_3", QStringLiteral("客户最近售价"), sk5);
        for (QRadioButton *r : {chkparam26_2, chkparam26_1, chkparam26_3})
            price->addWidget(r);
        price->addStretch();
        group({chkparam26_1, chkparam26_2, chkparam26_3});
        v->addLayout(price);
        chkparam28 = check(
            "chkparam28",
            QStringLiteral("【现款采购】 与 【现款销售】 单使用双数量录入格式(批发功能选用)"), sk5);
        v->addWidget(chkparam28);
        v->addStretch();
    }
    // 计次卡功能.
    {
        auto *v = new QVBoxLayout(sk6);
        auto *cards = new QWidget(sk6);
        v->addWidget(cards);
        countCards_ = std::make_unique<CardBuilder>(*this, cards);
        countCards_->grid()->setContentsMargins(0, 0, 0, 0);
        countCards_->addFields(countCardFields());
        countCards_->readStoredLengths(kCompanyTable);
        CI = countCards_->edit(QStringLiteral("CI"));
        CU = countCards_->edit(QStringLiteral("CU"));
        auto *memo = new QHBoxLayout;
        CM = namedControl(new QPlainTextEdit(sk6), "CM");
        CM->setPlainText(QStringLiteral("1=50\n2=90\n3=120\n4=150\n5=190"));
        memo->addWidget(new QLabel(QStringLiteral("充值优惠设定："), sk6));
        memo->addWidget(CM, 1);
        memo->addWidget(new QLabel(QStringLiteral("1=50\n2=90\n3=120"), sk6));
        v->addLayout(memo);
        v->addWidget(new QLabel(
            QStringLiteral("如设定充值条码及消费的条码后，计次自动启用，如空白为计次功能关闭。"), sk6));
    }

    // The business level decides whether the general and till settings show.
    const bool full = U_glo().G_CheckYWGJ > QStringLiteral("1");
    bspc->setTabVisible(bspc->indexOf(pnl_pos), full);
    bspc->setTabVisible(bspc->indexOf(bsSkinTabSheet3), full);
    bspc->setCurrentWidget(bsSkinTabSheet1);
    resize(720, 470);
}

TRVsys_co::~TRVsys_co() = default;

SettingsState TRVsys_co::state() const
{
    SettingsState s;
    s.co = t1->text();
    s.fzr = t2->text();
    s.tel = t3->text();
    s.fax = t4->text();
    s.addr = t5->text();
    s.email = t6->text();
    s.note = t7->text();
    s.CI = CI->text();
    s.CU = CU->text();
    s.CM = CM->toPlainText();
    s.path = path->text();
    s.backday = backday->value();
    s.PriceLen = PriceLen->value();
    s.AmountLen = AmountLen->value();
    s.QtyLen = QtyLen->value();
    s.ck_date = ck_date->value();
    ParamControls &c = s.params;
    c.chkparam1 = chkparam1->isChecked();
    c.chkparam2 = chkparam2->isChecked();
    c.chkparam3 = chkparam3->value();
    c.chkparam4 = chkparam4->isChecked();
    c.chkparam5 = chkparam5->isChecked();
    c.chkparam6 = chkparam6->isChecked();
    c.chkparam7 = chkparam7->isChecked();
    c.chkparam8 = chkparam8->isChecked();
    c.chkparam9 = chkparam9->isChecked();
    c.chkparam10 = chkparam10->isChecked();
    c.chkparam11 = chkparam11->isChecked();
    c.chkparam12 = chkparam12->text();
    c.chkparam13 = chkparam13->value();
    c.chkparam14 = chkparam14->value();
    c.chkparam15 = chkparam15->isChecked();
    c.chkparam16 = chkparam16->isChecked();
    c.chkparam17 = chkparam17->value();
    c.chkparam18 = chkparam18->isChecked();
    c.chkparam19 = chkparam19->value();
    c.rounding = chosen({{chkparam20_2, 2}, {chkparam20_3, 3}}, 1);
    c.chkparam21 = chkparam21->isChecked();
    c.chkparam22_2 = chkparam22_2->isChecked();
    c.entryWindow = chosen({{chkparam23_3, 2}, {chkparam23_2, 1}}, 0);
    c.chkparam7_1 = chkparam7_1->text();
    c.chkparam24 = chkparam24->isChecked();
    c.chkparam25 = chkparam25->isChecked();
    c.pricePolicy = chosen({{chkparam26_3, 2}, {chkparam26_1, 1}}, 0);
    c.VIPF = VIPF->text();
    c.chkparam28 = chkparam28->isChecked();
    c.chkparam29 = chkparam29->isChecked();
    c.chkparam29_1 = chkparam29_1->value();
    s.deductOnSave = chkparam34_2->isChecked();
    for (int i = 0; i < kMenuBoxes; ++i)
        s.menus[size_t(i)] = m[size_t(i)]->isChecked();
    return s;
}

void TRVsys_co::showState(const SettingsState &s)
{
    t1->setText(s.co);
    t2->setText(s.fzr);
    t3->setText(s.tel);
    t4->setText(s.fax);
    t5->setText(s.addr);
    t6->setText(s.email);
    t7->setText(s.note);
    CI->setText(s.CI);
    CU->setText(s.CU);
    CM->setPlainText(s.CM);
    path->setText(s.path);
    backday->setValue(s.backday);
    PriceLen->setValue(s.PriceLen);
    AmountLen->setValue(s.AmountLen);
    QtyLen->setValue(s.QtyLen);
    ck_date->setValue(s.ck_date);
    const ParamControls &c = s.params;
    chkparam1->setChecked(c.chkparam1);
    chkparam2->setChecked(c.chkparam2);
    chkparam3->setValue(c.chkparam3);
    chkparam4->setChecked(c.chkparam4);
    chkparam5->setChecked(c.chkparam5);
    chkparam6->setChecked(c.chkparam6);
    chkparam7->setChecked(c.chkparam7);
    chkparam8->setChecked(c.chkparam8);
    setRadio(chkparam9, c.chkparam9);
    setRadio(chkparam10, c.chkparam10);
    chkparam11->setChecked(c.chkparam11);
    chkparam12->setText(c.chkparam12);
    chkparam13->setValue(c.chkparam13);
    chkparam14->setValue(c.chkparam14);
    chkparam15->setChecked(c.chkparam15);
    chkparam16->setChecked(c.chkparam16);
    chkparam17->setValue(c.chkparam17);
    chkparam18->setChecked(c.chkparam18);
    chkparam19->setValue(c.chkparam19);
    chooseRadio({{chkparam20_1, 1}, {chkparam20_2, 2}, {chkparam20_3, 3}}, c.rounding);
    chkparam21->setChecked(c.chkparam21);
    setRadio(c.chkparam22_2 ? chkparam22_2 : chkparam22_1, true);
    chooseRadio({{chkparam23_1, 0}, {chkparam23_2, 1}, {chkparam23_3, 2}}, c.entryWindow);
    chkparam7_1->setText(c.chkparam7_1);
    chkparam24->setChecked(c.chkparam24);
    chkparam25->setChecked(c.chkparam25);
    chooseRadio({{chkparam26_2, 0}, {chkparam26_1, 1}, {chkparam26_3, 2}}, c.pricePolicy);
    VIPF->setText(c.VIPF);
    chkparam28->setChecked(c.chkparam28);
    chkparam29->setChecked(c.chkparam29);
    chkparam29_1->setValue(c.chkparam29_1);
    setRadio(s.deductOnSave ? chkparam34_2 : chkparam34_1, true);
    for (int i = 0; i < kMenuBoxes; ++i)
        m[size_t(i)]->setChecked(s.menus[size_t(i)]);
}

void TRVsys_co::InitForm(const Trecord &r)
{
    TFrm_Base_Dialog::InitForm(r);
    SettingsState s;
    tovix::ResultSet rows;
    opensql(rows, QStringLiteral("select * from d1999 where mtype=7190 and t=1"));
    s.deductOnSave = !rows.rows.empty();
    opensql(rows, QStringLiteral("select top 1 * from d712"));
    const bool noBills = rows.rows.empty();
    btn_ok->setEnabled(r.qsrecord.allowModify());
    opensql(rows, QStringLiteral("select * from sys_co"));
    readSettingsRow(rows, s);
    opensql(rows, menuBoxesSql());
    s.menus = readMenuBoxes(rows);
    showState(s);
    // The way bills take their stock changes only while there is none.
    chkparam34_1->setEnabled(noBills);
    chkparam34_2->setEnabled(noBills);
}

void TRVsys_co::ALLMENUClick()
{
    SettingsState s = state();
    const MenuBoxes boxes = allMenus(s.menus, ALLMENU->isChecked());
    for (int i = 0; i < kMenuBoxes; ++i)
        m[size_t(i)]->setChecked(boxes[size_t(i)]);
}

void TRVsys_co::btn_okClick()
{
    TFrm_Base_Dialog::btn_okClick();
    ExecSql(QString(), QStringLiteral("E"), settingsBatch(state()));
    setModalResult(mrOk);
}

} // namespace tovix::stock
