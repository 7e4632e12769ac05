/*
 * TV702_1 is the member card over table D702. The constructor lays out the fields of memberRecord
 * in a grid, putting the card's own number edits, lists and balance labels in their fields'
 * places, then sets the tab order and the exit checks. RefreshData fills the controls for the
 * current EntryMode, either from the ListData row or from defaults. Edit1Exit and Edit8Exit check
 * the number and the birthday, and AllCheck reruns the bound checks at save time. SaveData sends
 * card_logic's insert or update SQL through ExecSql; SaveHeadData then copies the values into the
 * ListData row, or only into NewVipCode when SetStatus made this a till registration.
 */
#include "modules/pos/members/card_form.h"

#include "platform/core/clock.h"
#include "modules/pos/members/card_logic.h"
#include "platform/basekit/forms/form_support.h"
#include "platform/basekit/u_glo.h"
#include "platform/basekit/utils.h"
#include "platform/basekit/validators.h"
#include "platform/core/result_set.h"
#include "platform/core/silent_abort.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

#include <algorithm>

namespace tovix::pos {

using namespace tovix::basekit;
using tovix::widgets::DateEdit;

namespace {

// The member's record, two pairs a row with the hints between them; the
// card's own controls (number edits, lists, the balances it shows) stand in
// their fields' places.
const RecordDescription &memberRecord()
{
    // The record is built once, on first use. The constructor walks fields in this order, so the
    // order here is the order on the card, and the column names are the keys its control lookups
    // go by.
    static const RecordDescription r{
        .table = "D702",
        .key = "VIPID",
        .name = "VIPNAME",
        .pinyin = "PYM",
        .fields =
            {
                {.column = "VIPID", .object = "Edit1", .caption = "会员卡号", .upperCase = true},
                {.column = "VIPNAME", .object = "Edit2", .caption = "姓名", .notBlank = true},
                {.column = "VIPNUM", .object = "Edit3", .caption = "证件号码", .storedLength = 18},
                {.column = "VIPTEL", .object = "Edit4", .caption = "电    话"},
                {.column = "VIPFAX", .object = "EDIT5", .caption = "传    真"},
                {.column = "VIPEMAIL", .object = "Edit6", .caption = "电    邮"},
                {.column = "VIPADD", .object = "EDIT7", .caption = "地    址", .storedLength = 30},
                {.column = "BIRDATE", .object = "Edit8", .caption = "生    日", .hint = "格式:月.日"},
                {.column = "BDATE", .object = "BDATE", .caption = "开卡日期", .kind = FieldKind::Date},
                {.column = "EDATE", .object = "EDATE", .caption = "有效日期", .kind = FieldKind::Date},
                {.column = "VIPZK", .object = "ZK", .caption = "折扣", .kind = FieldKind::Number, .decimals = 2,
                 .hint = "0.01~1.00"},
                {.column = "VIPGRARD", .object = "ComboBox1", .caption = "等级"},
                {.column = "T", .object = "ComboBox2", .caption = "使用状态"},
                {.column = "VIPNOTE", .object = "note", .caption = "备    注", .storedLength = 30},
                {.column = "VIPF_B", .object = "VIPF", .caption = "初始积分", .kind = FieldKind::Number, .decimals = 2},
                {.column = "VIPF", .object = "F", .caption = "累计积分", .kind = FieldKind::Number},
                {.column = "VIPM_B", .object = "VIPM_B", .caption = "初始余额", .kind = FieldKind::Number,
                 .decimals = 2},
                {.column = "VIPM", .object = "VIPm", .caption = "余    额", .kind = FieldKind::Number},
                {.column = "VIPC_B", .object = "VIPC_B", .caption = "初始次数", .kind = FieldKind::Number,
                 .decimals = 2},
                {.column = "VIPC", .object = "vipc", .caption = "可用次数", .kind = FieldKind::Number},
                {.column = "VIP_SJ", .object = "VIP_SJ", .caption = "该卡享受会员价 (如该卡为现金卡则不勾选)",
                 .kind = FieldKind::Check, .span = 2},
            },
    };
    return r;
}

// Gives two decimals, no spin arrows and right alignment. Only the range differs between the
// discount edit (0.01 to 1.0) and the opening edits (plus or minus kAmounts).
QDoubleSpinBox *numberEdit(QWidget *parent, double min, double max)
{
    auto *e = new QDoubleSpinBox(parent);
    e->setDecimals(2);
    e->setRange(min, max);
    e->setButtonSymbols(QAbstractSpinBox::NoButtons);
    e->setAlignment(Qt::AlignRight);
    return e;
}

} // namespace

TV702_1::TV702_1(QWidget *owner)
    : TFrm_Base_Detail(owner), a_(std::make_unique<tovix::data::ClientDataSet>("a")),
      fields_(*this, ClientPanel, new QGridLayout, 2)
{
    setCaption(QStringLiteral("会员信息管理"));
    // The data set has one string column of size 10, and it is created here before SetStatus hands
    // it to InitCard.
    a_->addField("a", tovix::data::FieldType::String, 10);
    a_->createDataSet();

    QWidget *p = ClientPanel;
    ClientLayout->addLayout(fields_.grid());
    fields_.setHintsBetweenPairs(true);
    constexpr double kAmounts = 999999999.99;
    // The card's own controls, made in their fields' turn.
    auto own = [&](const QString &column) -> QWidget * {
        if (column == QLatin1String("VIPZK"))
            return ZK = numberEdit(p, 0.01, 1.0);
        if (column == QLatin1String("VIPF_B"))
            return VIPF = numberEdit(p, -kAmounts, kAmounts);
        if (column == QLatin1String("VIPM_B"))
            return VIPM_B = numberEdit(p, -kAmounts, kAmounts);
        if (column == QLatin1String("VIPC_B"))
            return VIPC_B = numberEdit(p, -kAmounts, kAmounts);
        if (column == QLatin1String("VIPGRARD")) {
            ComboBox1 = new QComboBox(p);
            ComboBox1->addItems({"一级", "二级", "三级", "四级", "五级"});
            return ComboBox1;
        }
        if (column == QLatin1String("T")) {
            ComboBox2 = new QComboBox(p);
            ComboBox2->addItems({"启用", "停用", "挂失"});
            return ComboBox2;
        }
        if (column == QLatin1String("VIPF"))
            return F = new QLabel(p);
        if (column == QLatin1String("VIPM"))
            return VIPm = new QLabel(p);
        if (column == QLatin1String("VIPC"))
            return vipc = new QLabel(p);
        return nullptr;
    };
    for (const FieldDescription &f : memberRecord().fields) {
        const QString column = QString::fromLatin1(f.column);
        // The heading row goes in just before VIPC_B, so it sits above the uses fields.
        if (column == QLatin1String("VIPC_B"))
            fields_.placeRow(new QLabel(QStringLiteral("计次卡功能："), p));
        if (QWidget *w = own(column))
            fields_.addOwnField(f, w);
        else
            fields_.addField(f);
    }
    // The remaining pointers are taken from the builder only after every field is placed.
    // qobject_cast gives null if a control is not of the expected type.
    Edit1 = fields_.edit("VIPID");
    Edit2 = fields_.edit("VIPNAME");
    Edit3 = fields_.edit("VIPNUM");
    Edit4 = fields_.edit("VIPTEL");
    EDIT5 = fields_.edit("VIPFAX");
    Edit6 = fields_.edit("VIPEMAIL");
    EDIT7 = fields_.edit("VIPADD");
    Edit8 = fields_.edit("BIRDATE");
    note = fields_.edit("VIPNOTE");
    BDATE = qobject_cast<DateEdit *>(fields_.control("BDATE"));
    EDATE = qobject_cast<DateEdit *>(fields_.control("EDATE"));
    VIP_SJ = qobject_cast<QCheckBox *>(fields_.control("VIP_SJ"));
    // The keys' order through the card stays: the text edits, then the
    // dates, the number edits, the lists and the box.
    QWidget *order[] = {Edit1, Edit2, Edit3, Edit4,  EDIT5,  Edit6,     EDIT7,     Edit8,  note,
                        BDATE, EDATE, ZK,    VIPF,   VIPM_B, VIPC_B, ComboBox1, ComboBox2, VIP_SJ};
    // Chains each control to the next one, from Edit1 through VIP_SJ.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Edit1 and Edit8 run their own exit methods, while the blank and date checks come from the
    // base form. AllCheck reruns these same bindings.
    bindExitCheck(Edit1, [this] { Edit1Exit(); });
    bindCheck(Edit2, &TFrm_Base_Common::CheckBlank);
    bindExitCheck(Edit8, [this] { Edit8Exit(); });
    bindCheck(BDATE, &TFrm_Base_Common::CheckDate);
    bindCheck(EDATE, &TFrm_Base_Common::CheckDate);
}

TV702_1::~TV702_1() = default;

// True when GPARAM29 is above 0 and the mode is not Edit, so ReadOnly counts as drawing too.
bool TV702_1::drawing() const { return drawsNumber(U_glo().GPARAM29, EntryMode); }

// Module "701" and the till flag are set before InitCard opens the card in Add mode with a_.
void TV702_1::SetStatus()
{
    UserParam1 = QStringLiteral("701");
    // Nothing in this form resets the flag, so from here on SaveHeadData writes only NewVipCode.
    TillRegistration = true;
    // A registration the cashier cancels hands back no member.
    NewVipCode.clear();
    InitCard(kModeAdd, a_.get());
}

namespace {

// A balance as the card shows it ("0", "50.5").
QString vipFigure(double v)
{
    // Formats to two decimals, then cuts a trailing run of zeros along with the dot before it. So
    // 50.5 gives "50.50" then "50.5", 0 gives "0.00" then "0", and 100 ends as "100".
    static const QRegularExpression trailingZeros(QStringLiteral("\\.?0+$"));
    return QString::number(v, 'f', 2).remove(trailingZeros);
}

double vipRowNumber(const tovix::data::ClientDataSet *ds, const QString &name)
{
    // A column missing from the row reads as 0.
    const tovix::data::Field *f = rowField(ds, name);
    return f ? f->asFloat() : 0;
}

} // namespace

void TV702_1::RefreshData()
{
    // Runs only on the first refresh; later refreshes keep the limits already set.
    if (!lengthsRead_) {
        fields_.readStoredLengths(QString::fromLatin1(memberRecord().table));
        lengthsRead_ = true;
    }
    // "Edit" (and "ReadOnly") show the member's row with its balances; "Add"
    // and "CopyAdd" make a new member whose openings are typed.
    const bool existing = EntryMode == kModeEdit || EntryMode == kModeReadOnly;
    // CopyAdd takes the row's texts, lists, dates and discount as Edit does. But CopyAdd is not
    // "existing", so its openings and balances start at 0 with the openings editable. An inactive
    // or empty ListData falls back to the defaults.
    const bool fromRow = EntryMode != kModeAdd && ListData && ListData->active() && !ListData->isEmpty();
    const std::pair<QDoubleSpinBox *, const char *> openings[] = {
        {VIPF, "VIPF_B"}, {VIPM_B, "VIPM_B"}, {VIPC_B, "VIPC_B"}};
    for (const auto &[e, column] : openings) {
        // An existing member's openings are shown from the row and locked; a new member types
        // them, starting at 0.
        e->setValue(existing ? vipRowNumber(ListData, column) : 0);
        e->setEnabled(!existing);
    }
    const std::pair<QLabel *, const char *> balances[] = {{F, "VIPF"}, {VIPm, "VIPM"}, {vipc, "VIPC"}};
    for (const auto &[l, column] : balances)
        l->setText(vipFigure(existing ? vipRowNumber(ListData, column) : 0));

    const std::pair<QLineEdit *, const char *> texts[] = {
        {Edit1, "VIPID"},  {Edit2, "VIPNAME"}, {Edit3, "VIPNUM"},  {Edit4, "VIPTEL"}, {EDIT5, "VIPFAX"},
        {Edit6, "VIPEMAIL"}, {EDIT7, "VIPADD"}, {Edit8, "BIRDATE"}, {note, "VIPNOTE"}};
    if (fromRow) {
        for (const auto &[e, column] : texts)
            e->setText(rowText(ListData, column));
        // Clamped so that a stored grade or state out of range picks the nearest entry: "7"
        // selects index 4. Non-numeric text, which toInt reads as 0, selects the first entry.
        ComboBox1->setCurrentIndex(std::clamp(rowText(ListData, "VIPGRARD").toInt(), 0, ComboBox1->count() - 1));
        ComboBox2->setCurrentIndex(std::clamp(rowText(ListData, "T").toInt(), 0, ComboBox2->count() - 1));
        const tovix::data::Field *issued = rowField(ListData, "BDATE");
        const tovix::data::Field *valid = rowField(ListData, "EDATE");
        // A missing or null date leaves the edit with an invalid QDate, and SaveHeadData clears
        // such a field instead of storing it.
        BDATE->setValue(issued && !issued->isNull() ? issued->asDateTime().date() : QDate());
        EDATE->setValue(valid && !valid->isNull() ? valid->asDateTime().date() : QDate());
        ZK->setValue(vipRowNumber(ListData, "VIPZK"));
        VIP_SJ->setChecked(rowBool(ListData, "VIP_SJ"));
    } else {
        for (const auto &[e, column] : texts)
            e->clear();
        ComboBox1->setCurrentIndex(0);
        ComboBox2->setCurrentIndex(0);
        // A new card defaults to today's issue date, a validity date 365 days later, discount 1
        // and member prices on.
        const QDateTime now = tovix::now();
        BDATE->setValue(now.date());
        EDATE->setValue(now.addDays(365).date());
        ZK->setValue(1);
        VIP_SJ->setChecked(true);
    }

    // The number: drawn at the save for a new member with automatic numbers,
    // the member's own in "Edit".
    const bool draws = drawing();
    // With automatic numbers, Edit1 shows kAutoNumberText and is read-only. It is enabled only
    // when GPARAM29 is 0 or below, whatever the mode.
    if (draws)
        Edit1->setText(kAutoNumberText);
    Edit1->setReadOnly(draws);
    Edit1->setEnabled(U_glo().GPARAM29 <= 0);
    // An existing member's number is locked, and focus starts at the name, as it also does when
    // the number is drawn.
    EditLockList = existing ? QStringLiteral("Edit1") : QString();
    FirstControl = draws || existing ? Edit2 : Edit1;
}

void TV702_1::Edit1Exit()
{
    // A member's own number is not checked again.
    if (EntryMode == kModeEdit || EntryMode == kModeReadOnly)
        return;
    try {
        // With automatic numbers, the drawn number replaces the text before it is checked. Any
        // check that stops with SilentAbort, including the refusal of a number already in D702,
        // lands in the handler below.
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
        // Focus goes back to the number only if the edit can take it. The abort is rethrown so the
        // caller still stops.
        if (Edit1->isVisible() && Edit1->isEnabled())
            Edit1->setFocus(Qt::OtherFocusReason);
        throw;
    }
}

void TV702_1::Edit8Exit()
{
    // The text is normalized before the check and kept that way, so "03.05" is checked and stored
    // as "3.5".
    Edit8->setText(normalizeBirthday(Edit8->text()));
    if (!birthdayAccepted(Edit8->text()))
        refuse(Edit8, kBirthdayRefused);
}

void TV702_1::AllCheck()
{
    // Checks of the edits the user typed into and saved without leaving.
    QList<QWidget *> edits{Edit2, Edit8, BDATE, EDATE};
    // A drawn number is checked by the Edit1Exit call inside SaveData, so it is left out here.
    if (!drawing())
        edits.prepend(Edit1);
    // The first failing check stops the save.
    for (QWidget *e : edits)
        if (!runBoundExitCheck(e))
            throw tovix::SilentAbort();
}

VipCardValues TV702_1::values() const
{
    // Holds the raw contents of the controls; no checks run here.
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
    // Edit updates only the row's details, keyed by Edit1's number; every other mode inserts.
    if (EntryMode == kModeEdit) {
        // A refused statement stops the save here (the error is shown).
        ExecSql(Edit1->text(), EntryMode, vipUpdateSql(values()));
        return;
    }
    // The number shown so far is dropped, and Edit1Exit draws and checks a new one. A refusal
    // there ends the save before the insert runs.
    if (drawing()) {
        Edit1->clear();
        Edit1Exit();
    }
    ExecSql(Edit1->text(), EntryMode, vipInsertSql(values()));
}

void TV702_1::SaveHeadData()
{
    // Runs only after the batch went through.
    if (TillRegistration) {
        // The list row is left alone here, and the till reads this "*"-prefixed number instead.
        NewVipCode = QStringLiteral("*") + Edit1->text();
        return;
    }
    const VipCardValues v = values();
    // PYM is recomputed from the name, and T_N stores the state list's visible text alongside its
    // index in T.
    const std::pair<const char *, QString> texts[] = {
        {"VIPID", v.vipId},     {"VIPNAME", v.name},    {"PYM", GetPY(v.name)},
        {"VIPNUM", v.idNumber}, {"VIPTEL", v.phone},    {"VIPFAX", v.fax},
        {"VIPEMAIL", v.email},  {"VIPADD", v.address},  {"BIRDATE", v.birthday},
        {"VIPGRARD", QString::number(v.grade)},         {"T", QString::number(v.state)},
        {"T_N", ComboBox2->currentText()},              {"VIPNOTE", v.note}};
    for (const auto &[field, text] : texts)
        setRowText(ListData, field, text);
    // Dates are stored at midnight and an invalid date clears the field. A column the row lacks is
    // skipped.
    for (const auto &[field, day] : {std::pair{"BDATE", v.issued}, std::pair{"EDATE", v.validUntil}})
        if (tovix::data::Field *f = ListData->findField(field)) {
            if (day.isValid())
                f->setAsDateTime(QDateTime(day, QTime()));
            else
                f->clear();
        }
    setRowNumber(ListData, "VIPZK", v.discount);
    setRowBool(ListData, "VIP_SJ", v.memberPrice);
    setRowNumber(ListData, "VIPF_B", v.openingPoints);
    setRowNumber(ListData, "VIPM_B", v.openingBalance);
    setRowNumber(ListData, "VIPC_B", v.openingUses);
    // A new member's balances are its openings; an edited one keeps its own.
    if (EntryMode != kModeEdit) {
        setRowNumber(ListData, "VIPF", v.openingPoints);
        setRowNumber(ListData, "VIPM", v.openingBalance);
        setRowNumber(ListData, "VIPC", v.openingUses);
    }
}

} // namespace tovix::pos
