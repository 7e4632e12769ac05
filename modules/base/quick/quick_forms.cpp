#include "modules/base/quick/quick_cards.h"

#include "modules/base/common/item_amounts.h"
#include "platform/basekit/forms/form_support.h"
#include "platform/basekit/forms/grid_columns.h"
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
    setColumns(*DBGridEh, {{.field = "C", .title = "类型", .width = 50},
                           {.field = "TM", .title = "条码", .width = 110},
                           {.field = "WL_NAME", .title = "品名", .width = 150},
                           {.field = "WL_GG", .title = "规格", .width = 80},
                           {.field = "DW_NAME", .title = "单位", .width = 40},
                           {.field = "CD", .title = "产地", .width = 80},
                           {.field = "SJ", .title = "零售价", .width = 60},
                           {.field = "CGJ", .title = "进货价", .width = 60},
                           {.field = "BDATE", .title = "登录日期", .width = 80},
                           {.field = "EDATE", .title = "最后更改", .width = 80},
                           {.field = "WL_ID", .title = "商品编号", .width = 90}});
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

namespace {

// The fields of both quick cards, two pairs a row; the reference prices
// follow the purchase price on TB00A_3.
std::vector<FieldDescription> quickFields(const QuickCardKind &k)
{
    std::vector<FieldDescription> f = {
        {.column = "WL_ID", .object = "Edit1", .caption = "商品编号", .upperCase = true},
        {.column = "TM", .object = "TM", .caption = "条    码", .messageCaption = "条码"},
        {.column = "WL_NAME", .object = "Edit2", .caption = "商品名称", .span = 2},
        {.column = "WL_GG", .object = "Edit3", .caption = "规    格", .messageCaption = "规格"},
        {.column = "CD", .object = "CD", .caption = "产    地", .messageCaption = "产地"},
        {.column = "CLASS_ID", .object = "CLASS_ID", .caption = "类    别", .lookup = &records::categories(),
         .nameLabel = "CLASS_NAME"},
        {.column = "DW_ID", .object = "dw_id", .caption = "单    位", .lookup = &records::units(),
         .nameLabel = "DW_NAME"},
        {.column = "DW_ZH", .object = "dw_zh", .caption = "转换率", .kind = FieldKind::Number},
        {.column = "DW_J_NAME", .object = "Edit4", .caption = "大单位"},
        {.column = "SJ", .object = "SJ", .caption = "零售价", .kind = FieldKind::Number},
        {.column = "VIPSJ", .object = "vipsj", .caption = "会员价", .kind = FieldKind::Number},
        {.column = "PFJ", .object = "PFJ", .caption = "批发价", .kind = FieldKind::Number},
        {.column = "CGJ", .object = "CGJ", .caption = "采 购 价", .kind = FieldKind::Number,
         .messageCaption = "采购价"},
    };
    static const char *const referenceCaptions[] = {"参考售价1", "参考售价2", "参考售价3", "参考售价4"};
    static const char *const referenceColumns[] = {"PFJ1", "PFJ2", "PFJ3", "PFJ4"};
    for (qsizetype i = 0; i < k.referencePrices.size() && i < 4; ++i)
        f.push_back({.column = referenceColumns[i], .object = referenceColumns[i], .caption = referenceCaptions[i],
                     .kind = FieldKind::Number, .span = 2, .group = "参考售价(1-4)"});
    f.push_back({.column = "WL_YS", .object = "YS", .caption = "有效", .kind = FieldKind::Check});
    f.push_back({.column = "CHECK_KC", .object = "check_kc", .caption = "允许该商品为负库存", .kind = FieldKind::Check});
    f.push_back({.column = "NOTE", .object = "NOTE", .caption = "备    注", .span = 2, .messageCaption = "备注"});
    return f;
}

} // namespace

const RecordDescription &quickCardRecord(const QuickCardKind &k)
{
    static const RecordDescription retail = withFields(itemRecord(), quickFields(quickCardRetail()));
    static const RecordDescription reference = withFields(itemRecord(), quickFields(quickCardReference()));
    return k.referencePrices.isEmpty() ? retail : reference;
}

