#pragma once
// A typed result set: what a query hands back to its caller, in-process or over
// the wire. NULL is a null QVariant, distinct from an empty text.
//
// Callers read a cell by its column's name through the accessors (text,
// number, isNull, dateTime), one rule for all:
// - a missing column or row reads as NULL;
// - NULL reads as "", 0 and an invalid date-time;
// - text drops the trailing blanks char columns are padded with; a date-time
//   reads as "yyyy-MM-dd hh:mm:ss", a Boolean as "1" or "0";
// - number reads Booleans as 1 and 0 and texts as numbers (blanks around them
//   ignored; a text that is no number reads as 0);
// - dateTime reads a stored date-time, or a text "yyyy-MM-dd[ hh:mm:ss[.zzz]]",
//   as a wall-clock value.
#include "platform/core/wall_clock.h"

#include <QString>
#include <QVariant>
#include <vector>

namespace tovix::sql {

enum class ColumnType {
    Boolean,  // QVariant bool
    Integer,  // qlonglong
    Decimal,  // double (decimal, numeric, money, float)
    DateTime, // QDateTime, a wall-clock value (wall_clock.h)
    Text,     // QString
    Blob,     // QByteArray
};

struct Column {
    QString name;
    ColumnType type = ColumnType::Text;
    int size = 0;   // declared length of char/varchar, 0 when unknown
    int scale = -1; // declared scale of decimals, -1 when unknown
};

struct ResultSet {
    std::vector<Column> columns;
    std::vector<std::vector<QVariant>> rows;

    int columnIndex(const QString &name) const
    {
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }

    // The cell of a row under a column name; NULL when either is missing.
    QVariant value(size_t row, const QString &column) const
    {
        const int c = columnIndex(column);
        if (c < 0 || row >= rows.size())
            return QVariant();
        return rows[row][size_t(c)];
    }

    bool isNull(size_t row, const QString &column) const { return value(row, column).isNull(); }

    QString text(size_t row, const QString &column) const
    {
        const QVariant v = value(row, column);
        switch (v.typeId()) {
        case QMetaType::UnknownType:
            return QString();
        case QMetaType::QDateTime:
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        case QMetaType::Bool:
            return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        default:
            break;
        }
        QString s = v.toString();
        qsizetype n = s.size();
        while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
            --n;
        s.truncate(n);
        return s;
    }

    double number(size_t row, const QString &column) const
    {
        const QVariant v = value(row, column);
        switch (v.typeId()) {
        case QMetaType::UnknownType:
            return 0;
        case QMetaType::Bool:
            return v.toBool() ? 1 : 0;
        case QMetaType::QString:
            return v.toString().trimmed().toDouble();
        default:
            return v.toDouble();
        }
    }

    QDateTime dateTime(size_t row, const QString &column) const
    {
        const QVariant v = value(row, column);
        switch (v.typeId()) {
        case QMetaType::QDateTime:
            return toWallClock(v.toDateTime());
        case QMetaType::QDate:
            return wallClock(v.toDate());
        case QMetaType::QString:
            return parseWallClock(v.toString());
        default:
            return QDateTime();
        }
    }
};

} // namespace tovix::sql
