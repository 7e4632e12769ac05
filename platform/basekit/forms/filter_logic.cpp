/*
 * Computes the filter dialogs' period presets and the date texts used in captions and SQL
 * conditions. datePresetNames and datePreset share one order, so a menu index maps straight to a
 * range. dateRangeCondition builds on upToDayCondition and dayEndBound so that the to-date covers
 * its whole day.
 */
#include "platform/basekit/forms/filter_logic.h"

#include "platform/basekit/sql_literal.h"

namespace tovix::basekit {

QStringList datePresetNames()
{
    return {QStringLiteral("今天"),   QStringLiteral("昨天"),   QStringLiteral("本周"),
            QStringLiteral("最近7天"), QStringLiteral("最近30天"), QStringLiteral("本月"),
            QStringLiteral("上月"),   QStringLiteral("本季度"), QStringLiteral("本年"),
            QStringLiteral("上年")};
}

int defaultDatePreset() { return 4; }

std::pair<QDate, QDate> datePreset(int index, const QDate &t)
{
    switch (index) {
    case 0:
        return {t, t};
    case 1:
        return {t.addDays(-1), t.addDays(-1)};
    case 2:
        // Monday of this week: dayOfWeek is 1 for Monday, so a Wednesday (3) goes back 2 days.
        return {t.addDays(1 - t.dayOfWeek()), t};
    case 3:
        return {t.addDays(-6), t};
    case 4:
        // Today is one of the 30 days, hence -29; likewise -6 for the last 7.
        return {t.addDays(-29), t};
    case 5:
        return {QDate(t.year(), t.month(), 1), t};
    case 6: {
        // The day before the first of this month is last month's final day, whatever its length.
        const QDate first = QDate(t.year(), t.month(), 1).addMonths(-1);
        return {first, first.addMonths(1).addDays(-1)};
    }
    case 7:
        // First month of the quarter: month 8 gives (7/3)*3+1 = 7.
        return {QDate(t.year(), (t.month() - 1) / 3 * 3 + 1, 1), t};
    case 8:
        return {QDate(t.year(), 1, 1), t};
    case 9:
        return {QDate(t.year() - 1, 1, 1), QDate(t.year() - 1, 12, 31)};
    default:
        return {};
    }
}

QString dayCountText(const QDate &from, const QDate &to)
{
    if (!from.isValid() || !to.isValid())
        return {};
    // Both ends count: from and to on the same day give (1天).
    return QStringLiteral("(") + QString::number(from.daysTo(to) + 1) + QStringLiteral("天)");
}

QString dateRangeCaption(const QString &title, const QDate &from, const QDate &to)
{
    return QStringLiteral(" ●") + title + QStringLiteral(":") + from.toString("MM-dd") + QStringLiteral(" 至 ") +
           to.toString("MM-dd") + QStringLiteral(" ") + dayCountText(from, to);
}

QString dateRangeCondition(const QString &field, const QDate &from, const QDate &to, const QString &conjunction)
{
    return "(" + field + ">=" + sqlDate(from) + ") " + conjunction + " (" + upToDayCondition(field, to) + ")";
}

QString upToDayCondition(const QString &field, const QDate &day)
{
    return field + "<" + dayEndBound(day);
}

QString dayEndBound(const QDate &day)
{
    // A whole day ends exactly where the next day begins.
    return sqlDate(day.addDays(1));
}

} // namespace tovix::basekit
