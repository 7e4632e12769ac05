#include "platform/net/streams.h"

#include <zlib.h>

#include <QIODevice>

#include <algorithm>
#include <functional>

namespace tovix::net {

bool CompressStream(const QByteArray &source, QByteArray &target)
{
    uLongf len = compressBound(static_cast<uLong>(source.size()));
    QByteArray out(static_cast<qsizetype>(len), Qt::Uninitialized);
    const int r = compress2(reinterpret_cast<Bytef *>(out.data()), &len,
                            reinterpret_cast<const Bytef *>(source.constData()),
                            static_cast<uLong>(source.size()), Z_DEFAULT_COMPRESSION);
    if (r != Z_OK)
        return false;
    out.truncate(static_cast<qsizetype>(len));
    target = out;
    return true;
}

namespace {

// The one inflate loop: input pieces from `more` (an empty piece: no more
// input), output pieces to `sink`.
bool inflatePieces(const std::function<QByteArray()> &more, const InflateSink &sink, qint64 maxOutput,
                   qint64 *inflated)
{
    qint64 total = 0;
    if (inflated)
        *inflated = 0;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return false;
    QByteArray input;
    char chunk[16384];
    int r = Z_OK;
    bool ok = true;
    while (r != Z_STREAM_END) {
        if (zs.avail_in == 0) {
            input = more();
            if (input.isEmpty())
                break;  // cut short
            zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
            zs.avail_in = static_cast<uInt>(input.size());
        }
        zs.next_out = reinterpret_cast<Bytef *>(chunk);
        zs.avail_out = sizeof chunk;
        r = inflate(&zs, Z_NO_FLUSH);
        if (r != Z_OK && r != Z_STREAM_END)
            break;  // damaged (Z_DATA_ERROR, Z_NEED_DICT, ...) or no progress
        const qsizetype got = static_cast<qsizetype>(sizeof chunk - zs.avail_out);
        total += got;
        if (maxOutput >= 0 && total > maxOutput) {
            ok = false;
            break;
        }
        if (got > 0 && !sink(chunk, got)) {
            ok = false;
            break;
        }
    }
    inflateEnd(&zs);
    if (inflated)
        *inflated = total;
    return ok && r == Z_STREAM_END;
}

} // namespace

bool DecompressStream(const QByteArray &source, QByteArray &target, qsizetype maxOutput)
{
    if (source.isEmpty())
        return true;
    qsizetype offset = 0;
    QByteArray out;
    const bool ok = inflatePieces(
        [&] {
            const qsizetype take = std::min<qsizetype>(source.size() - offset, qsizetype(1) << 30);
            const QByteArray piece = QByteArray::fromRawData(source.constData() + offset, take);
            offset += take;
            return piece;
        },
        [&](const char *data, qsizetype size) {
            out.append(data, size);
            return true;
        },
        maxOutput, nullptr);
    if (!ok)
        return false;
    target = out;
    return true;
}

bool InflateStream(QIODevice &source, qint64 sourceSize, const InflateSink &sink, qint64 maxOutput,
                   qint64 *inflated)
{
    qint64 left = sourceSize;
    bool readFailed = false;
    const bool ok = inflatePieces(
        [&] {
            if (left <= 0)
                return QByteArray();
            const QByteArray piece = source.read(std::min<qint64>(left, 1 << 16));
            if (piece.isEmpty())
                readFailed = true;
            left -= piece.size();
            return piece;
        },
        sink, maxOutput, inflated);
    if (!ok || readFailed)
        return false;
    // the rest of the source's bytes belong to this stream
    while (left > 0) {
        const QByteArray piece = source.read(std::min<qint64>(left, 1 << 16));
        if (piece.isEmpty())
            return false;
        left -= piece.size();
    }
    return true;
}

bool ZipStream(const QByteArray &source, QByteArray &target, bool compress)
{
    return compress ? CompressStream(source, target) : DecompressStream(source, target);
}

} // namespace tovix::net
