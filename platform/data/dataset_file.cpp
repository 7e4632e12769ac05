// The dataset's file format: a versioned binary packet (QDataStream, Qt 6.4
// encoding, little-endian). Every value carries a tag so NULLs, assigned NULLs of a delta and
// typed values come back as they were.
#include "platform/data/client_dataset.h"

#include "platform/core/wall_clock.h"
#include <QDataStream>
#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace tovix::data {

namespace {

constexpr quint32 kMagic = 0x54584453; // "TXDS"
constexpr quint16 kVersion = 1;

enum ValueTag : quint8 { Unassigned = 0, AssignedNull = 1, Present = 2 };

void writeValue(QDataStream &out, FieldType type, const QVariant &v)
{
    if (!v.isValid()) {
        out << quint8(Unassigned);
        return;
    }
    if (v.isNull()) {
        out << quint8(AssignedNull);
        return;
    }
    out << quint8(Present);
    switch (type) {
    case FieldType::String:
        out << v.toString();
        break;
    case FieldType::Integer:
    case FieldType::Word:
        out << qint64(v.toLongLong());
        break;
    case FieldType::Float:
    case FieldType::Currency:
        out << v.toDouble();
        break;
    case FieldType::Boolean:
        out << quint8(v.toBool() ? 1 : 0);
        break;
    case FieldType::DateTime: {
        const QDateTime dt = v.toDateTime();
        out << qint64(dt.date().toJulianDay()) << qint32(dt.time().msecsSinceStartOfDay());
        break;
    }
    case FieldType::Blob:
        out << v.toByteArray();
        break;
    }
}

QVariant readValue(QDataStream &in, FieldType type)
{
    quint8 tag = 0;
    in >> tag;
    if (tag == Unassigned)
        return QVariant();
    if (tag == AssignedNull) {
        switch (type) {
        case FieldType::String:
            return QVariant(QMetaType::fromType<QString>());
        case FieldType::Integer:
        case FieldType::Word:
            return QVariant(QMetaType::fromType<qlonglong>());
        case FieldType::Float:
        case FieldType::Currency:
            return QVariant(QMetaType::fromType<double>());
        case FieldType::Boolean:
            return QVariant(QMetaType::fromType<bool>());
        case FieldType::DateTime:
            return QVariant(QMetaType::fromType<QDateTime>());
        case FieldType::Blob:
            return QVariant(QMetaType::fromType<QByteArray>());
        }
    }
    if (tag != Present) {
        in.setStatus(QDataStream::ReadCorruptData);
        return QVariant();
    }
    switch (type) {
    case FieldType::String: {
        QString s;
        in >> s;
        return s.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(s);
    }
    case FieldType::Integer:
    case FieldType::Word: {
        qint64 n = 0;
        in >> n;
        return QVariant(qlonglong(n));
    }
    case FieldType::Float:
    case FieldType::Currency: {
        double d = 0;
        in >> d;
        return QVariant(d);
    }
    case FieldType::Boolean: {
        quint8 b = 0;
        in >> b;
        return QVariant(b != 0);
    }
    case FieldType::DateTime: {
        qint64 jd = 0;
        qint32 ms = 0;
        in >> jd >> ms;
        const QDateTime dt = tovix::wallClock(QDate::fromJulianDay(jd), QTime::fromMSecsSinceStartOfDay(ms));
        if (!dt.isValid())
            in.setStatus(QDataStream::ReadCorruptData);
        return dt;
    }
    case FieldType::Blob: {
        QByteArray b;
        in >> b;
        return b.isNull() ? QVariant(QByteArray("")) : QVariant(b);
    }
    }
    return QVariant();
}

void writeValues(QDataStream &out, const std::vector<FieldDef> &fields, const std::vector<QVariant> &values)
{
    out << quint32(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        writeValue(out, fields[i].type, values[i]);
}

bool readValues(QDataStream &in, const std::vector<FieldDef> &fields, std::vector<QVariant> &values)
{
    quint32 n = 0;
    in >> n;
    if (n != 0 && n != fields.size())
        return false;
    values.resize(n);
    for (size_t i = 0; i < n && in.status() == QDataStream::Ok; ++i)
        values[i] = readValue(in, fields[i].type);
    return in.status() == QDataStream::Ok;
}

DataSetError badFile(const QString &path)
{
    return DataSetError(QStringLiteral("文件“%1”不是有效的数据文件").arg(path));
}

} // namespace

void ClientDataSet::saveToFile(const QString &path) const
{
    const DataPacket p = data();
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out.setByteOrder(QDataStream::LittleEndian);
    out << kMagic << kVersion << quint8(p.isDelta ? 1 : 0);
    out << quint32(p.fields.size());
    for (const auto &f : p.fields)
        out << f.name << quint8(f.type) << qint32(f.size);
    out << quint32(p.rows.size());
    for (const auto &r : p.rows) {
        out << quint8(r.status) << qint32(r.changeSeq);
        writeValues(out, p.fields, r.values);
        writeValues(out, p.fields, r.original);
    }
    QSaveFile file(path);
    if (out.status() != QDataStream::Ok || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()
        || !file.commit())
        throw DataSetError(QStringLiteral("无法写入文件“%1”: %2").arg(path, file.errorString()));
}

void ClientDataSet::loadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DataSetError(QStringLiteral("无法打开文件“%1”: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw DataSetError(QStringLiteral("无法读取文件“%1”: %2").arg(path, file.errorString()));
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    in.setByteOrder(QDataStream::LittleEndian);
    quint32 magic = 0;
    quint16 version = 0;
    quint8 isDelta = 0;
    in >> magic >> version >> isDelta;
    if (in.status() != QDataStream::Ok || magic != kMagic || version != kVersion)
        throw badFile(path);
    DataPacket p;
    p.isDelta = isDelta != 0;
    quint32 nf = 0;
    in >> nf;
    if (nf > 10000)
        throw badFile(path);
    for (quint32 i = 0; i < nf && in.status() == QDataStream::Ok; ++i) {
        FieldDef d;
        quint8 t = 0;
        qint32 size = 0;
        in >> d.name >> t >> size;
        if (t > quint8(FieldType::Blob))
            throw badFile(path);
        d.type = FieldType(t);
        d.size = size;
        p.fields.push_back(d);
    }
    quint32 nr = 0;
    in >> nr;
    if (in.status() != QDataStream::Ok)
        throw badFile(path);
    p.rows.reserve(std::min<size_t>(nr, size_t(bytes.size()) / 4));
    for (quint32 i = 0; i < nr; ++i) {
        DataPacket::Row r;
        quint8 st = 0;
        qint32 seq = -1;
        in >> st >> seq;
        if (st > quint8(UpdateStatus::Deleted))
            throw badFile(path);
        r.status = UpdateStatus(st);
        r.changeSeq = seq;
        if (!readValues(in, p.fields, r.values) || !readValues(in, p.fields, r.original))
            throw badFile(path);
        if (r.values.empty() && !p.fields.empty())
            r.values.resize(p.fields.size());
        p.rows.push_back(std::move(r));
    }
    if (in.status() != QDataStream::Ok || !in.atEnd())
        throw badFile(path);
    setData(p);
}

} // namespace tovix::data
