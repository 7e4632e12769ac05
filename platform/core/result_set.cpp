// A result's rows: their cells in blocks, their texts stored once a column.
#include "platform/core/result_set.h"
#include "platform/core/result_store.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace tovix {

using namespace resultstore;

namespace {

constexpr size_t kMostlyNew = 256;           // texts looked up before giving up on a column
constexpr size_t kMaxShared = 1u << 16;      // texts remembered per column

quint64 mix(quint64 x)
{
    x ^= x >> 32;
    x *= 0xd6e8feb86659fd93ull;
    x ^= x >> 32;
    return x;
}

// A hash of a text's bytes, 8 at a time.
quint64 hashText(const char *p, size_t n)
{
    quint64 h = 0x9e3779b97f4a7c15ull ^ n;
    for (; n >= 8; p += 8, n -= 8) {
        quint64 w;
        std::memcpy(&w, p, 8);
        h = mix(h ^ w);
    }
    if (n) {
        quint64 w = 0;
        std::memcpy(&w, p, n);
        h = mix(h ^ w);
    }
    return h;
}

} // namespace

// The texts of a column stored so far: open addressing on a hash of their
// bytes, each slot where its text lies in the result and the cell word for
// it. Most columns that share texts hold few of them.
struct ResultRows::TextMemo {
    struct Slot {
        const char *at = nullptr;
        quint32 n = 0;
        quint32 hash = 0;
        qint64 word = -1; // -1: empty
    };
    std::vector<Slot> table; // a power of two of them, at most half in use
    size_t used = 0;
    std::string_view last;
    qint64 lastWord = -1;
    size_t lookups = 0;
    size_t misses = 0;
    bool off = false;

    // The word of an equal text stored before, or -1.
    qint64 find(std::string_view text, quint64 h) const
    {
        if (table.empty())
            return -1;
        const size_t mask = table.size() - 1;
        for (size_t i = size_t(h) & mask;; i = (i + 1) & mask) {
            const Slot &s = table[i];
            if (s.word < 0)
                return -1;
            if (s.hash == quint32(h >> 32) && s.n == text.size() && std::memcmp(s.at, text.data(), text.size()) == 0)
                return s.word;
        }
    }

    void add(std::string_view stored, quint64 h, qint64 word)
    {
        if (2 * (used + 1) > table.size()) {
            std::vector<Slot> old = std::move(table);
            table.assign(std::max<size_t>(32, 2 * old.size()), Slot());
            for (const Slot &s : old)
                if (s.word >= 0)
                    place(s, size_t(hashText(s.at, s.n)));
        }
        place({stored.data(), quint32(stored.size()), quint32(h >> 32), word}, size_t(h));
        ++used;
    }

private:
    void place(const Slot &s, size_t h)
    {
        const size_t mask = table.size() - 1;
        size_t i = h & mask;
        while (table[i].word >= 0)
            i = (i + 1) & mask;
        table[i] = s;
    }
};

// ---------------------------------------------------------------- rows

size_t ResultRow::size() const
{
    return rows_->width();
}

const QVariant ResultRow::operator[](size_t c) const
{
    return rows_->value(row_, c);
}

const QVariant ResultRow::at(size_t c) const
{
    if (c >= size())
        throw std::out_of_range("result row: column out of range");
    return rows_->value(row_, c);
}

std::vector<QVariant> ResultRow::values() const
{
    std::vector<QVariant> v(size());
    for (size_t c = 0; c < v.size(); ++c)
        v[c] = rows_->value(row_, c);
    return v;
}

ResultRows::ResultRows() = default;

ResultRows::ResultRows(std::initializer_list<std::vector<QVariant>> rows)
{
    for (const auto &r : rows)
        push_back(r);
}

ResultRows::ResultRows(const ResultRows &o)
    : width_(o.width_), count_(o.count_), rowsPerBlock_(o.rowsPerBlock_), blocks_(o.blocks_), bytes_(o.bytes_),
      others_(o.others_), kindsOf_(o.kindsOf_), store_(o.store_), message_(o.message_), inMessage_(o.inMessage_)
{
}

