#include "modules/system/logs/log_forms.h"

#include "lookup/dialogs/sys_link.h"
#include "platform/basekit/data/dataop.h"
#include "platform/basekit/forms/body_params.h"
#include "platform/basekit/forms/data_access.h"
#include "platform/basekit/forms/form_support.h"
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

TSysLogFilter::TSysLogFilter(const LogDescriptor &log, QWidget *owner) : TFrm_Sys_Filter(owner), Log(log)
{
    const LogFilterDescription &f = Log.filter;
    auto *entries = new QWidget(ClientPanel);
    auto *grid = new QGridLayout(entries);
    grid->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    auto place = [&](const QString &caption, QWidget *control) {
        auto *label = new QLabel(caption, entries);
        label->setBuddy(control);
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
        ++row;
        return label;
    };
    auto textEntry = [&] {
        TextEdit = new QLineEdit(entries);
        TextEdit->setObjectName(QString::fromLatin1(f.textName));
        if (f.textLength > 0)
            tovix::widgets::limitStoredLength(TextEdit, f.textLength);
        place(QString::fromUtf8(f.textCaption), TextEdit);
    };

    // The operation log asks for its number first; the others for the user.
    if (f.description.front() == LogFilterPart::Text)
        textEntry();

    auto [user, userBox] = linkEditBox(*this, entries, "USER_ID", records::users().lookupKind, 10, USER_NAME,
                                       "USER_NAME");
    USER_ID = user;
    USER_ID->CheckBlank = false;
    USER_ID->DispLabelForId = place(QStringLiteral("用户编号"), userBox);
    UserLink = new tovix::lookup::TFrm_Sys_LINK_US(this);
    UserLink->init(USER_ID);
    USER_ID->MyForm = UserLink;

    if (f.moduleField) {
        mod_id = new TLinkEdit(entries);
        mod_id->setObjectName("mod_id");
        mod_id->CheckParam1 = records::modules().lookupKind;
        mod_id->CheckBlank = false;
        mod_id->setFixedWidth(80);
        mod_id->OnButtonClick = [this](QObject *sender) { runFormAction([&] { GetId(sender); }); };
        mod_id->DispLabelForId = place(QStringLiteral("模块编号"), mod_id);
    }
    if (f.description.front() != LogFilterPart::Text)
        textEntry();
    ClientLayout->insertWidget(0, entries);

    // The base's date row, under the log's own caption for the dates.
    for (QLabel *l : DatePanel->findChildren<QLabel *>())
        if (l != titDATE && l->text().startsWith(QStringLiteral("日"))) {
            l->setText(QString::fromUtf8(f.dateTitle));
            break;
        }

    if (f.kindField) {
        auto *kinds = new QGroupBox(QStringLiteral("操作方式"), ClientPanel);
        auto *h = new QHBoxLayout(kinds);
        auto box = [&](const char *name, const QString &text) {
            auto *b = new QCheckBox(text, kinds);
            b->setObjectName(name);
            b->setChecked(true);
            h->addWidget(b);
            return b;
        };
        Chk_Add = box("Chk_Add", QStringLiteral("新增"));
        Chk_Edit = box("Chk_Edit", QStringLiteral("修改"));
        Chk_DEL = box("Chk_DEL", QStringLiteral("删除"));
        h->addStretch();
        ClientLayout->addWidget(kinds);
    }
    ClientLayout->addStretch();
    resize(420, f.kindField ? 260 : 200);
}

void TSysLogFilter::InitForm()
{
    TFrm_Sys_Filter::InitForm();
    setdate04click();
}

void TSysLogFilter::btn_okClick()
{
    TFrm_Sys_Filter::btn_okClick(); // confirm, the dates and their order
    LogFilterInput in{.from = BDATE->value(),
                      .to = EDATE->value(),
                      .user = USER_ID->text(),
                      .module = mod_id ? mod_id->text() : QString(),
                      .text = TextEdit->text()};
    if (Chk_Add) {
        in.add = Chk_Add->isChecked();
        in.edit = Chk_Edit->isChecked();
        in.del = Chk_DEL->isChecked();
    }
    const LogFilterOutcome r = logFilter(Log.filter, in);
    switch (r.refusal) {
    case LogFilterOutcome::Refusal::Module:
        DISPINFO(r.message, MsgNotice);
        mod_id->setFocus(Qt::OtherFocusReason);
        throw tovix::SilentAbort();
    case LogFilterOutcome::Refusal::Kinds:
        Chk_Add->setFocus(Qt::OtherFocusReason);
        DISPINFO(r.message, MsgNotice);
        throw tovix::SilentAbort();
    case LogFilterOutcome::Refusal::None:
        break;
    }
    Condition = r.condition;
    ConditionCaption += r.description;
    setModalResult(mrOk);
    if (!isModalShowing())
        hide();
}

void TSysLogFilter::FormKeyDown(int &key, Qt::KeyboardModifiers mods)
{
    // Esc closes an open user drop-down, not the dialog.
    if (key == Qt::Key_Escape && UserLink && UserLink->isVisible()) {
        key = 0;
        UserLink->Close();
        USER_ID->setFocus(Qt::OtherFocusReason);
        return;
    }
    TFrm_Sys_Filter::FormKeyDown(key, mods);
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
    auto *grid = new QGridLayout;
    int row = 0;
    for (const LogDetailField &f : Log.detailFields) {
        auto *label = new QLabel(QString::fromUtf8(f.caption), ClientPanel);
        QWidget *control = nullptr;
        if (f.longText) {
            auto *text = new QPlainTextEdit(ClientPanel);
            text->setReadOnly(true);
            text->setMinimumHeight(60);
            control = text;
        } else {
            auto *edit = new QLineEdit(ClientPanel);
            edit->setReadOnly(true);
            control = edit;
        }
        control->setObjectName(QString::fromLatin1(f.field));
        label->setBuddy(control);
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
        ++row;
    }
    ClientLayout->addLayout(grid);
    btn_ok->hide();
    resize(Log.detailFields.size() > 8 ? 560 : 380, Log.detailFields.size() > 8 ? 460 : 300);
}

QWidget *TSysLogDetail::fieldControl(const QString &field) const
{
    return ClientPanel->findChild<QWidget *>(field);
}

void TSysLogDetail::RefreshData()
{
    for (const LogDetailField &f : Log.detailFields) {
        const QString text = rowText(ListData, QString::fromLatin1(f.field));
        QWidget *control = fieldControl(QString::fromLatin1(f.field));
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            edit->setText(text);
        else if (auto *long_ = qobject_cast<QPlainTextEdit *>(control))
            long_->setPlainText(text);
    }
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
    DBGridEh->clearColumns();
    for (const LogColumn &c : Log.columns) {
        auto *col = DBGridEh->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.width);
        col->HideDuplicates = c.hideDuplicates;
        if (Log.centred)
            col->Alignment = Qt::Alignment(Qt::AlignCenter);
    }
    DBGridEh->columnsChanged();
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
