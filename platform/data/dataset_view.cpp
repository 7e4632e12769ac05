// The view over the records: filter, index order, locate and lookup, aggregates.
#include "platform/data/client_dataset_internal.h"

#include <QHash>
#include <QStringEncoder>
#include <algorithm>
#include <bit>
#include <numeric>
#include <string_view>
#include <unordered_map>

namespace tovix::data {

namespace {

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
    // NULL sorts before any value and two NULLs are equal; whether to compare text or numbers is
    // decided by a alone, so both keys must come from the same field type.
    if (a.null || b.null)
        return a.null == b.null ? 0 : (a.null ? -1 : 1);
    if (a.isText) {
        // The keys hold one code unit per GBK or ASCII byte, so comparing code units compares the
        // bytes unsigned; for example "a" (0x61) sorts before any GBK text, whose lead bytes are
        // 0x81 or higher.
        const int c = a.text.compare(b.text);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return a.num < b.num ? -1 : (a.num > b.num ? 1 : 0);
}

class KeyMaker {
public:
    // Lowering for caseIns happens before encoding, so a case-insensitive key compares the GBK
    // bytes of the lowered text.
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
            // Each GBK byte is widened to one QChar through Latin-1, which keeps the byte order
            // when compareKeys compares code units.
            k.text = ascii ? s : QString::fromLatin1(QByteArray(enc_.encode(s)));
            break;
        }
        case FieldType::Blob:
            k.isText = true;
            // Blob bytes are widened the same way, so blobs sort by their raw bytes.
            k.text = QString::fromLatin1(v.toByteArray());
            break;
        case FieldType::DateTime: {
            const QDateTime dt = v.toDateTime();
            // For example, day 2451545 at 00:00:01 gives 2451545 * 86400000 + 1000. These values
            // stay far below 2^53, so the double holds them exactly.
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
    // The encoder is built once per KeyMaker and reused for every text it encodes.
    QStringEncoder enc_{"GBK"};
};

} // namespace

// ---------------------------------------------------------------- view: filter and index

std::vector<ClientDataSet::SortSpec> ClientDataSet::sortSpecs() const
{
    // IndexFieldNames takes precedence over IndexName. Names that findField does not resolve are
    // skipped without error, and fields listed there sort ascending and case-sensitively.
    std::vector<SortSpec> specs;
    if (!indexFieldNames_.isEmpty()) {
        for (const QString &n : splitNames(indexFieldNames_))
            if (const Field *f = findField(n))
                specs.push_back({f, false, false});
    } else if (!indexName_.isEmpty()) {
        // The index name is matched case-insensitively, and only the first matching definition is
        // used.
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
    // The guard makes id the record the filter reads its fields from for the length of the call.
    // The handler takes a non-const dataset, hence the cast.
    ContextGuard g(this, id);
    return filter_(const_cast<ClientDataSet &>(*this));
}

// This is a strict weak order: the first field whose keys differ decides, and records equal on all
// fields return false. Keys are made from the record values as readFieldOf gives them.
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

namespace {

// A row's sort key of a number, date or flag field: NULL first, then by value.
struct RowKey {
    double v = 0;
    bool null = true;
};

int compareRowKeys(const RowKey &a, const RowKey &b)
{
    if (a.null || b.null)
        return a.null == b.null ? 0 : (a.null ? -1 : 1);
    return a.v < b.v ? -1 : (a.v > b.v ? 1 : 0);
}

// The distinct texts of one sort field and the key of each, made once per
// text rather than once per row, and their ranks.
class TextRanks {
public:
    // Keeps a reference to km, which must outlive this object.
    TextRanks(KeyMaker &km, bool caseIns) : km_(km), caseIns_(caseIns) {}

    // A text as the result holds it (UTF-8; the view must outlive this).
    int ofBytes(std::string_view utf8)
    {
        // The result keeps one copy of a text repeated in a column, and
        // rows of one group come together: the same place as the last row's
        // is the same text.
        if (utf8.data() == last_.data() && utf8.size() == last_.size() && lastIndex_ >= 0)
            return lastIndex_;
        // The map is keyed by views into the result's own bytes, so those bytes must stay in place
        // while the ranks are built. The value is the index of the text's key in keys_.
        const auto [it, fresh] = byBytes_.try_emplace(utf8, int(keys_.size()));
        if (fresh)
            keys_.push_back(km_.make(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())), FieldType::String, caseIns_));
        last_ = utf8;
        lastIndex_ = it->second;
        return it->second;
    }
    // Any other value of the field.
    int ofValue(const QVariant &v)
    {
        // This path is for values not read as text from base_. It has its own map, so one text met
        // by both paths gets two keys; they compare equal and receive one rank.
        const QString s = v.toString();
        const auto it = byText_.constFind(s);
        if (it != byText_.cend())
            return *it;
        const int i = int(keys_.size());
        byText_.insert(s, i);
        keys_.push_back(km_.make(s, FieldType::String, caseIns_));
        return i;
    }
    // A key of its own (blobs, not looked up).
    int add(SortKey key)
    {
        // Keys added here are never merged at insertion; ranks() still gives equal keys the same
        // rank.
        keys_.push_back(std::move(key));
        return int(keys_.size()) - 1;
    }
    // Ranks of the keys, by the index ofBytes/ofValue/add gave.
    std::vector<int> ranks() const
    {
        std::vector<int> byKey(keys_.size());
        std::iota(byKey.begin(), byKey.end(), 0);
        std::sort(byKey.begin(), byKey.end(),
                  [&](int a, int b) { return compareKeys(keys_[size_t(a)], keys_[size_t(b)]) < 0; });
        std::vector<int> rank(keys_.size());
        int r = 0;
        for (size_t i = 0; i < byKey.size(); ++i) {
            if (i > 0 && compareKeys(keys_[size_t(byKey[i - 1])], keys_[size_t(byKey[i])]) != 0)
                ++r;
            rank[size_t(byKey[i])] = r;
        }
        return rank;
    }

private:
    KeyMaker &km_;
    bool caseIns_;
    std::vector<SortKey> keys_;
    std::unordered_map<std::string_view, int> byBytes_;
    std::string_view last_;
    int lastIndex_ = -1;
    QHash<QString, int> byText_;
};

} // namespace