ResultRows &ResultRows::operator=(const ResultRows &o)
{
    if (this != &o) {
        ResultRows copy(o);
        *this = std::move(copy);
    }
    return *this;
}

ResultRows &ResultRows::operator=(std::initializer_list<std::vector<QVariant>> rows)
{
    *this = ResultRows(rows);
    return *this;
}

ResultRows::ResultRows(ResultRows &&o) noexcept = default;
ResultRows &ResultRows::operator=(ResultRows &&o) noexcept = default;
ResultRows::~ResultRows() = default;

ResultRow ResultRows::at(size_t r) const
{
    if (r >= count_)
        throw std::out_of_range("result rows: row out of range");
    return {this, r};
}

qint64 ResultRows::wordAt(size_t r, size_t c) const
{
    return qFromUnaligned<qint64>(blockOf(r).words + 8 * slot(r, c));
}

CellKind ResultRows::kind(size_t r, size_t c) const
{
    if (r >= count_ || c >= width_)
        return CellKind::Null;
    return CellKind(kindAt(r, c));
}

const char *ResultRows::bytesAt(qint64 word, quint32 *n) const
{
    const char *at = bytes_[size_t(quint64(word) >> 32)].data + size_t(quint64(word) & 0xffffffffu);
    std::memcpy(n, at, 4);
    return at + 4;
}

std::string_view ResultRows::textBytes(size_t r, size_t c) const
{
    if (kind(r, c) != CellKind::Text)
        return {};
    quint32 n = 0;
    const char *p = bytesAt(wordAt(r, c), &n);
    return {p, n};
}

QVariant ResultRows::value(size_t r, size_t c) const
{
    if (r >= count_ || c >= width_)
        return QVariant();
    const qint64 w = wordAt(r, c);
    switch (CellKind(kindAt(r, c))) {
    case CellKind::Null:
        return QVariant();
    case CellKind::Bool:
        return QVariant(w != 0);
    case CellKind::Int:
        return QVariant(qlonglong(w));
    case CellKind::Double:
        return QVariant(std::bit_cast<double>(w));
    case CellKind::DateTime:
        return QVariant(wallClock(QDate::fromJulianDay(w / kDayMs), QTime::fromMSecsSinceStartOfDay(int(w % kDayMs))));
    case CellKind::Text: {
        quint32 n = 0;
        const char *p = bytesAt(w, &n);
        return QVariant(QString::fromUtf8(p, qsizetype(n)));
    }
    case CellKind::Blob: {
        quint32 n = 0;
        const char *p = bytesAt(w, &n);
        return QVariant(QByteArray(p, qsizetype(n)));
    }
    case CellKind::Other:
        return others_[size_t(w)];
    }
    return QVariant();
}

bool ResultRows::operator==(const ResultRows &o) const
{
    if (count_ != o.count_ || width_ != o.width_)
        return false;
    for (size_t r = 0; r < count_; ++r)
        for (size_t c = 0; c < width_; ++c)
            if (value(r, c) != o.value(r, c))
                return false;
    return true;
}

// ---------------------------------------------------------------- writing

void ResultRows::clear()
{
    count_ = 0;
    blocks_.clear();
    bytes_.clear();
    others_.clear();
    std::fill(kindsOf_.begin(), kindsOf_.end(), quint16(1u << unsigned(CellKind::Null)));
    store_.reset();
    memo_.reset();
    message_.clear();
    inMessage_ = false;
}

// The rows may be written where they lie: their store is theirs alone. The
// fence pairs with the release of the copy that let the store go last.
bool ResultRows::writable() const
{
    if (inMessage_)
        return false;
    if (store_ && store_.use_count() != 1)
        return false;
    std::atomic_thread_fence(std::memory_order_acquire);
    return true;
}

ResultRows::Block ResultRows::newBlock(size_t capacity, bool large)
{
    if (!store_)
        store_ = std::make_shared<Store>();
    Block b;
    b.words = large ? store_->carve(capacity * 9) : store_->heap(capacity * 9);
    b.kinds = reinterpret_cast<quint8 *>(b.words + capacity * 8);
    b.capacity = capacity;
    b.clean = large ? 0 : capacity; // slabs come zeroed, the heap does not
    return b;
}

