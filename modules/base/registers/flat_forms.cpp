#include "modules/base/registers/flat_forms.h"

#include "platform/basekit/forms/form_support.h"
#include "platform/core/clock.h"

#include "lookup/dialogs/sys_link.h"
#include "platform/basekit/forms/lookup_kinds.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/utils.h"
#include "platform/basekit/validators.h"
#include "platform/core/result_set.h"
#include "platform/core/silent_abort.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/edits/stored_length.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/lookup_edits/ext_edit.h"
#include "platform/widgets/lookup_edits/link_edit.h"

#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>

namespace tovix::base {

using namespace tovix::basekit;
using tovix::lookup::TLinkEdit;
using tovix::widgets::DateEdit;
using K = CardFieldKind;

namespace {

QString numberText(double v, const CardField &f)
{
    return f.fixedDecimals ? QString::number(v, 'f', f.decimals) : QString::number(v);
}

bool isBlankDate(const QString &text)
{
    QString t = text;
    t.remove(u'-').remove(u' ');
    return t.isEmpty();
}

} // namespace

// ---------------------------------------------------------------- card

TFlatCard::TFlatCard(const FlatRegister &reg, QWidget *owner) : TFrm_Base_Detail(owner), Register(reg)
{
    setCaption(QString::fromUtf8(reg.caption));
    auto *body = new QWidget(ClientPanel);
    auto *grid = new QGridLayout(body);
    ClientLayout->addWidget(body);
    int row = 0;
    for (const CardField &f : reg.fields) {
        const QString caption = QString::fromUtf8(f.caption);
        QWidget *w = nullptr;
        switch (f.kind) {
        case K::Check: {
            auto *c = new QCheckBox(caption, body);
            grid->addWidget(c, row, 1);
            w = c;
            break;
        }
        case K::Date: {
            auto *d = new DateEdit(body);
            w = d;
            break;
        }
        case K::Department: {
            auto *e = new TLinkEdit(body);
            e->CheckParam1 = 1008;
            e->CheckParam2 = 1;
            tovix::widgets::limitStoredLength(e, f.width);
            auto *name = new QLabel(body);
            name->setObjectName("bm_NAME");
            name->setMinimumWidth(120);
            e->DispLabel = name;
            grid->addWidget(name, row, 2);
            w = e;
            break;
        }
        default: {
            auto *e = new QLineEdit(body);
            if (f.kind == K::Upper)
                e->setValidator(new UpperCaseValidator(e));
            tovix::widgets::limitStoredLength(e, f.width);
            w = e;
            break;
        }
        }
        w->setObjectName(QString::fromLatin1(f.object));
        w->setProperty("Caption", caption);
        if (f.kind != K::Check) {
            auto *label = new QLabel(caption, body);
            label->setBuddy(w);
            grid->addWidget(label, row, 0);
            grid->addWidget(w, row, 1);
        }
        controls_[QString::fromLatin1(f.column).toUpper()] = w;
        ++row;
    }
    grid->setColumnStretch(1, 1);
    EDIT1 = qobject_cast<QLineEdit *>(control(QLatin1String(reg.fields[0].column)));
    NameEdit = qobject_cast<QLineEdit *>(control(QLatin1String(reg.fields[1].column)));
    bindExitCheck(EDIT1, [this] { Edit1Exit(); });
    resize(reg.cardWidth, reg.cardHeight);
}

QWidget *TFlatCard::control(const QString &column) const
{
    auto it = controls_.find(column.toUpper());
    return it == controls_.end() ? nullptr : it->second;
}

CardValues TFlatCard::values() const
{
    CardValues v;
    for (const CardField &f : Register.fields) {
        QWidget *w = control(QLatin1String(f.column));
        QString text;
        if (auto *c = qobject_cast<QCheckBox *>(w))
            text = boltos(c->isChecked());
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            text = e->text();
        if (f.kind == K::Date && isBlankDate(text))
            text.clear();
        v[QString::fromLatin1(f.column).toUpper()] = text;
    }
    return v;
}

void TFlatCard::clearForAdd()
{
    for (const CardField &f : Register.fields) {
        QWidget *w = control(QLatin1String(f.column));
        if (auto *c = qobject_cast<QCheckBox *>(w))
            c->setChecked(false);
        else if (auto *d = qobject_cast<DateEdit *>(w))
            d->setValue(tovix::today());
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setText(f.kind == K::Number ? numberText(0.0, f) : QString());
        if (auto *link = qobject_cast<TLinkEdit *>(w); link && link->DispLabel)
            link->DispLabel->clear();
    }
}

void TFlatCard::fillFromRow()
{
    if (!ListData || !ListData->active() || ListData->isEmpty())
        return;
    for (const CardField &f : Register.fields) {
        QWidget *w = control(QLatin1String(f.column));
        auto *field = ListData->findField(QLatin1String(f.column));
        if (!field)
            continue;
        if (auto *c = qobject_cast<QCheckBox *>(w))
            c->setChecked(field->asBoolean());
        else if (auto *d = qobject_cast<DateEdit *>(w))
            d->setText(field->isNull() ? QString() : field->asDateTime().date().toString(Qt::ISODate));
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setText(f.kind == K::Number ? numberText(field->asFloat(), f) : field->asString());
        if (auto *link = qobject_cast<TLinkEdit *>(w); link && link->DispLabel)
            if (auto *name = ListData->findField(QStringLiteral("BM_NAME")))
                link->DispLabel->setText(name->asString());
    }
}

void TFlatCard::RefreshData()
{
    const bool adding = EntryMode == kModeAdd || EntryMode == kModeCopyAdd;
    FirstControl = adding ? static_cast<QWidget *>(EDIT1) : NameEdit;
    EditLockList = EntryMode == kModeEdit ? QStringLiteral("EDIT1") : QString();
    if (EntryMode == kModeAdd)
        clearForAdd();
    else
        fillFromRow();
}

void TFlatCard::Edit1Exit()
{
    if (Register.skipCheckWhileFilling && Filling)
        return;
    // An edited record keeps its code: its own row is no taken code.
    if (EntryMode == kModeEdit || EntryMode == kModeReadOnly)
        return;
    if (codeFound(*this, EDIT1, QString::fromUtf8(Register.checkCaption), existsSql(Register, EDIT1->text())))
        refuse(EDIT1, QString::fromUtf8(Register.takenMessage));
}

void TFlatCard::AllCheck()
{
    if ((EntryMode == kModeAdd || EntryMode == kModeCopyAdd) && !runBoundExitCheck(EDIT1))
        throw tovix::SilentAbort();
    for (const CardField &f : Register.fields) {
        QWidget *w = control(QLatin1String(f.column));
        auto *e = qobject_cast<QLineEdit *>(w);
        if (!e)
            continue;
        checkOn(e, [&] {
            if (f.notBlank)
                tovix::basekit::CheckBlank(e->text(), QString::fromUtf8(f.caption));
            if (f.kind == K::Number)
                tovix::basekit::CheckFloatCanZero(e->text(), QString::fromUtf8(f.caption));
            if (f.kind == K::Date && !isBlankDate(e->text()))
                tovix::basekit::CheckDate(e->text(), QString::fromUtf8(f.caption));
        });
        if (auto *link = qobject_cast<TLinkEdit *>(w); link && !runExitCheck(link, [this, link] { CheckId(link); }))
            throw tovix::SilentAbort();
    }
}

void TFlatCard::SaveData()
{
    const CardValues v = values();
    QString sql;
    if (EntryMode == kModeAdd || EntryMode == kModeCopyAdd) {
        sql = insertSql(Register, v);
    } else {
        QString key;
        if (ListData && ListData->active() && !ListData->isEmpty())
            if (auto *f = ListData->findField(QLatin1String(Register.keyField)))
                key = f->asString();
        sql = updateSql(Register, v, key);
    }
    ExecSql(EDIT1->text(), EntryMode, sql);
}

void TFlatCard::SaveHeadData()
{
    if (!ListData)
        return;
    const CardValues v = values();
    for (const CardField &f : Register.fields) {
        auto *field = ListData->findField(QLatin1String(f.column));
        if (!field)
            continue;
        const QString text = v.at(QString::fromLatin1(f.column).toUpper());
        switch (f.kind) {
        case K::Check:
            field->setValue(text == QLatin1String("1"));
            break;
        case K::Number:
            field->setValue(text.trimmed().toDouble());
            break;
        case K::Date:
            field->setValue(text.isEmpty() ? QVariant() : QVariant(QDate::fromString(text.left(10), Qt::ISODate)));
            break;
        case K::Department:
            field->setValue(text);
            if (auto *name = ListData->findField(QStringLiteral("BM_NAME")))
                if (auto *link = qobject_cast<TLinkEdit *>(control(QLatin1String(f.column))); link && link->DispLabel)
                    name->setValue(link->DispLabel->text());
            break;
        default:
            field->setValue(text);
        }
    }
    if (auto *pym = ListData->findField(QStringLiteral("PYM")))
        pym->setValue(GetPY(NameEdit->text().trimmed()));
}

// ---------------------------------------------------------------- list

TFlatList::TFlatList(const FlatRegister &reg, QWidget *owner) : TFrm_Base_Outer(owner), Register(reg) {}

void TFlatList::InitForm(const Trecord &r)
{
    nameAfterClass(this);
    TFrm_Base_Outer::InitForm(r);
    const QStringList params{QString::fromUtf8(Register.listSql), QString(), deleteTemplate(Register),
                             QString::fromLatin1(Register.keyField)};
    SetBodyParam(params);
    DBGridEh->clearColumns();
    for (const ListColumn &c : Register.columns) {
        auto *col = DBGridEh->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title), 90);
        col->Visible = c.visible;
        col->Checkboxes = c.checkboxes;
        col->DisplayFormat = QString::fromLatin1(c.format);
    }
    DBGridEh->columnsChanged();
    if (!Card) {
        Card = createCard();
        nameAfterClass(Card);
        Card->InitForm(r);
        Card->SetBodyParam(params);
        EditForm = Card;
    }
    openRows();
}

