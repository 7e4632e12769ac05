#include "modules/base/quick/quick_cards.h"

#include "modules/base/common/item_amounts.h"
#include "platform/basekit/forms/form_support.h"
#include "platform/basekit/forms/lookup_kinds.h"
#include "platform/core/clock.h"
#include "modules/base/common/item_card_parts.h"
#include "modules/base/common/item_dialogs.h"
#include "modules/base/quick/barcode_library.h"
#include "lookup/dialogs/sys_link.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/basekit/utils.h"
#include "platform/basekit/validators.h"
#include "platform/core/silent_abort.h"
#include "platform/data/client_dataset.h"
#include "platform/os/url_opener.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/lookup_edits/link_edit.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableView>

namespace tovix::base {

using namespace tovix::basekit;
using tovix::widgets::TLinkEdit;
using tovix::data::ClientDataSet;

namespace {

double number(const QLineEdit *e, const QString &caption)
{
    return CheckFloatCanZero(e->text(), caption);
}

} // namespace

// ---------------------------------------------------------------- chooser

TB00A_2::TB00A_2(QWidget *owner, const QString &libraryDir) : TFrm_Base_Dialog(owner)
{
    setCaption(QStringLiteral("条码"));
    DBGridEh = new tovix::widgets::TDBGridEh(ClientPanel);
    DBGridEh->setObjectName("DBGridEh");
    DBGridEh->setReadOnly(true);
    DBGridEh->setRowSelect(true);
    DBGridEh->setDataSet(AdoQry_Tmp);
    const std::tuple<const char *, const char *, int> columns[] = {
        {"C", "类型", 50},        {"TM", "条码", 110},      {"WL_NAME", "品名", 150}, {"WL_GG", "规格", 80},
        {"DW_NAME", "单位", 40},  {"CD", "产地", 80},       {"SJ", "零售价", 60},     {"CGJ", "进货价", 60},
        {"BDATE", "登录日期", 80}, {"EDATE", "最后更改", 80}, {"WL_ID", "商品编号", 90}};
    for (const auto &[field, title, width] : columns)
        DBGridEh->addColumn(QString::fromLatin1(field), QString::fromUtf8(title), width);
    DBGridEh->OnDblClick = [this](tovix::widgets::TDBGridEh &) {
        if (!AdoQry_Tmp->isEmpty())
            setModalResult(mrOk);
    };
    ClientLayout->addWidget(DBGridEh, 1);
    Label1 = new QLabel(ClientPanel);
    Label1->setObjectName("Label1");
    ClientLayout->addWidget(Label1);
    btn_ok->hide();

    library_ = std::make_unique<BarcodeLibrary>(libraryDir);
    switch (library_->state()) {
    case BarcodeLibrary::State::Open:
        Label1->setText(QStringLiteral("  本地离线条码库共：") + QString::number(library_->count()));
        break;
    case BarcodeLibrary::State::Broken:
        url_ = barcodeLibraryDownloadUrl(libraryDir);
        Label1->setText(QStringLiteral("  离线条码库不存在,离线库存在可从条码选择品名,省去录入中文。点击从官网下载") +
                        url_);
        Label1->setCursor(Qt::PointingHandCursor);
        Label1->installEventFilter(this);
        break;
    case BarcodeLibrary::State::Missing:
        break;
    }
    // Every column in view, the item number last.
    resize(940, 320);
}

TB00A_2::~TB00A_2() = default;

bool TB00A_2::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Label1 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        runFormAction([this] { Label1Click(); });
        return true;
    }
    return TFrm_Base_Dialog::eventFilter(watched, event);
}

void TB00A_2::Label1Click()
{
    if (url_.isEmpty())
        return;
    if (!tovix::os::openWebUrl(QUrl(url_, QUrl::StrictMode)))
        DISPINFO(QStringLiteral("无法打开网址 ") + url_, MsgNotice);
}

void TB00A_2::hideCost()
{
    if (auto *c = DBGridEh->findColumn(QStringLiteral("CGJ")))
        c->Visible = false;
    DBGridEh->columnsChanged();
}

