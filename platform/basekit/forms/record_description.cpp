#include "platform/basekit/forms/record_description.h"

#include "platform/basekit/sql_literal.h"
#include "platform/basekit/sys_params.h"
#include "platform/basekit/utils.h"

#include <QDate>

namespace tovix::basekit {

using tovix::sqltext::ColumnValue;

RecordDescription withFields(const RecordDescription &table, std::vector<FieldDescription> fields,
                             std::vector<ColumnDescription> columns)
{
    RecordDescription r = table;
    r.fields = std::move(fields);
    r.columns = std::move(columns);
    return r;
}

const FieldDescription *findField(const RecordDescription &record, const QString &column)
{
    for (const FieldDescription &f : record.fields)
        if (column.compare(QLatin1String(f.column), Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

QString messageCaptionOf(const FieldDescription &field)
{
    return QString::fromUtf8(*field.messageCaption ? field.messageCaption : field.caption);
}

QString placeKey(const char *column, int place)
{
    return QString::fromLatin1(column).toUpper() + QLatin1Char('.') + QString::number(place);
}

QString fieldKey(const FieldDescription &field)
{
    return field.list ? placeKey(field.list->column, field.place) : QString::fromLatin1(field.column).toUpper();
}

QString valueOf(const RecordValues &values, const QString &column)
{
    auto it = values.find(column.toUpper());
    return it == values.end() ? QString() : it->second;
}

QString listText(const ListColumn &list, const RecordValues &values)
{
    QStringList places;
    for (int i = 0; i < list.places; ++i) {
        auto it = values.find(placeKey(list.column, i));
        places << (it == values.end() ? QString::fromUtf8(list.padding) : it->second);
    }
    return joinCommaText(places);
}

QString fieldLiteral(const FieldDescription &field, const QString &text, bool trim)
{
    switch (field.kind) {
    case FieldKind::Number:
        return sqlFixed(text.trimmed().isEmpty() ? 0.0 : text.trimmed().toDouble(), field.decimals);
    case FieldKind::Check:
    case FieldKind::Radio:
        return text == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
    case FieldKind::Spin:
        return sqlInt(text.trimmed().toInt());
    case FieldKind::Date:
        return sqlDate(QDate::fromString(text.trimmed().left(10), Qt::ISODate));
    case FieldKind::Text:
    case FieldKind::Choice:
    case FieldKind::Memo:
        break;
    }
    return QuotedStr(trim ? text.trimmed() : text);
}

std::vector<ColumnValue> recordRow(const RecordDescription &record, const RecordValues &values, bool withKey,
                                   bool trim)
{
    std::vector<ColumnValue> row;
    for (const FieldDescription &f : record.fields) {
        const QString column = QString::fromLatin1(f.column);
        if (!withKey && column.compare(QLatin1String(record.key), Qt::CaseInsensitive) == 0)
            continue;
        row.push_back({column, fieldLiteral(f, valueOf(values, column), trim)});
    }
    if (*record.pinyin)
        row.push_back({QString::fromLatin1(record.pinyin),
                       QuotedStr(GetPY(valueOf(values, QLatin1String(record.name)).trimmed()))});
    return row;
}

} // namespace tovix::basekit
