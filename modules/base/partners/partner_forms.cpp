#include "modules/base/partners/partner_forms.h"

#include "platform/basekit/forms/form_support.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/basekit/validators.h"
#include "platform/core/silent_abort.h"
#include "platform/os/url_opener.h"
#include "platform/widgets/edits/stored_length.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/lookup_edits/link_edit.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tovix::base {

using namespace tovix::basekit;
using tovix::lookup::TLinkEdit;

// ---------------------------------------------------------------- card

TB_PartnerCard::TB_PartnerCard(const PartnerKind &k, QWidget *owner) : TFrm_Base_Detail(owner), kind(k)
{
    setCaption(k.caption);
    auto *grid = new QGridLayout;
    ClientLayout->addLayout(grid);
    int row = 0, col = 0;
    auto place = [&](const QString &caption, QWidget *edit, int span = 1) {
        auto *label = new QLabel(caption, ClientPanel);
        label->setBuddy(edit);
        if (col + span > 2) {
            ++row;
            col = 0;
        }
        grid->addWidget(label, row, col * 2);
        grid->addWidget(edit, row, col * 2 + 1, 1, span == 2 ? 3 : 1);
        col += span;
        return label;
    };
    auto line = [&](const char *name, int length) {
        auto *e = new QLineEdit(ClientPanel);
        e->setObjectName(name);
        tovix::widgets::limitStoredLength(e, length);
        return e;
    };
    auto link = [&](const char *name, int kindId, int length, QLabel *&nameLabel, const char *labelName) {
        auto box = linkEditBox(*this, ClientPanel, name, kindId, length, nameLabel, labelName);
        box.first->OnButtonClick = [this](QObject *sender) { runFormAction([&] { GetId(sender); }); };
        return box;
    };

    Edit1 = line("Edit1", 10);
    place(QStringLiteral("代    号"), Edit1);
    GRADE = line("GRADE", 2);
    place(QStringLiteral("等级"), GRADE);
    auto [region, regionBox] = link("addr_id", 1002, 6, addr_name, "addr_name");
    addr_id = region;
    addr_id->DispLabelForId = place(QStringLiteral("所属地区"), regionBox, 2);
    Edit2 = line("Edit2", 40);
    place(QStringLiteral("简    称"), Edit2);
    FULL_NAME = line("FULL_NAME", 40);
    place(QStringLiteral("全称"), FULL_NAME);
    Edit3 = line("Edit3", 20);
    place(QStringLiteral("联 系 人"), Edit3);
    Edit4 = line("Edit4", 50);
    place(QStringLiteral("电 话 一"), Edit4);
    Edit5 = line("Edit5", 50);
    place(QStringLiteral("电 话 二"), Edit5);
    Edit6 = line("Edit6", 30);
    place(QStringLiteral("传    真"), Edit6);
    Edit7 = line("Edit7", 100);
    place(QStringLiteral("地    址"), Edit7, 2);
    Edit8 = line("Edit8", 100);
    place(QStringLiteral("EMAIL"), Edit8, 2);
    Edit9 = line("Edit9", 100);
    place(QStringLiteral("备    注"), Edit9, 2);
    auto *webBox = new QWidget(ClientPanel);
    auto *wh = new QHBoxLayout(webBox);
    wh->setContentsMargins(0, 0, 0, 0);
    web = new QLineEdit(webBox);
    web->setObjectName("web");
    tovix::widgets::limitStoredLength(web, 100);
    LinkWeb = new QPushButton(QStringLiteral("打开该网站"), webBox);
    LinkWeb->setObjectName("LinkWeb");
    LinkWeb->setFlat(true);
    LinkWeb->setCursor(Qt::PointingHandCursor);
    LinkWeb->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    LinkWeb->setFocusPolicy(Qt::NoFocus);
    wh->addWidget(web, 1);
    wh->addWidget(LinkWeb);
    place(QStringLiteral("网    址"), webBox, 2);
    auto [send, sendBox] = link("SEND_ID", 1011, 2, send_name, "send_name");
    SEND_ID = send;
    SEND_ID->DispLabelForId = place(QStringLiteral("送货方式"), sendBox, 2);

    // Captions of the messages.
    Edit1->setProperty("Caption", k.numberCaption);
    Edit2->setProperty("Caption", QStringLiteral("简称"));
    FULL_NAME->setProperty("Caption", QStringLiteral("全称"));
    Edit3->setProperty("Caption", QStringLiteral("联系人"));

    bindExitCheck(Edit1, [this] { Edit1Exit(); });
    connect(LinkWeb, &QPushButton::clicked, this, [this] { runFormAction([this] { LinkWebClick(); }); });
    resize(520, 330);
}

bool TB_PartnerCard::autoNumber() const { return U_glo().GPARAM6 > 0; }

