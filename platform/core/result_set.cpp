#include "platform/core/result_set.h"

#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QIODevice>
#include <QTime>
#include <QtEndian>
#include <sys/mman.h>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

namespace tovix {

namespace {

constexpr size_t kBlockCells = 64 * 1024;    // cells of a block of rows
constexpr size_t kFirstBytes = 256;          // the first block of texts
constexpr size_t kBytesBlock = 64 * 1024;    // later blocks of texts (or one text's size)
constexpr qint64 kDayMs = 86400000;
constexpr size_t kMostlyNew = 256;           // texts looked up before giving up on a column
constexpr size_t kMaxShared = 1u << 16;      // texts remembered per column
constexpr size_t kReferFrom = 1024;          // smaller pieces of an image are copied into it

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the wire image of a result is its cells as they lie");

// Memory about to be written for the first time: its pages are made
// present in one call, far cheaper here than a fault for each first touch.
// Only an advice: where the system has none, pages come as before.
void makePresent(const void *data, size_t n)
{
#ifdef MADV_POPULATE_WRITE
    constexpr uintptr_t kPage = 4096;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(data) + n) & ~(kPage - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)n;
#endif
}

size_t rowsPerBlockFor(size_t width)
{
    return std::max<size_t>(1, kBlockCells / std::max<size_t>(1, width));
}

} // namespace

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

ResultRows::ResultRows(std::initializer_list<std::vector<QVariant>> rows)
{
    for (const auto &r : rows)
        push_back(r);
}

ResultRows::ResultRows(const ResultRows &o)
    : width_(o.width_), count_(o.count_), rowsPerBlock_(o.rowsPerBlock_), blocks_(o.blocks_), bytes_(o.bytes_),
      others_(o.others_), message_(o.message_), lying_(o.lying_), lyingBytes_(o.lyingBytes_), inMessage_(o.inMessage_)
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

quint8 ResultRows::kindAt(size_t r, size_t c) const
{
    const size_t i = slot(r, c);
    return inMessage_ ? lying_[r / rowsPerBlock_].kinds[i] : blockOf(r).kinds[i];
}

qint64 ResultRows::wordAt(size_t r, size_t c) const
{
    const size_t i = slot(r, c);
    return inMessage_ ? qFromUnaligned<qint64>(lying_[r / rowsPerBlock_].words + 8 * i) : blockOf(r).words[i];
}

CellKind ResultRows::kind(size_t r, size_t c) const
{
    if (r >= count_ || c >= width_)
        return CellKind::Null;
    return CellKind(kindAt(r, c));
}

const char *ResultRows::bytesAt(qint64 word, quint32 *n) const
{
    const size_t blk = size_t(quint64(word) >> 32);
    const char *at = (inMessage_ ? lyingBytes_[blk].data() : bytes_[blk].data()) + size_t(quint64(word) & 0xffffffffu);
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
    memo_.reset();
    message_.clear();
    lying_.clear();
    lyingBytes_.clear();
    inMessage_ = false;
}

void ResultRows::own()
{
    if (!inMessage_)
        return;
    blocks_.clear();
    blocks_.reserve(lying_.size());
    for (const Lying &l : lying_) {
        Block b;
        b.kinds.resize(l.cells);
        b.words.resize(l.cells);
        if (l.cells) {
            std::memcpy(b.kinds.data(), l.kinds, l.cells);
            std::memcpy(b.words.data(), l.words, l.cells * sizeof(qint64));
        }
        blocks_.push_back(std::move(b));
    }
    bytes_.assign(lyingBytes_.begin(), lyingBytes_.end());
    message_.clear();
    lying_.clear();
    lyingBytes_.clear();
    inMessage_ = false;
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
    memo_.reset();
}

void ResultRows::appendRow()
{
    own();
    const size_t b = count_ / rowsPerBlock_;
    if (b == blocks_.size()) {
        blocks_.emplace_back();
        if (b > 0) { // a second block: the result is large, take the whole block at once
            Block &blk = blocks_.back();
            blk.kinds.reserve(rowsPerBlock_ * width_);
            blk.words.reserve(rowsPerBlock_ * width_);
            makePresent(blk.kinds.data(), blk.kinds.capacity());
            makePresent(blk.words.data(), blk.words.capacity() * sizeof(qint64));
        }
    }
    Block &blk = blocks_[b];
    blk.kinds.resize(blk.kinds.size() + width_, quint8(CellKind::Null));
    blk.words.resize(blk.words.size() + width_, 0);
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
    if (keep > 0) {
        const size_t cells = (n - (keep - 1) * rowsPerBlock_) * width_;
        blocks_.back().kinds.resize(cells);
        blocks_.back().words.resize(cells);
    }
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
        const Block &b = blockOf(r);
        for (size_t c = 0; c < width_; ++c)
            wider.put(r, c, CellKind(b.kinds[slot(r, c)]), b.words[slot(r, c)]);
    }
    wider.bytes_ = std::move(bytes_);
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
    if (inMessage_)
        own();
    Block &b = blockOf(r);
    const size_t i = slot(r, c);
    b.kinds[i] = quint8(k);
    b.words[i] = word;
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
    others_.push_back(v);
    put(r, c, CellKind::Other, qint64(others_.size() - 1));
}

