#include "modules/pos/promotions/promotion_forms.h"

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

// ---------------------------------------------------------------- list

TV704::TV704(QWidget *owner) : TFrm_Base_Outer(owner)
{
    // No filter: the warehouses load at once.
    Act_Filter->setVisible(false);
    Act_Filter->setEnabled(false);
    applyRights();
}

void TV704::applyRights()
{
    TFrm_Base_Outer::applyRights();
    for (QAction *a : {Act_Add, Act_CopyAdd, Act_Delete}) {
        a->setVisible(false);
        a->setEnabled(false);
    }
}

void TV704::InitForm(const Trecord &r)
{
    TFrm_Base_Outer::InitForm(r);
    const BodyParams params{.headQuery = promotionListSql(U_glo().G_CHKCK, U_glo().G_UserId), .keyField = "ck_id"};
    setBodyParams(*this, params);
    setColumns(*DBGridEh, {{.field = "CK_ID", .title = "仓库代号", .width = 60},
                           {.field = "CK_NAME", .title = "仓库", .width = 130},
                           {.field = "CS_DATE", .title = "方案最后编辑时间", .width = 150},
                           {.field = "w", .title = "权限", .width = 50, .centred = true},
                           {.field = "t", .visible = false}});
    if (!Editor) {
        Editor = new TV704_1(this);
        Editor->SetUserParam(r);
        setBodyParams(*Editor, params);
        EditForm = Editor;
    }
    GetData();
}

void TV704::Act_EditExecute()
{
    if (AdoQry_Main->active() && !AdoQry_Main->isEmpty()) {
        const auto *t = AdoQry_Main->findField(QStringLiteral("t"));
        if (t && t->asInteger() == 0) {
            DISPINFO(kNoWriteRight, MsgNotice);
            return;
        }
    }
    TFrm_Base_Outer::Act_EditExecute();
}

// ---------------------------------------------------------------- editor