void ClientDataSet::rebuildView(bool notifyViews)
{
    // The current record is remembered by id so the cursor can stay on it after filtering and
    // sorting.
    const int keepId = currentId();
    if (notifyViews)
        notify(DataSetEvent::AboutToReset);
    view_.clear();
    view_.reserve(order_.size());
    // The view is rebuilt from order_, so without sort specs it follows that order. Deleted and
    // dead records never enter it.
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
        // Texts and blobs get ranks (0: NULL, else 1 + the rank of the key),
        // other fields a key of their own per row.
        std::vector<std::vector<quint32>> ranked(k);
        std::vector<std::vector<RowKey>> nums(k);
        std::vector<quint32> top(k, 0); // the highest rank of a field
        KeyMaker km;
        // Replaces each row's provisional 1 + key index with 1 + the dense rank of its key and
        // tracks the highest. For example, of = [1,0,2,3] with ranks [1,0,1] becomes [2,0,1,2]
        // with high = 2.
        auto rankRows = [](const TextRanks &distinct, std::vector<quint32> &of, quint32 &high) {
            const std::vector<int> rank = distinct.ranks();
            for (quint32 &r : of)
                if (r != 0) {
                    r = quint32(rank[r - 1]) + 1;
                    high = std::max(high, r);
                }
        };
        for (size_t j = 0; j < k; ++j) {
            const Field *f = specs[j].field;
            const int slot = f->slot_;
            // This is the column of the loaded base data holding the field, or -1 if the slot has
            // none.
            const int column = size_t(slot) < baseColumns_.size() ? baseColumns_[size_t(slot)] : -1;
            // The row of base_ that holds a record's values as loaded, else -1.
            auto baseRowOf = [&](int id) {
                // A record being edited, or one with its own stored cells, has values that may
                // differ from the base row, so it is read through valueOf instead.
                if (column < 0 || id == editId_ || (size_t(id) < cells_.size() && !cells_[size_t(id)].empty()))
                    return -1;
                return recs_[size_t(id)].baseRow;
            };
            if (f->type_ == FieldType::String) {
                TextRanks texts(km, specs[j].caseIns);
                std::vector<quint32> &of = ranked[j]; // 1 + the distinct text of each row, 0: NULL
                of.assign(n, 0);
                for (size_t i = 0; i < n; ++i) {
                    const int id = view_[i];
                    const int row = baseRowOf(id);
                    if (row >= 0) {
                        const CellKind kind = base_.kind(size_t(row), size_t(column));
                        if (kind == CellKind::Null)
                            continue;
                        if (kind == CellKind::Text) {
                            // textBytes gives a view into base_, which the ofBytes pointer
                            // shortcut and byte map rely on.
                            of[i] = quint32(texts.ofBytes(base_.textBytes(size_t(row), size_t(column)))) + 1;
                            continue;
                        }
                    }
                    const QVariant v = valueOf(id, slot);
                    if (!v.isNull())
                        of[i] = quint32(texts.ofValue(v)) + 1;
                }
                rankRows(texts, of, top[j]);
                continue;
            }
            if (f->type_ == FieldType::Blob) {
                // Blobs are not deduplicated; each non-NULL row adds a key, and equal blobs still
                // share a rank.
                TextRanks blobs(km, false);
                std::vector<quint32> &of = ranked[j];
                of.assign(n, 0);
                for (size_t i = 0; i < n; ++i) {
                    const QVariant v = valueOf(view_[i], slot);
                    if (!v.isNull())
                        of[i] = quint32(blobs.add(km.make(v, FieldType::Blob, false))) + 1;
                }
                rankRows(blobs, of, top[j]);
                continue;
            }
            // A non-empty nums[j] marks field j as numeric, which both sort paths below test.
            nums[j].resize(n);
            for (size_t i = 0; i < n; ++i) {
                const QVariant v = valueOf(view_[i], slot);
                if (!v.isNull())
                    nums[j][i] = {km.make(v, f->type_, false).num, false};
            }
        }
        std::vector<int> sorted(n);
        // All ranks, few enough bits: one number per row, the ranks (turned
        // over where descending) and then the row's place, which keeps equal
        // keys in their order.
        int bits = std::bit_width(n - 1);
        for (size_t j = 0; j < k && bits <= 64; ++j)
            bits = nums[j].empty() ? bits + std::bit_width(top[j]) : 65;
        if (bits <= 64) {
            const int placeBits = std::bit_width(n - 1);
            std::vector<quint64> packed(n, 0);
            for (size_t j = 0; j < k; ++j) {
                const int w = std::bit_width(top[j]);
                const std::vector<quint32> &r = ranked[j];
                for (size_t i = 0; i < n; ++i)
                    packed[i] = (packed[i] << w) | (specs[j].desc ? top[j] - r[i] : r[i]);
            }
            for (size_t i = 0; i < n; ++i)
                packed[i] = (packed[i] << placeBits) | i;
            std::sort(packed.begin(), packed.end());
            // A shift by 64 would be undefined, hence the guard for a full-width mask.
            const quint64 place = placeBits >= 64 ? ~quint64(0) : (quint64(1) << placeBits) - 1;
            for (size_t i = 0; i < n; ++i)
                sorted[i] = view_[size_t(packed[i] & place)];
        } else {
            // Each field reads either its rank array or its numeric keys, whichever it has.
            std::vector<const quint32 *> rankOf(k, nullptr);
            std::vector<const RowKey *> numOf(k, nullptr);
            for (size_t j = 0; j < k; ++j) {
                if (nums[j].empty())
                    rankOf[j] = ranked[j].data();
                else
                    numOf[j] = nums[j].data();
            }
            std::vector<int> perm(n);
            std::iota(perm.begin(), perm.end(), 0);
            // A stable sort keeps equal rows in view order, as the packed path does. Negating for
            // descending also puts NULLs last, matching top - rank above.
            std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
                for (size_t j = 0; j < k; ++j) {
                    int c;
                    if (const quint32 *r = rankOf[j]) {
                        c = r[a] < r[b] ? -1 : (r[a] > r[b] ? 1 : 0);
                    } else {
                        c = compareRowKeys(numOf[j][a], numOf[j][b]);
                    }
                    if (specs[j].desc)
                        c = -c;
                    if (c != 0)
                        return c < 0;
                }
                return false;
            });
            for (size_t i = 0; i < n; ++i)
                sorted[i] = view_[size_t(perm[i])];
        }
        view_.swap(sorted);
    }
    // Positions of ids must be recomputed, and the generation bump marks everything derived from
    // the old view as stale.
    posDirty_ = true;
    ++generation_;
    const int pos = posOf(keepId);
    if (pos >= 0) {
        cur_ = pos;
    } else {
        // If the remembered record left the view, the cursor falls to the first row, or to -1 when
        // the view is empty.
        cur_ = view_.empty() ? -1 : 0;
    }
    // BOF holds at the first row or with no rows; EOF only when the view is empty.
    bof_ = cur_ <= 0;
    eof_ = view_.empty();
    if (notifyViews) {
        notify(DataSetEvent::Reset);
        notify(DataSetEvent::CurrentChanged, cur_);
        dataChanged(nullptr);
        // AfterScroll fires only when the rebuild changed which record is current.
        if (currentId() != keepId)
            fireAfterScroll();
    }
}

