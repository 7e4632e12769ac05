#include "modules/base/quick/barcode_library.h"

#include "modules/base/common/quick_logic.h"
#include "platform/text/ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <sqlite3.h>

namespace tovix::base {

namespace {

QString columnText(sqlite3_stmt *st, int i)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(st, i)) : QString();
}

} // namespace

BarcodeLibrary::BarcodeLibrary(const QString &dir)
{
    const QString path = QDir(dir).filePath(QString::fromLatin1(kFileName));
    if (!QFileInfo(path).isFile())
        return;
    state_ = State::Broken;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    sqlite3_stmt *st = nullptr;
    bool counted = false;
    if (sqlite3_prepare_v2(db_, "select count(*) AS COUNT from C", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        count_ = sqlite3_column_int64(st, 0);
        counted = true;
    }
    sqlite3_finalize(st);
    if (!counted) {
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    state_ = State::Open;
}

BarcodeLibrary::~BarcodeLibrary()
{
    if (db_)
        sqlite3_close(db_);
}

std::vector<BarcodeLibrary::Entry> BarcodeLibrary::lookup(const QString &barcode) const
{
    std::vector<Entry> out;
    if (state_ != State::Open)
        return out;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db_, "select c_NAME, c_gg, c_cd from C where c_no2=?1", -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return out;
    }
    const QByteArray key = BarcodeLibKey(barcode).toUtf8();
    sqlite3_bind_text(st, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW)
        out.push_back({columnText(st, 0), columnText(st, 1), columnText(st, 2)});
    sqlite3_finalize(st);
    return out;
}

QString barcodeLibraryDownloadUrl(const QString &dir)
{
    const tovix::text::IniFile ini(QDir(dir).filePath(QStringLiteral("TOVIX.DLL")));
    const QString host = ini.readString(QStringLiteral("sys"), QStringLiteral("BCHOST"), QStringLiteral("www.tovix.cn"))
                             .trimmed();
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host, QUrl::StrictMode);
    url.setPath(QStringLiteral("/product.html"));
    return url.isValid() && !url.host().isEmpty() ? url.toString() : QString();
}

} // namespace tovix::base
