#include "modules/system/logs/log_forms.h"

#include "platform/basekit/forms/lookup_dialogs.h"
#include "platform/widgets/lookup_edits/base_link.h"
#include "platform/basekit/data/dataop.h"
#include "platform/basekit/forms/body_params.h"
#include "platform/basekit/forms/card_builder.h"
#include "platform/basekit/forms/data_access.h"
#include "platform/basekit/forms/form_support.h"
#include "platform/basekit/forms/grid_columns.h"
#include "platform/basekit/forms/lookup_kinds.h"
#include "platform/basekit/messages.h"
#include "platform/core/clock.h"
#include "platform/core/silent_abort.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/edits/stored_length.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/lookup_edits/link_edit.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovix::sys {

using namespace tovix::basekit;
using tovix::widgets::DateEdit;
using tovix::widgets::TLinkEdit;

// ---------------------------------------------------------------- filter

TSysLogFilter::TSysLogFilter(const LogDescriptor &log, QWidget *owner) : DescribedFilter(log.filter, owner), Log(log)
{
    USER_ID = linkEntry(QStringLiteral("USER_ID"));
    USER_NAME = card().nameLabel(QStringLiteral("USER_ID"));
    mod_id = linkEntry(QStringLiteral("mod_id"));
    for (const FilterEntry &e : log.filter.entries)
        if (e.match == FilterMatch::Like)
            TextEdit = entryEdit(QString::fromLatin1(e.field.object));
    Chk_Add = kindBox(QStringLiteral("Chk_Add"));
    Chk_Edit = kindBox(QStringLiteral("Chk_Edit"));
    Chk_DEL = kindBox(QStringLiteral("Chk_DEL"));
    UserLink = hangLookupDialog(LookupDialog::Users, USER_ID, this);
    ClientLayout->addStretch();
    resize(420, Chk_Add ? 260 : 200);
}

void TSysLogFilter::InitForm()
{
    DescribedFilter::InitForm();
    setdate04click();
}

// ---------------------------------------------------------------- purge

TSysLogPurge::TSysLogPurge(const LogDescriptor &log, QWidget *owner) : TFrm_Base_Dialog(owner), Log(log)
{
    setCaption(QStringLiteral("删除设定"));
    auto *row = new QWidget(ClientPanel);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto *fromLabel = new QLabel(QStringLiteral("开始时间"), row);
    BDATE = new DateEdit(row);
    BDATE->setObjectName("BDATE");
    BDATE->setProperty("Caption", QStringLiteral("开始时间"));
    fromLabel->setBuddy(BDATE);
    EDATE = new DateEdit(row);
    EDATE->setObjectName("EDATE");
    EDATE->setProperty("Caption", QStringLiteral("结束时间"));
    h->addWidget(fromLabel);
    h->addWidget(BDATE);
    h->addWidget(new QLabel(QStringLiteral("至"), row));
    h->addWidget(EDATE);
    h->addStretch();
    ClientLayout->addWidget(row);
    if (Log.purge.showNote) {
        auto *note = new QLabel(QStringLiteral("注：系统将删除以下日期范围内产生的日记"), ClientPanel);
        note->setObjectName("Label3");
        ClientLayout->insertWidget(0, note);
    }
    for (DateEdit *e : {BDATE, EDATE})
        bindCheck(e, &TFrm_Base_Common::CheckDate);
    ClientLayout->addStretch();
    resize(360, 140);
}

void TSysLogPurge::InitForm(const QString &listCondition)
{
    listCondition_ = listCondition;
    const auto [from, to] = defaultPurgeRange(tovix::today());
    EDATE->setValue(to);
    BDATE->setValue(from);
}

void TSysLogPurge::btn_okClick()
{
    TFrm_Base_Dialog::btn_okClick();
    CheckDate(BDATE);
    CheckDate(EDATE);
    if (BDATE->value() > EDATE->value()) {
        DISPINFO(QStringLiteral("开始日期不能大于结束日期!"), MsgNotice);
        BDATE->setFocus(Qt::OtherFocusReason);
        throw tovix::SilentAbort();
    }
    const QString sql = purgeStatement(Log.purge, BDATE->value(), EDATE->value(), listCondition_);
    const ExecOutcome r =
        requireDataAccess().execOutcome(QStringLiteral("901"), QString::fromUtf8(Log.purge.caption),
                                        QStringLiteral("D"), sql);
    if (!r.ok()) {
        DISPINFO(r.text, MsgFailure);
        throw tovix::SilentAbort();
    }
    setModalResult(mrOk);
    if (!isModalShowing())
        hide();
}

// ---------------------------------------------------------------- detail

TSysLogDetail::TSysLogDetail(const LogDescriptor &log, QWidget *owner) : TFrm_Base_Detail(owner), Log(log)
{
    setCaption(Log.detailCaption);
    auto *box = new QWidget(ClientPanel);
    card_ = std::make_unique<CardBuilder>(*this, box);
    card_->grid()->setContentsMargins(0, 0, 0, 0);
    for (const LogDetailField &f : Log.detailFields) {
        if (f.longText) {
            auto *text = new QPlainTextEdit(box);
            text->setReadOnly(true);
            text->setMinimumHeight(60);
            card_->addOwnField(f.field, text);
        } else {
            qobject_cast<QLineEdit *>(card_->addField(f.field))->setReadOnly(true);
        }
    }
    ClientLayout->addWidget(box);
    btn_ok->hide();
    resize(Log.detailFields.size() > 8 ? 560 : 380, Log.detailFields.size() > 8 ? 460 : 300);
}

TSysLogDetail::~TSysLogDetail() = default;

QWidget *TSysLogDetail::fieldControl(const QString &field) const { return card_->control(field); }

void TSysLogDetail::RefreshData()
{
    card_->fill([this](const QString &column) { return std::optional<QVariant>(rowText(ListData, column)); });
    for (const LogDetailField &f : Log.detailFields)
        if (auto *text = qobject_cast<QPlainTextEdit *>(fieldControl(QString::fromLatin1(f.field.column))))
            text->setPlainText(rowText(ListData, QString::fromLatin1(f.field.column)));
    TFrm_Base_Detail::RefreshData();
}

// ---------------------------------------------------------------- list

TSysLogList::TSysLogList(const LogDescriptor &log, QWidget *owner) : TFrm_Base_Outer(owner), Log(log) {}

void TSysLogList::InitForm(const Trecord &r)
{
    TFrm_Base_Outer::InitForm(r);
    setBodyParams(*this, {.headQuery = Log.headQuery,
                          .keyField = QString::fromLatin1(Log.keyField),
                          .furtherKeyField = QString::fromLatin1(Log.dateKeyField)});
    setColumns(*DBGridEh, Log.columns);
    if (!Detail) {
        Detail = createDetail();
        if (Detail) {
            Detail->InitForm(r);
            EditForm = Detail;
        }
    }
    if (!Filter) {
        Filter = createFilter();
        Filter->InitForm(r);
        Filter->InitForm();
        FilterForm = Filter;
    }
    OpenList();
}

void TSysLogList::Act_DeleteExecute()
{
    TSysLogPurge *purge = createPurge();
    const std::unique_ptr<TSysLogPurge> release(purge);
    if (record())
        purge->InitForm(*record());
    purge->InitForm(Log.purge.withListCondition ? LoadedCondition() : QString());
    purge->ShowModal();
}

} // namespace tovix::sys
