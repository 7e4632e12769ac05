#pragma once
// The checks forms run on edits and before a save. Each takes the text (and
// the field's caption), shows its notice through DISPINFO and ends the action
// with tovix::SilentAbort when the text is refused. Captions lose their inner
// blanks in messages ("单    号" becomes 【单号】).
#include <QDate>
#include <QString>

namespace tovix::basekit {

// The text must not be blank: "【X】不能为空!".
void CheckBlank(const QString &text, const QString &caption = QString());

// The text must not contain a blank: "【X】不能包含空格!".
void CheckBlankInstr(const QString &text, const QString &caption);

// The text must not contain a single quote, a double quote or a control
// character: "【X】不能带有单引号!", "【X】不能带有双引号!", "【X】不能带有控制字符!".
void CheckText(const QString &text, const QString &caption);

// The text must be a number (blank is refused): "【X】必须是数字!".
double CheckFloat(const QString &text, const QString &caption = QString());

// As CheckFloat, but a blank text counts as 0.
double CheckFloatCanZero(const QString &text, const QString &caption = QString());

// The text must be a date "YYYY-MM-DD" (a time may follow): "【X】不是有效的日期!".
QDate CheckDate(const QString &text, const QString &caption = QString());

// As CheckDate; while the period check G_CHECKDATE is on, a date before the
// first day of the open stock period (sys_co.CK_END_DATE) is refused:
// "【X】不能早于进销存期间开始日期【2024-03-01】!".
QDate CheckDateCk(const QString &text, const QDate &periodStart, const QString &caption = QString());

} // namespace tovix::basekit
