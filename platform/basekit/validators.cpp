#include "platform/basekit/validators.h"

#include "platform/basekit/messages.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/u_glo.h"
#include "platform/text/delphi_format.h"

namespace tovix::basekit {

namespace {

// "【caption】" without the blanks that line captions up on the form; empty
// without a caption.
QString field(const QString &caption)
{
    QString c;
    for (QChar ch : caption)
        if (!ch.isSpace())
            c += ch;
    return c.isEmpty() ? QString() : QStringLiteral("【") + c + QStringLiteral("】");
}

QString subject(const QString &caption, const QString &fallback)
{
    const QString f = field(caption);
    return f.isEmpty() ? fallback : f;
}

} // namespace

void CheckBlank(const QString &text, const QString &caption)
{
    if (text.trimmed().isEmpty())
        failWith(subject(caption, QStringLiteral("该项")) + QStringLiteral("不能为空!"));
}

void CheckBlankInstr(const QString &text, const QString &caption)
{
    for (QChar c : text)
        if (c.isSpace())
            failWith(subject(caption, QStringLiteral("该项")) + QStringLiteral("不能包含空格!"));
}

void CheckText(const QString &text, const QString &caption)
{
    const QString who = subject(caption, QStringLiteral("该项"));
    for (QChar c : text) {
        if (c == u'\'')
            failWith(who + QStringLiteral("不能带有单引号!"));
        if (c == u'"')
            failWith(who + QStringLiteral("不能带有双引号!"));
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            failWith(who + QStringLiteral("不能带有控制字符!"));
    }
}

double CheckFloat(const QString &text, const QString &caption)
{
    bool ok = false;
    const double v = tovix::text::parseFloatText(text, &ok);
    if (!ok)
        failWith(subject(caption, QStringLiteral("输入值")) + QStringLiteral("必须是数字!"));
    return v;
}

double CheckFloatCanZero(const QString &text, const QString &caption)
{
    if (text.trimmed().isEmpty())
        return 0;
    return CheckFloat(text, caption);
}

QDate CheckDate(const QString &text, const QString &caption)
{
    const QDateTime dt = tovix::text::parseDateTimeText(text);
    if (!dt.isValid())
        failWith(field(caption).isEmpty() ? QStringLiteral("请输入有效的日期!")
                                          : field(caption) + QStringLiteral("不是有效的日期!"));
    return dt.date();
}

QDate CheckDateCk(const QString &text, const QDate &periodStart, const QString &caption)
{
    const QDate d = CheckDate(text, caption);
    if (U_glo().G_CHECKDATE && periodStart.isValid() && d < periodStart)
        failWith(subject(caption, QStringLiteral("日期")) + QStringLiteral("不能早于进销存期间开始日期【") +
                 dateText(periodStart) + QStringLiteral("】!"));
    return d;
}

} // namespace tovix::basekit
