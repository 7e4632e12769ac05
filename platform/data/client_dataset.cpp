// The dataset itself: fields, reading and writing values, notifications. The
// record store, the view and the cursor are in dataset_records.cpp,
// dataset_view.cpp and dataset_cursor.cpp.
#include "platform/data/client_dataset_internal.h"

#include <algorithm>

namespace tovix::data {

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

QVariant ClientDataSet::storedValue(int id, int slot) const
{
    if (size_t(id) < cells_.size() && !cells_[size_t(id)].empty())
        return cells_[size_t(id)][size_t(slot)];
    const int row = recs_[size_t(id)].baseRow;
    const int column = size_t(slot) < baseColumns_.size() ? baseColumns_[size_t(slot)] : -1;
    return row < 0 || column < 0 ? QVariant() : base_.value(size_t(row), size_t(column));
}

QVariant ClientDataSet::valueOf(int id, int slot) const
{
    if (id == editId_)
        return buf_[size_t(slot)];
    return storedValue(id, slot);
}

std::vector<QVariant> ClientDataSet::rowCopy(int id) const
{
    const bool own = size_t(id) < cells_.size() && !cells_[size_t(id)].empty();
    if (own || recs_[size_t(id)].baseRow < 0)
        return own ? cells_[size_t(id)] : std::vector<QVariant>();
    std::vector<QVariant> row(static_cast<size_t>(dataFields_));
    for (int slot = 0; slot < dataFields_; ++slot)
        row[size_t(slot)] = storedValue(id, slot);
    return row;
}

void ClientDataSet::setRow(int id, const std::vector<QVariant> &values)
{
    if (cells_.size() <= size_t(id))
        cells_.resize(size_t(id) + 1);
    cells_[size_t(id)] = values;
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
        return valueOf(id, f->slot_);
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
    f->refuseTooLong(nv);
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

void ClientDataSet::notify(DataSetEvent::Kind kind, int row, const Field *field, int count)
{
    if (disableCount_ > 0) {
        suppressed_ = true;
        return;
    }
    const DataSetEvent e{kind, row, field, count};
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

} // namespace tovix::data
