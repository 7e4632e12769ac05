#include "platform/net/streams.h"

#include <zlib.h>

#include <climits>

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

bool DecompressStream(const QByteArray &source, QByteArray &target, qsizetype maxOutput)
{
    if (source.isEmpty())
        return true;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return false;
    QByteArray out;
    char chunk[16384];
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(source.constData()));
    qsizetype inLeft = source.size();
    int r = Z_OK;
    while (r != Z_STREAM_END) {
        if (zs.avail_in == 0) {
            if (inLeft == 0)
                break;  // cut short
            const uInt take = static_cast<uInt>(std::min<qsizetype>(inLeft, UINT_MAX));
            zs.avail_in = take;
            inLeft -= take;
        }
        zs.next_out = reinterpret_cast<Bytef *>(chunk);
        zs.avail_out = sizeof chunk;
        r = inflate(&zs, Z_NO_FLUSH);
        if (r != Z_OK && r != Z_STREAM_END)
            break;  // damaged (Z_DATA_ERROR, Z_NEED_DICT, ...) or no progress
        out.append(chunk, static_cast<qsizetype>(sizeof chunk - zs.avail_out));
        if (maxOutput >= 0 && out.size() > maxOutput)
            break;
    }
    inflateEnd(&zs);
    if (r != Z_STREAM_END || (maxOutput >= 0 && out.size() > maxOutput))
        return false;
    target = out;
    return true;
}

bool ZipStream(const QByteArray &source, QByteArray &target, bool compress)
{
    return compress ? CompressStream(source, target) : DecompressStream(source, target);
}

} // namespace tovix::net