ResultRows::Bytes ResultRows::newBytes(size_t capacity)
{
    if (!store_)
        store_ = std::make_shared<Store>();
    Bytes b;
    b.data = store_->large() ? store_->carve(capacity) : store_->heap(capacity);
    b.capacity = capacity;
    return b;
}

void ResultRows::own()
{
    if (writable())
        return;
    // The blocks lie in a kept message or in a store copies share: both stay
    // alive until the cells and texts are copied out.
    const std::shared_ptr<Store> shared = std::move(store_);
    const QByteArray message = std::move(message_);
    message_ = QByteArray();
    inMessage_ = false;
    memo_.reset(); // it points into the old store
    // A large result's blocks are all whole, so that none has to grow.
    const bool large = blocks_.size() > 1;
    for (Block &b : blocks_) {
        Block mine = newBlock(large ? rowsPerBlock_ * width_ : b.cells, large);
        std::memcpy(mine.words, b.words, b.cells * sizeof(qint64));
        std::memcpy(mine.kinds, b.kinds, b.cells);
        mine.cells = b.cells;
        mine.clean = std::max(mine.clean, b.cells);
        b = mine;
    }
    for (Bytes &b : bytes_) {
        Bytes mine = newBytes(b.size);
        std::memcpy(mine.data, b.data, b.size);
        mine.size = b.size;
        b = mine;
    }
}

void ResultRows::setWidth(size_t columns)
{
    own();
    if (count_ != 0) {
        widen(columns);
        return;
    }
    width_ = columns;
    rowsPerBlock_ = rowsPerBlockFor(columns);
    blocks_.clear();
    kindsOf_.assign(columns, quint16(1u << unsigned(CellKind::Null)));
    memo_.reset();
}

void ResultRows::appendRow()
{
    own();
    const size_t b = count_ / rowsPerBlock_;
    const size_t whole = rowsPerBlock_ * width_;
    // The first block grows with its rows; from the second on the result is
    // large and each block is carved whole out of the slabs.
    if (b == blocks_.size())
        blocks_.push_back(b == 0 ? newBlock(std::min(whole, kFirstRows * width_), false) : newBlock(whole, true));
    Block &blk = blocks_[b];
    const size_t from = blk.cells, to = from + width_;
    if (to > blk.capacity) { // only a block from the heap is ever short of room
        const size_t capacity = std::min(whole, std::max(2 * blk.capacity, to));
        char *at = store_->regrow(blk.words, capacity * 9);
        std::memmove(at + capacity * 8, at + blk.capacity * 8, from); // the kinds follow the words
        blk.words = at;
        blk.kinds = reinterpret_cast<quint8 *>(at + capacity * 8);
        blk.capacity = blk.clean = capacity;
    }
    if (from < blk.clean) {
        const size_t end = std::min(to, blk.clean);
        std::memset(blk.kinds + from, int(CellKind::Null), end - from);
        std::memset(blk.words + from * sizeof(qint64), 0, (end - from) * sizeof(qint64));
    }
    blk.clean = std::max(blk.clean, to);
    blk.cells = to;
    ++count_;
}

void ResultRows::resize(size_t n)
{
    own();
    if (n >= count_) {
        while (count_ < n)
            appendRow();
        return;
    }
    count_ = n;
    const size_t keep = (n + rowsPerBlock_ - 1) / rowsPerBlock_;
    blocks_.resize(keep);
    if (keep > 0)
        blocks_.back().cells = (n - (keep - 1) * rowsPerBlock_) * width_;
}

void ResultRows::widen(size_t columns)
{
    if (columns <= width_)
        return;
    own();
    ResultRows wider;
    wider.setWidth(columns);
    for (size_t r = 0; r < count_; ++r) {
        wider.appendRow();
        for (size_t c = 0; c < width_; ++c)
            wider.put(r, c, CellKind(kindAt(r, c)), wordAt(r, c));
    }
    // The texts at the same places, so that the cells' words still find them.
    for (const Bytes &b : bytes_) {
        Bytes copy = wider.newBytes(b.capacity);
        std::memcpy(copy.data, b.data, b.size);
        copy.size = b.size;
        wider.bytes_.push_back(copy);
    }
    wider.others_ = std::move(others_);
    *this = std::move(wider);
}

