#pragma once
// The update package "update" and its unpacking into the program folder.
//
// Layout (integers little-endian): 03 "kpw" 01, N (int32), N bytes of entry
// table (GBK lines "rel\path|compressedSize" joined by CR LF), then each
// entry's zlib stream in table order.
//
// Unpacking checks the whole package first: every name stays inside the
// program folder, every entry inflates completely (into a temporary file
// beside its target). Only then are the files renamed over their targets, so
// a damaged package replaces nothing.
#include <QString>

class QIODevice;

namespace tovix::updater {

inline constexpr qint64 kMaxEntrySize = qint64(1) << 30;  // inflated bytes of one entry

struct UnpackResult {
    // The entry count; 0 for a missing or too short file or an empty table;
    // -1 for a wrong magic, -2 for a wrong version.
    int result = 0;
    // The package may not be applied; reason says which entry and what is wrong.
    bool damaged = false;
    QString reason;
    // Milliseconds of each phase: reading the header and table with the
    // names' checks, inflating into temporary files, moving them into place.
    double checkMs = 0, inflateMs = 0, moveMs = 0;
};

UnpackResult UnpackUpdatePackage(const QString &folder, const QString &packageFile);

// Inflates the zlib stream in the next `size` bytes of stream into file (the
// folders made as needed; a size of 0 gives an empty file). Answers the size
// of the written file, -1 without a stream; -1 with *error set when the stream
// is damaged, cut, inflates to more than maxOutput bytes or the file cannot be
// written (the file is then removed).
qint64 InflateStreamToFile(const QString &file, QIODevice *stream, qint64 size, QString *error = nullptr,
                           qint64 maxOutput = kMaxEntrySize);

// The text before the first separator (empty when there is none) and the text
// after it (empty when there is none).
QString TextBefore(const QString &text, const QString &separator);
QString TextAfter(const QString &text, const QString &separator);

// Where an entry name leads inside folder ("\" read as "/"), or an empty text
// with *why set when the name is refused: empty, absolute, a drive, an empty,
// "." or ".." part, or a target that lies outside folder once the links of the
// folders that exist are followed.
QString entryTarget(const QString &folder, const QString &name, QString *why);

} // namespace tovix::updater
