#pragma once
// zlib streams (RFC 1950) held in byte arrays.
#include <QByteArray>

namespace tovix::net {

// target := the zlib stream of the whole source at zlib's default level.
bool CompressStream(const QByteArray &source, QByteArray &target);

// Inflates the zlib stream at the start of source (bytes after its end are
// ignored). An empty source leaves target alone. A damaged or cut stream, or
// one that inflates to more than maxOutput bytes (when maxOutput >= 0),
// returns false and leaves target alone.
bool DecompressStream(const QByteArray &source, QByteArray &target, qsizetype maxOutput = -1);

// CompressStream or DecompressStream by `compress`.
bool ZipStream(const QByteArray &source, QByteArray &target, bool compress);

} // namespace tovix::net