// Every name must be a data field, checked before anything changes, so a throw leaves the index as
// it was.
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
    // Clearing the index name makes the field list the one sortSpecs uses.
    indexName_.clear();
    if (active())
        rebuildView(true);
}

void ClientDataSet::addIndex(const QString &name, const QString &fields, const QString &descFields,
                             const QString &caseInsFields)
{
    IndexDef d{name, splitNames(fields), splitNames(descFields), splitNames(caseInsFields)};
    // The definition needs a name that is not blank and at least one field; the name is stored as
    // given, untrimmed.
    if (d.name.trimmed().isEmpty() || d.fields.isEmpty())
        throw DataSetError(QStringLiteral("索引定义不完整"));
    for (const QString &n : d.fields) {
        const Field *f = fieldByName(n);
        if (f->kind_ != FieldKind::Data)
            throw DataSetError(QStringLiteral("字段“%1”不能用于排序").arg(f->displayLabel()));
    }
    // Redefining an existing index replaces it in place; the view is rebuilt only if it is the
    // index in use.
    for (auto &e : indexDefs_)
        if (e.name.compare(name, Qt::CaseInsensitive) == 0) {
            e = d;
            if (active() && indexName_.compare(name, Qt::CaseInsensitive) == 0)
                rebuildView(true);
            return;
        }
    // A new index is not in use yet, so the view is left alone.
    indexDefs_.push_back(d);
}