void TB_PartnerCard::RefreshData()
{
    const bool adding = EntryMode == kModeAdd || EntryMode == kModeCopyAdd;
    if (!autoNumber() || !adding) {
        Edit1->setText(rowText(ListData, "KH_GYS_ID"));
        FirstControl = adding ? Edit1 : Edit2;
    } else {
        Edit1->setText(QStringLiteral("自动编号"));
        FirstControl = Edit2;
    }
    EditLockList = EntryMode == kModeEdit ? QStringLiteral("EDIT1") : QString();
    const std::pair<QLineEdit *, const char *> fields[] = {
        {Edit2, "KG_NAME"}, {Edit3, "FZR"},       {Edit4, "TEL"},         {Edit5, "TEL1"},  {Edit6, "FAX"},
        {Edit7, "ADDR"},    {Edit8, "EMAIL"},     {Edit9, "NOTE"},        {addr_id, "ADDR_ID"},
        {SEND_ID, "SEND_ID"}, {FULL_NAME, "FULL_NAME"}, {GRADE, "GRADE"}, {web, "WEB"}};
    const bool fill = EntryMode != kModeAdd;
    for (const auto &[edit, field] : fields)
        edit->setText(fill ? rowText(ListData, field) : QString());
    addr_name->setText(fill ? rowText(ListData, "ADDR_NAME") : QString());
    send_name->setText(fill ? rowText(ListData, "SEND_NAME") : QString());
    TFrm_Base_Detail::RefreshData();
    LinkWeb->setEnabled(true);
    Edit1->setEnabled(!autoNumber());
}

void TB_PartnerCard::Edit1Exit()
{
    // The number of a partner being edited is its own and cannot change.
    if (EntryMode == kModeEdit || EntryMode == kModeReadOnly)
        return;
    if (autoNumber()) {
        Edit1->clear();
        Edit1->setText(GetNOID(QString(), U_glo().GPARAM6));
    }
    if (codeFound(*this, Edit1, kind.numberCaption, partnerExistsSql(kind, Edit1->text())))
        refuse(Edit1, kind.numberTaken);
}

void TB_PartnerCard::AllCheck()
{
    TFrm_Base_Detail::AllCheck();
    Edit1Exit();
    for (QLineEdit *e : {Edit2, FULL_NAME, Edit3})
        CheckBlank(e);
    CheckId(addr_id);
    CheckId(SEND_ID);
}

PartnerValues TB_PartnerCard::values() const
{
    PartnerValues v;
    v.number = Edit1->text();
    v.shortName = Edit2->text();
    v.fullName = FULL_NAME->text();
    v.grade = GRADE->text();
    v.contact = Edit3->text();
    v.tel = Edit4->text();
    v.tel1 = Edit5->text();
    v.fax = Edit6->text();
    v.addr = Edit7->text();
    v.email = Edit8->text();
    v.note = Edit9->text();
    v.web = web->text();
    v.addrId = addr_id->text();
    v.sendId = SEND_ID->text();
    return v;
}

void TB_PartnerCard::SaveData()
{
    TFrm_Base_Detail::SaveData();
    const PartnerValues v = values();
    if (EntryMode == kModeEdit) {
        kmIdA_ = rowText(ListData, "KM_IDA");
        kmIdB_ = rowText(ListData, "KM_IDB");
        ExecSql(v.number, EntryMode, partnerUpdateSql(kind, v, rowText(ListData, "KH_GYS_ID"), kmIdA_, kmIdB_));
        return;
    }
    kmIdA_ = GetNOID(kind.firstClass, 0);
    kmIdB_ = secondAccount(kind, kmIdA_);
    ExecSql(v.number, EntryMode, partnerInsertSql(kind, v, kmIdA_, kmIdB_));
}

void TB_PartnerCard::SaveHeadData()
{
    TFrm_Base_Detail::SaveHeadData();
    const PartnerValues v = values();
    const std::pair<const char *, QString> cells[] = {
        {"KH_GYS_ID", v.number}, {"FULL_NAME", v.fullName},          {"KG_NAME", v.shortName}, {"FZR", v.contact},
        {"TEL", v.tel},          {"TEL1", v.tel1},                   {"FAX", v.fax},           {"ADDR", v.addr},
        {"EMAIL", v.email},      {"NOTE", v.note},                   {"ADDR_ID", v.addrId},
        {"ADDR_NAME", addr_name->text()}, {"SEND_ID", v.sendId},     {"WEB", v.web},           {"GRADE", v.grade},
        {"SEND_NAME", send_name->text()}};
    for (const auto &[field, value] : cells)
        setRowText(ListData, field, value);
    if (EntryMode != kModeEdit) {
        setRowText(ListData, "KM_IDA", kmIdA_);
        setRowText(ListData, "KM_IDB", kmIdB_);
    }
}

