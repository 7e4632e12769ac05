// The record store: opening, loading, copying data in and out, the change log.
#include "platform/data/client_dataset_internal.h"

#include <algorithm>
#include <iterator>
#include <numeric>

namespace tovix::data {

namespace {

FieldType fieldTypeOf(tovix::ColumnType t)
{
    switch (t) {
    case tovix::ColumnType::Boolean:
        return FieldType::Boolean;
    case tovix::ColumnType::Integer:
        return FieldType::Integer;
    case tovix::ColumnType::Decimal:
        return FieldType::Float;
    case tovix::ColumnType::DateTime:
        return FieldType::DateTime;
    case tovix::ColumnType::Blob:
        return FieldType::Blob;
    case tovix::ColumnType::Text:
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

// The kind of cell a field keeps as it stands (besides NULL).
tovix::CellKind kindOfField(FieldType t)
{
    switch (t) {
    case FieldType::Boolean:
        return tovix::CellKind::Bool;
    case FieldType::Integer:
        return tovix::CellKind::Int;
    case FieldType::Float:
        return tovix::CellKind::Double;
    case FieldType::DateTime:
        return tovix::CellKind::DateTime;
    case FieldType::Blob:
        return tovix::CellKind::Blob;
    case FieldType::String:
        return tovix::CellKind::Text;
    default:
        return tovix::CellKind::Null;
    }
}

// A NULL that still counts as assigned (a delta's "changed to NULL").
QVariant assignedNull(FieldType t)
{
    return QVariant(QMetaType(storageType(t)));
}

} // namespace

int DataPacket::fieldIndex(const QString &name) const
{
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// ---------------------------------------------------------------- opening and data

void ClientDataSet::resetData(bool keepFields)
{
    Q_UNUSED(keepFields);
    recs_.clear();
    cells_.clear();
    base_.clear();
    baseColumns_.clear();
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

void ClientDataSet::loadFromResultSet(const tovix::ResultSet &rs)
{
    loadRows(rs, nullptr);
}

void ClientDataSet::loadFromResultSet(tovix::ResultSet &&rs)
{
    loadRows(rs, &rs.rows);
}

// taken: the result's own rows, taken over as the dataset's values (a large
// result is then never held twice); a record whose cells do not fit its
// fields as they stand gets its converted row of its own.
void ClientDataSet::loadRows(const tovix::ResultSet &rs, tovix::ResultRows *taken)
{
    using tovix::CellKind;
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
        int column;
    };
    std::vector<Map> maps;
    std::vector<int> columns;
    for (const auto &f : flist) {
        if (f->kind_ != FieldKind::Data)
            continue;
        maps.push_back({f.get(), rs.columnIndex(f->name_)});
        columns.push_back(maps.back().column);
    }
    const tovix::ResultRows &src = rs.rows;
    // The kinds of cell a field keeps as they stand: NULL, or a value of the
    // field's own type (a String field keeps any text as it is, whatever its
    // length).
    auto kindsThatFit = [](FieldType t) {
        const auto bit = [](CellKind k) { return 1u << unsigned(k); };
        const unsigned null = bit(CellKind::Null);
        switch (t) {
        case FieldType::Boolean:
            return null | bit(CellKind::Bool);
        case FieldType::Integer:
            return null | bit(CellKind::Int);
        case FieldType::Float:
            return null | bit(CellKind::Double);
        case FieldType::DateTime:
            return null | bit(CellKind::DateTime);
        case FieldType::Blob:
            return null | bit(CellKind::Blob);
        case FieldType::String:
            return null | bit(CellKind::Text);
        default:
            return null;
        }
    };
    auto fits = [&](const Map &m, size_t r) {
        return (kindsThatFit(m.field->type_) & (1u << unsigned(src.kind(r, size_t(m.column))))) != 0;
    };
    auto fitted = [&](const Map &m, size_t r) {
        const QVariant v = src.value(r, size_t(m.column));
        return v.isNull() ? QVariant() : m.field->convert(v);
    };

    // Only columns that may hold a cell of another kind are looked at cell
    // by cell.
    std::vector<Map> unsure;
    for (const Map &m : maps)
        if (m.column >= 0 && (src.columnKinds(size_t(m.column)) & ~kindsThatFit(m.field->type_)) != 0)
            unsure.push_back(m);

    // Rows of their own only up to the last record that needs one.
    const size_t n = src.size();
    std::vector<std::vector<QVariant>> cells;
    for (size_t r = 0; r < n && !unsure.empty(); ++r) {
        bool own = false;
        for (const Map &m : unsure)
            if (!fits(m, r)) {
                own = true;
                break;
            }
        if (!own)
            continue;
        cells.resize(r + 1);
        std::vector<QVariant> &row = cells[r];
        row.resize(maps.size());
        for (size_t i = 0; i < maps.size(); ++i)
            if (maps[i].column >= 0)
                row[i] = fits(maps[i], r) ? src.value(r, size_t(maps[i].column)) : fitted(maps[i], r);
    }

    notify(DataSetEvent::AboutToReset);
    if (!persistentFields_) {
        fields_ = std::move(newFields);
        renumberFields();
    }
    resetData(true);
    // Two statements: one conditional over both would copy the taken rows.
    if (taken) {
        base_ = std::move(*taken);
        taken->clear();
    } else {
        base_ = src;
    }
    baseColumns_ = std::move(columns);
    recs_.resize(n);
    for (size_t r = 0; r < n; ++r)
        recs_[r].baseRow = int(r);
    cells_ = std::move(cells);
    order_.resize(recs_.size());
    std::iota(order_.begin(), order_.end(), 0);
    finishLoad();
}

void ClientDataSet::appendFromResultSet(const tovix::ResultSet &rs)
{
    using tovix::CellKind;
    if (!active() || (recs_.empty() && base_.size() == 0)) {
        loadFromResultSet(rs);
        return;
    }
    const size_t n = rs.rows.size();
    if (n == 0)
        return;
    if (rs.rows.width() != base_.width() && base_.size() != 0)
        throw DataSetError(QStringLiteral("数据集“%1”的续载结果与已载入的列不同").arg(name_));
    // A cell that does not fit its field as it stands gets a converted row
    // of the record's own, as a load gives it.
    struct Map {
        const Field *field;
        int column;
    };
    std::vector<Map> unsure;
    for (const auto &f : fields_) {
        if (f->kind_ != FieldKind::Data)
            continue;
        const int column = size_t(f->slot_) < baseColumns_.size() ? baseColumns_[size_t(f->slot_)] : -1;
        if (column < 0)
            continue;
        const unsigned fit = (1u << unsigned(CellKind::Null)) | (1u << unsigned(kindOfField(f->type_)));
        if ((rs.rows.columnKinds(size_t(column)) & ~fit) != 0)
            unsure.push_back({f.get(), column});
    }
    const size_t firstId = recs_.size();
    for (size_t r = 0; r < n && !unsure.empty(); ++r) {
        bool own = false;
        for (const Map &m : unsure) {
            const CellKind k = rs.rows.kind(r, size_t(m.column));
            if (k != CellKind::Null && k != kindOfField(m.field->type_)) {
                own = true;
                break;
            }
        }
        if (!own)
            continue;
        cells_.resize(firstId + r + 1);
        std::vector<QVariant> &row = cells_.back();
        row.resize(size_t(dataFields_));
        for (const auto &f : fields_) {
            if (f->kind_ != FieldKind::Data || size_t(f->slot_) >= baseColumns_.size() || baseColumns_[size_t(f->slot_)] < 0)
                continue;
            const QVariant v = rs.rows.value(r, size_t(baseColumns_[size_t(f->slot_)]));
            row[size_t(f->slot_)] = v.isNull() ? QVariant() : f->convert(v);
        }
    }
    const size_t baseFirst = base_.size();
    base_.append(rs.rows, 0, n);
    recs_.resize(firstId + n);
    std::vector<int> added;
    added.reserve(n);
    for (size_t r = 0; r < n; ++r) {
        recs_[firstId + r].baseRow = int(baseFirst + r);
        order_.push_back(int(firstId + r));
        added.push_back(int(firstId + r));
    }
    posDirty_ = true;
    const bool wasEmpty = view_.empty();
    if (!sortSpecs().empty()) {
        rebuildView(true); // the rows sorted in, the current record kept
        return;
    }
    if (filtered_ && filter_)
        added.erase(std::remove_if(added.begin(), added.end(), [this](int id) { return !passesFilter(id); }), added.end());
    if (added.empty())
        return;
    const int at = int(view_.size());
    notify(DataSetEvent::AboutToInsertRow, at, nullptr, int(added.size()));
    view_.insert(view_.end(), added.begin(), added.end());
    posDirty_ = true;
    notify(DataSetEvent::RowInserted, at, nullptr, int(added.size()));
    if (wasEmpty && cur_ < 0) {
        cur_ = 0;
        bof_ = true;
        eof_ = false;
        notify(DataSetEvent::CurrentChanged, cur_);
        dataChanged(nullptr);
        fireAfterScroll();
    }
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
            const std::vector<QVariant> v = rowCopy(id);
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
    std::vector<std::vector<QVariant>> cells;
    cells.reserve(packet.rows.size());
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
        cells.push_back(std::move(values));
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
    std::vector<std::vector<QVariant>> cells;
    for (size_t i = 0; i < recs_.size(); ++i) {
        if (recs_[i].dead)
            continue;
        newId[i] = int(kept.size());
        kept.push_back(std::move(recs_[i]));
        if (i < cells_.size() && !cells_[i].empty()) {
            cells.resize(kept.size() - 1);
            cells.push_back(std::move(cells_[i]));
        }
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

} // namespace tovix::data