void ClientDataSet::clearIndexDefs()
{
    indexDefs_.clear();
    // The view changes only if a named index was in use; IndexFieldNames is untouched.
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
    // An empty name is accepted and, with IndexFieldNames cleared, leaves the view in order_
    // order.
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
    // While a record context is set (ctxId_ is not negative), the handler cannot be replaced.
    if (ctxId_ >= 0)
        throw DataSetError(QStringLiteral("数据集“%1”正在计算，不能更换过滤条件").arg(name_));
    filter_ = std::move(h);
    // A new handler only changes the view while filtering is on.
    if (filtered_ && active()) {
        checkBrowseMode();
        rebuildView(true);
    }
}

void ClientDataSet::setFiltered(bool on)
{
    // Setting the same state returns early, without the browse-mode check or a rebuild.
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
    // Bumps the generation without rebuilding the view.
    ++generation_;
}

// After a post the record takes its place in the index and leaves the view
// when the filter no longer takes it.
void ClientDataSet::placeAfterPost(int id)
{
    // Only the current row is placed; if the posted record is not current, nothing moves.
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
            // The cursor stays at the same position, now holding the next row, or falls back to
            // the last row if the removed one was last.
            cur_ = std::min(pos, int(view_.size()) - 1);
            bof_ = eof_ = false;
        }
        return;
    }
    const auto specs = sortSpecs();
    if (specs.empty())
        return;
    // The new place is searched among the other rows, which keep their sorted order. upper_bound
    // puts the record after rows with equal keys; for example, with keys [1,3,3,5] a record keyed
    // 3 goes to position 3.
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