qint64 ResultRows::storeBytes(const char *data, size_t n)
{
    own();
    const size_t need = 4 + n;
    if (bytes_.empty() || bytes_.back().capacity() - bytes_.back().size() < need) {
        const size_t prev = bytes_.empty() ? 0 : bytes_.back().capacity();
        const size_t cap = std::max(need, std::min(kBytesBlock, std::max(kFirstBytes, 2 * prev)));
        bytes_.emplace_back();
        bytes_.back().reserve(cap);
        if (cap >= kBytesBlock)
            makePresent(bytes_.back().data(), cap);
    }
    std::string &b = bytes_.back();
    const qint64 word = qint64((quint64(bytes_.size() - 1) << 32) | quint64(b.size()));
    const quint32 len = quint32(n);
    b.append(reinterpret_cast<const char *>(&len), 4);
    b.append(data, n);
    return word;
}

void ResultRows::setText(size_t r, size_t c, const char *utf8, size_t n, bool shared)
{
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
    if (!m.off) {
        ++m.lookups;
        if (auto it = m.words.find(text); it != m.words.end())
            word = it->second;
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
                m.words = {};
            } else if (m.words.size() < kMaxShared) {
                m.words.emplace(stored, word);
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
    bool fractions = false;
    for (size_t r = 0; r < count_ && !fractions; ++r)
        fractions = kind(r, c) == CellKind::Double;
    if (!fractions)
        return false;
    own();
    for (size_t r = 0; r < count_; ++r) {
        Block &b = blockOf(r);
        const size_t i = slot(r, c);
        if (CellKind(b.kinds[i]) == CellKind::Int)
            put(r, c, CellKind::Double, std::bit_cast<qint64>(double(b.words[i])));
    }
    return true;
}

void ResultRows::finishBuilding()
{
    memo_.reset();
}

size_t ResultRows::memoryBytes() const
{
    size_t n = sizeof(*this) + blocks_.capacity() * sizeof(Block) + bytes_.capacity() * sizeof(std::string) +
               others_.capacity() * sizeof(QVariant);
    for (const Block &b : blocks_)
        n += b.kinds.capacity() + b.words.capacity() * sizeof(qint64);
    for (const std::string &s : bytes_)
        n += s.capacity();
    if (inMessage_)
        n += size_t(message_.capacity()) + lying_.capacity() * sizeof(Lying)
             + lyingBytes_.capacity() * sizeof(std::string_view);
    return n;
}

// ---------------------------------------------------------------- images in pieces

void ResultImage::copy(const void *data, size_t n)
{
    if (n == 0)
        return;
    if (!pieces_.empty() && !pieces_.back().at && pieces_.back().offset + pieces_.back().n == made_.size())
        pieces_.back().n += n;
    else
        pieces_.push_back({nullptr, made_.size(), n});
    made_.append(static_cast<const char *>(data), n);
    size_ += n;
}

void ResultImage::refer(const void *data, size_t n)
{
    if (n < kReferFrom) {
        copy(data, n);
        return;
    }
    pieces_.push_back({static_cast<const char *>(data), 0, n});
    size_ += n;
}

void ResultImage::appendTo(QByteArray &out) const
{
    if (size_t(out.capacity() - out.size()) < size_)
        out.reserve(out.size() + qsizetype(size_));
    forEach([&](const char *p, size_t n) { out.append(p, qsizetype(n)); });
}

// ---------------------------------------------------------------- the wire

namespace {

void put32(ResultImage &out, quint32 v)
{
    out.copy(&v, 4);
}

class Cursor {
public:
    Cursor(const char *p, size_t n) : p_(p), end_(p + n) {}
    bool take(void *to, size_t n)
    {
        if (size_t(end_ - p_) < n)
            return false;
        if (n)
            std::memcpy(to, p_, n);
        p_ += n;
        return true;
    }
    const char *skip(size_t n)
    {
        if (size_t(end_ - p_) < n)
            return nullptr;
        const char *at = p_;
        p_ += n;
        return at;
    }
    size_t left() const { return size_t(end_ - p_); }

private:
    const char *p_;
    const char *end_;
};

} // namespace

// width u32, rows u64; each block of rows: its kinds, then its words; the
// byte blocks (count, then each size and bytes); the other values (count,
// then each size and its QDataStream image).
void ResultRows::write(QByteArray &out) const
{
    ResultImage image;
    write(image);
    image.appendTo(out);
}

void ResultRows::write(ResultImage &out) const
{
    put32(out, quint32(width_));
    const quint64 count = count_;
    out.copy(&count, 8);
    if (inMessage_) {
        for (const Lying &l : lying_) {
            out.refer(l.kinds, l.cells);
            out.refer(l.words, l.cells * sizeof(qint64));
        }
    } else {
        for (const Block &b : blocks_) {
            out.refer(b.kinds.data(), b.kinds.size());
            out.refer(b.words.data(), b.words.size() * sizeof(qint64));
        }
    }
    auto bytes = [&](std::string_view s) {
        put32(out, quint32(s.size()));
        out.refer(s.data(), s.size());
    };
    if (inMessage_) {
        put32(out, quint32(lyingBytes_.size()));
        for (std::string_view s : lyingBytes_)
            bytes(s);
    } else {
        put32(out, quint32(bytes_.size()));
        for (const std::string &s : bytes_)
            bytes(s);
    }
    put32(out, quint32(others_.size()));
    for (const QVariant &v : others_) {
        QByteArray image;
        QDataStream ds(&image, QIODevice::WriteOnly);
        ds << v;
        put32(out, quint32(image.size()));
        out.copy(image.constData(), size_t(image.size()));
    }
}

size_t ResultRows::wireSize() const
{
    const size_t blocks = inMessage_ ? lyingBytes_.size() : bytes_.size();
    size_t n = 4 + 8 + count_ * width_ * 9 + 4 + 4 * blocks + 4 + 16 * others_.size();
    if (inMessage_)
        for (std::string_view s : lyingBytes_)
            n += s.size();
    else
        for (const std::string &s : bytes_)
            n += s.size();
    return n;
}

bool ResultRows::read(const char *data, size_t size, size_t *used)
{
    if (!readLying(data, size, used)) {
        clear();
        return false;
    }
    own();
    return true;
}

bool ResultRows::read(const QByteArray &message, size_t offset, size_t *used)
{
    if (offset > size_t(message.size()) || !readLying(message.constData() + offset, size_t(message.size()) - offset, used)) {
        clear();
        return false;
    }
    message_ = message;
    return true;
}

// The cells and texts as they lie in data (which must stay as it is).
bool ResultRows::readLying(const char *data, size_t size, size_t *used)
{
    clear();
    Cursor in(data, size);
    quint32 width = 0;
    quint64 count = 0;
    if (!in.take(&width, 4) || !in.take(&count, 8))
        return false;
    // Each cell takes nine bytes: a count the bytes cannot hold is a lie.
    if (width == 0 ? count > in.left() : count > in.left() / (9 * size_t(width)))
        return false;
    setWidth(width);
    inMessage_ = true;
    lying_.reserve((size_t(count) + rowsPerBlock_ - 1) / rowsPerBlock_);
    for (size_t done = 0; done < count;) {
        const size_t rows = std::min<size_t>(rowsPerBlock_, count - done);
        const size_t cells = rows * width;
        const char *kinds = in.skip(cells);
        const char *words = kinds ? in.skip(cells * sizeof(qint64)) : nullptr;
        if (!words)
            return false;
        lying_.push_back({reinterpret_cast<const quint8 *>(kinds), words, cells});
        done += rows;
    }
    count_ = size_t(count);
    quint32 nbytes = 0;
    if (!in.take(&nbytes, 4) || nbytes > in.left() / 4)
        return false;
    lyingBytes_.reserve(nbytes);
    for (quint32 i = 0; i < nbytes; ++i) {
        quint32 n = 0;
        const char *p = nullptr;
        if (!in.take(&n, 4) || !(p = in.skip(n)))
            return false;
        lyingBytes_.emplace_back(p, n);
    }
    quint32 nothers = 0;
    if (!in.take(&nothers, 4) || nothers > in.left() / 4)
        return false;
    others_.resize(nothers);
    for (QVariant &v : others_) {
        quint32 n = 0;
        const char *p = nullptr;
        if (!in.take(&n, 4) || !(p = in.skip(n)))
            return false;
        QDataStream ds(QByteArray::fromRawData(p, qsizetype(n)));
        ds >> v;
        if (ds.status() != QDataStream::Ok)
            return false;
    }
    if (!checkWords())
        return false;
    *used = size - in.left();
    return true;
}

// Every cell's word must stand for what its kind says.
bool ResultRows::checkWords() const
{
    for (const Lying &b : lying_) {
        for (size_t i = 0; i < b.cells; ++i) {
            const qint64 w = qFromUnaligned<qint64>(b.words + 8 * i);
            switch (CellKind(b.kinds[i])) {
            case CellKind::Null:
            case CellKind::Int:
            case CellKind::Double:
                break;
            case CellKind::Bool:
                if (w != 0 && w != 1)
                    return false;
                break;
            case CellKind::DateTime:
                if (w < 0 || !QDate::fromJulianDay(w / kDayMs).isValid())
                    return false;
                break;
            case CellKind::Text:
            case CellKind::Blob: {
                const size_t blk = size_t(quint64(w) >> 32), off = size_t(quint64(w) & 0xffffffffu);
                if (blk >= lyingBytes_.size() || off + 4 > lyingBytes_[blk].size())
                    return false;
                quint32 n = 0;
                std::memcpy(&n, lyingBytes_[blk].data() + off, 4);
                if (n > lyingBytes_[blk].size() - off - 4)
                    return false;
                break;
            }
            case CellKind::Other:
                if (quint64(w) >= others_.size())
                    return false;
                break;
            default:
                return false;
            }
        }
    }
    return true;
}

} // namespace tovix