void TFlatList::openRows()
{
    // No filter: the rows load at once.
    Act_Filter->setVisible(false);
    Act_Filter->setEnabled(false);
    GetData();
}

// ---------------------------------------------------------------- staff

TB002_1::TB002_1(QWidget *owner) : TFlatCard(staffRegister(), owner)
{
    BM_ID = qobject_cast<TLinkEdit *>(control(QStringLiteral("BM_ID")));
    bm_NAME = findChild<QLabel *>(QStringLiteral("bm_NAME"));
    tc = qobject_cast<QLineEdit *>(control(QStringLiteral("TC")));
    if (auto *hint = new QLabel(QStringLiteral("格式：0.01~1.00 "), tc->parentWidget())) {
        auto *grid = qobject_cast<QGridLayout *>(tc->parentWidget()->layout());
        int row = 0, col = 0, rs = 0, cs = 0;
        grid->getItemPosition(grid->indexOf(tc), &row, &col, &rs, &cs);
        grid->addWidget(hint, row, 2);
    }
    BMLookup = new tovix::lookup::TFrm_sys_LINK_BM(this);
    BMLookup->init(BM_ID, QString());
    BM_ID->MyForm = BMLookup.data();
    BM_ID->OnButtonClick = [this](QObject *s) { BM_IDButtonClick(s); };
    bindCheck(BM_ID, &TFrm_Base_Common::CheckId);
    bindExitCheck(tc, [this] { tcExit(); });
}

