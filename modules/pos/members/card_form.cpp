#include "modules/pos/members/card_form.h"

#include "platform/core/clock.h"
#include "modules/pos/members/card_logic.h"
#include "platform/basekit/u_glo.h"
#include "platform/basekit/validators.h"
#include "platform/core/result_set.h"
#include "platform/core/silent_abort.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/edits/stored_length.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace tovix::pos {

using namespace tovix::basekit;
using tovix::widgets::DateEdit;

namespace {

QDoubleSpinBox *numberEdit(QWidget *parent, const char *name, double min, double max)
{
    auto *e = new QDoubleSpinBox(parent);
    e->setObjectName(name);
    e->setDecimals(2);
    e->setRange(min, max);
    e->setButtonSymbols(QAbstractSpinBox::NoButtons);
    e->setAlignment(Qt::AlignRight);
    return e;
}

QLineEdit *textEdit(QWidget *parent, const char *name, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    tovix::widgets::limitStoredLength(e, maxLength);
    return e;
}

} // namespace

TV702_1::TV702_1(QWidget *owner) : TFrm_Base_Detail(owner), a_(std::make_unique<tovix::data::ClientDataSet>("a"))
{
    setCaption(QStringLiteral("会员信息管理"));
    a_->addField("a", tovix::data::FieldType::String, 10);
    a_->createDataSet();

    QWidget *p = ClientPanel;
    Edit1 = textEdit(p, "Edit1", 30);
    Edit2 = textEdit(p, "Edit2", 20);
    Edit3 = textEdit(p, "Edit3", 18);
    Edit4 = textEdit(p, "Edit4", 30);
    EDIT5 = textEdit(p, "EDIT5", 30);
    Edit6 = textEdit(p, "Edit6", 30);
    EDIT7 = textEdit(p, "EDIT7", 30);
    Edit8 = textEdit(p, "Edit8", 5);
    note = textEdit(p, "note", 30);
    BDATE = new DateEdit(p);
    BDATE->setObjectName("BDATE");
    EDATE = new DateEdit(p);
    EDATE->setObjectName("EDATE");
    ZK = numberEdit(p, "ZK", 0.01, 1.0);
    VIPF = numberEdit(p, "VIPF", -999999999.99, 999999999.99);
    VIPM_B = numberEdit(p, "VIPM_B", -999999999.99, 999999999.99);
    VIPC_B = numberEdit(p, "VIPC_B", -999999999.99, 999999999.99);
    ComboBox1 = new QComboBox(p);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->addItems({"一级", "二级", "三级", "四级", "五级"});
    ComboBox2 = new QComboBox(p);
    ComboBox2->setObjectName("ComboBox2");
    ComboBox2->addItems({"启用", "停用", "挂失"});
    F = new QLabel(p);
    F->setObjectName("F");
    VIPm = new QLabel(p);
    VIPm->setObjectName("VIPm");
    vipc = new QLabel(p);
    vipc->setObjectName("vipc");
    VIP_SJ = new QCheckBox(QStringLiteral("该卡享受会员价 (如该卡为现金卡则不勾选)"), p);
    VIP_SJ->setObjectName("VIP_SJ");

    auto *grid = new QGridLayout;
    ClientLayout->addLayout(grid);
    int row = 0, col = 0;
    auto place = [&](const QString &caption, QWidget *w, const QString &hint = {}) {
        auto *l = new QLabel(caption, p);
        l->setBuddy(w);
        grid->addWidget(l, row, col);
        grid->addWidget(w, row, col + 1);
        if (!hint.isEmpty())
            grid->addWidget(new QLabel(hint, p), row, col + 2);
        col = col == 0 ? 3 : 0;
        if (col == 0)
            ++row;
    };
    place(kVipIdCaption, Edit1);
    place(QStringLiteral("姓名"), Edit2);
    place(QStringLiteral("证件号码"), Edit3);
    place(QStringLiteral("电    话"), Edit4);
    place(QStringLiteral("传    真"), EDIT5);
    place(QStringLiteral("电    邮"), Edit6);
    place(QStringLiteral("地    址"), EDIT7);
    place(QStringLiteral("生    日"), Edit8, QStringLiteral("格式:月.日"));
    place(QStringLiteral("开卡日期"), BDATE);
    place(QStringLiteral("有效日期"), EDATE);
    place(QStringLiteral("折扣"), ZK, QStringLiteral("0.01~1.00"));
    place(QStringLiteral("等级"), ComboBox1);
    place(QStringLiteral("使用状态"), ComboBox2);
    place(QStringLiteral("备    注"), note);
    if (col != 0) {
        col = 0;
        ++row;
    }
    place(QStringLiteral("初始积分"), VIPF);
    place(QStringLiteral("累计积分"), F);
    place(QStringLiteral("初始余额"), VIPM_B);
    place(QStringLiteral("余    额"), VIPm);
    grid->addWidget(new QLabel(QStringLiteral("计次卡功能："), p), row++, 0, 1, 2);
    place(QStringLiteral("初始次数"), VIPC_B);
    place(QStringLiteral("可用次数"), vipc);
    grid->addWidget(VIP_SJ, row, 0, 1, 5);

    setTabOrder(Edit1, Edit2);
    connect(Edit1, &QLineEdit::textEdited, this, [this](const QString &t) {
        const int at = Edit1->cursorPosition();
        Edit1->setText(t.toUpper());
        Edit1->setCursorPosition(at);
    });
    bindExitCheck(Edit1, [this] { Edit1Exit(); });
    bindCheck(Edit2, &TFrm_Base_Common::CheckBlank);
    bindExitCheck(Edit8, [this] { Edit8Exit(); });
    bindCheck(BDATE, &TFrm_Base_Common::CheckDate);
    bindCheck(EDATE, &TFrm_Base_Common::CheckDate);
}

