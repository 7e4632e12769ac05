// The receipts' and payments' statements against the engine, each case over
// both sides: SUMMONEY kept by every save and delete, the picker's open
// documents, the line amounts' refusal.
#include "modules/finance/settlements/settlement_logic.h"
#include "modules/finance/tests/finance_form_test.h"
#include "platform/basekit/forms/data_access.h"
#include "platform/basekit/forms/filter_description.h"
#include "platform/basekit/forms/list_logic.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/u_glo.h"

#include <functional>

using namespace tovix::basekit;
using namespace tovix::documents;
using namespace tovix::finance;

namespace {

// One side's parameters: the side, the names of its document, line, return and return-line tables,
// the return lines' column that links to a document line, the seed number prefix, and the partner
// whose documents are settled.
struct SideCase {
    const SettlementSide *side;
    const char *documents, *documentLines, *returns, *returnLines, *returnLink, *prefix, *partner;
};

// The seeds give XS0001-XS0003 to K1 and XS0004 to K2, and SH0001-SH0003 to G1 and SH0004 to G2.
// Document 4 therefore always belongs to another partner.
const SideCase kReceipts{&receipts(), "D8102", "D8102A", "D8103", "D8103A", "D8102AID", "XS", "K1"};
const SideCase kPayments{&payments(), "D8202", "D8202A", "D8203", "D8203A", "D8202AID", "SH", "G1"};

class SettlementStatements : public tovix::finance::testing::FinanceFormTest,
                             public ::testing::WithParamInterface<SideCase> {
protected:
    const SettlementSide &side() const { return *GetParam().side; }
    // Rebuilds a seed number from its position, so prefix "XS" and n=2 give "XS0002". It holds
    // only for single-digit n.
    QString doc(int n) const { return QLatin1String(GetParam().prefix) + QStringLiteral("000") + QString::number(n); }
    // The tests treat a returned "Y" as a batch that succeeded, and any other text as the reason
    // it failed.
    QString exec(const QString &sql) { return requireDataAccess().execSql("631", "R", "Edit", sql); }

    // The type goes to JY_KM and the amount to MONEY. PH carries a quote so the batch's quoting is
    // exercised. EDATE is NULL and T is 1 only on insert, and EDATE becomes GETDATE() only on
    // update.
    HeadSave head(SaveMode mode, const QString &number, int type, double amount) const
    {
        HeadSave h{.mode = mode, .number = number, .listNumber = number};
        h.columns = {{"KH_GYS_ID", QuotedStr(QLatin1String(GetParam().partner))},
                     {"JY_KM", sqlInt(type)},
                     {"KM_ID", QuotedStr(QStringLiteral("1001"))},
                     {"JY_ID", QuotedStr(QStringLiteral("1"))},
                     {"MONEY", QString::number(amount)},
                     {"BDATE", sqlDate(QDate(2024, 2, 1))},
                     {"PH", QuotedStr(QStringLiteral("O'票"))},
                     {"USER_ID", QuotedStr(QStringLiteral("TEST"))}};
        h.insertOnly = {{"EDATE", "NULL"}, {"T", "1"}};
        h.updateOnly = {{"EDATE", "GETDATE()"}};
        return h;
    }
    // Each pair (n, amount) becomes one line paying amount against document doc(n), in the side's
    // own document column.
    std::vector<SaveLine> lines(const std::vector<std::pair<int, double>> &paid) const
    {
        std::vector<SaveLine> out;
        for (const auto &[n, amount] : paid)
            out.push_back({.values = {{"KH_GYS_ID", QuotedStr(QLatin1String(GetParam().partner))},
                                      {side().documentColumn, QuotedStr(doc(n))},
                                      {"MONEY", sqlQty(amount)}}});
        return out;
    }
    // SUMMONEY of the first three documents.
    QString settled()
    {
        // The values come back in NOID order and space-separated, so "60 150.5 0" means doc(1)=60,
        // doc(2)=150.5 and doc(3)=0.
        return db->table(QString("SELECT SUMMONEY FROM %1 WHERE NOID IN ('%2','%3','%4') ORDER BY NOID")
                             .arg(QLatin1String(GetParam().documents), doc(1), doc(2), doc(3)));
    }
};

TEST_P(SettlementStatements, SummoneyFollowsEverySaveAndDelete)
{
    U_glo().G_QtyFormat = "0.00";
    const SettlementSide &s = side();
    const QString del = settlementDeleteTemplate(s);
    struct Step {
        const char *what;
        std::function<QString()> run;
        const char *settled;
    };
    // Each expectation is the total of the lines still saved. R1's edit replaces its old lines, so
    // doc(2) drops from 150.5 to 0. R2 then adds 30 to it. Type 2 with no lines takes R1 off every
    // document and leaves only R2's 30. Deleting R1 clears its 20 on doc(3).
    const Step steps[] = {
        {"add over two", [&] { return exec(settlementBatch(s, head(SaveMode::Add, "R1", 0, 210.5), lines({{1, 60}, {2, 150.5}}))); },
         "60 150.5 0"},
        {"edit: an amount changed, a line removed, the third added",
         [&] { return exec(settlementBatch(s, head(SaveMode::Edit, "R1", 0, 180), lines({{1, 100}, {3, 80}}))); },
         "100 0 80"},
        {"a copy under a new number", [&] { return exec(settlementBatch(s, head(SaveMode::CopyAdd, "R2", 1, 30), lines({{2, 30}}))); },
         "100 30 80"},
        {"changed to a monthly settlement", [&] { return exec(settlementBatch(s, head(SaveMode::Edit, "R1", 2, 500), {})); },
         "0 30 0"},
        {"back against documents", [&] { return exec(settlementBatch(s, head(SaveMode::Edit, "R1", 0, 20), lines({{3, 20}}))); },
         "0 30 20"},
        {"deleted", [&] { return exec(withQuotedKey(del, "R1")); }, "0 30 0"},
        {"a third receipt", [&] { return exec(settlementBatch(s, head(SaveMode::Add, "R3", 0, 45), lines({{1, 45}}))); },
         "45 30 0"},
        {"two deleted together", [&] { return exec(deleteBatch(del, {"R2", "R3"})); }, "0 0 0"},
    };
    // Each step builds on the state the step before left behind. ASSERT ends the run at the first
    // failed batch, because the later totals would mean nothing after it.
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_EQ(step.run(), "Y");
        EXPECT_EQ(settled(), step.settled);
    }
    EXPECT_EQ(db->count(QString("SELECT COUNT(*) FROM %1").arg(s.document.headTable)), 0);
    EXPECT_EQ(db->count(QString("SELECT COUNT(*) FROM %1").arg(s.document.lineTable)), 0);
    // Documents of the other partner are never touched.
    EXPECT_EQ(db->value(QString("SELECT SUMMONEY FROM %1 WHERE NOID='%2'").arg(QLatin1String(GetParam().documents), doc(4))),
              "0");
}