void ResultRows::push_back(const std::vector<QVariant> &row)
{
    if (row.size() > width_)
        setWidth(row.size());
    appendRow();
    for (size_t c = 0; c < row.size(); ++c)
        set(count_ - 1, c, row[c]);
}

void ResultRows::put(size_t r, size_t c, CellKind k, qint64 word)
{
    if (!writable())
        own();
    kindsOf_[c] |= quint16(1u << unsigned(k));
    // The row just appended is the last of the last block.
    const Block &b = r + 1 == count_ ? blocks_.back() : blockOf(r);
    const size_t i = r + 1 == count_ ? b.cells - width_ + c : slot(r, c);
    b.kinds[i] = quint8(k);
    std::memcpy(b.words + i * sizeof(qint64), &word, sizeof(qint64));
}

void ResultRows::setDouble(size_t r, size_t c, double v)
{
    put(r, c, CellKind::Double, std::bit_cast<qint64>(v));
}

void ResultRows::set(size_t r, size_t c, const QVariant &v)
{
    if (r >= count_ || c >= width_)
        throw std::out_of_range("result rows: cell out of range");
    if (!v.isValid()) {
        put(r, c, CellKind::Null, 0);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        setBool(r, c, v.toBool());
        return;
    case QMetaType::LongLong:
        setInt(r, c, v.toLongLong());
        return;
    case QMetaType::Double:
        setDouble(r, c, v.toDouble());
        return;
    case QMetaType::QString: {
        const QByteArray utf8 = static_cast<const QString *>(v.constData())->toUtf8();
        setText(r, c, utf8.constData(), size_t(utf8.size()));
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray *b = static_cast<const QByteArray *>(v.constData());
        setBlob(r, c, b->constData(), size_t(b->size()));
        return;
    }
    case QMetaType::QDateTime: {
        const QDateTime *dt = static_cast<const QDateTime *>(v.constData());
        // a wall-clock value; one with a zone is kept as it is
        if (dt->isValid() && dt->timeSpec() == Qt::UTC && dt->date().toJulianDay() >= 0) {
            setDateTime(r, c, dt->date().toJulianDay(), dt->time().msecsSinceStartOfDay());
            return;
        }
        break;
    }
    default:
        break;
    }
    own();
    others_.push_back(v);
    put(r, c, CellKind::Other, qint64(others_.size() - 1));
}

qint64 ResultRows::storeBytes(const char *data, size_t n)
{
    own();
    const size_t need = 4 + n;
    if (bytes_.empty() || bytes_.back().capacity - bytes_.back().size < need) {
        const size_t prev = bytes_.empty() ? 0 : bytes_.back().capacity;
        bytes_.reserve(bytes_.size() + 1);
        bytes_.push_back(newBytes(std::max(need, std::min(kBytesBlock, std::max(kFirstBytes, 2 * prev)))));
    }
    Bytes &b = bytes_.back();
    const qint64 word = qint64((quint64(bytes_.size() - 1) << 32) | quint64(b.size));
    const quint32 len = quint32(n);
    std::memcpy(b.data + b.size, &len, 4);
    if (n)
        std::memcpy(b.data + b.size + 4, data, n);
    b.size += need;
    return word;
}

