// The receivable and payable ledgers SYS_YS and SYS_YF through the engine:
// one table of ledger cases run over both sides on one fixture, written once
// with the side's tables and kind names put in.
#include "platform/sqlserver/engine.h"
#include "tests/support/result_rows.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tovix::sql;
using tovix::testing::Rows;
using tovix::testing::rowsOf;
using tovix::testing::show;

namespace {

struct LedgerSide {
    const char *name;
    const char *proc, *partners, *head, *lines, *returns, *returnLines, *sourceLine, *receipts;
    const char *delivered, *returned, *type0, *type1, *type2;
};

const LedgerSide kLedgerSides[] = {
    {"Receivable", "SYS_YS", "D1102", "D8102", "D8102A", "D8103", "D8103A", "D8102AID", "D631", "销售出货",
     "销售退货", "应收帐款", "预收帐款", "月结收款"},
    {"Payable", "SYS_YF", "D1103", "D8202", "D8202A", "D8203", "D8203A", "D8202AID", "D641", "采购收货", "采购退货",
     "应付帐款", "预付帐款", "月结付款"},
};

// P1: opening 100, before the period a document of 200 and a payment of 50;
// in the period (2024-01-05 to 2024-01-10) a document of 300 on the first day,
// a return setting off 30 of it (its line against a cash document does not
// count), a document of 10 and a payment of 40 on one day, a payment of 60 in
// the afternoon of the last day. Left out: a cash document, an unapproved
// document, a return to account '3', an unapproved return, a document after
// the period. P2 has nothing, P3 only an opening balance, P4 no partner row.
const char *const kLedgerFixture = R"(
insert into PARTNERS (KH_GYS_ID, KG_NAME, BEGIN_MONEY) values ('P1','甲',100)
insert into PARTNERS (KH_GYS_ID, KG_NAME, BEGIN_MONEY) values ('P2','乙',0)
insert into PARTNERS (KH_GYS_ID, KG_NAME, BEGIN_MONEY) values ('P3','丙',50)
insert into HEAD (NOID, C, T, KH_GYS_ID, BDATE, TOLMONEY) values ('H01',0,1,'P1','2024-01-02',200)
insert into HEAD (NOID, C, T, KH_GYS_ID, BDATE, TOLMONEY) values ('H02',0,1,'P1','2024-01-05',300)
insert into HEAD (NOID, C, T, KH_GYS_ID, BDATE, TOLMONEY) values ('H03',1,1,'P1','2024-01-06',99)
insert into HEAD (NOID, C, T, KH_GYS_ID, BDATE, TOLMONEY) values ('H04',0,0,'P1','2024-01-07',77)
insert into HEAD (NOID, C, T, KH_GYS_ID, BDATE, TOLMONEY) values ('H05',0,1,'P1','2024-01-08',10)
insert into HEAD (NOID, C, T, KH_GYS_ID, BDATE, TOLMONEY) values ('H06',0,1,'P1','2024-01-11',500)
insert into HEAD (NOID, C, T, KH_GYS_ID, BDATE, TOLMONEY) values ('H07',0,1,'P4','2024-01-06',1000)
SET IDENTITY_INSERT LINES ON
insert into LINES (ID, NOID, SL, MONEY) values (1,'H02',3,300)
insert into LINES (ID, NOID, SL, MONEY) values (2,'H03',1,99)
SET IDENTITY_INSERT LINES OFF
insert into RETURNS (NOID, T, KH_GYS_ID, JY_ID, BDATE) values ('R01',1,'P1','0','2024-01-06')
insert into RETURNS (NOID, T, KH_GYS_ID, JY_ID, BDATE) values ('R02',1,'P1','3','2024-01-06')
insert into RETURNS (NOID, T, KH_GYS_ID, JY_ID, BDATE) values ('R03',0,'P1','0','2024-01-06')
insert into RETURNLINES (NOID, SOURCELINE, SL, SMONEY) values ('R01',1,1,30)
insert into RETURNLINES (NOID, SOURCELINE, SL, SMONEY) values ('R01',2,1,7)
insert into RETURNLINES (NOID, SOURCELINE, SL, SMONEY) values ('R02',1,1,20)
insert into RETURNLINES (NOID, SOURCELINE, SL, SMONEY) values ('R03',1,1,25)
insert into RECEIPTS (NOID, KH_GYS_ID, JY_KM, MONEY, BDATE) values ('S01','P1',0,50,'2024-01-03')
insert into RECEIPTS (NOID, KH_GYS_ID, JY_KM, MONEY, BDATE) values ('S02','P1',1,40,'2024-01-08')
insert into RECEIPTS (NOID, KH_GYS_ID, JY_KM, MONEY, BDATE) values ('S03','P1',2,60,'2024-01-10 15:30:00')
)";

