#pragma once
// The update package "update" and its unpacking into the program folder.
//
// Layout (integers little-endian): 03 "kpw" 01, N (int32), N bytes of entry
// table (GBK lines "rel\path|compressedSize" joined by CR LF), then each
// entry's zlib stream in table order.
//
// Unpacking checks the whole package first: every name stays inside the
// program folder, every entry inflates completely (into a temporary file
// beside its target). Only then are the files renamed over their targets, all
// or nothing, so a damaged package replaces nothing.
#include <QString>

#include <functional>
#include <vector>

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

// A complete temporary file and the file it is to replace.
struct StagedFile {
    QString temp;
    QString target;
};

// rename(2) as ReplaceFiles calls it; tests give one that fails.
using RenameFunction = std::function<int(const char *from, const char *to)>;

// Renames each temporary file over its target, in order, all or nothing.
// Every target is checked before the first rename (a folder cannot be
// replaced); what a rename replaces is kept beside it until the last rename
// has succeeded, then removed. On a failure every target is put back as it
// was (a target that did not exist is removed again) and *why says which
// file and why. Temporary files not moved stay for the caller to remove.
bool ReplaceFiles(const std::vector<StagedFile> &files, QString *why, const RenameFunction &rename = {});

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
