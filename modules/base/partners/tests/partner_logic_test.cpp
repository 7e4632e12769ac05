// The partner and cash-and-bank statements on the real schema, run through the
// data calls as the cards run them: rows written, ledger rows kept in step,
// deletes refused while the ledger accounts are in use.
#include "platform/core/clock.h"
#include "modules/base/partners/cash_bank_logic.h"
#include "modules/base/partners/partner_logic.h"
#include "platform/basekit/forms/list_logic.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/result_rows.h"

using namespace tovix::base;
using tovix::basekit::RecordValues;
using tovix::testing::DbFormTest;
using tovix::testing::Rows;
using tovix::testing::rowsOf;

namespace {

class PartnerStatements : public DbFormTest {
protected:
    void SetUp() override
    {
        DbFormTest::SetUp();
        db->run("INSERT INTO D1002 (ADDR_ID, ADDR_NAME, OID) VALUES ('01', '华南', 'Z')");
        db->run("INSERT INTO D1011 (SEND_ID, SEND_NAME) VALUES ('01', '自提')");
    }

    QString exec(const PartnerKind &k, const QString &sql, const QString &op = QStringLiteral("Add"))
    {
        return calls->execSql(QString::number(k.module), QStringLiteral("K"), op, sql);
    }

    // A partner as the card adds it: accounts drawn under the class account.
    void addPartner(const PartnerKind &k, const QString &number, const QString &name)
    {
        const RecordValues v{{"KH_GYS_ID", number},
                             {"KG_NAME", name},
                             {"FULL_NAME", name + QStringLiteral("有限公司")},
                             {"FZR", QStringLiteral("李先生")},
                             {"TEL", QStringLiteral("0755-1234")},
                             {"ADDR_ID", QStringLiteral("01")},
                             {"SEND_ID", QStringLiteral("01")}};
        const QString a = calls->getNoid(QString::number(k.module), k.firstClass, 0);
        ASSERT_EQ(exec(k, partnerInsertSql(k, v, a, secondAccount(k, a))), "Y");
    }

    QString accounts(const PartnerKind &k, const QString &number)
    {
        return db->value("SELECT KM_IDA + '/' + KM_IDB FROM " + k.table + " WHERE KH_GYS_ID='" + number + "'");
    }