TV704_1::TV704_1(QWidget *owner) : TFrm_Base_Detail(owner)
{
    setCaption(QStringLiteral("促销方案设定"));
    auto *body = new QWidget(ClientPanel);
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(4);
    ClientLayout->addWidget(body);

    // The blue header line over the slot columns.
    const std::pair<int, const char *> titles[] = {{0, "生效"}, {2, "优先"}, {3, "说明"}, {4, "促销方式"},
                                                  {5, "满"}, {6, "打折方式"}, {7, "零客"}, {8, "会员"},
                                                  {9, "有效时间"}, {11, "商品选择"}};
    for (const auto &[column, title] : titles) {
        auto *l = new QLabel(QString::fromUtf8(title), body);
        l->setStyleSheet(QStringLiteral("color: blue;"));
        grid->addWidget(l, 0, column, 1, column == 9 ? 2 : 1);
    }

    int row = 1;
    for (const PromotionSlotDescriptor &d : promotionSlots()) {
        SlotControls &c = Slots[size_t(d.slot)];
        const QString n = QString::number(d.slot);
        auto place = [&](QWidget *w, int col) {
            grid->addWidget(w, row, col);
            w->setVisible(d.visible);
        };
        c.T = new QCheckBox(QStringLiteral("生效"), body);
        c.T->setObjectName("T" + n);
        place(c.T, 0);
        connect(c.T, &QCheckBox::clicked, this, [this] { Changes(); });
        auto *caption = new QLabel(QString::fromUtf8(d.caption), body);
        place(caption, 1);
        if (d.priority) {
            c.CMB = new QComboBox(body);
            c.CMB->setObjectName("CMB" + n);
            c.CMB->addItems({"1", "2", "3"});
            c.CMB->setToolTip(QStringLiteral("优先"));
            place(c.CMB, 2);
        }
        if (d.description == SlotDescription::List) {
            c.FAList = new QComboBox(body);
            c.FAList->setObjectName("FA" + n);
            c.FAList->setEditable(true);
            c.FAList->setFixedWidth(80);
            place(c.FAList, 3);
            connect(c.FAList, &QComboBox::editTextChanged, this, [this] { Changes(); });
        } else if (d.description == SlotDescription::Edit) {
            c.FA = new QLineEdit(body);
            c.FA->setObjectName("FA" + n);
            place(c.FA, 3);
            connect(c.FA, &QLineEdit::textChanged, this, [this] { Changes(); });
        }
        auto number = [&](QLineEdit *&e, const QString &name, int col, bool red) {
            e = new QLineEdit(body);
            e->setObjectName(name);
            e->setFixedWidth(44);
            if (red)
                e->setStyleSheet(QStringLiteral("color: red;"));
            place(e, col);
            connect(e, &QLineEdit::textChanged, this, [this] { Changes(); });
        };
        if (d.methods) {
            c.CLA = new QComboBox(body);
            c.CLA->setObjectName("CLA" + n);
            c.CLA->addItems(promotionMethods());
            place(c.CLA, 4);
            c.CLAZK = new QComboBox(body);
            c.CLAZK->setObjectName("CLAZK" + n);
            c.CLAZK->addItems(discountMethods());
            place(c.CLAZK, 6);
            for (QComboBox *b : {c.CLA, c.CLAZK})
                b->setFixedWidth(84);
            for (QComboBox *b : {c.CLA, c.CLAZK})
                connect(b, &QComboBox::currentIndexChanged, this, [this] { Changes(); });
        }
        if (d.numbers) {
            number(c.F1, "F1" + n, 5, false);
            number(c.F2, "F2" + n, 7, false);
            number(c.F3, "F3" + n, 8, true);
        }
        if (d.dates != SlotDates::Fixed) {
            const QString format = d.dates == SlotDates::DateTime ? kPromoTimeFormat : kPromoDayFormat;
            c.bdate = promoDateEditor(body, qPrintable("bdate" + n), format);
            c.edate = promoDateEditor(body, qPrintable("edate" + n), format);
            for (QDateTimeEdit *e : {c.bdate, c.edate})
                e->setFixedWidth(d.dates == SlotDates::DateTime ? 150 : 104);
            place(c.bdate, 9);
            place(c.edate, 10);
            // The date and time editors of slot 3 do not count as a change.
            if (d.dates == SlotDates::Days)
                for (QDateTimeEdit *e : {c.bdate, c.edate})
                    connect(e, &QDateTimeEdit::dateTimeChanged, this, [this] { Changes(); });
        }
        c.button = new QPushButton(QString::fromUtf8(d.buttonCaption), body);
        c.button->setObjectName(QString::fromLatin1(d.button));
        place(c.button, 11);
        const int slot = d.slot;
        connect(c.button, &QPushButton::clicked, this, [this, slot] { runFormAction([this, slot] { btn_Click(slot); }); });
        if (d.visible)
            ++row;
    }
    c_all = new QCheckBox(QStringLiteral("全部"), body);
    c_all->setObjectName("c_all");
    grid->addWidget(c_all, row, 0);
    connect(c_all, &QCheckBox::clicked, this, [this] { c_allClick(); });
    bsSkinButton1 = new QPushButton(QStringLiteral("清空该仓库所有方案"), body);
    bsSkinButton1->setObjectName("bsSkinButton1");
    grid->addWidget(bsSkinButton1, row, 9, 1, 3);
    connect(bsSkinButton1, &QPushButton::clicked, this, [this] { runFormAction([this] { bsSkinButton1Click(); }); });
    grid->setRowStretch(row + 1, 1);
    grid->setColumnStretch(12, 1);
    resize(880, 470); // a client area of 860 x 420 above the button bar
}

QString TV704_1::Warehouse() const
{
    if (!ListData || !ListData->active() || ListData->isEmpty())
        return {};
    return ListData->fieldByName(QStringLiteral("ck_id"))->asString();
}

void TV704_1::InitCard(const QString &mode, ClientDataSet *listData)
{
    TFrm_Base_Detail::InitCard(mode, listData);
    // The priority boxes and the "all" box are no change of their own.
    for (const SlotControls &c : Slots)
        if (c.CMB)
            disconnect(c.CMB, nullptr, this, nullptr);
    disconnect(c_all, &QCheckBox::toggled, this, nullptr);
}

void TV704_1::resetControls()
{
    const QDateTime now = tovix::now();
    for (const SlotControls &c : Slots) {
        c.T->setChecked(false);
        for (QComboBox *b : {c.CMB, c.CLA, c.CLAZK})
            if (b)
                b->setCurrentIndex(0);
        if (c.FAList)
            c.FAList->setEditText({});
        for (QLineEdit *e : {c.FA, c.F1, c.F2, c.F3})
            if (e)
                e->clear();
        for (QDateTimeEdit *e : {c.bdate, c.edate})
            if (e)
                e->setDateTime(now);
    }
    c_all->setChecked(false);
}

