#pragma once
// The seeds of the library's form tests and its fixtures on ProcDLL6: the
// customers K1-K3 and suppliers G1-G2, the bank account "3", and approved
// deliveries (D8102) and goods receipts (D8202) to settle, each with one line.
#include "tests/support/form_testing/document_form_test.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/module_host.h"
#include "tests/support/form_testing/typing.h"

extern "C" void ProcDLL6(const tovix::basekit::Trecord *record, tovix::basekit::ModuleHost *host);

namespace tovix::finance::testing {

// An approved document of the seed: number, partner, total, date.
struct SeedDocument {
    const char *noid;
    const char *partner;
    const char *tolmoney;
    const char *bdate;
};

// The deliveries: three of K1 to settle, one of K2.
inline constexpr SeedDocument kDeliveries[] = {
    {"XS0001", "K1", "100.00", "2024-01-05"},
    {"XS0002", "K1", "150.50", "2024-01-06"},
    {"XS0003", "K1", "300.00", "2024-01-07"},
    {"XS0004", "K2", "80.00", "2024-01-08"},
};
// The goods receipts: three of G1, one of G2.
inline constexpr SeedDocument kGoodsReceipts[] = {
    {"SH0001", "G1", "100.00", "2024-01-05"},
    {"SH0002", "G1", "150.50", "2024-01-06"},
    {"SH0003", "G1", "300.00", "2024-01-07"},
    {"SH0004", "G2", "80.00", "2024-01-08"},
};

// The partners: K1 and G1 only where a fixture has not made them already.
inline void seedPartners(tovix::testing::TestDatabase &db)
{
    db.run("IF NOT EXISTS (SELECT 1 FROM D1102 WHERE KH_GYS_ID='K1') "
           "INSERT INTO D1102 (KH_GYS_ID, KG_NAME) VALUES ('K1','甲公司');"
           "IF NOT EXISTS (SELECT 1 FROM D1103 WHERE KH_GYS_ID='G1') "
           "INSERT INTO D1103 (KH_GYS_ID, KG_NAME) VALUES ('G1','乙工厂');"
           "UPDATE D1102 SET FULL_NAME='甲贸易有限公司' WHERE KH_GYS_ID='K1';"
           "UPDATE D1103 SET FULL_NAME='乙制造厂' WHERE KH_GYS_ID='G1';"
           "INSERT INTO D1102 (KH_GYS_ID, KG_NAME, FULL_NAME, BEGIN_MONEY) VALUES ('K2','丙商店','丙商店',50);"
           "INSERT INTO D1102 (KH_GYS_ID, KG_NAME, FULL_NAME, BEGIN_MONEY) VALUES ('K3','丁超市','丁连锁超市',0);"
           "INSERT INTO D1103 (KH_GYS_ID, KG_NAME, FULL_NAME, BEGIN_MONEY) VALUES ('G2','戊批发','戊批发部',20);");
}

// The bank account "3" beside the seeded cash "1" and set-off "0".
inline void seedAccount(tovix::testing::TestDatabase &db)
{
    db.run("INSERT INTO D1010 (JY_ID, JY_NAME, PYM, CLASSID, KM_ID) VALUES ('3','银行存款','YHCK',1,'1002')");
}

// Approved documents (T 1, C 0, nothing settled yet), each with one line of its total.
inline void seedTradeDocuments(tovix::testing::TestDatabase &db)
{
    const auto seed = [&db](const char *head, const char *lines, const SeedDocument &d) {
        db.run(QStringLiteral("INSERT INTO %1 (NOID, C, T, KH_GYS_ID, JY_ID, BDATE, USER_ID, TOLMONEY, SUMMONEY) "
                              "VALUES ('%3',0,1,'%4','1','%5','TEST',%6,0);"
                              "INSERT INTO %2 (NOID, SL, DJ, MONEY) VALUES ('%3',1,%6,%6)")
                   .arg(QLatin1String(head), QLatin1String(lines), QLatin1String(d.noid),
                        QLatin1String(d.partner), QLatin1String(d.bdate), QLatin1String(d.tolmoney)));
    };
    for (const SeedDocument &d : kDeliveries)
        seed("D8102", "D8102A", d);
    for (const SeedDocument &d : kGoodsReceipts)
        seed("D8202", "D8202A", d);
}

inline void seedFinance(tovix::testing::TestDatabase &db)
{
    seedPartners(db);
    seedAccount(db);
    seedTradeDocuments(db);
}

// A test of the library's modules opened through ProcDLL6, on the seeds.
class FinanceFormTest : public tovix::testing::ModuleFormTest<&ProcDLL6> {
protected:
    void SetUp() override
    {
        ModuleFormTest::SetUp();
        seedFinance(*db);
    }
};

// A settlement document's test: the document forms' fixture on ProcDLL6
// (the test user, the formats, the modal driver), on the seeds.
template <class Editor>
class SettlementFormTest : public tovix::testing::DocumentFormTest<&ProcDLL6, Editor> {
protected:
    void SetUp() override
    {
        tovix::testing::DocumentFormTest<&ProcDLL6, Editor>::SetUp();
        seedFinance(*this->db);
    }
};

} // namespace tovix::finance::testing
