#include "platform/text/gbk.h"
#include "platform/core/wall_clock.h"
#include "platform/core/variant_types.h"
#include "platform/data/client_dataset.h"
#include "platform/text/delphi_format.h"
#include "platform/text/stored_length.h"

#include <cmath>
#include <limits>

namespace tovix::data {

namespace {

QString typeWord(FieldType t)
{
    switch (t) {
    case FieldType::Integer:
    case FieldType::Word:
        return QStringLiteral("整数");
    case FieldType::Float:
    case FieldType::Currency:
        return QStringLiteral("数值");
    case FieldType::Boolean:
        return QStringLiteral("逻辑值");
    case FieldType::DateTime:
        return QStringLiteral("日期时间");
    default:
        return QStringLiteral("值");
    }
}

bool parseBool(const QString &text, bool *ok)
{
    const QString t = text.trimmed().toLower();
    *ok = true;
    if (t == QLatin1String("true") || t == QLatin1String("t") || t == QLatin1String("1") || t == QLatin1String("y")
        || t == QLatin1String("yes") || t == QStringLiteral("是"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("f") || t == QLatin1String("0") || t == QLatin1String("n")
        || t == QLatin1String("no") || t == QStringLiteral("否"))
        return false;
    *ok = false;
    return false;
}

QString defaultDateText(const QDateTime &dt)
{
    if (dt.time() == QTime(0, 0))
        return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    if (dt.time().msec() != 0)
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

double Field::roundCurrency(double v)
{
    // The nudge of a few units in the last place keeps 1.00005 (stored as
    // 1.0000499...) rounding up.
    const double r = v * 10000.0;
    return std::round(r + std::copysign(std::fabs(r) * 4 * std::numeric_limits<double>::epsilon(), r)) / 10000.0;
}

Field::Field(ClientDataSet *ds, const QString &name, FieldType type, int size, FieldKind kind)
    : ds_(ds), name_(name), type_(type), size_(type == FieldType::String ? size : 0), kind_(kind)
{
}

bool Field::isNumeric() const
{
    switch (type_) {
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::Float:
    case FieldType::Currency:
        return true;
    default:
        return false;
    }
}

void Field::setVisible(bool v)
{
    visible_ = v;
}

void Field::setDisplayFormat(const QString &f)
{
    displayFormat_ = f;
}

Qt::Alignment Field::alignment() const
{
    if (alignmentSet_)
        return alignment_;
    if (isNumeric())
        return Qt::AlignRight;
    if (type_ == FieldType::Boolean)
        return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

QVariant Field::convert(const QVariant &v) const
{
    if (v.isNull())
        return QVariant();
    const int id = v.metaType().id();
    auto refuse = [&]() -> QVariant {
        throw DataSetError(QStringLiteral("“%1”不是字段“%2”的有效%3")
                               .arg(v.toString(), displayLabel(), typeWord(type_)));
    };
    switch (type_) {
    case FieldType::String: {
        if (id == QMetaType::QString)
            return v;
        if (id == QMetaType::Bool)
            return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        if (id == QMetaType::Double || id == QMetaType::Float)
            return tovix::text::floatToStr(v.toDouble());
        if (id == QMetaType::QDateTime)
            return v.toDateTime().isValid() ? QVariant(defaultDateText(v.toDateTime())) : QVariant();
        if (id == QMetaType::QDate)
            return v.toDate().isValid() ? QVariant(v.toDate().toString(QStringLiteral("yyyy-MM-dd"))) : QVariant();
        if (id == QMetaType::QByteArray)
            return tovix::text::fromGbk(v.toByteArray());
        return v.toString();
    }
    case FieldType::Integer:
    case FieldType::Word: {
        qlonglong n = 0;
        if (isIntegerType(id)) {
            n = v.toLongLong();
        } else if (id == QMetaType::Double || id == QMetaType::Float) {
            const double d = v.toDouble();
            if (!std::isfinite(d) || std::fabs(d) > 9.0e18)
                return refuse();
            n = qRound64(d);
        } else if (id == QMetaType::Bool) {
            n = v.toBool() ? 1 : 0;
        } else if (id == QMetaType::QString) {
            const QString t = v.toString().trimmed();
            if (t.isEmpty())
                return QVariant();
            bool ok = false;
            n = t.toLongLong(&ok);
            if (!ok)
                return refuse();
        } else {
            return refuse();
        }
        if (type_ == FieldType::Word && (n < 0 || n > 65535))
            throw DataSetError(QStringLiteral("字段“%1”的值 %2 超出范围 0 到 65535").arg(displayLabel(), QString::number(n)));
        return QVariant(n);
    }
    case FieldType::Float:
    case FieldType::Currency: {
        double d = 0;
        if (isNumberType(id)) {
            d = v.toDouble();
        } else if (id == QMetaType::Bool) {
            d = v.toBool() ? 1 : 0;
        } else if (id == QMetaType::QString) {
            if (v.toString().trimmed().isEmpty())
                return QVariant();
            bool ok = false;
            d = tovix::text::parseFloatText(v.toString(), &ok);
            if (!ok)
                return refuse();
        } else {
            return refuse();
        }
        if (!std::isfinite(d))
            return refuse();
        if (type_ == FieldType::Currency)
            d = roundCurrency(d);
        return QVariant(d);
    }
    case FieldType::Boolean: {
        if (id == QMetaType::Bool)
            return v;
        if (isNumberType(id))
            return QVariant(v.toDouble() != 0);
        if (id == QMetaType::QString) {
            if (v.toString().trimmed().isEmpty())
                return QVariant();
            bool ok = false;
            const bool b = parseBool(v.toString(), &ok);
            if (!ok)
                return refuse();
            return QVariant(b);
        }
        return refuse();
    }
    case FieldType::DateTime: {
        if (id == QMetaType::QDateTime) {
            const QDateTime dt = v.toDateTime();
            return dt.isValid() ? QVariant(tovix::toWallClock(dt)) : QVariant();
        }
        if (id == QMetaType::QDate)
            return v.toDate().isValid() ? QVariant(tovix::wallClock(v.toDate())) : QVariant();
        if (id == QMetaType::QString) {
            if (v.toString().trimmed().isEmpty())
                return QVariant();
            const QDateTime dt = tovix::text::parseDateTimeText(v.toString());
            if (!dt.isValid())
                return refuse();
            return dt;
        }
        return refuse();
    }
    case FieldType::Blob:
        if (id == QMetaType::QByteArray)
            return v;
        if (id == QMetaType::QString)
            return tovix::text::toGbk(v.toString());
        return refuse();
    }
    return QVariant();
}

QVariant Field::parseText(const QString &text) const
{
    if (type_ == FieldType::String)
        return text;
    if (text.trimmed().isEmpty())
        return QVariant();
    return convert(QVariant(text));
}

void Field::refuseTooLong(const QVariant &v) const
{
    if (type_ != FieldType::String || size_ <= 0 || v.isNull())
        return;
    const QString text = v.toString();
    if (text.size() * 2 <= size_ || tovix::text::storedLength(text) <= size_)
        return;
    throw DataSetError(QStringLiteral("“%1”过长:字段“%2”最多 %3 个字节").arg(text, displayLabel(), QString::number(size_)));
}

QString Field::formatValue(const QVariant &v, bool display) const
{
    if (v.isNull())
        return QString();
    switch (type_) {
    case FieldType::String:
        return v.toString();
    case FieldType::Integer:
    case FieldType::Word:
        if (display && !displayFormat_.isEmpty())
            return tovix::text::formatFloat(displayFormat_, double(v.toLongLong()));
        return QString::number(v.toLongLong());
    case FieldType::Float:
    case FieldType::Currency:
        if (display && !displayFormat_.isEmpty())
            return tovix::text::formatFloat(displayFormat_, v.toDouble());
        return tovix::text::floatToStr(v.toDouble());
    case FieldType::Boolean:
        if (display)
            return v.toBool() ? QStringLiteral("是") : QStringLiteral("否");
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::DateTime:
        if (display && !displayFormat_.isEmpty())
            return tovix::text::formatDateTime(displayFormat_, v.toDateTime());
        return defaultDateText(v.toDateTime());
    case FieldType::Blob:
        return display ? QStringLiteral("(BLOB)") : tovix::text::fromGbk(v.toByteArray());
    }
    return QString();
}

QVariant Field::value() const
{
    return ds_->readField(this);
}

void Field::setValue(const QVariant &v)
{
    ds_->writeField(this, v);
}

QVariant Field::oldValue() const
{
    if (kind_ != FieldKind::Data)
        return value();
    const int id = ds_->contextId();
    if (id < 0)
        return QVariant();
    const auto &r = ds_->recs_[size_t(id)];
    if (!r.orig.empty())
        return r.orig[size_t(slot_)];
    if (r.status == UpdateStatus::Inserted)
        return QVariant();
    return ds_->storedValue(id, slot_);
}

QString Field::asString() const
{
    return formatValue(value(), false);
}

void Field::setAsString(const QString &s)
{
    setValue(type_ == FieldType::String ? QVariant(s) : parseText(s));
}

qint64 Field::asInteger() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    switch (type_) {
    case FieldType::Integer:
    case FieldType::Word:
        return v.toLongLong();
    case FieldType::Float:
    case FieldType::Currency:
        return qRound64(v.toDouble());
    case FieldType::Boolean:
        return v.toBool() ? 1 : 0;
    default: {
        const QString t = v.toString().trimmed();
        if (t.isEmpty())
            return 0;
        bool ok = false;
        const qint64 n = t.toLongLong(&ok);
        if (!ok)
            throw DataSetError(QStringLiteral("“%1”不是有效的整数").arg(t));
        return n;
    }
    }
}

void Field::setAsInteger(qint64 v)
{
    setValue(QVariant(qlonglong(v)));
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    switch (type_) {
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::Float:
    case FieldType::Currency:
        return v.toDouble();
    case FieldType::Boolean:
        return v.toBool() ? 1 : 0;
    default: {
        const QString t = v.toString();
        if (t.trimmed().isEmpty())
            return 0;
        bool ok = false;
        const double d = tovix::text::parseFloatText(t, &ok);
        if (!ok)
            throw DataSetError(QStringLiteral("“%1”不是有效的数值").arg(t));
        return d;
    }
    }
}

void Field::setAsFloat(double v)
{
    setValue(QVariant(v));
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    if (v.isNull())
        return false;
    if (type_ == FieldType::Boolean)
        return v.toBool();
    return convert(v).toBool();
}

void Field::setAsBoolean(bool v)
{
    setValue(QVariant(v));
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (v.isNull())
        return QDateTime();
    if (type_ == FieldType::DateTime)
        return v.toDateTime();
    const QVariant c = Field(nullptr, name_, FieldType::DateTime, 0, FieldKind::Data).convert(v);
    return c.toDateTime();
}

void Field::setAsDateTime(const QDateTime &v)
{
    setValue(v.isValid() ? QVariant(v) : QVariant());
}

QByteArray Field::asBytes() const
{
    const QVariant v = value();
    if (v.isNull())
        return QByteArray();
    if (type_ == FieldType::Blob)
        return v.toByteArray();
    return tovix::text::toGbk(asString());
}

void Field::setAsBytes(const QByteArray &v)
{
    setValue(QVariant(v));
}

QString Field::text() const
{
    return formatValue(value(), false);
}

QString Field::displayText() const
{
    return formatValue(value(), true);
}

void Field::setText(const QString &text)
{
    if (readOnly_ || kind_ == FieldKind::Calculated)
        throw DataSetError(QStringLiteral("字段“%1”不能修改").arg(displayLabel()));
    if (onSetText_) {
        // A copy: the handler may detach or replace itself while it runs.
        const SetTextHandler handler = onSetText_;
        handler(*this, text);
        return;
    }
    setValue(parseText(text));
}

} // namespace tovix::data