void TB002_1::BM_IDButtonClick(QObject *sender)
{
    if (auto *e = qobject_cast<TLinkEdit *>(sender); e && e->MyForm)
        e->MyForm->RefreshDate(false);
}

void TB002_1::tcExit()
{
    checkOn(tc, [&] { checkCommission(tc->text(), tc->property("Caption").toString()); });
}

void TB002_1::FormKeyDown(int &key, Qt::KeyboardModifiers mods)
{
    if (key == Qt::Key_Escape && BMLookup && BMLookup->isVisible()) {
        BMLookup->Close();
        key = 0;
        return;
    }
    TFlatCard::FormKeyDown(key, mods);
}

TB002F::TB002F(QWidget *owner) : TFrm_Sys_Filter(owner)
{
    setObjectName("TB002F");
    DatePanel->hide();
    auto *row = new QWidget(ClientPanel);
    auto *lay = new QGridLayout(row);
    Label1 = new QLabel(QStringLiteral("编号/名称/拼音码"), row);
    Edit1 = new tovix::lookup::TExtEdit(row);
    Edit1->setObjectName("Edit1");
    tovix::widgets::limitStoredLength(Edit1, 20);
    Label1->setBuddy(Edit1);
    lay->addWidget(Label1, 0, 0);
    lay->addWidget(Edit1, 0, 1);
    ClientLayout->addWidget(row);
}

void TB002F::btn_okClick()
{
    TFrm_Base_Dialog::btn_okClick();
    Condition.clear();
    ConditionCaption.clear();
    const QString text = Edit1->text();
    if (!text.trimmed().isEmpty()) {
        Condition = staffFilterCondition(text);
        ConditionCaption = Label1->text() + QStringLiteral("    包含   ") + text;
    }
    setModalResult(mrOk);
}

void TB002F::FormKeyDown(int &key, Qt::KeyboardModifiers mods)
{
    if (key == Qt::Key_F2 || key == Qt::Key_F3 || key == Qt::Key_F4) {
        key = 0;
        runFormAction([this] { btn_okClick(); });
        return;
    }
    TFrm_Sys_Filter::FormKeyDown(key, mods);
}

void TB002F::showEvent(QShowEvent *e)
{
    TFrm_Sys_Filter::showEvent(e);
    Edit1->setFocus(Qt::OtherFocusReason);
}

void TB002::openRows()
{
    if (!FilterForm) {
        auto *f = new TB002F(this);
        f->InitForm();
        FilterForm = f;
    }
    OpenList();
}

} // namespace tovix::base
