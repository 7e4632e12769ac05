#include "platform/data/client_dataset.h"

#include <QStringEncoder>
#include <algorithm>
#include <iterator>
#include <numeric>

namespace tovix::widgets {

namespace {

QStringList splitNames(const QString &s)
{
    QStringList out;
    for (const QString &p : s.split(QLatin1Char(';'))) {
        const QString t = p.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

bool containsName(const QStringList &list, const QString &name)
{
    for (const QString &s : list)
        if (s.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

FieldType fieldTypeOf(tovix::sql::ColumnType t)
{
    switch (t) {
    case tovix::sql::ColumnType::Boolean:
        return FieldType::Boolean;
    case tovix::sql::ColumnType::Integer:
        return FieldType::Integer;
    case tovix::sql::ColumnType::Decimal:
        return FieldType::Float;
    case tovix::sql::ColumnType::DateTime:
        return FieldType::DateTime;
    case tovix::sql::ColumnType::Blob:
        return FieldType::Blob;
    case tovix::sql::ColumnType::Text:
        break;
    }
    return FieldType::String;
}

// The QVariant type a field keeps its values in.
int storageType(FieldType t)
{
    switch (t) {
    case FieldType::String:
        return QMetaType::QString;
    case FieldType::Integer:
    case FieldType::Word:
        return QMetaType::LongLong;
    case FieldType::Float:
    case FieldType::Currency:
        return QMetaType::Double;
    case FieldType::Boolean:
        return QMetaType::Bool;
    case FieldType::DateTime:
        return QMetaType::QDateTime;
    case FieldType::Blob:
        return QMetaType::QByteArray;
    }
    return QMetaType::QString;
}

// A NULL that still counts as assigned (a delta's "changed to NULL").
QVariant assignedNull(FieldType t)
{
    return QVariant(QMetaType(storageType(t)));
}

// Sort key of one value: NULLs first, numbers by value, text by its GBK
// bytes (the order of the shops' Windows: pinyin for common characters). A
// text key holds one byte per code unit; ASCII text is its own key (its GBK
// bytes are its characters), so codes sort without a copy.
struct SortKey {
    bool null = true;
    bool isText = false;
    double num = 0;
    QString text;
};

int compareKeys(const SortKey &a, const SortKey &b)
{
    if (a.null || b.null)
        return a.null == b.null ? 0 : (a.null ? -1 : 1);
    if (a.isText) {
        const int c = a.text.compare(b.text);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return a.num < b.num ? -1 : (a.num > b.num ? 1 : 0);
}

class KeyMaker {
public:
    SortKey make(const QVariant &v, FieldType type, bool caseIns)
    {
        SortKey k;
        if (v.isNull())
            return k;
        k.null = false;
        switch (type) {
        case FieldType::String: {
            QString s = v.toString();
            if (caseIns)
                s = s.toLower();
            bool ascii = true;
            for (QChar c : s)
                if (c.unicode() >= 0x80) {
                    ascii = false;
                    break;
                }
            k.isText = true;
            k.text = ascii ? s : QString::fromLatin1(QByteArray(enc_.encode(s)));
            break;
        }
        case FieldType::Blob:
            k.isText = true;
            k.text = QString::fromLatin1(v.toByteArray());
            break;
        case FieldType::DateTime: {
            const QDateTime dt = v.toDateTime();
            k.num = double(dt.date().toJulianDay()) * 86400000.0 + dt.time().msecsSinceStartOfDay();
            break;
        }
        case FieldType::Boolean:
            k.num = v.toBool() ? 1 : 0;
            break;
        default:
            k.num = v.toDouble();
            break;
        }
        return k;
    }

private:
    QStringEncoder enc_{"GBK"};
};

} // namespace

int DataPacket::fieldIndex(const QString &name) const
{
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Points field reads at one record (calculated fields, filters, views).
class ClientDataSet::ContextGuard {
public:
    ContextGuard(const ClientDataSet *ds, int id) : ds_(ds), saved_(ds->ctxId_) { ds->ctxId_ = id; }
    ~ContextGuard() { ds_->ctxId_ = saved_; }
    ContextGuard(const ContextGuard &) = delete;
    ContextGuard &operator=(const ContextGuard &) = delete;

private:
    const ClientDataSet *ds_;
    int saved_;
};

ClientDataSet::ClientDataSet(const QString &name) : name_(name) {}

ClientDataSet::~ClientDataSet()
{
    disableCount_ = 0;
    notify(DataSetEvent::Destroyed);
}

// ---------------------------------------------------------------- fields

Field *ClientDataSet::addFieldImpl(const QString &name, FieldType type, int size, FieldKind kind)
{
    if (name.trimmed().isEmpty())
        throw DataSetError(QStringLiteral("字段名不能为空"));
    if (findField(name))
        throw DataSetError(QStringLiteral("字段“%1”重复").arg(name));
    if (kind == FieldKind::Data && active())
        throw DataSetError(QStringLiteral("数据集“%1”已打开，不能再加数据字段").arg(name_));
    fields_.push_back(std::unique_ptr<Field>(new Field(this, name, type, size, kind)));
    renumberFields();
    if (active()) {
        ++generation_;
        notify(DataSetEvent::AboutToReset);
        notify(DataSetEvent::Reset);
    }
    return fields_.back().get();
}

void ClientDataSet::renumberFields()
{
    dataFields_ = 0;
    calcFields_ = 0;
    for (size_t i = 0; i < fields_.size(); ++i) {
        Field *f = fields_[i].get();
        f->index_ = int(i);
        if (f->kind_ == FieldKind::Data)
            f->slot_ = dataFields_++;
        else if (f->kind_ == FieldKind::Calculated)
            f->slot_ = calcFields_++;
        else
            f->slot_ = -1;
    }
    cacheId_ = -1;
}

Field *ClientDataSet::addField(const QString &name, FieldType type, int size)
{
    Field *f = addFieldImpl(name, type, size, FieldKind::Data);
    persistentFields_ = true;
    return f;
}

Field *ClientDataSet::addCalcField(const QString &name, FieldType type, int size)
{
    Field *f = addFieldImpl(name, type, size, FieldKind::Calculated);
    persistentFields_ = true;
    return f;
}

Field *ClientDataSet::addLookupField(const QString &name, FieldType type, int size, ClientDataSet *lookupDataSet,
                                     const QString &keyFields, const QString &lookupKeyFields,
                                     const QString &lookupResultField)
{
    if (!lookupDataSet)
        throw DataSetError(QStringLiteral("查找字段“%1”没有查找数据集").arg(name));
    Field *f = addFieldImpl(name, type, size, FieldKind::Lookup);
    f->lookupDataSet_ = lookupDataSet;
    f->keyFields_ = keyFields;
    f->lookupKeyFields_ = lookupKeyFields;
    f->lookupResultField_ = lookupResultField;
    persistentFields_ = true;
    return f;
}

void ClientDataSet::clearFields()
{
    if (active())
        throw DataSetError(QStringLiteral("数据集“%1”已打开，不能清除字段").arg(name_));
    fields_.clear();
    renumberFields();
    persistentFields_ = false;
}

Field *ClientDataSet::findField(const QString &name) const
{
    for (const auto &f : fields_)
        if (f->name_.compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field *ClientDataSet::fieldByName(const QString &name) const
{
    Field *f = findField(name);
    if (!f)
        throw DataSetError(QStringLiteral("%1: 字段“%2”不存在").arg(name_, name));
    return f;
}

std::vector<FieldDef> ClientDataSet::fieldDefs() const
{
    std::vector<FieldDef> defs;
    for (const auto &f : fields_)
        if (f->kind_ == FieldKind::Data)
            defs.push_back({f->name_, f->type_, f->size_});
    return defs;
}

// ---------------------------------------------------------------- reading and writing values

int ClientDataSet::contextId() const
{
    return ctxId_ >= 0 ? ctxId_ : currentId();
}

const QVariant *ClientDataSet::valuesOf(int id) const
{
    if (id < 0)
        return nullptr;
    if (id == editId_)
        return buf_.data();
    return cellsOf(id);
}

std::vector<QVariant> ClientDataSet::rowCopy(int id) const
{
    const QVariant *c = cellsOf(id);
    return std::vector<QVariant>(c, c + dataFields_);
}

void ClientDataSet::setRow(int id, const std::vector<QVariant> &values)
{
    std::copy(values.begin(), values.end(), cellsOf(id));
}

QVariant ClientDataSet::readField(const Field *f) const
{
    return readFieldOf(contextId(), f);
}

QVariant ClientDataSet::readFieldOf(int id, const Field *f) const
{
    if (id < 0)
        return QVariant();
    switch (f->kind_) {
    case FieldKind::Data:
        return valuesOf(id)[f->slot_];
    case FieldKind::Calculated:
        if (calcBuf_ && calcId_ == id)
            return (*calcBuf_)[size_t(f->slot_)];
        return calcValues(id)[size_t(f->slot_)];
    case FieldKind::Lookup:
        return lookupValue(id, f);
    }
    return QVariant();
}

std::vector<QVariant> ClientDataSet::calcValues(int id) const
{
    if (id < 0 || calcFields_ == 0)
        return std::vector<QVariant>(size_t(calcFields_));
    if (cacheId_ == id && cacheGen_ == generation_)
        return cacheCalc_;
    std::vector<QVariant> buf(static_cast<size_t>(calcFields_));
    if (onCalcFields_) {
        auto *self = const_cast<ClientDataSet *>(this);
        const int savedCtx = ctxId_;
        auto *savedBuf = calcBuf_;
        const int savedCalcId = calcId_;
        const DataSetState savedState = state_;
        const quint64 gen = generation_;
        ctxId_ = id;
        calcBuf_ = &buf;
        calcId_ = id;
        self->state_ = DataSetState::CalcFields;
        auto restore = [&]() {
            ctxId_ = savedCtx;
            calcBuf_ = savedBuf;
            calcId_ = savedCalcId;
            self->state_ = savedState;
        };
        try {
            onCalcFields_(*self);
        } catch (...) {
            restore();
            throw;
        }
        restore();
        if (gen != generation_)
            return buf; // the handler changed data: do not keep
    }
    cacheId_ = id;
    cacheGen_ = generation_;
    cacheCalc_ = buf;
    return buf;
}

QVariant ClientDataSet::lookupValue(int id, const Field *f) const
{
    if (!f->lookupDataSet_ || !f->lookupDataSet_->active())
        return QVariant();
    const QStringList keys = splitNames(f->keyFields_);
    QVariantList values;
    for (const QString &k : keys) {
        const Field *kf = findField(k);
        if (!kf)
            return QVariant();
        const QVariant v = readFieldOf(id, kf);
        if (v.isNull())
            return QVariant();
        values << v;
    }
    const QVariant r = f->lookupDataSet_->lookup(f->lookupKeyFields_,
                                                 values.size() == 1 ? values[0] : QVariant(values),
                                                 f->lookupResultField_);
    try {
        return f->convert(r);
    } catch (const DataSetError &) {
        return QVariant();
    }
}

void ClientDataSet::writeField(Field *f, const QVariant &v)
{
    if (f->kind_ == FieldKind::Calculated) {
        if (state_ != DataSetState::CalcFields || !calcBuf_)
            throw DataSetError(QStringLiteral("计算字段“%1”只能在计算事件中赋值").arg(f->displayLabel()));
        (*calcBuf_)[size_t(f->slot_)] = f->convert(v);
        return;
    }
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        throw DataSetError(QStringLiteral("数据集“%1”不在编辑或插入状态").arg(name_));
    if (ctxId_ >= 0 && ctxId_ != editId_)
        throw DataSetError(QStringLiteral("数据集“%1”只能修改当前记录").arg(name_));

    if (f->kind_ == FieldKind::Lookup) {
        // Picking a looked-up value sets the key fields of this record.
        const QStringList keys = splitNames(f->keyFields_);
        const QStringList lkeys = splitNames(f->lookupKeyFields_);
        QVariant found;
        if (!v.isNull() && f->lookupDataSet_) {
            found = f->lookupDataSet_->lookup(f->lookupResultField_, v, f->lookupKeyFields_);
            if (found.isNull())
                throw DataSetError(QStringLiteral("“%1”不是字段“%2”的有效值").arg(v.toString(), f->displayLabel()));
        }
        const QVariantList vals = keys.size() == 1 ? QVariantList{found} : found.toList();
        for (int i = 0; i < keys.size(); ++i)
            fieldByName(keys[i])->setValue(i < vals.size() ? vals[i] : QVariant());
        Q_UNUSED(lkeys);
        return;
    }

    const QVariant nv = f->convert(v);
    const int id = editId_;
    const size_t slot = size_t(f->slot_);
    const QVariant old = buf_[slot];
    buf_[slot] = nv;
    ++generation_;
    if (f->onValidate_) {
        try {
            const Field::ValidateHandler h = f->onValidate_;
            h(*f);
        } catch (...) {
            if (editId_ == id && slot < buf_.size())
                buf_[slot] = old;
            ++generation_;
            throw;
        }
    }
    if (editId_ != id)
        return; // the handler posted or cancelled
    modified_ = true;
    notify(DataSetEvent::RowChanged, cur_, f);
    dataChanged(f);
}

int ClientDataSet::posOf(int id) const
{
    if (posDirty_) {
        posOf_.assign(recs_.size(), -1);
        for (size_t i = 0; i < view_.size(); ++i)
            posOf_[size_t(view_[i])] = int(i);
        posDirty_ = false;
    }
    return id >= 0 && size_t(id) < posOf_.size() ? posOf_[size_t(id)] : -1;
}

QVariant ClientDataSet::valueAt(int row, int fieldIndex) const
{
    if (row < 0 || row >= int(view_.size()) || fieldIndex < 0 || fieldIndex >= fieldCount())
        return QVariant();
    const int id = view_[size_t(row)];
    ContextGuard g(this, id);
    return readFieldOf(id, fields_[size_t(fieldIndex)].get());
}

QString ClientDataSet::displayTextAt(int row, int fieldIndex) const
{
    if (fieldIndex < 0 || fieldIndex >= fieldCount())
        return QString();
    return fields_[size_t(fieldIndex)]->formatValue(valueAt(row, fieldIndex), true);
}

QString ClientDataSet::textAt(int row, int fieldIndex) const
{
    if (fieldIndex < 0 || fieldIndex >= fieldCount())
        return QString();
    return fields_[size_t(fieldIndex)]->formatValue(valueAt(row, fieldIndex), false);
}

// ---------------------------------------------------------------- opening and data

void ClientDataSet::requireActive() const
{
    if (!active())
        throw DataSetError(QStringLiteral("数据集“%1”没有打开").arg(name_));
}

void ClientDataSet::requireBrowse() const
{
    requireActive();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        throw DataSetError(QStringLiteral("数据集“%1”正在编辑").arg(name_));
}

void ClientDataSet::resetData(bool keepFields)
{
    Q_UNUSED(keepFields);
    recs_.clear();
    cells_.clear();
    order_.clear();
    view_.clear();
    posDirty_ = true;
    cur_ = -1;
    bof_ = eof_ = true;
    buf_.clear();
    editId_ = -1;
    modified_ = false;
    changeSeq_ = 0;
    deltaData_ = false;
    cacheId_ = -1;
    ++generation_;
}

// After the records are in place: apply filter and index, cursor on the first
// row, tell views and handlers.
void ClientDataSet::finishLoad()
{
    state_ = DataSetState::Browse;
    rebuildView(false);
    cur_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
    notify(DataSetEvent::Reset);
    notify(DataSetEvent::StateChanged);
    notify(DataSetEvent::CurrentChanged, cur_);
    if (afterOpen_) {
        const Handler h = afterOpen_;
        h(*this);
    }
    dataChanged(nullptr);
    fireAfterScroll();
}

void ClientDataSet::createDataSet()
{
    if (dataFields_ == 0)
        throw DataSetError(QStringLiteral("数据集“%1”没有字段").arg(name_));
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        cancel();
    notify(DataSetEvent::AboutToReset);
    resetData(true);
    finishLoad();
}

void ClientDataSet::close()
{
    if (!active())
        return;
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        cancel();
    notify(DataSetEvent::AboutToReset);
    resetData(true);
    state_ = DataSetState::Inactive;
    notify(DataSetEvent::Reset);
    notify(DataSetEvent::StateChanged);
}

void ClientDataSet::emptyDataSet()
{
    requireActive();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        cancel();
    notify(DataSetEvent::AboutToReset);
    resetData(true);
    state_ = DataSetState::Browse;
    notify(DataSetEvent::Reset);
    notify(DataSetEvent::CurrentChanged, cur_);
    dataChanged(nullptr);
    fireAfterScroll();
}

void ClientDataSet::loadFromResultSet(const tovix::sql::ResultSet &rs)
{
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        cancel();
    // Fields first (a dataset without fields of its own takes the columns).
    std::vector<std::unique_ptr<Field>> newFields;
    if (!persistentFields_) {
        for (const auto &c : rs.columns) {
            const FieldType t = fieldTypeOf(c.type);
            newFields.push_back(std::unique_ptr<Field>(
                new Field(this, c.name, t, t == FieldType::String ? c.size : 0, FieldKind::Data)));
        }
    }
    const std::vector<std::unique_ptr<Field>> &flist = persistentFields_ ? fields_ : newFields;
    struct Map {
        const Field *field;
        int slot;
        int column;
        int storage;
    };
    std::vector<Map> maps;
    int slotCount = 0;
    for (const auto &f : flist) {
        if (f->kind_ != FieldKind::Data)
            continue;
        maps.push_back({f.get(), slotCount++, rs.columnIndex(f->name_), storageType(f->type_)});
    }

    std::vector<QVariant> cells(rs.rows.size() * size_t(slotCount));
    for (size_t r = 0; r < rs.rows.size(); ++r) {
        const auto &row = rs.rows[r];
        QVariant *v = cells.data() + r * size_t(slotCount);
        for (const Map &m : maps) {
            if (m.column < 0 || size_t(m.column) >= row.size())
                continue;
            const QVariant &src = row[size_t(m.column)];
            if (src.isNull())
                continue;
            if (src.metaType().id() == m.storage && m.field->type_ != FieldType::String
                && m.field->type_ != FieldType::Word && m.field->type_ != FieldType::Currency)
                v[m.slot] = src;
            else if (m.field->type_ == FieldType::String && src.metaType().id() == QMetaType::QString
                     && (m.field->size_ <= 0 || src.toString().size() * 2 <= m.field->size_))
                v[m.slot] = src;
            else
                v[m.slot] = m.field->convert(src);
        }
    }

    notify(DataSetEvent::AboutToReset);
    if (!persistentFields_) {
        fields_ = std::move(newFields);
        renumberFields();
    }
    resetData(true);
    recs_.resize(rs.rows.size());
    cells_ = std::move(cells);
    order_.resize(recs_.size());
    std::iota(order_.begin(), order_.end(), 0);
    finishLoad();
}

DataPacket ClientDataSet::data() const
{
    DataPacket p;
    p.fields = fieldDefs();
    p.isDelta = deltaData_;
    p.rows.reserve(order_.size());
    for (int id : order_) {
        const Rec &r = recs_[size_t(id)];
        if (r.dead || (state_ == DataSetState::Insert && id == editId_))
            continue;
        DataPacket::Row row;
        row.values = rowCopy(id);
        row.status = r.status;
        row.original = r.orig;
        row.changeSeq = r.changeSeq;
        p.rows.push_back(std::move(row));
    }
    return p;
}

DataPacket ClientDataSet::delta() const
{
    DataPacket p;
    p.fields = fieldDefs();
    p.isDelta = true;
    std::vector<int> logged;
    for (size_t id = 0; id < recs_.size(); ++id) {
        const Rec &r = recs_[id];
        if (!r.dead && r.changeSeq >= 0)
            logged.push_back(int(id));
    }
    std::sort(logged.begin(), logged.end(),
              [&](int a, int b) { return recs_[size_t(a)].changeSeq < recs_[size_t(b)].changeSeq; });
    std::vector<const Field *> dataFields;
    for (const auto &f : fields_)
        if (f->kind_ == FieldKind::Data)
            dataFields.push_back(f.get());
    for (int id : logged) {
        const Rec &r = recs_[size_t(id)];
        switch (r.status) {
        case UpdateStatus::Modified: {
            DataPacket::Row oldRow;
            oldRow.values = r.orig;
            oldRow.status = UpdateStatus::Unmodified;
            p.rows.push_back(std::move(oldRow));
            DataPacket::Row newRow;
            newRow.status = UpdateStatus::Modified;
            const QVariant *v = cellsOf(id);
            newRow.values.resize(size_t(dataFields_));
            for (size_t i = 0; i < size_t(dataFields_); ++i) {
                if (v[i] == r.orig[i])
                    continue;
                newRow.values[i] = v[i].isNull() ? assignedNull(dataFields[i]->type_) : v[i];
            }
            p.rows.push_back(std::move(newRow));
            break;
        }
        case UpdateStatus::Inserted: {
            DataPacket::Row row;
            row.values = rowCopy(id);
            row.status = UpdateStatus::Inserted;
            p.rows.push_back(std::move(row));
            break;
        }
        case UpdateStatus::Deleted: {
            DataPacket::Row row;
            row.values = r.orig;
            row.status = UpdateStatus::Deleted;
            p.rows.push_back(std::move(row));
            break;
        }
        case UpdateStatus::Unmodified:
            break;
        }
    }
    return p;
}

void ClientDataSet::setData(const DataPacket &packet)
{
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        cancel();
    std::vector<std::unique_ptr<Field>> newFields;
    if (!persistentFields_) {
        for (const auto &d : packet.fields)
            newFields.push_back(std::unique_ptr<Field>(new Field(this, d.name, d.type, d.size, FieldKind::Data)));
    }
    const std::vector<std::unique_ptr<Field>> &flist = persistentFields_ ? fields_ : newFields;
    std::vector<std::pair<const Field *, int>> maps; // field, packet column
    for (const auto &f : flist)
        if (f->kind_ == FieldKind::Data)
            maps.emplace_back(f.get(), packet.fieldIndex(f->name_));

    auto mapValues = [&](const std::vector<QVariant> &src) {
        std::vector<QVariant> out(maps.size());
        if (src.empty())
            return out;
        for (size_t i = 0; i < maps.size(); ++i) {
            const int c = maps[i].second;
            if (c < 0 || size_t(c) >= src.size())
                continue;
            const QVariant &v = src[size_t(c)];
            if (v.isNull()) {
                if (v.isValid() && packet.isDelta)
                    out[i] = assignedNull(maps[i].first->type_);
                continue;
            }
            out[i] = maps[i].first->convert(v);
        }
        return out;
    };

    std::vector<Rec> recs;
    recs.reserve(packet.rows.size());
    std::vector<QVariant> cells;
    cells.reserve(packet.rows.size() * maps.size());
    int maxSeq = 0;
    for (const auto &row : packet.rows) {
        Rec r;
        std::vector<QVariant> values = mapValues(row.values);
        r.status = row.status;
        if (!packet.isDelta) {
            if (!row.original.empty())
                r.orig = mapValues(row.original);
            r.changeSeq = row.changeSeq;
            r.deleted = row.status == UpdateStatus::Deleted;
            if (r.status != UpdateStatus::Unmodified && r.changeSeq < 0)
                r.changeSeq = ++maxSeq; // keep every change in the log
            if ((r.status == UpdateStatus::Modified || r.status == UpdateStatus::Deleted) && r.orig.empty())
                r.orig = values;
            maxSeq = std::max(maxSeq, r.changeSeq);
        }
        recs.push_back(std::move(r));
        std::move(values.begin(), values.end(), std::back_inserter(cells));
    }

    notify(DataSetEvent::AboutToReset);
    if (!persistentFields_) {
        fields_ = std::move(newFields);
        renumberFields();
    }
    resetData(true);
    recs_ = std::move(recs);
    cells_ = std::move(cells);
    changeSeq_ = maxSeq;
    deltaData_ = packet.isDelta;
    order_.resize(recs_.size());
    std::iota(order_.begin(), order_.end(), 0);
    finishLoad();
}

// ---------------------------------------------------------------- view: filter and index

std::vector<ClientDataSet::SortSpec> ClientDataSet::sortSpecs() const
{
    std::vector<SortSpec> specs;
    if (!indexFieldNames_.isEmpty()) {
        for (const QString &n : splitNames(indexFieldNames_))
            if (const Field *f = findField(n))
                specs.push_back({f, false, false});
    } else if (!indexName_.isEmpty()) {
        for (const auto &d : indexDefs_) {
            if (d.name.compare(indexName_, Qt::CaseInsensitive) != 0)
                continue;
            for (const QString &n : d.fields)
                if (const Field *f = findField(n))
                    specs.push_back({f, containsName(d.desc, n), containsName(d.caseIns, n)});
            break;
        }
    }
    return specs;
}

bool ClientDataSet::passesFilter(int id) const
{
    if (!filtered_ || !filter_)
        return true;
    ContextGuard g(this, id);
    return filter_(const_cast<ClientDataSet &>(*this));
}

bool ClientDataSet::lessThan(int a, int b, const std::vector<SortSpec> &specs) const
{
    KeyMaker km;
    for (const SortSpec &s : specs) {
        const SortKey ka = km.make(readFieldOf(a, s.field), s.field->type_, s.caseIns);
        const SortKey kb = km.make(readFieldOf(b, s.field), s.field->type_, s.caseIns);
        int c = compareKeys(ka, kb);
        if (s.desc)
            c = -c;
        if (c != 0)
            return c < 0;
    }
    return false;
}

void ClientDataSet::rebuildView(bool notifyViews)
{
    const int keepId = currentId();
    if (notifyViews)
        notify(DataSetEvent::AboutToReset);
    view_.clear();
    view_.reserve(order_.size());
    for (int id : order_) {
        const Rec &r = recs_[size_t(id)];
        if (r.deleted || r.dead)
            continue;
        if (passesFilter(id))
            view_.push_back(id);
    }
    const auto specs = sortSpecs();
    if (!specs.empty() && view_.size() > 1) {
        const size_t n = view_.size();
        const size_t k = specs.size();
        std::vector<SortKey> keys(n * k);
        KeyMaker km;
        for (size_t i = 0; i < n; ++i)
            for (size_t j = 0; j < k; ++j)
                keys[i * k + j] = km.make(valuesOf(view_[i])[specs[j].field->slot_],
                                          specs[j].field->type_, specs[j].caseIns);
        std::vector<int> perm(n);
        std::iota(perm.begin(), perm.end(), 0);
        std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
            for (size_t j = 0; j < k; ++j) {
                int c = compareKeys(keys[size_t(a) * k + j], keys[size_t(b) * k + j]);
                if (specs[j].desc)
                    c = -c;
                if (c != 0)
                    return c < 0;
            }
            return false;
        });
        std::vector<int> sorted(n);
        for (size_t i = 0; i < n; ++i)
            sorted[i] = view_[size_t(perm[i])];
        view_.swap(sorted);
    }
    posDirty_ = true;
    ++generation_;
    const int pos = posOf(keepId);
    if (pos >= 0) {
        cur_ = pos;
    } else {
        cur_ = view_.empty() ? -1 : 0;
    }
    bof_ = cur_ <= 0;
    eof_ = view_.empty();
    if (notifyViews) {
        notify(DataSetEvent::Reset);
        notify(DataSetEvent::CurrentChanged, cur_);
        dataChanged(nullptr);
        if (currentId() != keepId)
            fireAfterScroll();
    }
}

void ClientDataSet::setIndexFieldNames(const QString &fields)
{
    for (const QString &n : splitNames(fields)) {
        const Field *f = fieldByName(n);
        if (f->kind_ != FieldKind::Data)
            throw DataSetError(QStringLiteral("字段“%1”不能用于排序").arg(f->displayLabel()));
    }
    if (active())
        checkBrowseMode();
    indexFieldNames_ = fields.trimmed();
    indexName_.clear();
    if (active())
        rebuildView(true);
}

void ClientDataSet::addIndex(const QString &name, const QString &fields, const QString &descFields,
                             const QString &caseInsFields)
{
    IndexDef d{name, splitNames(fields), splitNames(descFields), splitNames(caseInsFields)};
    if (d.name.trimmed().isEmpty() || d.fields.isEmpty())
        throw DataSetError(QStringLiteral("索引定义不完整"));
    for (const QString &n : d.fields) {
        const Field *f = fieldByName(n);
        if (f->kind_ != FieldKind::Data)
            throw DataSetError(QStringLiteral("字段“%1”不能用于排序").arg(f->displayLabel()));
    }
    for (auto &e : indexDefs_)
        if (e.name.compare(name, Qt::CaseInsensitive) == 0) {
            e = d;
            if (active() && indexName_.compare(name, Qt::CaseInsensitive) == 0)
                rebuildView(true);
            return;
        }
    indexDefs_.push_back(d);
}

void ClientDataSet::clearIndexDefs()
{
    indexDefs_.clear();
    if (!indexName_.isEmpty()) {
        indexName_.clear();
        if (active()) {
            checkBrowseMode();
            rebuildView(true);
        }
    }
}

void ClientDataSet::setIndexName(const QString &name)
{
    if (!name.isEmpty()) {
        const bool known = std::any_of(indexDefs_.begin(), indexDefs_.end(), [&](const IndexDef &d) {
            return d.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!known)
            throw DataSetError(QStringLiteral("索引“%1”不存在").arg(name));
    }
    if (active())
        checkBrowseMode();
    indexName_ = name;
    indexFieldNames_.clear();
    if (active())
        rebuildView(true);
}

void ClientDataSet::setOnFilterRecord(FilterHandler h)
{
    if (ctxId_ >= 0)
        throw DataSetError(QStringLiteral("数据集“%1”正在计算，不能更换过滤条件").arg(name_));
    filter_ = std::move(h);
    if (filtered_ && active()) {
        checkBrowseMode();
        rebuildView(true);
    }
}

void ClientDataSet::setFiltered(bool on)
{
    if (filtered_ == on)
        return;
    if (active())
        checkBrowseMode();
    filtered_ = on;
    if (active())
        rebuildView(true);
}

void ClientDataSet::setOnCalcFields(Handler h)
{
    if (ctxId_ >= 0)
        throw DataSetError(QStringLiteral("数据集“%1”正在计算，不能更换计算事件").arg(name_));
    onCalcFields_ = std::move(h);
    ++generation_;
}

// After a post the record takes its place in the index and leaves the view
// when the filter no longer takes it.
void ClientDataSet::placeAfterPost(int id)
{
    const int pos = cur_;
    if (pos < 0 || view_[size_t(pos)] != id)
        return;
    if (filtered_ && filter_ && !passesFilter(id)) {
        notify(DataSetEvent::AboutToRemoveRow, pos);
        view_.erase(view_.begin() + pos);
        posDirty_ = true;
        notify(DataSetEvent::RowRemoved, pos);
        if (view_.empty()) {
            cur_ = -1;
            bof_ = eof_ = true;
        } else {
            cur_ = std::min(pos, int(view_.size()) - 1);
            bof_ = eof_ = false;
        }
        return;
    }
    const auto specs = sortSpecs();
    if (specs.empty())
        return;
    std::vector<int> rest = view_;
    rest.erase(rest.begin() + pos);
    const auto it = std::upper_bound(rest.begin(), rest.end(), id,
                                     [&](int a, int b) { return lessThan(a, b, specs); });
    const int newPos = int(it - rest.begin());
    if (newPos == pos)
        return;
    notify(DataSetEvent::AboutToRemoveRow, pos);
    view_.erase(view_.begin() + pos);
    posDirty_ = true;
    notify(DataSetEvent::RowRemoved, pos);
    notify(DataSetEvent::AboutToInsertRow, newPos);
    view_.insert(view_.begin() + newPos, id);
    notify(DataSetEvent::RowInserted, newPos);
    cur_ = newPos;
}

// ---------------------------------------------------------------- cursor

int ClientDataSet::recNo() const
{
    if (ctxId_ >= 0)
        return posOf(ctxId_) + 1;
    return cur_ + 1;
}

void ClientDataSet::moveTo(int pos, bool scrollEvent)
{
    const int before = currentId();
    cur_ = pos;
    ++generation_;
    if (currentId() != before || !scrollEvent) {
        notify(DataSetEvent::CurrentChanged, cur_);
        dataChanged(nullptr);
    }
    if (scrollEvent && currentId() != before)
        fireAfterScroll();
}

int ClientDataSet::bookmarkAt(int row) const
{
    return row >= 0 && row < int(view_.size()) ? view_[size_t(row)] : -1;
}

bool ClientDataSet::gotoBookmark(int bookmark)
{
    requireActive();
    checkBrowseMode();
    const int pos = bookmark >= 0 && size_t(bookmark) < recs_.size() ? posOf(bookmark) : -1;
    if (pos < 0)
        return false;
    bof_ = eof_ = false;
    moveTo(pos);
    return true;
}

void ClientDataSet::setRecNo(int n)
{
    requireActive();
    checkBrowseMode();
    if (view_.empty())
        return;
    n = std::clamp(n, 1, int(view_.size()));
    bof_ = eof_ = false;
    moveTo(n - 1);
}

void ClientDataSet::first()
{
    requireActive();
    checkBrowseMode();
    if (view_.empty()) {
        bof_ = eof_ = true;
        return;
    }
    bof_ = true;
    eof_ = false;
    moveTo(0);
}

void ClientDataSet::last()
{
    requireActive();
    checkBrowseMode();
    if (view_.empty()) {
        bof_ = eof_ = true;
        return;
    }
    bof_ = false;
    eof_ = true;
    moveTo(int(view_.size()) - 1);
}

void ClientDataSet::next()
{
    moveBy(1);
}

void ClientDataSet::prior()
{
    moveBy(-1);
}

int ClientDataSet::moveBy(int distance)
{
    requireActive();
    checkBrowseMode();
    if (view_.empty()) {
        bof_ = eof_ = true;
        return 0;
    }
    const int target = cur_ + distance;
    const int clamped = std::clamp(target, 0, int(view_.size()) - 1);
    bof_ = target < 0 || (distance < 0 && clamped == cur_);
    eof_ = target >= int(view_.size()) || (distance > 0 && clamped == cur_);
    if (distance == 0)
        bof_ = eof_ = false;
    const int moved = clamped - cur_;
    if (moved != 0)
        moveTo(clamped);
    return moved;
}

// ---------------------------------------------------------------- editing

void ClientDataSet::startInsert(bool atEnd)
{
    requireActive();
    checkBrowseMode();
    const int id = int(recs_.size());
    Rec r;
    r.status = UpdateStatus::Inserted;
    recs_.push_back(std::move(r));
    cells_.resize(cells_.size() + size_t(dataFields_));
    const int curId = currentId();
    if (atEnd || curId < 0) {
        order_.push_back(id);
    } else {
        const auto it = std::find(order_.begin(), order_.end(), curId);
        order_.insert(it, id);
    }
    const int pos = atEnd || cur_ < 0 ? int(view_.size()) : cur_;
    notify(DataSetEvent::AboutToInsertRow, pos);
    view_.insert(view_.begin() + pos, id);
    posDirty_ = true;
    notify(DataSetEvent::RowInserted, pos);
    cur_ = pos;
    bof_ = false;
    eof_ = atEnd;
    state_ = DataSetState::Insert;
    editId_ = id;
    buf_.assign(size_t(dataFields_), QVariant());
    modified_ = false;
    ++generation_;
    notify(DataSetEvent::StateChanged);
    notify(DataSetEvent::CurrentChanged, cur_);
    dataChanged(nullptr);
    fireAfterScroll();
}

void ClientDataSet::append()
{
    startInsert(true);
}

void ClientDataSet::insert()
{
    startInsert(false);
}

void ClientDataSet::edit()
{
    requireActive();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        return;
    if (view_.empty()) {
        append();
        return;
    }
    editId_ = currentId();
    buf_ = rowCopy(editId_);
    state_ = DataSetState::Edit;
    modified_ = false;
    notify(DataSetEvent::StateChanged);
}

void ClientDataSet::post()
{
    requireActive();
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        return;
    if (beforePost_) {
        const Handler h = beforePost_;
        h(*this);
        if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
            return; // the handler posted or cancelled
    }
    const int id = editId_;
    Rec &r = recs_[size_t(id)];
    if (state_ == DataSetState::Insert) {
        setRow(id, buf_);
        r.status = UpdateStatus::Inserted;
        r.changeSeq = ++changeSeq_;
    } else if (!std::equal(buf_.begin(), buf_.end(), cellsOf(id))) {
        if (r.status == UpdateStatus::Unmodified) {
            r.orig = rowCopy(id);
            r.status = UpdateStatus::Modified;
            r.changeSeq = ++changeSeq_;
        }
        setRow(id, buf_);
    }
    buf_.clear();
    editId_ = -1;
    state_ = DataSetState::Browse;
    modified_ = false;
    ++generation_;
    placeAfterPost(id);
    notify(DataSetEvent::StateChanged);
    notify(DataSetEvent::RowChanged, cur_);
    notify(DataSetEvent::CurrentChanged, cur_);
    dataChanged(nullptr);
}

void ClientDataSet::cancel()
{
    if (state_ == DataSetState::Insert) {
        const int id = editId_;
        const int pos = cur_;
        state_ = DataSetState::Browse;
        editId_ = -1;
        buf_.clear();
        modified_ = false;
        recs_[size_t(id)].dead = true;
        order_.erase(std::find(order_.begin(), order_.end(), id));
        notify(DataSetEvent::AboutToRemoveRow, pos);
        view_.erase(view_.begin() + pos);
        posDirty_ = true;
        notify(DataSetEvent::RowRemoved, pos);
        if (size_t(id) + 1 == recs_.size()) {
            recs_.pop_back();
            cells_.resize(cells_.size() - size_t(dataFields_));
        }
        if (view_.empty()) {
            cur_ = -1;
            bof_ = eof_ = true;
        } else {
            cur_ = std::min(pos, int(view_.size()) - 1);
            bof_ = eof_ = false;
        }
        ++generation_;
        notify(DataSetEvent::StateChanged);
        notify(DataSetEvent::CurrentChanged, cur_);
        dataChanged(nullptr);
        fireAfterScroll();
    } else if (state_ == DataSetState::Edit) {
        state_ = DataSetState::Browse;
        editId_ = -1;
        buf_.clear();
        modified_ = false;
        ++generation_;
        notify(DataSetEvent::StateChanged);
        notify(DataSetEvent::RowChanged, cur_);
        dataChanged(nullptr);
    }
}

void ClientDataSet::checkBrowseMode()
{
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        return;
    if (modified_)
        post();
    else
        cancel();
}

void ClientDataSet::deleteRecord()
{
    requireActive();
    if (state_ == DataSetState::Insert) {
        cancel();
        return;
    }
    if (view_.empty())
        throw DataSetError(QStringLiteral("数据集“%1”没有记录可删除").arg(name_));
    const bool wasEditing = state_ == DataSetState::Edit;
    if (wasEditing) {
        state_ = DataSetState::Browse;
        editId_ = -1;
        buf_.clear();
        modified_ = false;
    }
    const int pos = cur_;
    const int id = view_[size_t(pos)];
    Rec &r = recs_[size_t(id)];
    if (r.status == UpdateStatus::Inserted) {
        r.dead = true;
        r.changeSeq = -1;
        order_.erase(std::find(order_.begin(), order_.end(), id));
    } else {
        if (r.status == UpdateStatus::Unmodified) {
            r.orig = rowCopy(id);
            r.changeSeq = ++changeSeq_;
        }
        r.status = UpdateStatus::Deleted;
        r.deleted = true;
    }
    notify(DataSetEvent::AboutToRemoveRow, pos);
    view_.erase(view_.begin() + pos);
    posDirty_ = true;
    notify(DataSetEvent::RowRemoved, pos);
    if (view_.empty()) {
        cur_ = -1;
        bof_ = eof_ = true;
    } else if (pos >= int(view_.size())) {
        cur_ = int(view_.size()) - 1;
        bof_ = false;
        eof_ = true;
    } else {
        cur_ = pos;
        bof_ = eof_ = false;
    }
    ++generation_;
    if (wasEditing)
        notify(DataSetEvent::StateChanged);
    notify(DataSetEvent::CurrentChanged, cur_);
    dataChanged(nullptr);
    fireAfterScroll();
}

UpdateStatus ClientDataSet::updateStatus() const
{
    const int id = contextId();
    return id < 0 ? UpdateStatus::Unmodified : recs_[size_t(id)].status;
}

// ---------------------------------------------------------------- change log

int ClientDataSet::changeCount() const
{
    int n = 0;
    for (const Rec &r : recs_)
        if (!r.dead && r.changeSeq >= 0)
            ++n;
    return n;
}

void ClientDataSet::compactDeadRecords()
{
    std::vector<int> newId(recs_.size(), -1);
    std::vector<Rec> kept;
    kept.reserve(recs_.size());
    std::vector<QVariant> cells;
    cells.reserve(cells_.size());
    for (size_t i = 0; i < recs_.size(); ++i) {
        if (recs_[i].dead)
            continue;
        newId[i] = int(kept.size());
        kept.push_back(std::move(recs_[i]));
        QVariant *c = cellsOf(int(i));
        std::move(c, c + dataFields_, std::back_inserter(cells));
    }
    recs_ = std::move(kept);
    cells_ = std::move(cells);
    auto remap = [&](std::vector<int> &ids) {
        std::vector<int> out;
        out.reserve(ids.size());
        for (int id : ids)
            if (newId[size_t(id)] >= 0)
                out.push_back(newId[size_t(id)]);
        ids.swap(out);
    };
    remap(order_);
    remap(view_);
    posDirty_ = true;
    cacheId_ = -1;
    ++generation_;
}

void ClientDataSet::mergeChangeLog()
{
    requireActive();
    checkBrowseMode();
    for (Rec &r : recs_) {
        if (r.deleted)
            r.dead = true;
        r.status = UpdateStatus::Unmodified;
        r.orig.clear();
        r.changeSeq = -1;
    }
    compactDeadRecords();
    changeSeq_ = 0;
}

void ClientDataSet::cancelUpdates()
{
    requireActive();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        cancel();
    for (Rec &r : recs_) {
        if (r.dead)
            continue;
        switch (r.status) {
        case UpdateStatus::Inserted:
            r.dead = true;
            break;
        case UpdateStatus::Modified:
        case UpdateStatus::Deleted:
            setRow(int(&r - recs_.data()), r.orig);
            r.deleted = false;
            break;
        case UpdateStatus::Unmodified:
            break;
        }
        r.status = UpdateStatus::Unmodified;
        r.orig.clear();
        r.changeSeq = -1;
    }
    std::vector<int> order;
    for (int id : order_)
        if (!recs_[size_t(id)].dead)
            order.push_back(id);
    order_.swap(order);
    notify(DataSetEvent::AboutToReset);
    compactDeadRecords();
    changeSeq_ = 0;
    rebuildView(false);
    notify(DataSetEvent::Reset);
    notify(DataSetEvent::CurrentChanged, cur_);
    dataChanged(nullptr);
    fireAfterScroll();
}

// ---------------------------------------------------------------- search

QVariantList ClientDataSet::keyList(const QStringList &fields, const QVariant &keyValues) const
{
    QVariantList values;
    if (fields.size() == 1)
        values << keyValues;
    else
        values = keyValues.toList();
    if (values.size() != fields.size())
        throw DataSetError(QStringLiteral("查找的字段和值的个数不一致"));
    return values;
}

int ClientDataSet::findRow(const QStringList &fields, const QVariantList &values, int options, int fromPos) const
{
    struct Key {
        const Field *field;
        QVariant value;
        QString text;
        bool text_match;
        bool impossible;
    };
    std::vector<Key> keys;
    for (int i = 0; i < fields.size(); ++i) {
        const Field *f = fieldByName(fields[i]);
        Key k{f, QVariant(), QString(), f->type_ == FieldType::String, false};
        if (!values[i].isNull()) {
            if (k.text_match) {
                k.text = values[i].toString();
                k.value = k.text;
            } else {
                try {
                    k.value = f->convert(values[i]);
                } catch (const DataSetError &) {
                    k.impossible = true;
                }
            }
        }
        keys.push_back(k);
    }
    const bool partial = options & PartialKey;
    const Qt::CaseSensitivity cs = (options & CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (size_t p = size_t(std::max(fromPos, 0)); p < view_.size(); ++p) {
        const int id = view_[p];
        ContextGuard g(this, id);
        bool match = true;
        for (const Key &k : keys) {
            if (k.impossible) {
                match = false;
                break;
            }
            const QVariant v = readFieldOf(id, k.field);
            if (k.value.isNull()) {
                match = v.isNull();
            } else if (v.isNull()) {
                match = false;
            } else if (k.text_match) {
                const QString s = v.toString();
                match = partial ? s.startsWith(k.text, cs) : s.compare(k.text, cs) == 0;
            } else {
                match = v == k.value;
            }
            if (!match)
                break;
        }
        if (match)
            return int(p);
    }
    return -1;
}

bool ClientDataSet::locate(const QString &keyFields, const QVariant &keyValues, int options)
{
    requireActive();
    checkBrowseMode();
    const QStringList fields = splitNames(keyFields);
    const int pos = findRow(fields, keyList(fields, keyValues), options, 0);
    if (pos < 0)
        return false;
    bof_ = eof_ = false;
    moveTo(pos);
    return true;
}

QVariant ClientDataSet::lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields) const
{
    if (!active())
        return QVariant();
    const QStringList fields = splitNames(keyFields);
    const int pos = findRow(fields, keyList(fields, keyValues), 0, 0);
    if (pos < 0)
        return QVariant();
    const int id = view_[size_t(pos)];
    ContextGuard g(this, id);
    const QStringList results = splitNames(resultFields);
    if (results.size() == 1)
        return readFieldOf(id, fieldByName(results[0]));
    QVariantList out;
    for (const QString &r : results)
        out << readFieldOf(id, fieldByName(r));
    return out;
}

// ---------------------------------------------------------------- aggregates

double ClientDataSet::sum(const QString &fieldName) const
{
    const Field *f = fieldByName(fieldName);
    double total = 0;
    for (int id : view_) {
        const QVariant v = readFieldOf(id, f);
        if (!v.isNull())
            total += f->type_ == FieldType::Boolean ? (v.toBool() ? 1 : 0) : v.toDouble();
    }
    return total;
}

int ClientDataSet::count(const QString &fieldName) const
{
    const Field *f = fieldByName(fieldName);
    int n = 0;
    for (int id : view_)
        if (!readFieldOf(id, f).isNull())
            ++n;
    return n;
}

// ---------------------------------------------------------------- notifications

void ClientDataSet::disableControls()
{
    ++disableCount_;
}

void ClientDataSet::enableControls()
{
    if (disableCount_ == 0)
        return;
    if (--disableCount_ > 0 || !suppressed_)
        return;
    suppressed_ = false;
    notify(DataSetEvent::AboutToReset);
    notify(DataSetEvent::Reset);
    notify(DataSetEvent::StateChanged);
    notify(DataSetEvent::CurrentChanged, cur_);
    dataChanged(nullptr);
}

void ClientDataSet::addObserver(DataSetObserver *o)
{
    if (o && std::find(observers_.begin(), observers_.end(), o) == observers_.end())
        observers_.push_back(o);
}

void ClientDataSet::removeObserver(DataSetObserver *o)
{
    observers_.erase(std::remove(observers_.begin(), observers_.end(), o), observers_.end());
}

void ClientDataSet::notify(DataSetEvent::Kind kind, int row, const Field *field)
{
    if (disableCount_ > 0) {
        suppressed_ = true;
        return;
    }
    const DataSetEvent e{kind, row, field};
    const auto observers = observers_;
    for (DataSetObserver *o : observers)
        if (std::find(observers_.begin(), observers_.end(), o) != observers_.end())
            o->dataSetEvent(*this, e);
}

void ClientDataSet::dataChanged(Field *field)
{
    if (disableCount_ > 0) {
        suppressed_ = true;
        return;
    }
    if (onDataChange_) {
        const DataChangeHandler h = onDataChange_;
        h(*this, field);
    }
}

void ClientDataSet::fireAfterScroll()
{
    if (afterScroll_) {
        const Handler h = afterScroll_;
        h(*this);
    }
}

} // namespace tovix::widgets
