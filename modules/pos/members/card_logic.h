#pragma once
// The rules of the member card (D702): birthday text, automatic numbers and
// the statements the card runs. No widgets.
#include <QDate>
#include <QString>

namespace tovix::pos {

// Texts of the card.
inline const QString kVipIdCaption = QStringLiteral("会员卡号");
inline const QString kAutoNumberText = QStringLiteral("自动编号");
inline const QString kVipIdExists = QStringLiteral("会员卡号已存在!");
inline const QString kBirthdayRefused =
    QStringLiteral("日期格式不正确，请按【月.日】格式输入(二月二日 输入 2.2)，可以为空白(不填写)");

// The birthday as it is stored: the first blank removed, the first ".0"
// made ".", a leading "0" dropped ("01.05" gives "1.5").
QString normalizeBirthday(const QString &text);
// A stored birthday is blank or a month and day of the year 2001 ("2.29"
// is refused).
bool birthdayAccepted(const QString &normalized);
// A day's birthday as it is stored: month "." day, no leading zeros ("2.5").
QString birthdayText(const QDate &day);

// The card takes its number from the module's numbering when automatic
// member numbers are on (digits above 0) and it makes a new member.
bool drawsNumber(int digits, const QString &mode);

// What the card writes for a new member.
struct VipCardValues {
    QString vipId, name, idNumber, phone, fax, email, address;
    QDate issued, validUntil; // null: not given
    QString birthday;         // normalized
    int grade = 0;            // 0..4 for "一级".."五级"
    int state = 0;            // 0 in use, 1 stopped, 2 reported lost
    double discount = 1;
    double openingPoints = 0, openingBalance = 0, openingUses = 0;
    QString note;
    bool memberPrice = true;
};

// The member's row: every balance starts at its opening value.
QString vipInsertSql(const VipCardValues &v);
// The member's details by its card number; balances and opening values stay.
QString vipUpdateSql(const VipCardValues &v);
// The member of a card number.
QString vipExistsSql(const QString &vipId);

} // namespace tovix::pos
