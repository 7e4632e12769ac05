// A result's wire image: written in pieces that refer to its blocks, read
// back where it lies in the message.
#include "platform/core/result_store.h"

#include <QDataStream>
#include <QDate>
#include <QIODevice>
#include <QtEndian>
#include <cstring>

namespace tovix {

using resultstore::kDayMs;

namespace {

constexpr size_t kReferFrom = 1024;          // smaller pieces of an image are copied into it

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the wire image of a result is its cells as they lie");

} // namespace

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
    for (const Block &b : blocks_) {
        out.refer(b.kinds, b.cells);
        out.refer(b.words, b.cells * sizeof(qint64));
    }
    put32(out, quint32(bytes_.size()));
    for (const Bytes &b : bytes_) {
        put32(out, quint32(b.size));
        out.refer(b.data, b.size);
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
    size_t n = 4 + 8 + count_ * width_ * 9 + 4 + 4 * bytes_.size() + 4 + 16 * others_.size();
    for (const Bytes &b : bytes_)
        n += b.size;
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

// The cells and texts as they lie in data (which must stay as it is; the
// rows never write there: any change copies them out first).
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
    blocks_.reserve((size_t(count) + rowsPerBlock_ - 1) / rowsPerBlock_);
    for (size_t done = 0; done < count;) {
        const size_t rows = std::min<size_t>(rowsPerBlock_, count - done);
        const size_t cells = rows * width;
        const char *kinds = in.skip(cells);
        const char *words = kinds ? in.skip(cells * sizeof(qint64)) : nullptr;
        if (!words)
            return false;
        Block b;
        b.words = const_cast<char *>(words);
        b.kinds = reinterpret_cast<quint8 *>(const_cast<char *>(kinds));
        b.cells = b.capacity = b.clean = cells;
        blocks_.push_back(b);
        done += rows;
    }
    count_ = size_t(count);
    quint32 nbytes = 0;
    if (!in.take(&nbytes, 4) || nbytes > in.left() / 4)
        return false;
    bytes_.reserve(nbytes);
    for (quint32 i = 0; i < nbytes; ++i) {
        quint32 n = 0;
        const char *p = nullptr;
        if (!in.take(&n, 4) || !(p = in.skip(n)))
            return false;
        bytes_.push_back({const_cast<char *>(p), n, n});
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

// Every cell's word must stand for what its kind says; the kinds each
// column holds are gathered on the way.
bool ResultRows::checkWords()
{
    for (const Block &b : blocks_) {
        for (size_t i = 0, c = 0; i < b.cells; ++i, c = c + 1 == width_ ? 0 : c + 1) {
            const quint8 k = b.kinds[i];
            const qint64 w = qFromUnaligned<qint64>(b.words + 8 * i);
            switch (CellKind(k)) {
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
                if (blk >= bytes_.size() || off + 4 > bytes_[blk].size)
                    return false;
                quint32 n = 0;
                std::memcpy(&n, bytes_[blk].data + off, 4);
                if (n > bytes_[blk].size - off - 4)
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
            kindsOf_[c] |= quint16(1u << k);
        }
    }
    return true;
}

} // namespace tovix