// Another session deletes R1 between this session's add and its edit. The edit must answer with
// the deleted-document text and must not bring back lines or settled amounts.
TEST_P(SettlementStatements, AnEditOfADeletedReceiptWritesNothing)
{
    const SettlementSide &s = side();
    ASSERT_EQ(exec(settlementBatch(s, head(SaveMode::Add, "R1", 0, 60), lines({{1, 60}}))), "Y");
    tovix::testing::OtherSession other;
    ASSERT_EQ(other.exec(withQuotedKey(settlementDeleteTemplate(s), "R1")), "Y");
    EXPECT_EQ(exec(settlementBatch(s, head(SaveMode::Edit, "R1", 0, 70), lines({{1, 30}, {2, 40}}))),
              deletedDocumentText());
    EXPECT_EQ(settled(), "0 0 0");
    EXPECT_EQ(db->count(QString("SELECT COUNT(*) FROM %1").arg(s.document.lineTable)), 0);
}

TEST_P(SettlementStatements, ThePickerOffersTheOpenDocumentsOfThePartner)
{
    const SideCase &c = GetParam();
    const QString partner = QLatin1String(c.partner);
    // Adds a return with approval flag T and account JY_ID. It also adds one return line, tied
    // through the link column to the ID of the given document's line, for the given amount.
    const auto returnOf = [&](const char *noid, int approved, const char *account, int docNo, double amount) {
        db->run(QString("INSERT INTO %1 (NOID, T, KH_GYS_ID, JY_ID, BDATE) VALUES ('%2',%3,'%4','%5','2024-01-20');"
                        "INSERT INTO %6 (NOID, %7, SMONEY) SELECT '%2', ID, %8 FROM %9 WHERE NOID='%10'")
                    .arg(QLatin1String(c.returns), QLatin1String(noid), QString::number(approved), partner,
                         QLatin1String(account), QLatin1String(c.returnLines), QLatin1String(c.returnLink),
                         QString::number(amount), QLatin1String(c.documentLines), doc(docNo)));
    };
    // 1: 60 settled and 40 set off by an approved return to the set-off account: nothing open.
    db->run(QString("UPDATE %1 SET SUMMONEY=60 WHERE NOID='%2'").arg(QLatin1String(c.documents), doc(1)));
    // doc(1) has a total of 100, of which 60 is settled and 40 is set off, so it has nothing open
    // and must be left out.
    returnOf("TH1", 1, "0", 1, 40);
    // 2: a return paid out to the bank is no set-off; 3: an unapproved one is ignored.
    returnOf("TH2", 1, "3", 2, 50);
    returnOf("TH3", 0, "0", 3, 70);
    // A cash document, an unapproved one, and numbers with a pattern character and a quote.
    db->run(QString("INSERT INTO %1 (NOID, C, T, KH_GYS_ID, BDATE, TOLMONEY, SUMMONEY) VALUES "
                    "('CASH1',1,1,'%2','2024-01-09',10,0), ('OPEN1',0,0,'%2','2024-01-09',10,0), "
                    "('P%''1',0,1,'%2','2024-01-09',10,0), ('P1''1',0,1,'%2','2024-01-09',10,0)")
                .arg(QLatin1String(c.documents), partner));

    // Only doc(2) at 150.5 and doc(3) at 300 stay open, with rmoney 0: the bank-paid return and
    // the unapproved return do not lower them. CASH1 (C=1) and OPEN1 (T=0) are left out. Each row
    // reads noid:tolmoney:summoney:rmoney.
    EXPECT_EQ(db->table("SELECT noid, tolmoney, summoney, rmoney FROM (" + pickerSql(side(), partner) +
                        ") x ORDER BY noid"),
              QString("P%'1:10:0:0 P1'1:10:0:0 %1:150.5:0:0 %2:300:0:0").arg(doc(2), doc(3)));
    struct Search {
        const char *text, *found;
    };
    // "%'" and "P_" show that % and _ match only themselves. As wildcards, "P_" would have matched
    // both P-numbers. A null found means doc(3) is expected.
    const Search searches[] = {{"%'", "P%'1"}, {"1'", "P1'1"}, {"P_", ""}, {"0003", nullptr}};
    for (const Search &t : searches) {
        SCOPED_TRACE(t.text);
        const QString found = db->table("SELECT noid FROM (" + pickerSearchSql(side(), partner, t.text) +
                                        ") x ORDER BY noid");
        EXPECT_EQ(found, t.found ? QString::fromUtf8(t.found) : doc(3));
    }
    // Another partner's documents are not offered.
    EXPECT_EQ(db->table("SELECT noid FROM (" + pickerSql(side(), "O'X") + ") x"), "");
}