QString forSide(QString text, const LedgerSide &s)
{
    const std::pair<const char *, const char *> names[] = {
        {"RETURNLINES", s.returnLines}, {"PARTNERS", s.partners}, {"RETURNS", s.returns}, {"RECEIPTS", s.receipts},
        {"SOURCELINE", s.sourceLine},   {"LINES", s.lines},       {"HEAD", s.head},       {"PROC", s.proc},
        {"KIND1", s.delivered},         {"KIND2", s.returned},    {"TYPE0", s.type0},     {"TYPE1", s.type1},
        {"TYPE2", s.type2}};
    for (const auto &[from, to] : names)
        text.replace(QLatin1String(from), QString::fromUtf8(to));
    return text;
}

// Amounts as plain numbers, so "250.0000" reads 250.
Rows plain(Rows rows)
{
    for (auto &r : rows)
        for (QString &c : r) {
            bool ok = false;
            const double v = c.toDouble(&ok);
            if (ok && !c.contains(QLatin1Char('-')))
                c = QString::number(v, 'g', 15);
        }
    return rows;
}

struct LedgerCase {
    const char *name;
    const char *call;        // PROC and the side's names put in
    std::vector<const char *> expected; // rows as "a|b|…", names put in
};

const LedgerCase kLedgerCases[] = {
    {"DetailOfEveryPartner",
     "exec PROC @PARAM=1,@BDATE='2024-01-05',@EDATE='2024-01-10'",
     {"P1|甲|2024-01-05 00:00:00|NULL|期初|0|0|0|250",
      "P1|甲|2024-01-05 00:00:00|H02|KIND1|300|0|0|550",
      "P1|甲|2024-01-06 00:00:00|R01|KIND2|0|30|0|520",
      "P1|甲|2024-01-08 00:00:00|H05|KIND1|10|0|0|530",
      "P1|甲|2024-01-08 00:00:00|S02|TYPE1|0|0|40|490",
      "P1|甲|2024-01-10 15:30:00|S03|TYPE2|0|0|60|430",
      "P3|丙|2024-01-05 00:00:00|NULL|期初|0|0|0|50"}},
    {"SummaryOfEveryPartner",
     "exec PROC @PARAM=0,@BDATE='2024-01-05',@EDATE='2024-01-10'",
     {"P1|甲|250|310|130|430", "P3|丙|50|0|0|50"}},
    {"DatesWithSlashesAndParametersInAnyCase",
     "exec PROC @edate='2024/1/10',@param=0,@bdate='2024/1/5',@kh_gys_id='P1'",
     {"P1|甲|250|310|130|430"}},
    {"ToDateCountsWholeDayOnly",
     "exec PROC @PARAM=0,@BDATE='2024-01-05',@EDATE='2024-01-09',@KH_GYS_ID='P1'",
     {"P1|甲|250|310|70|490"}},
    {"OpeningTakesWhatCameBefore",
     "exec PROC @PARAM=1,@BDATE='2024-01-06',@EDATE='2024-01-06',@KH_GYS_ID='P1'",
     {"P1|甲|2024-01-06 00:00:00|NULL|期初|0|0|0|550",
      "P1|甲|2024-01-06 00:00:00|R01|KIND2|0|30|0|520"}},
    {"NamedPartnerWithNothingAppears",
     "exec PROC @PARAM=1,@BDATE='2024-01-05',@EDATE='2024-01-10',@KH_GYS_ID='P2'",
     {"P2|乙|2024-01-05 00:00:00|NULL|期初|0|0|0|0"}},
    {"NamedPartnerSummaryWithNothingAppears",
     "exec PROC @PARAM=0,@BDATE='2024-01-05',@EDATE='2024-01-10',@KH_GYS_ID='P2'",
     {"P2|乙|0|0|0|0"}},
    {"BlankPartnerMeansEveryPartner",
     "exec PROC @PARAM=0,@BDATE='2024-01-05',@EDATE='2024-01-10',@KH_GYS_ID=' '",
     {"P1|甲|250|310|130|430", "P3|丙|50|0|0|50"}},
    {"PartnerWithoutItsRowIsLeftOut",
     "exec PROC @PARAM=1,@BDATE='2024-01-01',@EDATE='2024-01-31',@KH_GYS_ID='P4'",
     {}},
};

