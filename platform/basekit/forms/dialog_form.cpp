#include "platform/basekit/forms/dialog_form.h"

#include "platform/basekit/forms/date_presets.h"
#include "platform/core/clock.h"
#include "platform/basekit/forms/filter_logic.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/utils.h"
#include "platform/core/silent_abort.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"

#include <QScopedValueRollback>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

namespace tovix::basekit {

// ---------------------------------------------------------------- dialog

TFrm_Base_Dialog::TFrm_Base_Dialog(QWidget *owner, Option option) : TFrm_Base_Common(owner), option_(option)
{
    tmp_ = std::make_unique<tovix::data::ClientDataSet>("AdoQry_Tmp");
    AdoQry_Tmp = tmp_.get();

    auto *lay = new QVBoxLayout(this);
    ClientPanel = new QWidget(this);
    ClientPanel->setObjectName("ClientPanel");
    ClientLayout = new QVBoxLayout(ClientPanel);
    ClientLayout->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(ClientPanel, 1);

    auto *bar = new QHBoxLayout;
    bar->addStretch();
    btn_ok = new QPushButton(QStringLiteral("确定(F2)"), this);
    btn_ok->setObjectName("btn_ok");
    btn_ok->setAutoDefault(false);
    btn_Cancel = new QPushButton(QStringLiteral("取消(Esc)"), this);
    btn_Cancel->setObjectName("btn_Cancel");
    btn_Cancel->setAutoDefault(false);
    bar->addWidget(btn_ok);
    bar->addWidget(btn_Cancel);
    lay->addLayout(bar);
    setExitExempt(btn_Cancel);

    connect(btn_ok, &QPushButton::clicked, this, [this] { runFormAction([this] { btn_okClick(); }); });
    connect(btn_Cancel, &QPushButton::clicked, this, [this] { runAction([this] { btn_CancelClick(); }); });

    if (option_ == Option::Skinned && !storedSkin().isEmpty())
        setskin(storedSkin());
}

TFrm_Base_Dialog::~TFrm_Base_Dialog() = default;

void TFrm_Base_Dialog::btn_okClick() {}

void TFrm_Base_Dialog::btn_CancelClick()
{
    setModalResult(mrCancel);
    if (!isModalShowing())
        Close();
}

void TFrm_Base_Dialog::showEvent(QShowEvent *e)
{
    TFrm_Base_Common::showEvent(e);
    std::vector<QWidget *> controls;
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (w != btn_ok && w != btn_Cancel && w->window() == this && (w->focusPolicy() & Qt::TabFocus))
            controls.push_back(w);
    if (controls.empty())
        return;
    QWidget::setTabOrder(controls.back(), btn_ok);
    QWidget::setTabOrder(btn_ok, btn_Cancel);
    // The focus starts in the first control that takes it, not on the buttons.
    QWidget *now = focusWidget();
    if (now && now != btn_ok && now != btn_Cancel)
        return;
    for (QWidget *w : controls)
        if (w->isVisibleTo(this) && w->isEnabled()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
}

void TFrm_Base_Dialog::fitInto(const QSize &room)
{
    const QSize needed = minimumSizeHint();
    if (!clientScroll_ && (needed.width() > room.width() || needed.height() > room.height())) {
        clientScroll_ = new QScrollArea(this);
        clientScroll_->setObjectName(QStringLiteral("ClientScroll"));
        clientScroll_->setFrameShape(QFrame::NoFrame);
        clientScroll_->setWidgetResizable(true);
        delete layout()->replaceWidget(ClientPanel, clientScroll_);
        clientScroll_->setWidget(ClientPanel);
        clientScroll_->show();
    }
    if (!clientScroll_)
        return;
    setMinimumSize(minimumSize().boundedTo(room));
    // As wide as the controls need beside the scroll bar, as far as the room
    // allows: they scroll downwards, not sideways.
    const int wide = needed.width() + clientScroll_->verticalScrollBar()->sizeHint().width();
    if (width() < wide)
        resize(qMin(wide, room.width()), height());
}

void TFrm_Base_Dialog::FormKeyDown(int &key, Qt::KeyboardModifiers mods)
{
    TFrm_Base_Common::FormKeyDown(key, mods);
    if (key == Qt::Key_F2 && btn_ok->isVisible() && btn_ok->isEnabled()) {
        key = 0;
        btn_ok->click();
    } else if (key == Qt::Key_Escape && btn_Cancel->isVisible() && btn_Cancel->isEnabled()) {
        key = 0;
        btn_Cancel->click();
    }
}

// ---------------------------------------------------------------- record card

TFrm_Base_Detail::TFrm_Base_Detail(QWidget *owner) : TFrm_Base_Dialog(owner)
{
    btn_ok->setText(QStringLiteral("保存(F2)"));
}


void TFrm_Base_Detail::watchInputs()
{
    if (watching_)
        return;
    watching_ = true;
    auto changed = [this] { setChanged(); };
    for (QWidget *w : ClientPanel->findChildren<QWidget *>()) {
        if (auto e = qobject_cast<QLineEdit *>(w)) {
            if (qobject_cast<QAbstractSpinBox *>(w->parentWidget()))
                continue;
            connect(e, &QLineEdit::textChanged, this, changed);
        } else if (auto b = qobject_cast<QAbstractButton *>(w); b && b->isCheckable()) {
            connect(b, &QAbstractButton::toggled, this, changed);
        } else if (auto c = qobject_cast<QComboBox *>(w)) {
            connect(c, &QComboBox::currentIndexChanged, this, changed);
        } else if (auto t = qobject_cast<QTextEdit *>(w)) {
            connect(t, &QTextEdit::textChanged, this, changed);
        } else if (auto p = qobject_cast<QPlainTextEdit *>(w)) {
            connect(p, &QPlainTextEdit::textChanged, this, changed);
        } else if (auto s = qobject_cast<QSpinBox *>(w)) {
            connect(s, &QSpinBox::valueChanged, this, changed);
        } else if (auto d = qobject_cast<QDoubleSpinBox *>(w)) {
            connect(d, &QDoubleSpinBox::valueChanged, this, changed);
        }
    }
}

void TFrm_Base_Detail::FormKeyPress(QChar &key)
{
    TFrm_Base_Dialog::FormKeyPress(key);
    if (key != QChar(13))
        return;
    QWidget *f = focusWidget();
    if (!f || f->window() != this || !ClientPanel->isAncestorOf(f))
        return;
    // A grid's cell editor keeps its Enter.
    for (QWidget *p = f->parentWidget(); p && p != ClientPanel; p = p->parentWidget())
        if (qobject_cast<QAbstractItemView *>(p))
            return;
    QWidget *box = f->parentWidget();
    const bool input = qobject_cast<QComboBox *>(box) || qobject_cast<QAbstractSpinBox *>(box) ||
                       qobject_cast<QLineEdit *>(f) || qobject_cast<QComboBox *>(f) ||
                       qobject_cast<QAbstractSpinBox *>(f) || qobject_cast<QCheckBox *>(f) ||
                       qobject_cast<QRadioButton *>(f);
    if (!input)
        return;
    key = QChar();
    focusNextChild();
}

void TFrm_Base_Detail::setChanged()
{
    if (Filling || EntryMode == kModeReadOnly)
        return;
    changed_ = true;
    btn_ok->setEnabled(true);
}

void TFrm_Base_Detail::applyMode() { applyModeLocks(ClientPanel, EntryMode, EditLockList); }

void TFrm_Base_Detail::InitCard(const QString &mode, tovix::data::ClientDataSet *listData)
{
    watchInputs();
    EntryMode = mode;
    ListData = listData;
    {
        const QScopedValueRollback filling(Filling, true);
        RefreshData();
    }
    applyMode();
    changed_ = false;
    btn_ok->setEnabled(EntryMode == kModeCopyAdd);
    if (FirstControl && isVisible())
        FirstControl->setFocus(Qt::OtherFocusReason);
}

int TFrm_Base_Detail::Execute(const QString &mode, tovix::data::ClientDataSet *listData)
{
    if (!runAction([&] { InitCard(mode, listData); }))
        return mrCancel;
    return ShowModal();
}

void TFrm_Base_Detail::showEvent(QShowEvent *e)
{
    TFrm_Base_Dialog::showEvent(e);
    if (FirstControl && FirstControl->isEnabled())
        FirstControl->setFocus(Qt::OtherFocusReason);
}

bool TFrm_Base_Detail::OpenRecord(const QString &mode, tovix::data::ClientDataSet *listData)
{
    return Execute(mode, listData) == mrOk;
}

bool TFrm_Base_Detail::Save()
{
    using tovix::data::DataSetState;
    if (EntryMode == kModeReadOnly)
        return false;
    auto *list = ListData;
    auto writeListRow = [this, list] {
        if (!list) {
            SaveHeadData();
            return;
        }
        try {
            if (!list->active())
                list->createDataSet();
            if (EntryMode == kModeAdd || EntryMode == kModeCopyAdd)
                list->append();
            else if (!list->isEmpty())
                list->edit();
            SaveHeadData();
            if (list->state() == DataSetState::Edit || list->state() == DataSetState::Insert)
                list->post();
        } catch (...) {
            if (list->state() == DataSetState::Edit || list->state() == DataSetState::Insert)
                list->cancel();
            throw;
        }
    };
    const bool ok = runSave({[this] { AllCheck(); }, [this] { SaveData(); }, writeListRow});
    if (ok) {
        if (list && list->active())
            list->mergeChangeLog();
        changed_ = false;
        setModalResult(mrOk);
        if (!isModalShowing())
            hide();
    }
    return ok;
}

void TFrm_Base_Detail::btn_okClick()
{
    TFrm_Base_Dialog::btn_okClick();
    Save();
}

// ---------------------------------------------------------------- condition

TFrm_Base_Condition::TFrm_Base_Condition(QWidget *owner) : TFrm_Base_Dialog(owner)
{
    setCaption(QStringLiteral("查询条件"));
}

void TFrm_Base_Condition::Condition_t(const QString &op, const QString &field, const QString &value)
{
    tovix::basekit::Condition_t(Condition, op, field, value);
}

// ---------------------------------------------------------------- filter

TFrm_Sys_Filter::TFrm_Sys_Filter(QWidget *owner) : TFrm_Base_Condition(owner)
{
    DatePanel = new QWidget(ClientPanel);
    DatePanel->setObjectName("DatePanel");
    auto *row = new QHBoxLayout(DatePanel);
    row->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(QStringLiteral("日    期:"), DatePanel);
    auto *from = new tovix::widgets::DateEdit(DatePanel);
    from->setObjectName("BDATE");
    from->setProperty("Caption", QStringLiteral("开始日期"));
    auto *to = new tovix::widgets::DateEdit(DatePanel);
    to->setObjectName("EDATE");
    to->setProperty("Caption", QStringLiteral("结束日期"));
    titDATE = new QLabel(QStringLiteral("(30天)"), DatePanel);
    titDATE->setObjectName("titDATE");
    btn_dateset = new DatePresetButton(DatePanel);
    connect(btn_dateset, &DatePresetButton::applied, this, [this] { datechange(); });
    row->addWidget(label);
    row->addWidget(from);
    row->addWidget(new QLabel(QStringLiteral("至"), DatePanel));
    row->addWidget(to);
    row->addWidget(titDATE);
    row->addWidget(btn_dateset);
    row->addStretch();
    ClientLayout->addWidget(DatePanel);
    setDateEdits(from, to);
}

void TFrm_Sys_Filter::setDateEdits(tovix::widgets::DateEdit *from, tovix::widgets::DateEdit *to)
{
    if (BDATE && BDATE != from)
        disconnect(BDATE, nullptr, this, nullptr);
    if (EDATE && EDATE != to)
        disconnect(EDATE, nullptr, this, nullptr);
    if (DatePanel && from && !DatePanel->isAncestorOf(from))
        DatePanel->hide();
    BDATE = from;
    EDATE = to;
    btn_dateset->setDateEdits(from, to);
    for (auto *e : {from, to}) {
        connect(e, &QLineEdit::textChanged, this, [this] { datechange(); });
        bindCheck(e, &TFrm_Base_Common::CheckDate);
    }
}

void TFrm_Sys_Filter::applyDatePreset(int index) { btn_dateset->apply(index); }

void TFrm_Sys_Filter::setdate04click(QObject *) { applyDatePreset(defaultDatePreset()); }

void TFrm_Sys_Filter::datechange()
{
    if (!titDATE || BDATE->isEmpty() || EDATE->isEmpty())
        return;
    const QString t = dayCountText(BDATE->value(), EDATE->value());
    if (!t.isEmpty())
        titDATE->setText(t);
}

void TFrm_Sys_Filter::btn_okClick()
{
    TFrm_Base_Condition::btn_okClick();
    Condition.clear();
    ConditionCaption.clear();
    CheckDate(BDATE);
    CheckDate(EDATE);
    if (BDATE->value() > EDATE->value()) {
        DISPINFO(DateOrderRefusal, MsgNotice);
        BDATE->setFocus(Qt::OtherFocusReason);
        throw tovix::SilentAbort();
    }
}

QString TFrm_Sys_Filter::dateCaption(const QString &title) const
{
    return dateRangeCaption(title, BDATE->value(), EDATE->value());
}

QString TFrm_Sys_Filter::dateCondition(const QString &field) const
{
    return dateRangeCondition(field, BDATE->value(), EDATE->value());
}

} // namespace tovix::basekit