void ResultRows::setText(size_t r, size_t c, const char *utf8, size_t n, bool shared)
{
    if (!writable())
        own(); // before the look-ups: copying out drops them
    if (!shared) {
        put(r, c, CellKind::Text, storeBytes(utf8, n));
        return;
    }
    if (!memo_)
        memo_ = std::make_unique<std::vector<TextMemo>>(width_);
    TextMemo &m = (*memo_)[c];
    const std::string_view text(utf8, n);
    if (m.lastWord >= 0 && m.last == text) {
        put(r, c, CellKind::Text, m.lastWord);
        return;
    }
    qint64 word = -1;
    const quint64 h = m.off ? 0 : hashText(utf8, n);
    if (!m.off) {
        ++m.lookups;
        word = m.find(text, h);
    }
    if (word < 0) {
        word = storeBytes(utf8, n);
        quint32 len = 0;
        const char *at = bytesAt(word, &len);
        const std::string_view stored(at, len);
        if (!m.off) {
            // Texts that mostly differ are not worth looking up.
            if (++m.misses >= kMostlyNew && m.misses * 4 > m.lookups * 3) {
                m.off = true;
                m.table = {};
            } else if (m.used < kMaxShared) {
                m.add(stored, h, word);
            }
        }
        m.last = stored;
    } else {
        quint32 len = 0;
        const char *at = bytesAt(word, &len);
        m.last = std::string_view(at, len);
    }
    m.lastWord = word;
    put(r, c, CellKind::Text, word);
}

void ResultRows::setBlob(size_t r, size_t c, const void *data, size_t n)
{
    put(r, c, CellKind::Blob, storeBytes(static_cast<const char *>(data), n));
}

bool ResultRows::intsToDoublesIfFractions(size_t c)
{
    if (c >= width_ || !(columnKinds(c) & (1u << unsigned(CellKind::Double))))
        return false;
    bool fractions = false;
    for (size_t r = 0; r < count_ && !fractions; ++r)
        fractions = kind(r, c) == CellKind::Double;
    if (!fractions)
        return false;
    own();
    for (size_t r = 0; r < count_; ++r)
        if (CellKind(kindAt(r, c)) == CellKind::Int)
            put(r, c, CellKind::Double, std::bit_cast<qint64>(double(wordAt(r, c))));
    kindsOf_[c] &= quint16(~(1u << unsigned(CellKind::Int)));
    return true;
}

void ResultRows::finishBuilding()
{
    memo_.reset();
}

void ResultRows::append(const ResultRows &from, size_t first, size_t count)
{
    if (first >= from.count_)
        return;
    count = std::min(count, from.count_ - first);
    if (count_ == 0 && width_ < from.width_)
        setWidth(from.width_);
    else if (from.width_ > width_)
        widen(from.width_);
    own();
    for (size_t i = 0; i < count; ++i) {
        const size_t r = first + i;
        appendRow();
        const size_t to = count_ - 1;
        for (size_t c = 0; c < from.width_; ++c) {
            const CellKind k = CellKind(from.kindAt(r, c));
            switch (k) {
            case CellKind::Null:
                break;
            case CellKind::Text: {
                quint32 n = 0;
                const char *p = from.bytesAt(from.wordAt(r, c), &n);
                setText(to, c, p, n);
                break;
            }
            case CellKind::Blob: {
                quint32 n = 0;
                const char *p = from.bytesAt(from.wordAt(r, c), &n);
                setBlob(to, c, p, n);
                break;
            }
            case CellKind::Other:
                others_.push_back(from.others_[size_t(from.wordAt(r, c))]);
                put(to, c, CellKind::Other, qint64(others_.size() - 1));
                break;
            default:
                put(to, c, k, from.wordAt(r, c));
                break;
            }
        }
    }
}

double ResultRows::columnSum(size_t c) const
{
    double sum = 0;
    if (c >= width_)
        return sum;
    for (size_t r = 0; r < count_; ++r) {
        switch (CellKind(kindAt(r, c))) {
        case CellKind::Bool:
        case CellKind::Int:
            sum += double(wordAt(r, c));
            break;
        case CellKind::Double:
            sum += std::bit_cast<double>(wordAt(r, c));
            break;
        default:
            break;
        }
    }
    return sum;
}

size_t ResultRows::memoryBytes() const
{
    size_t n = sizeof(*this) + blocks_.capacity() * sizeof(Block) + bytes_.capacity() * sizeof(Bytes) +
               others_.capacity() * sizeof(QVariant) + kindsOf_.capacity() * sizeof(quint16);
    if (store_)
        n += store_->bytes();
    if (inMessage_)
        n += size_t(message_.capacity());
    return n;
}

} // namespace tovix