    Rows ledger() { return rowsOf(db->rows("SELECT KM_ID, KM_NAME, PYM FROM D601 WHERE LEN(KM_ID) > 4 ORDER BY KM_ID")); }
};

TEST_F(PartnerStatements, NewPartnersGetTwoAccountsUnderTheirClassesWithLedgerRows)
{
    addPartner(customerKind(), "K01", QStringLiteral("宏达"));
    addPartner(customerKind(), "K02", QStringLiteral("金源"));
    addPartner(supplierKind(), "G01", QStringLiteral("顺发"));
    EXPECT_EQ(accounts(customerKind(), "K01"), "11310001/21310001");
    EXPECT_EQ(accounts(customerKind(), "K02"), "11310002/21310002");
    EXPECT_EQ(accounts(supplierKind(), "G01"), "21210001/11510001");
    EXPECT_EQ(ledger(), (Rows{{"11310001", "宏达", "HD"},
                              {"11310002", "金源", "JY"},
                              {"11510001", "顺发", "SF"},
                              {"21210001", "顺发", "SF"},
                              {"21310001", "宏达", "HD"},
                              {"21310002", "金源", "JY"}}));
    EXPECT_EQ(db->value("SELECT CONVERT(varchar(10), BDATE, 23) FROM D1102 WHERE KH_GYS_ID='K01'"),
              tovix::today().toString(Qt::ISODate));
}

TEST_F(PartnerStatements, SecondAccountReplacesTheFirstFourCharacters)
{
    const struct {
        const PartnerKind *kind;
        const char *first, *second;
    } cases[] = {
        {&customerKind(), "11310007", "21310007"},
        {&supplierKind(), "21210007", "11510007"},
        {&supplierKind(), "2121", "1151"},
        {&supplierKind(), "21", "1151"},
        {&customerKind(), "", "2131"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(secondAccount(*c.kind, c.first), c.second) << c.first;
}

TEST_F(PartnerStatements, AnExistingLedgerRowIsKeptAndAFailedInsertLeavesNothing)
{
    db->run("INSERT INTO D601 (KM_ID, KM_NAME) VALUES ('11319999', '旧科目')");
    const RecordValues v{
        {"KH_GYS_ID", "K01"}, {"KG_NAME", QStringLiteral("O'Neil 商行")}, {"ADDR_ID", "01"}, {"SEND_ID", "01"}};
    ASSERT_EQ(exec(customerKind(), partnerInsertSql(customerKind(), v, "11319999", "21319999")), "Y");
    EXPECT_EQ(db->value("SELECT KM_NAME FROM D601 WHERE KM_ID='11319999'"), QStringLiteral("旧科目"));
    EXPECT_EQ(db->value("SELECT KG_NAME FROM D1102 WHERE KH_GYS_ID='K01'"), QStringLiteral("O'Neil 商行"));
    EXPECT_EQ(db->value("SELECT PYM FROM D601 WHERE KM_ID='21319999'"), "ONeilSX");

    // The same number again: the partner row fails, so its ledger rows do not come either.
    const QString r = exec(customerKind(), partnerInsertSql(customerKind(), v, "11310050", "21310050"));
    EXPECT_NE(r, "Y");
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM D601 WHERE KM_ID IN ('11310050', '21310050')"), 0);
}

TEST_F(PartnerStatements, RenamingRenamesBothLedgerAccounts)
{
    addPartner(customerKind(), "K01", QStringLiteral("宏达"));
    addPartner(customerKind(), "K02", QStringLiteral("金源"));
    const RecordValues v{{"KH_GYS_ID", "K01"},     {"KG_NAME", QStringLiteral("新宏达")},
                         {"FULL_NAME", QStringLiteral("新宏达商贸")}, {"ADDR_ID", "01"},
                         {"SEND_ID", "01"},       {"WEB", "www.a.com"}};
    ASSERT_EQ(exec(customerKind(), partnerUpdateSql(customerKind(), v, "K01", "11310001", "21310001"), "Edit"), "Y");
    EXPECT_EQ(ledger(), (Rows{{"11310001", "新宏达", "XHD"},
                              {"11310002", "金源", "JY"},
                              {"21310001", "新宏达", "XHD"},
                              {"21310002", "金源", "JY"}}));
    EXPECT_EQ(db->value("SELECT FULL_NAME + '|' + PYM + '|' + WEB FROM D1102 WHERE KH_GYS_ID='K01'"),
              QStringLiteral("新宏达商贸|XHD|www.a.com"));
}

// Deletes over the keys as the list sends them: one batch from the template.
class PartnerDelete : public PartnerStatements {
protected:
    QString remove(const PartnerKind &k, const QStringList &keys)
    {
        return exec(k, tovix::basekit::deleteBatch(partnerDeleteTemplate(k), keys), "D");
    }
};

TEST_F(PartnerDelete, AnUnusedPartnerGoesWithItsLedgerRows)
{
    for (const PartnerKind *k : {&customerKind(), &supplierKind()}) {
        addPartner(*k, "P01", "A");
        addPartner(*k, "P02", "B");
        ASSERT_EQ(remove(*k, {"P01"}), "Y") << k->table.toStdString();
        EXPECT_EQ(db->count("SELECT COUNT(*) FROM " + k->table), 1);
    }
    EXPECT_EQ(ledger(), (Rows{{"11310002", "B", "B"},
                              {"11510002", "B", "B"},
                              {"21210002", "B", "B"},
                              {"21310002", "B", "B"}}));
}

TEST_F(PartnerDelete, APartnerWhoseAccountsAreInUseIsRefusedAndNothingIsDeleted)
{
    // Each way of using the accounts, for the partner P01 (accounts xxxx0001).
    const struct {
        const PartnerKind *kind;
        const char *use;
    } cases[] = {
        {&customerKind(), "INSERT INTO D8102 (NOID, KH_GYS_ID) VALUES ('XS1', 'P01')"},
        {&customerKind(), "INSERT INTO D8103 (NOID, KH_GYS_ID) VALUES ('XT1', 'P01')"},
        {&customerKind(), "INSERT INTO D631 (NOID, KH_GYS_ID) VALUES ('SK1', 'P01')"},
        {&customerKind(), "INSERT INTO D631 (NOID, KM_ID) VALUES ('SK2', '21310001')"},
        {&customerKind(), "INSERT INTO D641 (NOID, KM_ID) VALUES ('FK1', '11310001')"},
        {&customerKind(), "INSERT INTO D1010 (JY_ID, JY_NAME, KM_ID) VALUES ('9', 'X', '11310001')"},
        {&customerKind(), "UPDATE D1102 SET BEGIN_MONEY=-5 WHERE KH_GYS_ID='P01'"},
        {&supplierKind(), "INSERT INTO D8202 (NOID, KH_GYS_ID) VALUES ('JH1', 'P01')"},
        {&supplierKind(), "INSERT INTO D8203 (NOID, KH_GYS_ID) VALUES ('JT1', 'P01')"},
        {&supplierKind(), "INSERT INTO D641 (NOID, KH_GYS_ID) VALUES ('FK2', 'P01')"},
        {&supplierKind(), "INSERT INTO D631 (NOID, KM_ID) VALUES ('SK3', '11510001')"},
        {&supplierKind(), "UPDATE D1103 SET BEGIN_MONEY=100 WHERE KH_GYS_ID='P01'"},
    };
    for (const auto &c : cases) {
        const PartnerKind &k = *c.kind;
        SCOPED_TRACE(c.use);
        for (const char *t : {"D1102", "D1103", "D601", "D631", "D641", "D8102", "D8103", "D8202", "D8203"})
            db->run(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        db->run("DELETE FROM D1010 WHERE JY_ID='9'");
        db->run("DELETE FROM sys_NOID");
        addPartner(k, "P01", "A");
        addPartner(k, "P02", "B");
        db->run(c.use);
        // Alone, and with an unused partner in the same delete.
        for (const QStringList &keys : {QStringList{"P01"}, QStringList{"P02", "P01"}}) {
            const QString r = remove(k, keys);
            EXPECT_TRUE(r.contains(partnerInUseMessage(k, "P01"))) << r.toStdString();
            EXPECT_EQ(db->count("SELECT COUNT(*) FROM " + k.table), 2);
            EXPECT_EQ(db->count("SELECT COUNT(*) FROM D601"), 4);
        }
    }
}

class PartnerFilter : public PartnerStatements {};

TEST_F(PartnerFilter, MatchesCodeNameContactPinyinAndTelephone)
{
    addPartner(customerKind(), "K01", QStringLiteral("宏达"));
    addPartner(customerKind(), "K02", QStringLiteral("金源"));
    db->run("UPDATE D1102 SET FZR='王五', TEL='139-50%' WHERE KH_GYS_ID='K02'");
    db->run("INSERT INTO D1102 (KH_GYS_ID, KG_NAME, ADDR_ID) VALUES ('K03', '无送货方式', '01')");
    const struct {
        const char *typed;
        const char *keys;
    } cases[] = {
        {"", "K01,K02,K03"}, // every partner, with or without a delivery method
        {"   ", "K01,K02,K03"},
        {"k0", "K01,K02,K03"},
        {"宏", "K01"},
        {"王", "K02"},
        {"jy", "K02"},
        {"50%", "K02"},
        {"1234", "K01"},
        {"_", ""},
        {"'", ""},
    };
    for (const auto &c : cases) {
        const QString cond = partnerFilterCondition(customerKind(), QString::fromUtf8(c.typed));
        const QString sql = tovix::basekit::composeListSql(partnerListSql(customerKind()), {cond});
        QStringList keys;
        for (const auto &row : db->rows(sql + " ORDER BY d1102.kh_gys_id").rows)
            keys << row[0].toString();
        EXPECT_EQ(keys.join(u','), QString::fromLatin1(c.keys)) << c.typed;
    }
    EXPECT_EQ(partnerFilterCaption(supplierKind(), " 宏"), QStringLiteral("供应商代号/名称/联系人/电话/拼音码    包含    宏"));
}

TEST(WebAddress, TheLinkOpensWebAddressesOnly)
{
    const struct {
        const char *typed, *address, *url;
    } cases[] = {
        {"", "", ""},
        {"   ", "", ""},
        {"www.a.com", "www.a.com", "http://www.a.com"},
        {"WWW.A.COM", "WWW.A.COM", "http://WWW.A.COM"},
        {"http://a", "http://a", "http://a"},
        {"HTTPS://a", "HTTPS://a", "HTTPS://a"},
        {" a.com ", "www.a.com", "http://www.a.com"},
        {"ftp://a.com", "www.ftp://a.com", "http://www.ftp://a.com"},
    };
    for (const auto &c : cases) {
        const QString a = webAddress(QString::fromUtf8(c.typed));
        EXPECT_EQ(a, c.address) << c.typed;
        if (!a.isEmpty()) {
            EXPECT_EQ(webUrlText(a), c.url) << c.typed;
        }
    }
}

class CashBankStatements : public DbFormTest {
protected:
    QString exec(const QString &sql, const QString &op = QStringLiteral("Add"))
    {
        return calls->execSql("122", "1", op, sql);
    }
};

TEST_F(CashBankStatements, ANewAccountGetsItsCodeUnderItsClassWithALedgerRow)
{
    CashBankValues bank{"3", QStringLiteral("建设银行"), true, "6227 001", QStringLiteral("建行深圳分行"), {}};
    bank.ledger = calls->getNoid("122", ledgerClass(true), 0);
    CashBankValues cash{"4", QStringLiteral("备用金"), false, "X1", "X2", {}};
    cash.ledger = calls->getNoid("122", ledgerClass(false), 0);
    ASSERT_EQ(exec(cashBankInsertSql(bank)), "Y");
    ASSERT_EQ(exec(cashBankInsertSql(cash)), "Y");
    EXPECT_EQ(rowsOf(db->rows("SELECT JY_ID, PYM, CLASSID, YH_NUM, YH_NAME, KM_ID FROM D1010 WHERE JY_ID IN ('3','4') "
                              "ORDER BY JY_ID")),
              (Rows{{"3", "JSYX", "1", "6227 001", "建行深圳分行", "10020001"}, {"4", "BYJ", "0", "", "", "10010001"}}));
    EXPECT_EQ(rowsOf(db->rows("SELECT KM_ID, KM_NAME FROM D601 WHERE KM_ID IN ('10010001','10020001') ORDER BY KM_ID")),
              (Rows{{"10010001", "备用金"}, {"10020001", "建设银行"}}));

    // Turned into a cash account: the bank fields go.
    bank.bank = false;
    ASSERT_EQ(exec(cashBankUpdateSql(bank, "3"), "Edit"), "Y");
    EXPECT_EQ(db->value("SELECT CONVERT(varchar(5), CLASSID) + '|' + YH_NUM + '|' + YH_NAME FROM D1010 WHERE JY_ID='3'"),
              "0||");
}

TEST_F(CashBankStatements, TheLedgerCheckWantsAnAccountOfTheClass)
{
    db->run("INSERT INTO D601 (KM_ID, KM_NAME) VALUES ('100101', '现金一'), ('100201', '工行')");
    const struct {
        const char *account;
        bool bank, found;
    } cases[] = {
        {"100101", false, true}, {"100101", true, false}, {"100201", true, true},
        {"100201", false, false}, {"1002", true, true},   {"9999", true, false},
        {"1001' OR '1'='1", false, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(db->rows(ledgerCheckSql(c.account, c.bank)).rows.size(), c.found ? 1u : 0u)
            << c.account << " bank " << c.bank;
    // The pick list offers the accounts of the class.
    QStringList offered;
    for (const auto &r : db->rows("SELECT km_id FROM d601 WHERE" + ledgerHintCondition(true) + " ORDER BY km_id").rows)
        offered << r[0].toString();
    EXPECT_EQ(offered.join(u','), "1002,100201");
}

} // namespace