void TB_PartnerCard::LinkWebClick()
{
    const QString address = webAddress(web->text());
    if (address.isEmpty())
        return;
    if (!tovix::os::openWebUrl(QUrl(webUrlText(address), QUrl::StrictMode)))
        DISPINFO(QStringLiteral("无法打开网址 ") + address, MsgNotice);
}

// ---------------------------------------------------------------- filter

TB_PartnerFilter::TB_PartnerFilter(const PartnerKind &k, QWidget *owner) : TFrm_Sys_Filter(owner), kind(k)
{
    DatePanel->hide();
    Label1 = new QLabel(k.filterLabel, ClientPanel);
    Label1->setObjectName("Label1");
    Edit1 = new QLineEdit(ClientPanel);
    Edit1->setObjectName("Edit1");
    tovix::widgets::limitStoredLength(Edit1, 20);
    Label1->setBuddy(Edit1);
    ClientLayout->addWidget(Label1);
    ClientLayout->addWidget(Edit1);
    ClientLayout->addStretch();
    resize(330, 130);
}

void TB_PartnerFilter::btn_okClick()
{
    // No dates here: the condition dialog's OK, not the date filter's.
    TFrm_Base_Condition::btn_okClick();
    Condition = partnerFilterCondition(kind, Edit1->text());
    ConditionCaption = partnerFilterCaption(kind, Edit1->text());
    setModalResult(mrOk);
    if (!isModalShowing())
        hide();
}

void TB_PartnerFilter::FormKeyDown(int &key, Qt::KeyboardModifiers mods)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F2 || key == Qt::Key_F3) {
        key = 0;
        btn_ok->click();
        return;
    }
    TFrm_Sys_Filter::FormKeyDown(key, mods);
}

void TB_PartnerFilter::changeEvent(QEvent *e)
{
    TFrm_Sys_Filter::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isVisible() && isActiveWindow())
        Edit1->setFocus(Qt::ActiveWindowFocusReason);
}

void TB_PartnerFilter::showEvent(QShowEvent *e)
{
    TFrm_Sys_Filter::showEvent(e);
    Edit1->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- list

TB_PartnerList::TB_PartnerList(const PartnerKind &k, QWidget *owner) : TFrm_Base_Outer(owner), kind(k) {}

void TB_PartnerList::InitForm(const Trecord &r)
{
    TFrm_Base_Outer::InitForm(r);
    const QString table = kind.table.toLower();
    const QStringList body{partnerListSql(kind), QString(), "delete from " + table + " Where kh_gys_id=%S",
                           QStringLiteral("kh_gys_id")};
    SetBodyParam(body);
    const std::tuple<const char *, QString, bool, int> columns[] = {
        {"KH_GYS_ID", kind.codeTitle, true, 70},           {"KG_NAME", QStringLiteral("简称"), true, 120},
        {"FULL_NAME", QStringLiteral("全称"), true, 160},    {"FZR", QStringLiteral("负责人"), true, 60},
        {"TEL", QStringLiteral("电话"), true, 100},          {"TEL1", QStringLiteral("手机"), true, 100},
        {"FAX", QStringLiteral("传真"), true, 90},           {"GRADE", QStringLiteral("等级"), true, 40},
        {"ADDR_ID", QStringLiteral("所属区域号"), false, 60}, {"ADDR_NAME", QStringLiteral("所属区域"), true, 70},
        {"SEND_ID", QStringLiteral("送货代号"), false, 60},   {"SEND_NAME", QStringLiteral("送货方式"), true, 70},
        {"BDATE", QStringLiteral("开帐日期"), true, 90},     {"EDATE", QStringLiteral("最后更改"), true, 90},
        {"ADDR", QStringLiteral("详细地址"), true, 150},     {"EMAIL", QStringLiteral("电邮"), true, 120},
        {"WEB", QStringLiteral("网址"), true, 120},          {"NOTE", QStringLiteral("备注"), true, 120},
        {"KM_IDA", QStringLiteral("会计科目"), true, 80},    {"KM_IDB", QStringLiteral("会计科目"), true, 80}};
    DBGridEh->clearColumns();
    for (const auto &[field, title, visible, width] : columns)
        DBGridEh->addColumn(QString::fromLatin1(field).toLower(), title, width)->Visible = visible;
    Card = createCard();
    Card->SetUserParam(r);
    Card->SetBodyParam(body);
    EditForm = Card;
    auto *filter = createFilter();
    filter->SetUserParam(r);
    filter->InitForm();
    FilterForm = filter;
    OpenList();
}

void TB_PartnerList::Act_DeleteExecute()
{
    setBodyParam(3, partnerDeleteTemplate(kind));
    TFrm_Base_Outer::Act_DeleteExecute();
}

} // namespace tovix::base
