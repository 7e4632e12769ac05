#pragma once
// The offline barcode library: the SQLite file TOVIXZBC beside the program
// (table C: C_NO2 key, C_NO barcode, C_NAME, C_GG, C_DW, C_CD), supplied from
// outside. It is only read: opened read-only and only when the file exists,
// so opening never creates it.
#include <QString>
#include <vector>

struct sqlite3;

namespace tovix::base {

class BarcodeLibrary {
public:
    enum class State { Missing, Open, Broken };
    struct Entry {
        QString name, spec, origin;
    };

    static constexpr const char *kFileName = "TOVIXZBC";

    // Opens dir/TOVIXZBC and counts its rows.
    explicit BarcodeLibrary(const QString &dir);
    ~BarcodeLibrary();
    BarcodeLibrary(const BarcodeLibrary &) = delete;
    BarcodeLibrary &operator=(const BarcodeLibrary &) = delete;

    State state() const { return state_; }
    qint64 count() const { return count_; }
    // The entries whose key is the barcode's BarcodeLibKey; none when the
    // library is not open or the query fails.
    std::vector<Entry> lookup(const QString &barcode) const;

private:
    sqlite3 *db_ = nullptr;
    State state_ = State::Missing;
    qint64 count_ = 0;
};

// The address of the library's download page: the host of [sys] BCHOST in the
// settings file TOVIX.DLL of dir (default www.tovix.cn), path "/product.html".
// An invalid host gives an invalid URL.
QString barcodeLibraryDownloadUrl(const QString &dir);

} // namespace tovix::base