void TV704_1::RefreshData()
{
    resetControls();
    const bool w = Writable();
    bsSkinButton1->setEnabled(w);
    for (int slot : {1, 2, 3}) {
        Slots[size_t(slot)].T->setEnabled(w);
        Slots[size_t(slot)].CMB->setEnabled(w);
    }
    Slots[3].bdate->setEnabled(w);
    Slots[3].edate->setEnabled(w);
    opensql(*AdoQry_Tmp, schemeLoadSql(Warehouse()));
    setScheme(schemeFromRows(*AdoQry_Tmp, tovix::now()));
}

PromotionScheme TV704_1::scheme() const
{
    PromotionScheme s;
    for (const PromotionSlotDescriptor &d : promotionSlots()) {
        const SlotControls &c = Slots[size_t(d.slot)];
        PromotionSlot &v = s[size_t(d.slot)];
        v.active = c.T->isChecked();
        if (c.CMB)
            v.priority = c.CMB->currentIndex() + 1;
        if (c.FAList)
            v.description = c.FAList->currentText();
        if (c.FA)
            v.description = c.FA->text();
        if (c.CLA)
            v.method = c.CLA->currentIndex();
        if (c.CLAZK)
            v.discountMethod = c.CLAZK->currentIndex();
        if (c.F1) {
            v.f1 = c.F1->text();
            v.f2 = c.F2->text();
            v.f3 = c.F3->text();
        }
        if (c.bdate) {
            v.bdate = c.bdate->dateTime();
            v.edate = c.edate->dateTime();
        }
    }
    return s;
}

void TV704_1::setScheme(const PromotionScheme &s)
{
    for (const PromotionSlotDescriptor &d : promotionSlots()) {
        const SlotControls &c = Slots[size_t(d.slot)];
        const PromotionSlot &v = s[size_t(d.slot)];
        c.T->setChecked(v.active);
        if (c.CMB)
            c.CMB->setCurrentIndex(v.priority - 1);
        if (c.FAList)
            c.FAList->setEditText(v.description);
        if (c.FA)
            c.FA->setText(v.description);
        if (c.CLA)
            c.CLA->setCurrentIndex(v.method);
        if (c.CLAZK)
            c.CLAZK->setCurrentIndex(v.discountMethod);
        if (c.F1) {
            c.F1->setText(v.f1);
            c.F2->setText(v.f2);
            c.F3->setText(v.f3);
        }
        if (c.bdate && v.bdate.isValid())
            c.bdate->setDateTime(v.bdate);
        if (c.edate && v.edate.isValid())
            c.edate->setDateTime(v.edate);
    }
}

void TV704_1::Changes()
{
    if (Writable())
        setChanged();
}

void TV704_1::c_allClick()
{
    for (const SlotControls &c : Slots)
        c.T->setChecked(c_all->isChecked());
    Changes();
}

void TV704_1::btn_okClick()
{
    TFrm_Base_Dialog::btn_okClick();
    if (!Writable())
        return;
    const PromotionScheme s = scheme();
    if (!prioritiesDiffer(s)) {
        DISPINFO(kPriorityRefusal, MsgNotice);
        return;
    }
    if (!sendPromotionBatch(schemeSaveSql(Warehouse(), s)))
        return;
    DISPINFO(kSchemeSaved, MsgNotice);
    btn_ok->setEnabled(false);
}

void TV704_1::btn_Click(int tag)
{
    const QString warehouse = Warehouse();
    opensql(*AdoQry_Tmp, chooserGateSql(warehouse));
    if (AdoQry_Tmp->isEmpty()) {
        DISPINFO(kChooserGate, MsgNotice);
        return;
    }
    if (tag == 3) {
        std::unique_ptr<TV704_3> chooser(new TV704_3(this));
        chooser->SetUserParam(UserParam1, UserParam2, UserParam3, UserParam4, UserParam5, UserParam6);
        chooser->InitForm(Writable(), warehouse);
        chooser->ShowModal();
        return;
    }
    std::unique_ptr<TV704_2> chooser(new TV704_2(this));
    chooser->SetUserParam(UserParam1, UserParam2, UserParam3, UserParam4, UserParam5, UserParam6);
    chooser->InitForm(tag, tag, Writable(), warehouse);
    chooser->ShowModal();
}

void TV704_1::bsSkinButton1Click()
{
    if (!Writable())
        return;
    if (DISPINFO(kClearAllQuestion, MsgQuestion) != QLatin1String("y"))
        return;
    if (!sendPromotionBatch(clearAllSql(Warehouse())))
        return;
    setModalResult(mrOk);
}

} // namespace tovix::pos