void TB00A_2::init(const QString &barcode)
{
    opensql(*AdoQry_Tmp, chooserLocalSql(barcode));
    const auto entries = library_->lookup(barcode);
    for (const auto &e : entries) {
        AdoQry_Tmp->append();
        setRowText(AdoQry_Tmp, QStringLiteral("C"), QStringLiteral("离线库"));
        setRowText(AdoQry_Tmp, QStringLiteral("TM"), barcode);
        setRowText(AdoQry_Tmp, QStringLiteral("WL_NAME"), e.name);
        setRowText(AdoQry_Tmp, QStringLiteral("WL_GG"), e.spec);
        setRowText(AdoQry_Tmp, QStringLiteral("CD"), e.origin);
        AdoQry_Tmp->post();
    }
    AdoQry_Tmp->first();
}

// ---------------------------------------------------------------- card

TB00A_Card::TB00A_Card(const QuickCardKind &k, QWidget *owner)
    : TFrm_Base_Detail(owner), kind(k), LibraryDir(QCoreApplication::applicationDirPath())
{
    setCaption(QStringLiteral("商品基本资料"));
    auto *grid = new QGridLayout;
    ClientLayout->addLayout(grid);
    int row = 0, col = 0;
    auto place = [&](const QString &caption, QWidget *w, int span = 1) {
        if (col + span > 2) {
            ++row;
            col = 0;
        }
        auto *label = new QLabel(caption, ClientPanel);
        label->setBuddy(w);
        grid->addWidget(label, row, col * 2);
        grid->addWidget(w, row, col * 2 + 1, 1, span == 2 ? 3 : 1);
        col += span;
        return label;
    };
    auto line = [&](const char *name, int length, const QString &caption = {}) {
        return itemCardEdit(ClientPanel, name, length, caption);
    };
    auto link = [&](const char *name, int kindId, int length, QLabel *&nameLabel, const char *labelName) {
        return linkEditBox(*this, ClientPanel, name, kindId, length, nameLabel, labelName);
    };

    Edit1 = line("Edit1", 20, QStringLiteral("商品编号"));
    place(QStringLiteral("商品编号"), Edit1);
    TM = line("TM", 30, QStringLiteral("条码"));
    place(QStringLiteral("条    码"), TM);
    Edit2 = line("Edit2", 80, QStringLiteral("商品名称"));
    place(QStringLiteral("商品名称"), Edit2, 2);
    Edit3 = line("Edit3", 40, QStringLiteral("规格"));
    place(QStringLiteral("规    格"), Edit3);
    CD = line("CD", 50, QStringLiteral("产地"));
    place(QStringLiteral("产    地"), CD);
    auto [cls, clsBox] = link("CLASS_ID", records::categories().lookupKind, 4, CLASS_NAME, "CLASS_NAME");
    CLASS_ID = cls;
    CLASS_ID->DispLabelForId = place(QStringLiteral("类    别"), clsBox);
    auto [unit, unitBox] = link("dw_id", records::units().lookupKind, 2, DW_NAME, "DW_NAME");
    dw_id = unit;
    dw_id->DispLabelForId = place(QStringLiteral("单    位"), unitBox);
    dw_zh = line("dw_zh", 0, QStringLiteral("转换率"));
    labDwZh_ = place(QStringLiteral("转换率"), dw_zh);
    Edit4 = line("Edit4", 10, QStringLiteral("大单位"));
    labEdit4_ = place(QStringLiteral("大单位"), Edit4);

    auto *buyBox = new QWidget(ClientPanel);
    auto *buy = new QHBoxLayout(buyBox);
    buy->setContentsMargins(0, 0, 0, 0);
    Label13 = new QLabel(QStringLiteral("本次进货(件/零数/  本次进价)："), buyBox);
    Label13->setObjectName("Label13");
    J = new QLineEdit(buyBox);
    J->setObjectName("J");
    J->setProperty("Caption", QStringLiteral("件数"));
    L = new QLineEdit(buyBox);
    L->setObjectName("L");
    L->setProperty("Caption", QStringLiteral("零数"));
    JJ = new QLineEdit(buyBox);
    JJ->setObjectName("JJ");
    JJ->setProperty("Caption", QStringLiteral("本次进价"));
    buy->addWidget(Label13);
    buy->addWidget(J);
    buy->addWidget(L);
    buy->addWidget(JJ);
    if (col > 0) {
        ++row;
        col = 0;
    }
    grid->addWidget(buyBox, row++, 0, 1, 4);

    // The prices fill two rows; placePrices closes the place of a hidden one.
    grid_ = grid;
    priceRow_ = row;
    SJ = line("SJ", 0, QStringLiteral("零售价"));
    prices_.push_back({place(QStringLiteral("零售价"), SJ), SJ});
    vipsj = line("vipsj", 0, QStringLiteral("会员价"));
    prices_.push_back({place(QStringLiteral("会员价"), vipsj), vipsj});
    PFJ = line("PFJ", 0, QStringLiteral("批发价"));
    labPfj_ = place(QStringLiteral("批发价"), PFJ);
    prices_.push_back({labPfj_, PFJ});
    CGJ = line("CGJ", 0, QStringLiteral("采购价"));
    labCgj_ = place(QStringLiteral("采 购 价"), CGJ);
    prices_.push_back({labCgj_, CGJ});
    if (!k.referencePrices.isEmpty()) {
        auto *refBox = new QWidget(ClientPanel);
        auto *ref = new QHBoxLayout(refBox);
        ref->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < k.referencePrices.size(); ++i) {
            auto *e = new QLineEdit(refBox);
            e->setObjectName(k.referencePrices[i]);
            e->setProperty("Caption", QStringLiteral("参考售价") + QString::number(i + 1));
            ref->addWidget(e);
            referencePrices.push_back(e);
        }
        place(QStringLiteral("参考售价(1-4)"), refBox, 2);
    }
    YS = new QCheckBox(QStringLiteral("有效"), ClientPanel);
    YS->setObjectName("YS");
    check_kc = new QCheckBox(QStringLiteral("允许该商品为负库存"), ClientPanel);
    check_kc->setObjectName("check_kc");
    if (col > 0) {
        ++row;
        col = 0;
    }
    grid->addWidget(YS, row, 1);
    grid->addWidget(check_kc, row++, 3);
    NOTE = line("NOTE", 100, QStringLiteral("备注"));
    place(QStringLiteral("备    注"), NOTE, 2);

    addItemCardInfo(ClientPanel, ClientLayout, QStringLiteral("最后更改:"), DJ, labDj_, USER_NAME, BDATE, EDATE,
                    BTN_CHANGE);

    makeItemCardLookups(this, CLASS_ID, ClassLookup, dw_id, UnitLookup);

    // Purchase fields show only for a purchase.
    for (QWidget *w : std::initializer_list<QWidget *>{Label13, J, L, JJ}) {
        w->hide();
        w->setEnabled(false);
    }
    buyBox->setVisible(false);
    if (!U_glo().GPARAM28)
        hideCaseFields();

    connect(Edit1, &QLineEdit::textEdited, this, [this](const QString &t) {
        const int pos = Edit1->cursorPosition();
        Edit1->setText(t.toUpper());
        Edit1->setCursorPosition(pos);
    });
    connect(TM, &QLineEdit::textEdited, this, [this] { barcodeChanged_ = true; });
    connect(BTN_CHANGE, &QPushButton::clicked, this, [this] { runFormAction([this] { BTN_CHANGEClick(); }); });
    bindExitCheck(Edit1, [this] { Edit1Exit(); });
    bindExitCheck(TM, [this] { TMExit(); });
    bindExitCheck(vipsj, [this] { priceExit(vipsj); });
    bindExitCheck(PFJ, [this] { priceExit(PFJ); });
    for (QLineEdit *e : referencePrices)
        bindExitCheck(e, [this, e] { priceExit(e); });
    resize(560, 420);
}

