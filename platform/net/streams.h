#pragma once
// zlib streams (RFC 1950) held in byte arrays.
#include <QByteArray>

#include <functional>

class QIODevice;

namespace tovix::net {

// target := the zlib stream of the whole source at zlib's default level.
bool CompressStream(const QByteArray &source, QByteArray &target);

// Inflates the zlib stream at the start of source (bytes after its end are
// ignored). An empty source leaves target alone. A damaged or cut stream, or
// one that inflates to more than maxOutput bytes (when maxOutput >= 0),
// returns false and leaves target alone.
bool DecompressStream(const QByteArray &source, QByteArray &target, qsizetype maxOutput = -1);

// Inflates the zlib stream in the next sourceSize bytes of source, handing
// each inflated piece to sink, so a large stream never sits in memory whole.
// Bytes of those sourceSize after the stream's end are read and ignored.
// False when the stream is damaged or cut, a read fails, the sink answers
// false, or the output would pass maxOutput bytes (when maxOutput >= 0);
// *inflated (when given) is the count of bytes inflated, more than maxOutput
// when the bound stopped it (those last bytes never reach the sink).
using InflateSink = std::function<bool(const char *data, qsizetype size)>;
bool InflateStream(QIODevice &source, qint64 sourceSize, const InflateSink &sink, qint64 maxOutput = -1,
                   qint64 *inflated = nullptr);

// CompressStream or DecompressStream by `compress`.
bool ZipStream(const QByteArray &source, QByteArray &target, bool compress);

} // namespace tovix::net
