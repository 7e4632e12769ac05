#pragma once
// The compound file that holds an .xls workbook's streams (internal to the
// reader). Every chain is bounded by the file: a chain visits each sector at
// most once and never more sectors than the file has, so a crafted file is
// refused as damaged instead of growing tables without end.
#include <QByteArray>
#include <QString>
#include <vector>

namespace tovix::workbook::detail {

class CompoundFile {
public:
    // Keeps a reference to file: it must outlive the object.
    explicit CompoundFile(const QByteArray &file);

    bool ok() const { return error_.isEmpty(); }
    // Why the file cannot be read as a compound file; empty when it can.
    const QString &error() const { return error_; }

    // A stream by its directory name (case-insensitive). False with *why set
    // when the stream is missing or its chain is damaged.
    bool stream(const QString &name, QByteArray *out, QString *why) const;

    bool contains(const QString &name) const;

private:
    qint64 entry(const QString &name) const; // its directory entry's offset, or -1

    const QByteArray &file_;
    int sectorSize_ = 512;
    std::vector<quint32> fat_; // one entry per sector of the file, no more
    QByteArray directory_;
    QString error_;
};

} // namespace tovix::workbook::detail