TB00A_Card::TB00A_Card(const QuickCardKind &k, QWidget *owner)
    : TFrm_Base_Detail(owner), kind(k), LibraryDir(QCoreApplication::applicationDirPath()),
      fields_(*this, ClientPanel, new QGridLayout, 2)
{
    setCaption(QStringLiteral("商品基本资料"));
    ClientLayout->addLayout(fields_.grid());

    // The purchase's cases, loose quantity and price: a line of the card's
    // own before the prices, shown only for a purchase.
    auto *buyBox = new QWidget(ClientPanel);
    auto *buy = new QHBoxLayout(buyBox);
    buy->setContentsMargins(0, 0, 0, 0);
    Label13 = new QLabel(QStringLiteral("本次进货(件/零数/  本次进价)："), buyBox);
    Label13->setObjectName("Label13");
    auto amount = [&](const char *name, const char *caption) {
        auto *e = new QLineEdit(buyBox);
        e->setObjectName(name);
        e->setProperty("Caption", QString::fromUtf8(caption));
        return e;
    };
    J = amount("J", "件数");
    L = amount("L", "零数");
    JJ = amount("JJ", "本次进价");
    buy->addWidget(Label13);
    buy->addWidget(J);
    buy->addWidget(L);
    buy->addWidget(JJ);

    for (const FieldDescription &f : quickCardRecord(k).fields) {
        if (QLatin1String(f.column) == QLatin1String("SJ"))
            fields_.placeRow(buyBox);
        fields_.addField(f);
    }
    auto edit = [this](const char *column) { return fields_.edit(QLatin1String(column)); };
    Edit1 = edit("WL_ID");
    TM = edit("TM");
    Edit2 = edit("WL_NAME");
    Edit3 = edit("WL_GG");
    CD = edit("CD");
    dw_zh = edit("DW_ZH");
    Edit4 = edit("DW_J_NAME");
    SJ = edit("SJ");
    vipsj = edit("VIPSJ");
    PFJ = edit("PFJ");
    CGJ = edit("CGJ");
    NOTE = edit("NOTE");
    for (const QString &column : k.referencePrices)
        referencePrices.push_back(edit(column.toLatin1().constData()));
    CLASS_ID = qobject_cast<TLinkEdit *>(fields_.control("CLASS_ID"));
    dw_id = qobject_cast<TLinkEdit *>(fields_.control("DW_ID"));
    CLASS_NAME = fields_.nameLabel("CLASS_ID");
    DW_NAME = fields_.nameLabel("DW_ID");
    // The names take the room their row leaves, so the card keeps its width.
    for (QLabel *name : {CLASS_NAME, DW_NAME})
        name->setMinimumWidth(0);
    YS = qobject_cast<QCheckBox *>(fields_.control("WL_YS"));
    check_kc = qobject_cast<QCheckBox *>(fields_.control("CHECK_KC"));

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
    fields_.setFieldShown(QStringLiteral("DW_ZH"), false);
    fields_.setFieldShown(QStringLiteral("DW_J_NAME"), false);
    J->hide();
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
    if (!lengthsRead_) {
        fields_.readStoredLengths({QStringLiteral("D1801"), QStringLiteral("D1801DW")});
        lengthsRead_ = true;
    }
    const bool adding = EntryMode == kModeAdd || EntryMode == kModeCopyAdd;
    FirstControl = TM;
    BTN_CHANGE->setVisible(EntryMode == kModeEdit || EntryMode == kModeReadOnly);
    barcodeChanged_ = adding;
    EditLockList = QStringLiteral("EDIT1");

    const bool cost = costShown();
    fields_.setFieldShown(QStringLiteral("CGJ"), cost);
    for (QWidget *w : std::initializer_list<QWidget *>{DJ, labDj_})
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
    fields_.setFieldShown(QStringLiteral("PFJ"), wholesale);
    PFJ->setEnabled(wholesale);
    // A hidden price leaves no gap.
    fields_.closeGaps();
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
    ExecSql(v.number, EntryMode, quickSaveSql(kind, v, itemSaveContext(*this, costShown())));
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
    if (takeItemCardKey(*this, key, [this] { BTN_CHANGEClick(); }))
        return;
    TFrm_Base_Detail::FormKeyDown(key, mods);
}

} // namespace tovix::base
