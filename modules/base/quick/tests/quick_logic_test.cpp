// The library key, the purchase line's quantities and the offline library
// file in its three states.
#include "modules/base/quick/barcode_library.h"
#include "modules/base/common/quick_logic.h"
#include "platform/text/ini_file.h"
#include "tests/support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace tovix::base;

namespace {

TEST(BarcodeLibKey, KeysOfBarcodes)
{
    const struct {
        const char *barcode;
        const char *key;
    } cases[] = {
        {"6901234567892", "45B354A87CB"},
        {"6920000012345", "98C6B9A8F20"},
        {"12345678", "4E1E240"},
        {"12345601", "9896811E240"},   // short tail with a head of zeros padded
        {"123456", ""},                // too short
        {"1234567", "71E240"},
        {"123456A", "ZZZZ"},
        {"69012345678921", "45B354A87CB"}, // the 14th character is ignored
        {"0000001234567", "12D687"},   // head 0 gives no digits
        {"+12345678", "ZZZZ"},
        {"12345 78", "ZZZZ"},
        {"0x12345678", "ZZZZ"},
        {"６９０１２３４５６７８９２", "ZZZZ"}, // full-width digits are not ASCII
    };
    for (const auto &c : cases)
        EXPECT_EQ(BarcodeLibKey(QString::fromUtf8(c.barcode)), QString::fromLatin1(c.key)) << c.barcode;
}

TEST(BarcodeLibKey, IntToHexTrim)
{
    EXPECT_EQ(IntToHexTrim(0), QString());
    EXPECT_EQ(IntToHexTrim(0xA87CB), "A87CB");
    EXPECT_EQ(IntToHexTrim(0xFFFFFFFFu), "FFFFFFFF");
}

TEST(PurchaseLine, QuantityAndAmount)
{
    const struct {
        bool cases;
        double j, l, rate, price, sl, money;
    } cases[] = {
        {true, 2, 3, 12, 1.5, 27, 40.5},
        {false, 2, 3, 12, 1.5, 3, 4.5},
        {true, 0, 0, 12, 1.5, 0, 0},
        {true, 1, 0.33333, 0, 3, 0.3333, 0.9999},
    };
    for (const auto &c : cases) {
        const PurchaseAmounts a = purchaseAmounts(c.cases, c.j, c.l, c.rate, c.price);
        EXPECT_DOUBLE_EQ(a.sl, c.sl);
        EXPECT_DOUBLE_EQ(a.money, c.money);
    }
}

// A library file with the given rows (barcode, name, spec, origin).
void writeLibrary(const QString &path, const std::vector<std::array<const char *, 4>> &rows)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE C (C_NO2 varchar(13), C_NO varchar(13), C_NAME varchar(40), C_GG varchar(20), "
                     "C_DW varchar(6), C_CD varchar(18))", nullptr, nullptr, nullptr);
    for (const auto &r : rows) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO C VALUES (?1, ?2, ?3, ?4, '瓶', ?5)", -1, &st, nullptr);
        const QByteArray key = BarcodeLibKey(QString::fromUtf8(r[0])).toUtf8();
        sqlite3_bind_text(st, 1, key.constData(), -1, SQLITE_TRANSIENT);
        for (int i = 0; i < 4; ++i)
            sqlite3_bind_text(st, i == 0 ? 2 : i + 2, r[size_t(i)], -1, SQLITE_STATIC);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
}

TEST(BarcodeLibrary, MissingFileIsNotCreated)
{
    QTemporaryDir dir;
    BarcodeLibrary lib(dir.path());
    EXPECT_EQ(lib.state(), BarcodeLibrary::State::Missing);
    EXPECT_TRUE(lib.lookup("6901234567892").empty());
    EXPECT_FALSE(QFile::exists(dir.filePath("TOVIXZBC")));
}

TEST(BarcodeLibrary, DamagedFileIsBroken)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("TOVIXZBC"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    BarcodeLibrary lib(dir.path());
    EXPECT_EQ(lib.state(), BarcodeLibrary::State::Broken);
    EXPECT_TRUE(lib.lookup("6901234567892").empty());
    // A database without the table C is no library either.
    QFile::remove(f.fileName());
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(f.fileName()).constData(), &db);
    sqlite3_exec(db, "CREATE TABLE X (A int)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(BarcodeLibrary(dir.path()).state(), BarcodeLibrary::State::Broken);
}

TEST(BarcodeLibrary, GoodFileCountsAndFindsByKey)
{
    QTemporaryDir dir;
    writeLibrary(dir.filePath("TOVIXZBC"), {{"6901234567892", "矿泉水", "550ml", "广东"},
                                            {"6920000012345", "可乐", "330ml", "上海"},
                                            {"6920000012345", "可乐(新)", "330ml", "天津"}});
    const QByteArray before = [&] {
        QFile f(dir.filePath("TOVIXZBC"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    {
        BarcodeLibrary lib(dir.path());
        ASSERT_EQ(lib.state(), BarcodeLibrary::State::Open);
        EXPECT_EQ(lib.count(), 3);
        const auto hits = lib.lookup("6920000012345");
        ASSERT_EQ(hits.size(), 2u);
        EXPECT_EQ(hits[0].name, QStringLiteral("可乐"));
        EXPECT_EQ(hits[1].origin, QStringLiteral("天津"));
        EXPECT_TRUE(lib.lookup("690123456789'").empty());
        EXPECT_TRUE(lib.lookup("123456").empty());
    }
    QFile f(dir.filePath("TOVIXZBC"));
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), before);
}

TEST(BarcodeLibrary, DownloadAddressFromTheSettings)
{
    QTemporaryDir dir;
    EXPECT_EQ(barcodeLibraryDownloadUrl(dir.path()), "https://www.tovix.cn/product.html");
    tovix::text::IniFile ini(dir.filePath("TOVIX.DLL"));
    ini.writeString("sys", "BCHOST", "barcodes.example.com");
    EXPECT_EQ(barcodeLibraryDownloadUrl(dir.path()), "https://barcodes.example.com/product.html");
    ini.writeString("sys", "BCHOST", "evil.example.com/x?y");
    EXPECT_EQ(barcodeLibraryDownloadUrl(dir.path()), QString());
}

} // namespace