// ---------------------------------------------------------------- search

QVariantList ClientDataSet::keyList(const QStringList &fields, const QVariant &keyValues) const
{
    QVariantList values;
    // With one field, keyValues is taken whole as that field's value, even if it is a list; with
    // several, it must convert to a list of the same length.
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
        // String fields match by text; any other field compares against the search value converted
        // by the field.
        Key k{f, QVariant(), QString(), f->type_ == FieldType::String, false};
        if (!values[i].isNull()) {
            if (k.text_match) {
                k.text = values[i].toString();
                k.value = k.text;
            } else {
                try {
                    k.value = f->convert(values[i]);
                } catch (const DataSetError &) {
                    // A value the field cannot convert matches no row instead of raising an error.
                    k.impossible = true;
                }
            }
        }
        keys.push_back(k);
    }
    const bool partial = options & PartialKey;
    const Qt::CaseSensitivity cs = (options & CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // This is a linear scan in view order from fromPos, returning the first position that matches,
    // or -1 if none.
    for (size_t p = size_t(std::max(fromPos, 0)); p < view_.size(); ++p) {
        const int id = view_[p];
        // The guard lets calculated fields be read for each row as it is tested.
        ContextGuard g(this, id);
        bool match = true;
        for (const Key &k : keys) {
            if (k.impossible) {
                match = false;
                break;
            }
            const QVariant v = readFieldOf(id, k.field);
            if (k.value.isNull()) {
                // A NULL search value matches only NULL; a non-NULL one never matches NULL.
                match = v.isNull();
            } else if (v.isNull()) {
                match = false;
            } else if (k.text_match) {
                const QString s = v.toString();
                // PartialKey and CaseInsensitive affect only text fields; other fields need
                // QVariant equality.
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
    // On no match the cursor and the BOF and EOF flags stay as they were.
    if (pos < 0)
        return false;
    bof_ = eof_ = false;
    moveTo(pos);
    return true;
}

QVariant ClientDataSet::lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields) const
{
    // An inactive dataset returns the same null value as a failed search.
    if (!active())
        return QVariant();
    const QStringList fields = splitNames(keyFields);
    // The search uses full, case-sensitive matching, and the cursor does not move.
    const int pos = findRow(fields, keyList(fields, keyValues), 0, 0);
    if (pos < 0)
        return QVariant();
    const int id = view_[size_t(pos)];
    ContextGuard g(this, id);
    const QStringList results = splitNames(resultFields);
    // One result field gives its value; several give a list in the order named.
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
    // Only records in the view count, so the filter applies. NULLs are skipped and booleans add 1
    // or 0, so an empty view sums to 0.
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
    // Counts the non-NULL values of the field among the records in the view.
    for (int id : view_)
        if (!readFieldOf(id, f).isNull())
            ++n;
    return n;
}

} // namespace tovix::data