TEST_P(SettlementStatements, TheFilterSelectsTheRowsItsTitleNames)
{
    const SettlementSide &s = side();
    // The other partner of the same kind: K2 beside K1 for receipts, G2 beside G1 for payments.
    const QString other = GetParam().partner == QLatin1String("K1") ? "K2" : "G2";
    // R3 belongs to the other partner. R5 falls after the February range. R'4 puts a quote into
    // the number filters.
    const QString rows[][3] = {{"R1", GetParam().partner, "2024-02-01"}, {"R2", GetParam().partner, "2024-02-29"},
                               {"R3", other, "2024-02-15"}, {"R'4", GetParam().partner, "2024-02-10"},
                               {"R5", GetParam().partner, "2024-03-01"}};
    for (const auto &r : rows)
        db->run(QString("INSERT INTO %1 (T, NOID, KH_GYS_ID, JY_KM, KM_ID, JY_ID, MONEY, BDATE, USER_ID) "
                        "VALUES (1, %2, %3, 0, '1001', '1', 1, %4, 'TEST')")
                    .arg(s.document.headTable, QuotedStr(r[0]), QuotedStr(r[1]), QuotedStr(r[2])));
    const QString partnerTitle =
        QString::fromUtf8(filterEntry(s.document, "KH_ID").description).arg(GetParam().partner);
    struct Case {
        QString partner, from, to;
        QString title, noids;
    };
    const QString dates = "●开单日期:2024-02-01至2024-02-29";
    // R5 never appears, because of the dates. The partner filter drops R3. A number range with
    // only its start, R2, keeps R2 and R3 and still prints the empty end in the title. The
    // expected order shows that R'4 sorts before R1.
    const Case cases[] = {
        {"", "", "", dates, "R'4 R1 R2 R3"},
        {GetParam().partner, "", "", dates + partnerTitle, "R'4 R1 R2"},
        {"", "R2", "", dates + " ●单    号:R2 至 ", "R2 R3"},
        {GetParam().partner, "R'4", "R'4", dates + partnerTitle + " ●单    号:R'4 至 R'4", "R'4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        const FilterOutcome f = filterCondition(
            documentFilter(s.document), {.from = QDate(2024, 2, 1), .to = QDate(2024, 2, 29),
                                         .texts = {{"KH_ID", c.partner}, {"Edit1", c.from}, {"Edit2", c.to}}});
        ASSERT_TRUE(f.ok());
        EXPECT_EQ(f.description, c.title);
        EXPECT_EQ(db->table("SELECT NOID FROM (" + s.document.body.headQuery + " WHERE " + f.condition +
                            ") x ORDER BY NOID"),
                  c.noids);
    }
    // A start date after the end date is refused with this text instead of giving a condition.
    EXPECT_EQ(filterCondition(documentFilter(s.document), {.from = QDate(2024, 3, 1), .to = QDate(2024, 2, 1)}).refusal,
              "开始日期不能大于结束日期!");
}

// Each instance is named by comparing the side pointer with receipts().
INSTANTIATE_TEST_SUITE_P(BothSides, SettlementStatements, ::testing::Values(kReceipts, kPayments),
                         [](const auto &info) { return info.param.side == &receipts() ? "Receipts" : "Payments"; });

TEST(SettlementChecks, LineAmountsMustBeAboveZero)
{
    struct Case {
        std::vector<double> amounts;
        int refused;
    };
    // refusedAmount gives the index of the first amount that is not above zero, or -1. So {10,
    // 0.001, 0} gives 2, since 0.001 passes. {5, -0.01} gives 1. An empty list gives -1.
    const Case cases[] = {{{0}, 0}, {{-1}, 0}, {{10, 0.001, 0}, 2}, {{5, -0.01}, 1}, {{99999999}, -1}, {{}, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.refused);
        EXPECT_EQ(refusedAmount(c.amounts), c.refused);
        // The refusal text is present exactly when some index is refused.
        EXPECT_EQ(amountRefusal(c.amounts), c.refused < 0 ? QString() : QStringLiteral("金额必须大于0"));
    }
}

} // namespace
