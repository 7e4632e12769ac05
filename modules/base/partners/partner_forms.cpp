#include "modules/base/partners/partner_forms.h"

#include "platform/basekit/forms/body_params.h"
#include "platform/basekit/forms/form_support.h"
#include "platform/basekit/forms/grid_columns.h"
#include "platform/basekit/forms/lookup_kinds.h"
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
using tovix::widgets::TLinkEdit;

// ---------------------------------------------------------------- card

TB_PartnerCard::TB_PartnerCard(const PartnerKind &k, QWidget *owner)
    : TFrm_Base_Detail(owner), kind(k), fields_(*this, ClientPanel, new QGridLayout, 2)
{
    setCaption(k.caption);
    ClientLayout->addLayout(fields_.grid());
    for (const FieldDescription &f : partnerRecord(k).fields) {
        if (QLatin1String(f.column) != QLatin1String("WEB")) {
            fields_.addField(f);
            continue;
        }
        auto *webBox = new QWidget(ClientPanel);
        auto *wh = new QHBoxLayout(webBox);
        wh->setContentsMargins(0, 0, 0, 0);
        web = new QLineEdit(webBox);
        fields_.addOwnField(f, web, webBox);
        LinkWeb = new QPushButton(QStringLiteral("打开该网站"), webBox);
        LinkWeb->setObjectName("LinkWeb");
        LinkWeb->setFlat(true);
        LinkWeb->setCursor(Qt::PointingHandCursor);
        LinkWeb->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
        LinkWeb->setFocusPolicy(Qt::NoFocus);
        wh->addWidget(web, 1);
        wh->addWidget(LinkWeb);
    }
    Edit1 = fields_.edit("KH_GYS_ID");
    GRADE = fields_.edit("GRADE");
    Edit2 = fields_.edit("KG_NAME");
    FULL_NAME = fields_.edit("FULL_NAME");
    Edit3 = fields_.edit("FZR");
    Edit4 = fields_.edit("TEL");
    Edit5 = fields_.edit("TEL1");
    Edit6 = fields_.edit("FAX");
    Edit7 = fields_.edit("ADDR");
    Edit8 = fields_.edit("EMAIL");
    Edit9 = fields_.edit("NOTE");
    addr_id = qobject_cast<TLinkEdit *>(fields_.control("ADDR_ID"));
    SEND_ID = qobject_cast<TLinkEdit *>(fields_.control("SEND_ID"));
    addr_name = fields_.nameLabel("ADDR_ID");
    send_name = fields_.nameLabel("SEND_ID");
    // The lookup buttons offer the rows in a pick list.
    for (TLinkEdit *link : {addr_id, SEND_ID})
        link->OnButtonClick = [this](QObject *sender) { runFormAction([&] { GetId(sender); }); };

    bindExitCheck(Edit1, [this] { Edit1Exit(); });
    connect(LinkWeb, &QPushButton::clicked, this, [this] { runFormAction([this] { LinkWebClick(); }); });
    resize(520, 330);
}

bool TB_PartnerCard::autoNumber() const { return U_glo().GPARAM6 > 0; }

void TB_PartnerCard::RefreshData()
{
    if (!lengthsRead_) {
        fields_.readStoredLengths(kind.table);
        lengthsRead_ = true;
    }
    const bool adding = EntryMode == kModeAdd || EntryMode == kModeCopyAdd;
    fields_.clear();
    if (EntryMode != kModeAdd)
        fields_.fillFromRow(ListData);
    if (!autoNumber() || !adding) {
        Edit1->setText(rowText(ListData, "KH_GYS_ID"));
        FirstControl = adding ? Edit1 : Edit2;
    } else {
        Edit1->setText(QStringLiteral("自动编号"));
        FirstControl = Edit2;
    }
    EditLockList = EntryMode == kModeEdit ? QStringLiteral("EDIT1") : QString();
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
    fields_.checkFields();
}

RecordValues TB_PartnerCard::values() const { return fields_.values(); }

void TB_PartnerCard::SaveData()
{
    TFrm_Base_Detail::SaveData();
    const RecordValues v = values();
    const QString number = valueOf(v, QStringLiteral("KH_GYS_ID"));
    if (EntryMode == kModeEdit) {
        kmIdA_ = rowText(ListData, "KM_IDA");
        kmIdB_ = rowText(ListData, "KM_IDB");
        ExecSql(number, EntryMode, partnerUpdateSql(kind, v, rowText(ListData, "KH_GYS_ID"), kmIdA_, kmIdB_));
        return;
    }
    kmIdA_ = GetNOID(kind.firstClass, 0);
    kmIdB_ = secondAccount(kind, kmIdA_);
    ExecSql(number, EntryMode, partnerInsertSql(kind, v, kmIdA_, kmIdB_));
}

void TB_PartnerCard::SaveHeadData()
{
    TFrm_Base_Detail::SaveHeadData();
    fields_.writeRow(ListData, partnerRecord(kind));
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
    tovix::widgets::limitStoredLength(Edit1, kSearchTextLength);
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
    const QByteArray codeTitle = kind.codeTitle.toUtf8();
    setColumns(*DBGridEh, {{.field = "kh_gys_id", .title = codeTitle.constData(), .width = 70},
                           {.field = "kg_name", .title = "简称", .width = 120},
                           {.field = "full_name", .title = "全称", .width = 160},
                           {.field = "fzr", .title = "负责人", .width = 60},
                           {.field = "tel", .title = "电话", .width = 100},
                           {.field = "tel1", .title = "手机", .width = 100},
                           {.field = "fax", .title = "传真", .width = 90},
                           {.field = "grade", .title = "等级", .width = 40},
                           {.field = "addr_id", .title = "所属区域号", .visible = false, .width = 60},
                           {.field = "addr_name", .title = "所属区域", .width = 70},
                           {.field = "send_id", .title = "送货代号", .visible = false, .width = 60},
                           {.field = "send_name", .title = "送货方式", .width = 70},
                           {.field = "bdate", .title = "开帐日期", .width = 90},
                           {.field = "edate", .title = "最后更改", .width = 90},
                           {.field = "addr", .title = "详细地址", .width = 150},
                           {.field = "email", .title = "电邮", .width = 120},
                           {.field = "web", .title = "网址", .width = 120},
                           {.field = "note", .title = "备注", .width = 120},
                           {.field = "km_ida", .title = "会计科目", .width = 80},
                           {.field = "km_idb", .title = "会计科目", .width = 80}});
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
    changeBodyParams(*this, [this](BodyParams &p) { p.deleteTemplate = partnerDeleteTemplate(kind); });
    TFrm_Base_Outer::Act_DeleteExecute();
}

} // namespace tovix::base
