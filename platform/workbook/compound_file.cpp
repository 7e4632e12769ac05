/*
 * Reads a compound-document container held in memory and hands out its named streams. The
 * constructor checks the header, gathers the FAT from the header's list and the DIFAT chain, reads
 * the directory, and checks every entry's name length; the first failure leaves error_ set and
 * ends it. stream() first checks ok(), then finds an entry by case-insensitive name. It reads the
 * entry through the FAT, or, below the header's size cutoff, through the mini FAT inside the root
 * entry's stream. readChain and readWholeChain do every sector walk, refusing any sector outside
 * the table or file and any sector reached twice.
 */
#include "platform/workbook/compound_file.h"

#include "platform/workbook/little_endian.h"

#include <QtEndian>

namespace tovix::workbook::detail {

namespace {

// Marks the end of a chain, in both the FAT and the mini FAT.
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
// The header itself lists the first 109 FAT sector numbers, starting at offset 0x4C.
constexpr int kHeaderFatSectors = 109;
// Each directory entry takes 128 bytes: a UTF-16 name in its first 64, a name length at 0x40, a
// type at 0x42, a start sector at 0x74 and a size at 0x78.
constexpr int kEntryBytes = 128;
constexpr int kMiniSectorBytes = 64;


// Reads a chain of sectors of `sectorBytes` from `from`: sector s stands at
// s * sectorBytes + `base` and is followed by table[s]. Each sector is read
// once at most, so the work is bounded by the table, itself bounded by the file.
bool readChain(quint32 start, const std::vector<quint32> &table, const QByteArray &from, qint64 base,
               int sectorBytes, qint64 bytes, const char *what, QByteArray *out, QString *why)
{
    // The last sector is cut to what `bytes` still needs: with bytes 1000 and 512-byte sectors,
    // the loop appends 512 bytes and then 488.
    out->clear();
    std::vector<bool> seen(table.size(), false);
    quint32 s = start;
    while (out->size() < bytes) {
        if (s == kEndOfChain) {
            *why = QStringLiteral("%1: 扇区链提前结束, 不足 %2 字节").arg(QString::fromUtf8(what)).arg(bytes);
            return false;
        }
        const qint64 at = base + qint64(s) * sectorBytes;
        // s is checked against table.size() before seen[s] and table[s] are indexed, so a wild
        // sector number ends the walk instead of reading outside the table.
        if (s >= table.size() || at + sectorBytes > from.size()) {
            *why = QStringLiteral("%1: 扇区 %2 在文件之外").arg(QString::fromUtf8(what)).arg(s);
            return false;
        }
        if (seen[s]) {
            *why = QStringLiteral("%1: 扇区链又回到扇区 %2").arg(QString::fromUtf8(what)).arg(s);
            return false;
        }
        seen[s] = true;
        out->append(from.constData() + at, static_cast<int>(std::min<qint64>(sectorBytes, bytes - out->size())));
        s = table[s];
    }
    return true;
}

// A chain read to its end, for the tables whose length only the chain tells.
bool readWholeChain(quint32 start, const std::vector<quint32> &table, const QByteArray &from, qint64 base,
                    int sectorBytes, const char *what, QByteArray *out, QString *why)
{
    // The first pass only counts sectors, so that the length is known. For example, a directory
    // chain of 3 sectors of 512 bytes is then read as 1536 bytes.
    std::vector<bool> seen(table.size(), false);
    qint64 sectors = 0;
    for (quint32 s = start; s != kEndOfChain; s = table[s]) {
        if (s >= table.size() || base + qint64(s) * sectorBytes + sectorBytes > from.size()) {
            *why = QStringLiteral("%1: 扇区 %2 在文件之外").arg(QString::fromUtf8(what)).arg(s);
            return false;
        }
        if (seen[s]) {
            *why = QStringLiteral("%1: 扇区链又回到扇区 %2").arg(QString::fromUtf8(what)).arg(s);
            return false;
        }
        seen[s] = true;
        ++sectors;
    }
    // The second pass repeats the same checks while it copies.
    return readChain(start, table, from, base, sectorBytes, sectors * sectorBytes, what, out, why);
}

} // namespace

CompoundFile::CompoundFile(const QByteArray &file) : file_(file)
{
    // 512 bytes is the header's own size, and the first 8 bytes must be the container signature.
    if (file.size() < 512 || file.left(8) != QByteArray::fromHex("D0CF11E0A1B11AE1")) {
        error_ = QStringLiteral("没有复合文档的文件头");
        return;
    }
    const int shift = u16(file, 0x1E);
    // The sector shift must give 512- or 4096-byte sectors, and the mini-sector shift at 0x20 must
    // give 64-byte mini sectors.
    if ((shift != 9 && shift != 12) || u16(file, 0x20) != 6) {
        error_ = QStringLiteral("文件头中的扇区大小无效");
        return;
    }
    sectorSize_ = 1 << shift;
    // Whole sectors after the header; nothing can use more.
    const qint64 sectorCount = std::max<qint64>(0, (file.size() - sectorSize_) / sectorSize_);
    const int perSector = sectorSize_ / 4;

    // The FAT's own sectors: up to 109 in the header, the rest in the DIFAT chain.
    const quint32 fatCount = u32(file, 0x2C);
    const quint32 difatCount = u32(file, 0x48);
    // Bounding both counts by the sectors that exist keeps the loops and vectors below bounded by
    // the file size.
    if (fatCount > sectorCount || difatCount > sectorCount) {
        error_ = QStringLiteral("文件头记有 %1 个分配表扇区和 %2 个扩展列表扇区, 而文件只有 %3 个扇区")
                     .arg(fatCount)
                     .arg(difatCount)
                     .arg(sectorCount);
        return;
    }
    std::vector<quint32> fatSectors;
    for (int i = 0; i < kHeaderFatSectors && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(u32(file, 0x4C + 4 * i));
    std::vector<bool> seen(static_cast<std::size_t>(sectorCount), false);
    quint32 difat = u32(file, 0x44);
    while (fatSectors.size() < fatCount) {
        if (difat >= sectorCount) {
            error_ = QStringLiteral("分配表的扇区列表只有 %1 个, 应有 %2 个").arg(fatSectors.size()).arg(fatCount);
            return;
        }
        if (seen[difat]) {
            error_ = QStringLiteral("分配表的扇区列表又回到扇区 %1").arg(difat);
            return;
        }
        seen[difat] = true;
        const qint64 at = (qint64(difat) + 1) * sectorSize_;
        // Each DIFAT sector holds perSector - 1 FAT sector numbers and, in its last slot, the next
        // DIFAT sector; with 512-byte sectors that is 127 numbers and one link.
        for (int i = 0; i < perSector - 1 && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(u32(file, at + 4 * i));
        difat = u32(file, at + 4 * (perSector - 1));
    }
    // seen is reused here to catch a FAT sector that lies outside the file or is listed twice.
    std::fill(seen.begin(), seen.end(), false);
    for (const quint32 s : fatSectors) {
        if (s >= sectorCount || seen[s]) {
            error_ = QStringLiteral("分配表扇区 %1 在文件之外或被列出两次").arg(s);
            return;
        }
        seen[s] = true;
        const qint64 at = (qint64(s) + 1) * sectorSize_;
        // fat_ is capped at sectorCount entries, since no sector beyond the file can be chained.
        for (int k = 0; k < perSector && qint64(fat_.size()) < sectorCount; ++k)
            fat_.push_back(u32(file, at + 4 * k));
    }
    // The directory's first sector is at header offset 0x30; only its chain tells its length.
    if (!readWholeChain(u32(file, 0x30), fat_, file_, sectorSize_, sectorSize_, "目录", &directory_, &error_))
        return;
    // Entry 0 must be the root entry, type 5. Its start and size later locate the mini stream.
    if (directory_.size() < kEntryBytes || static_cast<unsigned char>(directory_[0x42]) != 5) {
        error_ = QStringLiteral("目录中没有根项");
        return;
    }
    // Every entry in use names itself within its 64 bytes (readers convert the name as stated).
    for (qint64 at = 0; at + kEntryBytes <= directory_.size(); at += kEntryBytes) {
        const int type = static_cast<unsigned char>(directory_[int(at + 0x42)]);
        const int nameBytes = u16(directory_, at + 0x40);
        // Unused entries (type 0) are exempt. Any other entry's name length counts a terminating
        // character, so it must be even and between 2 and 64 bytes.
        if (type > 5 || (type != 0 && (nameBytes < 2 || nameBytes > 64 || nameBytes % 2 != 0))) {
            error_ = QStringLiteral("目录项 %1 (类型 %2) 的名称长 %3 字节, 无效")
                         .arg(at / kEntryBytes)
                         .arg(type)
                         .arg(nameBytes);
            return;
        }
    }
}

qint64 CompoundFile::entry(const QString &name) const
{
    for (qint64 at = 0; at + kEntryBytes <= directory_.size(); at += kEntryBytes) {
        const int nameBytes = u16(directory_, at + 0x40);
        // Only stream entries (type 2) with a usable name length can match.
        if (nameBytes < 2 || nameBytes > 64 || directory_[int(at + 0x42)] != 2)
            continue;
        // The stored length counts the terminator: a 9-character name stored in 20 bytes gives 20
        // / 2 - 1 = 9 characters.
        const QString entry = QString::fromUtf16(reinterpret_cast<const char16_t *>(directory_.constData() + at),
                                                 nameBytes / 2 - 1);
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return at;
    }
    return -1;
}

bool CompoundFile::contains(const QString &name) const { return entry(name) >= 0; }

bool CompoundFile::stream(const QString &name, QByteArray *out, QString *why) const
{
    out->clear();
    if (!ok()) {
        *why = error_;
        return false;
    }
    const qint64 at = entry(name);
    if (at < 0) {
        *why = QStringLiteral("没有数据流 %1").arg(name);
        return false;
    }
    {
        const quint32 start = u32(directory_, at + 0x74);
        const qint64 size = u32(directory_, at + 0x78);
        if (size > file_.size()) {
            *why = QStringLiteral("数据流 %1 记为 %2 字节, 而文件只有 %3 字节").arg(name).arg(size).arg(file_.size());
            return false;
        }
        // The cutoff at header offset 0x38 decides the storage: a stream at or above it is chained
        // by the FAT in regular sectors.
        if (size >= qint64(u32(file_, 0x38)))
            return readChain(start, fat_, file_, sectorSize_, sectorSize_, size, "数据流", out, why);

        // A small stream: 64-byte sectors inside the root entry's stream,
        // chained by the mini allocation table.
        QByteArray root;
        // The root entry's start and size describe the mini stream that holds every small stream's
        // 64-byte sectors.
        const qint64 rootSize = u32(directory_, 0x78);
        if (rootSize > file_.size()) {
            *why = QStringLiteral("小数据流存储区记为 %1 字节, 而文件只有 %2 字节").arg(rootSize).arg(file_.size());
            return false;
        }
        if (!readChain(u32(directory_, 0x74), fat_, file_, sectorSize_, sectorSize_, rootSize, "小数据流存储区",
                       &root, why))
            return false;
        QByteArray miniFatBytes;
        if (!readWholeChain(u32(file_, 0x3C), fat_, file_, sectorSize_, sectorSize_, "小分配表",
                            &miniFatBytes, why))
            return false;
        std::vector<quint32> miniFat;
        // The mini FAT is trimmed to the number of mini sectors that root actually holds, so
        // readChain's table bound also keeps every offset inside root.
        const qint64 miniSectors = root.size() / kMiniSectorBytes;
        for (qint64 k = 0; k + 4 <= miniFatBytes.size() && qint64(miniFat.size()) < miniSectors; k += 4)
            miniFat.push_back(u32(miniFatBytes, k));
        // Base 0, because mini sector 0 begins at the first byte of the root stream.
        return readChain(start, miniFat, root, 0, kMiniSectorBytes, size, "小数据流", out, why);
    }
}

} // namespace tovix::workbook::detail