TB00A_Card::~TB00A_Card() = default;

TB00A_1::TB00A_1(QWidget *owner) : TB00A_Card(quickCardRetail(), owner) {}
TB00A_3::TB00A_3(QWidget *owner) : TB00A_Card(quickCardReference(), owner) {}

bool TB00A_Card::costShown() const { return purchase_ || costVisible(); }

void TB00A_Card::hideCaseFields()
{
    for (QWidget *w : std::initializer_list<QWidget *>{labDwZh_, labEdit4_, dw_zh, Edit4, J})
        w->hide();
    J->setEnabled(false);
    Label13->setText(QStringLiteral("  本次进货（数量/单价)"));
}

void TB00A_Card::SetStatus(ClientDataSet *lines)
{
    Label13->parentWidget()->setVisible(true);
    for (QWidget *w : std::initializer_list<QWidget *>{Label13, J, L, JJ}) {
        w->show();
        w->setEnabled(true);
    }
    UserParam1 = QStringLiteral("101");
    target_ = lines;
    purchase_ = true;
    InitCard(kModeAdd, nullptr);
    if (!U_glo().GPARAM28)
        hideCaseFields();
}

void TB00A_Card::RefreshData()
{
    const auto &g = U_glo();
    const bool adding = EntryMode == kModeAdd || EntryMode == kModeCopyAdd;
    FirstControl = TM;
    BTN_CHANGE->setVisible(EntryMode == kModeEdit || EntryMode == kModeReadOnly);
    barcodeChanged_ = adding;
    EditLockList = QStringLiteral("EDIT1");

    const bool cost = costShown();
    for (QWidget *w : std::initializer_list<QWidget *>{CGJ, labCgj_, DJ, labDj_})
        w->setVisible(cost);

    if (EntryMode != kModeAdd) {
        const ClientDataSet *r = ListData;
        if (!(EntryMode == kModeCopyAdd && g.GPARAM0))
            Edit1->setText(rowText(r, "WL_ID"));
        showItemRow({Edit2, Edit3, CD, NOTE, SJ, vipsj, PFJ, CGJ, CLASS_ID, dw_id, CLASS_NAME, DW_NAME, DJ, USER_NAME,
                     BDATE, EDATE, YS, check_kc},
                    r, EntryMode == kModeCopyAdd, cost);
        TM->setText(rowText(r, "TM"));
        dw_zh->setText(rowText(r, "DW_ZH"));
        Edit4->setText(rowText(r, "DW_J_NAME"));
        for (size_t i = 0; i < referencePrices.size(); ++i)
            referencePrices[i]->setText(rowText(r, kind.referencePrices[qsizetype(i)]));
    } else {
        Edit1->clear();
        Edit2->clear();
        Edit3->clear();
        NOTE->clear();
        USER_NAME->setText(g.G_UserName);
        BDATE->setText(tovix::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")));
        EDATE->clear();
        check_kc->setChecked(true);
        YS->setChecked(true);
        if (!purchase_) {
            dw_id->clear();
            DW_NAME->clear();
            CLASS_ID->clear();
            CLASS_NAME->clear();
        }
        for (QLineEdit *e : {SJ, vipsj, PFJ, CGJ, J, L, JJ})
            e->setText(QStringLiteral("0"));
        for (QLineEdit *e : referencePrices)
            e->setText(QStringLiteral("0"));
        DJ->setText(QStringLiteral("0"));
        dw_zh->setText(QStringLiteral("1"));
        Edit4->clear();
        TM->clear();
        CD->clear();
    }
    if (g.GPARAM0 && adding)
        Edit1->setText(QStringLiteral("自动编号"));
    TFrm_Base_Detail::RefreshData();
    Edit1->setEnabled(!g.GPARAM0);
    const bool wholesale = g.GPARAM26 == QLatin1String("PFJ");
    PFJ->setVisible(wholesale);
    PFJ->setEnabled(wholesale);
    labPfj_->setVisible(wholesale);
    placePrices();
}

void TB00A_Card::placePrices()
{
    for (const auto &[label, edit] : prices_) {
        grid_->removeWidget(label);
        grid_->removeWidget(edit);
    }
    int n = 0;
    for (const auto &[label, edit] : prices_) {
        if (edit->isHidden())
            continue;
        grid_->addWidget(label, priceRow_ + n / 2, n % 2 * 2);
        grid_->addWidget(edit, priceRow_ + n / 2, n % 2 * 2 + 1);
        ++n;
    }
}

void TB00A_Card::Edit1Exit()
{
    if (EntryMode == kModeEdit || EntryMode == kModeReadOnly)
        return;
    if (itemNumberTaken(*this, Edit1, CLASS_ID->text()))
        refuse(Edit1, QStringLiteral("商品编号已登记!"));
}

void TB00A_Card::TMExit()
{
    const QString barcode = TM->text();
    const bool adding = EntryMode == kModeAdd || EntryMode == kModeCopyAdd;
    if (barcode.trimmed().isEmpty() || !adding || !barcodeChanged_)
        return;
    barcodeChanged_ = false;
    if (!chooser_) {
        chooser_ = new TB00A_2(this, LibraryDir);
        chooser_->SetUserParam(QStringLiteral("101"), {}, {}, {}, {}, {});
        if (!costShown())
            chooser_->hideCost();
    }
    chooser_->init(barcode);
    if (!chooser_->AdoQry_Tmp->isEmpty()) {
        if (chooser_->ShowModal() == mrOk) {
            const ClientDataSet *r = chooser_->AdoQry_Tmp;
            Edit2->setText(rowText(r, "WL_NAME"));
            Edit3->setText(rowText(r, "WL_GG"));
            CD->setText(rowText(r, "CD"));
            DW_NAME->setText(rowText(r, "DW_NAME"));
        } else {
            // Back into the barcode, as a refused exit does; the refusal gives
            // the focus back again from the event loop, after the chooser's closing.
            TM->setFocus(Qt::OtherFocusReason);
            throw tovix::SilentAbort();
        }
    }
}

void TB00A_Card::priceExit(QLineEdit *edit)
{
    if (edit->text().trimmed().isEmpty())
        edit->setText(SJ->text());
}

void TB00A_Card::BTN_CHANGEClick()
{
    // The full card's history of the item.
    showItemHistory(*this, Edit1->text().trimmed());
}

QuickItem TB00A_Card::values() const
{
    QuickItem v;
    v.number = Edit1->text().trimmed();
    v.name = Edit2->text();
    v.spec = Edit3->text();
    v.origin = CD->text();
    v.category = CLASS_ID->text();
    v.unit = dw_id->text();
    v.barcode = TM->text().trimmed();
    v.note = NOTE->text();
    v.pinyin = GetPY(v.name);
    v.caseUnitName = Edit4->text();
    v.valid = YS->isChecked();
    v.negativeAllowed = check_kc->isChecked();
    v.caseRate = number(dw_zh, QStringLiteral("转换率"));
    v.sj = number(SJ, QStringLiteral("零售价"));
    v.vipsj = number(vipsj, QStringLiteral("会员价"));
    v.pfj = number(PFJ, QStringLiteral("批发价"));
    v.cgj = costShown() ? number(CGJ, QStringLiteral("采购价")) : 0.0;
    for (size_t i = 0; i < referencePrices.size(); ++i)
        v.referencePrices.push_back(
            number(referencePrices[i], QStringLiteral("参考售价") + QString::number(qsizetype(i) + 1)));
    return v;
}

void TB00A_Card::AllCheck()
{
    TFrm_Base_Detail::AllCheck();
    CheckBlank(Edit2);
    CheckId(CLASS_ID);
    CheckId(dw_id);
    // Every number is checked before anything is sent.
    auto checked = [this](QLineEdit *e) {
        try {
            number(e, captionOf(e));
        } catch (const tovix::SilentAbort &) {
            if (e->isVisible() && e->isEnabled())
                e->setFocus(Qt::OtherFocusReason);
            throw;
        }
    };
    // Prices and the conversion rate are not below zero either.
    for (QLineEdit *e : {dw_zh, SJ, vipsj, PFJ})
        checkedAmount(e, captionOf(e));
    if (costShown())
        checkedAmount(CGJ, captionOf(CGJ));
    for (QLineEdit *e : referencePrices)
        checkedAmount(e, captionOf(e));
    if (purchase_) {
        for (QLineEdit *e : {J, L})
            checked(e);
        checkedAmount(JJ, captionOf(JJ));
    }
    if (EntryMode == kModeEdit && !check_kc->isChecked()) {
        tovix::ResultSet rs;
        opensql(rs, itemNegativeStockSql(Edit1->text().trimmed()));
        if (!rs.rows.empty())
            refuse(check_kc, QStringLiteral("该商品当前库存为负库存,不能取消该商品的负库存状态!"));
    }
    if (U_glo().GPARAM0 && EntryMode != kModeEdit)
        Edit1->clear();
    Edit1Exit();
}

void TB00A_Card::SaveData()
{
    TFrm_Base_Detail::SaveData();
    const QuickItem v = values();
    QuickSaveContext ctx;
    ctx.mode = EntryMode;
    ctx.userId = U_glo().G_UserId;
    ctx.oneWarehouse = U_glo().G_CKCOUNT_C;
    ctx.costShown = costShown();
    ExecSql(v.number, EntryMode, quickSaveSql(kind, v, ctx));
}

void TB00A_Card::SaveHeadData()
{
    TFrm_Base_Detail::SaveHeadData();
    if (purchase_)
        appendPurchaseLine();
    else if (ListData)
        writeListRow();
}

void TB00A_Card::appendPurchaseLine()
{
    if (!target_)
        return;
    const QString id = Edit1->text().trimmed();
    tovix::ResultSet rs;
    opensql(rs, itemUnitRowSql(id));
    if (rs.rows.empty() || rs.columns.empty()) {
        DISPINFO(QStringLiteral("商品【") + id + QStringLiteral("】的单位读取失败,未加入单据!"), MsgFailure);
        throw tovix::SilentAbort();
    }
    const QString adw = rs.rows.front().front().toString();
    const bool cases = U_glo().GPARAM28;
    // The checked numbers, not the edits' texts: an empty edit is 0.
    const double caseCount = number(J, captionOf(J)), loose = number(L, captionOf(L)),
                 rate = number(dw_zh, captionOf(dw_zh)), price = number(JJ, captionOf(JJ));
    const PurchaseAmounts a = purchaseAmounts(cases, caseCount, loose, rate, price);
    ClientDataSet *ds = target_;
    if (!ds->active())
        ds->createDataSet();
    ds->setIndexFieldNames(QString());
    ds->append();
    try {
        setRowText(ds, "WL_ID", id);
        setRowText(ds, "WL_NAME", Edit2->text());
        setRowText(ds, "WL_GG", Edit3->text());
        setRowText(ds, "dw_id", dw_id->text());
        setRowText(ds, "tm", TM->text().trimmed());
        setRowText(ds, "DW_NAME", DW_NAME->text());
        setRowText(ds, "adw", adw);
        setRowNumber(ds, "DJ", price);
        if (cases) {
            setRowNumber(ds, "DW_zh", rate);
            setRowNumber(ds, "dw_j", caseCount);
            setRowNumber(ds, "dw_l", loose);
        }
        setRowCurrency(ds, "sl", a.sl);
        setRowCurrency(ds, "money", a.money);
        ds->post();
    } catch (...) {
        ds->cancel();
        throw;
    }
}

void TB00A_Card::writeListRow()
{
    ClientDataSet *ds = ListData;
    const auto &g = U_glo();
    const std::pair<const char *, QString> cells[] = {
        {"WL_ID", Edit1->text().trimmed()}, {"WL_NAME", Edit2->text()},  {"WL_GG", Edit3->text()},
        {"CLASS_ID", CLASS_ID->text()},      {"CLASS_NAME", CLASS_NAME->text()}, {"USER_ID", g.G_UserId},
        {"USER_NAME", g.G_UserName},         {"NOTE", NOTE->text()},      {"cd", CD->text()},
        {"DJ", DJ->text()},                  {"dw_id", dw_id->text()},    {"DW_NAME", DW_NAME->text()},
        {"SJ", SJ->text()},                  {"vipSJ", vipsj->text()},    {"pfj", PFJ->text()},
        {"TM", TM->text().trimmed()},        {"DW_zh", dw_zh->text()}};
    for (const auto &[field, value] : cells)
        setRowText(ds, field, value);
    if (costShown())
        setRowText(ds, "CGJ", CGJ->text());
    setRowBool(ds, "WL_YS", YS->isChecked());
    setRowBool(ds, "CHECK_KC", check_kc->isChecked());
    for (size_t i = 0; i < referencePrices.size(); ++i)
        setRowText(ds, kind.referencePrices[qsizetype(i)], referencePrices[i]->text());
}

void TB00A_Card::FormKeyDown(int &key, Qt::KeyboardModifiers mods)
{
    if (takeItemCardKey(*this, key, ClassLookup, UnitLookup, [this] { BTN_CHANGEClick(); }))
        return;
    TFrm_Base_Detail::FormKeyDown(key, mods);
}

} // namespace tovix::base
