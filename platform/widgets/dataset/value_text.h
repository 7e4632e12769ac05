#pragma once
// Number and date texts of field values.
#include <QDateTime>
#include <QString>

namespace tovix::widgets::detail {

QString floatToStr(double v);
QString formatFloat(const QString &pattern, double v);
QString formatDateTime(const QString &pattern, const QDateTime &dt);
QDateTime parseDateTimeText(const QString &text);
double parseFloatText(const QString &text, bool *ok);

} // namespace tovix::widgets::detail