class LedgerProcs : public ::testing::TestWithParam<LedgerSide> {
protected:
    void SetUp() override
    {
        OpenOptions o;
        o.create = true;
        db_ = Database::open(dir_.filePath(QStringLiteral("t.db")), o);
        db_->loadSchema(findSchemaFiles(QStringLiteral(TOVIX_SOURCE_DIR), false));
        session_ = db_->newSession();
        const QString r = session_->run(forSide(QString::fromUtf8(kLedgerFixture), GetParam())).resultText();
        ASSERT_EQ(r, QStringLiteral("Y")) << r.toStdString();
    }
    Rows call(const QString &sql)
    {
        CallResult r = session_->run(sql);
        EXPECT_TRUE(r.ok) << sql.toStdString() << "\n" << r.error.toStdString();
        return r.rows ? plain(rowsOf(*r.rows)) : Rows{};
    }

    QTemporaryDir dir_;
    std::unique_ptr<Database> db_;
    std::unique_ptr<Session> session_;
};

TEST_P(LedgerProcs, CasesOverBothSides)
{
    for (const LedgerCase &c : kLedgerCases) {
        SCOPED_TRACE(c.name);
        Rows expected;
        for (const char *row : c.expected)
            expected.push_back([&] {
                std::vector<QString> cells;
                for (const QString &cell : forSide(QString::fromUtf8(row), GetParam()).split(QLatin1Char('|')))
                    cells.push_back(cell);
                return cells;
            }());
        EXPECT_EQ(show(call(forSide(QString::fromUtf8(c.call), GetParam()))), show(expected));
    }
}

// For every partner the summary's figures are the detail's: D its last
// balance, B the sum of A, C the sums of B and C.
TEST_P(LedgerProcs, SummaryAgreesWithDetail)
{
    const QString period = QStringLiteral(",@BDATE='2024-01-04',@EDATE='2024-01-31'");
    const QString proc = QString::fromUtf8(GetParam().proc);
    const Rows detail = call(QStringLiteral("exec ") + proc + QStringLiteral(" @PARAM=1") + period);
    const Rows summary = call(QStringLiteral("exec ") + proc + QStringLiteral(" @PARAM=0") + period);
    ASSERT_FALSE(summary.empty());
    for (const auto &s : summary) {
        SCOPED_TRACE(s[0].toStdString());
        double a = 0, bc = 0;
        QString last;
        for (const auto &d : detail)
            if (d[0] == s[0]) {
                a += d[5].toDouble();
                bc += d[6].toDouble() + d[7].toDouble();
                last = d[8];
            }
        EXPECT_DOUBLE_EQ(s[2].toDouble() + s[3].toDouble() - s[4].toDouble(), s[5].toDouble());
        EXPECT_DOUBLE_EQ(s[5].toDouble(), last.toDouble());
        EXPECT_DOUBLE_EQ(s[3].toDouble(), a);
        EXPECT_DOUBLE_EQ(s[4].toDouble(), bc);
    }
}

INSTANTIATE_TEST_SUITE_P(Sides, LedgerProcs, ::testing::ValuesIn(kLedgerSides),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
