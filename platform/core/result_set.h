#pragma once
// A typed result set: what a query hands back to its caller, in-process or over
// the wire. NULL is a null QVariant, distinct from an empty text.
#include <QString>
#include <QVariant>
#include <vector>

namespace tovix::sql {

enum class ColumnType {
    Boolean,  // QVariant bool
    Integer,  // qlonglong
    Decimal,  // double (decimal, numeric, money, float)
    DateTime, // QDateTime (local time, no zone conversion)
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
};

} // namespace tovix::sql
