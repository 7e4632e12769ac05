#include "platform/core/wall_clock.h"

namespace tovix {

QDateTime wallClock(const QDate &date, const QTime &time)
{
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::UTC);
}

QDateTime toWallClock(const QDateTime &dt)
{
    return dt.isValid() ? wallClock(dt.date(), dt.time()) : QDateTime();
}

QDateTime parseWallClock(const QString &text)
{
    const QString t = text.trimmed();
    const QDate date = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    if (t.size() == 10)
        return wallClock(date);
    if (t.size() < 19 || t.at(10) != QLatin1Char(' '))
        return QDateTime();
    QTime time = QTime::fromString(t.mid(11, 8), QStringLiteral("hh:mm:ss"));
    if (t.size() > 19) {
        // fractions of a second, as many digits as SQL Server writes
        const QString fraction = t.mid(20);
        if (t.at(19) != QLatin1Char('.') || fraction.isEmpty() || fraction.size() > 7)
            return QDateTime();
        for (QChar c : fraction)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return QDateTime();
        time = time.addMSecs(fraction.left(3).leftJustified(3, QLatin1Char('0')).toInt());
    }
    return wallClock(date, time);
}

} // namespace tovix