TV702_1::~TV702_1() = default;

bool TV702_1::drawing() const { return drawsNumber(U_glo().GPARAM29, EntryMode); }

void TV702_1::SetStatus()
{
    UserParam1 = QStringLiteral("701");
    TillRegistration = true;
    InitCard(kModeAdd, a_.get());
}

void TV702_1::RefreshData()
{
    for (QDoubleSpinBox *e : {VIPF, VIPM_B, VIPC_B}) {
        e->setValue(0);
        e->setEnabled(true);
    }
    for (QLabel *l : {F, VIPm, vipc})
        l->setText(QStringLiteral("0"));
    for (QLineEdit *e : {Edit2, Edit3, Edit4, EDIT5, Edit6, EDIT7, Edit8, note})
        e->clear();
    ComboBox1->setCurrentIndex(0);
    ComboBox2->setCurrentIndex(0);
    const QDateTime now = tovix::now();
    BDATE->setValue(now.date());
    EDATE->setValue(now.addDays(365).date());
    ZK->setValue(1);
    VIP_SJ->setChecked(true);

    const bool draws = drawing();
    Edit1->setText(draws ? kAutoNumberText : QString());
    Edit1->setReadOnly(draws);
    Edit1->setEnabled(!draws);
    FirstControl = draws ? Edit2 : Edit1;
}

void TV702_1::Edit1Exit()
{
    try {
        if (drawing())
            Edit1->setText(GetNOID(QString(), U_glo().GPARAM29));
        const QString no = Edit1->text();
        CheckBlankInstr(no, kVipIdCaption);
        tovix::basekit::CheckBlank(no, kVipIdCaption);
        CheckText(no, kVipIdCaption);
        tovix::ResultSet rs;
        opensql(rs, vipExistsSql(no));
        if (!rs.rows.empty())
            refuse(Edit1, kVipIdExists);
    } catch (const tovix::SilentAbort &) {
        if (Edit1->isVisible() && Edit1->isEnabled())
            Edit1->setFocus(Qt::OtherFocusReason);
        throw;
    }
}

void TV702_1::Edit8Exit()
{
    Edit8->setText(normalizeBirthday(Edit8->text()));
    if (!birthdayAccepted(Edit8->text()))
        refuse(Edit8, kBirthdayRefused);
}

void TV702_1::AllCheck()
{
    // Checks of the edits the user typed into and saved without leaving.
    QList<QWidget *> edits{Edit2, Edit8, BDATE, EDATE};
    if (!drawing())
        edits.prepend(Edit1);
    for (QWidget *e : edits)
        if (!runBoundExitCheck(e))
            throw tovix::SilentAbort();
}

VipCardValues TV702_1::values() const
{
    VipCardValues v;
    v.vipId = Edit1->text();
    v.name = Edit2->text();
    v.idNumber = Edit3->text();
    v.phone = Edit4->text();
    v.fax = EDIT5->text();
    v.email = Edit6->text();
    v.address = EDIT7->text();
    v.issued = BDATE->value();
    v.validUntil = EDATE->value();
    v.birthday = Edit8->text();
    v.grade = ComboBox1->currentIndex();
    v.state = ComboBox2->currentIndex();
    v.discount = ZK->value();
    v.openingPoints = VIPF->value();
    v.openingBalance = VIPM_B->value();
    v.openingUses = VIPC_B->value();
    v.note = note->text();
    v.memberPrice = VIP_SJ->isChecked();
    return v;
}

void TV702_1::SaveData()
{
    if (drawing()) {
        Edit1->clear();
        Edit1Exit();
    }
    // A refused statement stops the save here (the error is shown).
    ExecSql(Edit1->text(), EntryMode, vipInsertSql(values()));
    if (TillRegistration)
        NewVipCode = QStringLiteral("*") + Edit1->text();
}

} // namespace tovix::pos
