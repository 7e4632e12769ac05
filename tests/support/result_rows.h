#pragma once
// A result set as rows of texts, for tests that compare what a query gave
// with a table of expected rows.
#include "platform/core/result_set.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <string>
#include <vector>

namespace tovix::testing {

using Rows = std::vector<std::vector<QString>>;

// One cell as text: NULL, bit as 0/1, doubles to 15 significant digits (the
// precision a double holds), datetimes as yyyy-MM-dd hh:mm:ss.
inline QString cellText(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    default:
        return v.toString();
    }
}

inline Rows rowsOf(const tovix::ResultSet &rs)
{
    Rows out;
    for (const auto &r : rs.rows) {
        std::vector<QString> row;
        for (const auto &v : r)
            row.push_back(cellText(v));
        out.push_back(std::move(row));
    }
    return out;
}

// "[(a,b),(c,d)]"
inline std::string show(const Rows &rows)
{
    std::string s = "[";
    for (const auto &r : rows) {
        s += s.size() > 1 ? ",(" : "(";
        for (size_t i = 0; i < r.size(); ++i)
            s += (i ? "," : "") + r[i].toStdString();
        s += ")";
    }
    return s + "]";
}

} // namespace tovix::testing
