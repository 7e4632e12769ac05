// The translation caches: texts of one shape share a program, and a
// translation of an older catalogue is never reused.
#include "platform/sqlserver/tests/engine_fixture.h"
#include "platform/sqlserver/engine_testing.h"

using namespace tovix::sql;
using tovix::Column;
using namespace tovix::sql::enginetest;

namespace {

// Texts differing only in their literals share one translation: answers that
// depend on a literal's value stay right for every value.
TEST(Engine, SharedShapesKeepValueDependentAnswers)
{
    // Each step runs on this one fixture, so the steps that share a shape reuse the translation
    // made by the earlier steps.
    Fixture f;
    // A step's text, the rows it must return, and an error substring; error stays null for steps
    // that must succeed.
    struct Step {
        const char *sql;
        Rows rows;
        const char *error = nullptr;
    };
    // literals in conditions are bound as parameters; each shape runs four times or more
    const Rows both = Rows{{"2"}};
    // Within each group only the literals change, yet the answer depends on their values.
    // SUBSTRING from 0 or -1 returns fewer characters ('ab', 'a'). LEFT with -1 fails. CONVERT of
    // 'xy' fails. 1000000001 / 2 divides as integers to 500000000, while 2999999999 no longer fits
    // an int, so it divides exactly to 1499999999.5.
    const Step steps[] = {
        {"select count(*) from d1007 where substring('abcdef', 2, 3) = 'bcd'", both},
        {"select count(*) from d1007 where substring('abcdef', 3, 2) = 'cd'", both},
        {"select count(*) from d1007 where substring('abcdef', 4, 1) = 'd'", both},
        {"select count(*) from d1007 where substring('abcdef', 0, 3) = 'ab'", both},
        {"select count(*) from d1007 where substring('abcdef', -1, 3) = 'a'", both},
        {"select count(*) from d1007 where left('abcdef', 2) = 'ab'", both},
        {"select count(*) from d1007 where left('abcdef', 3) = 'abc'", both},
        {"select count(*) from d1007 where left('abcdef', 4) = 'abcd'", both},
        {"select count(*) from d1007 where left('abcdef', -1) = ''", {}, "传递给 LEFT 函数的长度参数无效。"},
        {"select count(*) from d1007 where convert(int, '12') = 12", both},
        {"select count(*) from d1007 where convert(int, '13') = 13", both},
        {"select count(*) from d1007 where convert(int, '14') = 14", both},
        {"select count(*) from d1007 where convert(int, 'xy') = 15", {}, "在将 varchar 值 'xy' 转换成数据类型 int 时失败。"},
        {"select count(*) from d1007 where 1000000001 / 2 = 500000000", both},
        {"select count(*) from d1007 where 1100000001 / 2 = 550000000", both},
        {"select count(*) from d1007 where 1200000001 / 2 = 600000000", both},
        {"select count(*) from d1007 where 2999999999 / 2 = 1499999999.5", both},
    };
    // Every step expects the same single row of "2", the fixture's count of d1007 rows, whenever
    // its condition holds.
    for (const Step &s : steps) {
        CallResult r = f.run(s.sql);
        // Steps that must fail check only that the expected text appears inside the error, then
        // skip the row checks.
        if (s.error) {
            EXPECT_FALSE(r.ok) << s.sql;
            EXPECT_NE(r.error.indexOf(QString::fromUtf8(s.error)), -1) << s.sql << " -> " << r.error.toStdString();
            continue;
        }
        // ASSERT stops at the first failing step, so a broken shared translation is reported
        // against the text that revealed it.
        ASSERT_TRUE(r.ok) << s.sql << " -> " << r.error.toStdString();
        ASSERT_TRUE(r.rows.has_value()) << s.sql;
        EXPECT_EQ(rowsOf(*r.rows), s.rows) << s.sql << ": got " << show(rowsOf(*r.rows));
    }
}

// One session translates a statement while another changes the table under it:
// the translation made against the old catalogue must not be kept.
TEST(Engine, TranslationOfAnOlderCatalogueIsNotCached)
{
    Fixture f;
    // GEN_T starts with a varchar column holding the text '5'.
    ASSERT_EQ(f.run("CREATE TABLE GEN_T (v varchar(10)) INSERT INTO GEN_T VALUES ('5')").resultText(), "Y");
    auto other = f.db->newSession();
    // The hook is set process-wide, so the other session's own run would fire it again. The flag
    // makes that inner call return at once, so the schema change happens exactly once.
    bool changed = false;
    detail::setAfterTranslateHook([&] {
        if (changed)
            return;
        changed = true;
        // Between the translation and its use, the table is made again with an int column holding
        // 5.
        CallResult r = other->run("DROP TABLE GEN_T CREATE TABLE GEN_T (v int) INSERT INTO GEN_T VALUES (5)");
        EXPECT_EQ(r.resultText(), "Y");
    });
    const char *sql = "select v + '1' as r from GEN_T";
    // The result is ignored. Only the translation made against the varchar column matters here.
    f.run(sql); // translated against the text column; the table changes meanwhile
    // An empty hook is installed so later runs and tests are not affected.
    detail::setAfterTranslateHook({});
    ASSERT_TRUE(changed);
    // With the int column, 5 + '1' converts '1' to int and gives 6. A translation kept from the
    // varchar column would concatenate to '51' instead.
    EXPECT_EQ(f.rows(sql), Rows{{"6"}}) << "int + '1' adds";
    EXPECT_EQ(rowsOf(*other->run(sql).rows), Rows{{"6"}});
}

// ---------------------------------------------------------------------------
// Texts of one shape share a program with their literals as parameters. Each
// case runs its text with three sets of values on one database (the first
// run translates the text alone with its literals as parameters, the second
// translates the shape, the third finds it) and each run on a database
// opened afresh for it (translated as written): every answer must be the same.

struct ShapeCase {
    const char *name;
    const char *text;                           // %1, %2 … take the values
    // One inner vector per run. Its entries fill %1, %2, … in order, and some entries are SQL
    // fragments (quoted, NULL, bare numbers) rather than bare values.
    std::vector<std::vector<const char *>> values;
    const char *check = nullptr;                // query after every run
};

// Lets gtest print a failing parameter by its case name.
std::ostream &operator<<(std::ostream &os, const ShapeCase &c) { return os << c.name; }

// Flattens a result into one string: the success flag or error, the rows affected, each column's
// name, type number, size and scale, and each cell's Qt type name and text. Comparing two of these
// strings therefore compares types and precision, not only the visible text.
std::string describe(const CallResult &r)
{
    std::string s = r.ok ? "Y" : "error: " + r.error.toStdString();
    s += " changed " + std::to_string(r.rowsAffected);
    if (r.rows) {
        for (const Column &c : r.rows->columns)
            s += " [" + c.name.toStdString() + " " + std::to_string(int(c.type)) + " " + std::to_string(c.size) + " "
                 + std::to_string(c.scale) + "]";
        for (const auto &row : r.rows->rows) {
            s += "\n";
            for (const QVariant &v : row)
                s += std::string(v.typeName() ? v.typeName() : "null") + ":" + cellText(v).toStdString() + " ";
        }
    }
    return s;
}

// Each case uses three or more value sets, so the shared database does the "translate alone",
// "translate the shape" and "find it" runs that the section comment describes.
const ShapeCase kShapes[] = {
    {"PointLookUp",
     "SELECT D1801DW.ADW, D1801.WL_NAME, D1801DW.SJ FROM D1801DW INNER JOIN D1801 ON D1801DW.WL_ID = D1801.WL_ID "
     "WHERE (D1801DW.TM='%1')",
     {{"690001"}, {"690003"}, {"690002"}}},
    {"BillBatch",
     "INSERT INTO D712 (NOID, CK_ID, ZD_ID, VIPID, VIPF, BDATE, S1, S6, NOTE, T) VALUES ('%1','01',%2,%3,5,'%4',"
     "%5,%6,%7,'%8');INSERT INTO D712A (NOID, XH, WL_ID, ADW, CK_ID, SL, DJ, MONEY, ZK, NOTE, I) VALUES "
     "('%1','1','A1',%9,'01','%10','%11','5.10','1',' ','0');update d702 set vipf=vipf+(%5) where vipid='V001';",
     {{"99900000001", "'105'", "'V001'", "2024-3-31 10:11:12", "25.5", "-3.25", "NULL", "1", "1", "1", "5.10"},
      {"99900000002", "'106'", "'V001'", "2024-4-1 10:11:12", "12.5", "-2.75", "NULL", "2", "3", " 2 ", "0.5"},
      {"99900000003", "'107'", "'V001'", "20240402", "10.0", "-0.00", "NULL", "x", "2", "1.5", "x"},
      {"99900000004", "105", "NULL", "2024/4/2 8:00", "-2.5", "7.75", "12", " 2 ", "9", "abc", "1"},
      {"99900000005", "'8'", "NULL", "not a date", "1.5", "1.50", "3", "0", "1", "2", "3"}},
     "select noid, ck_id, zd_id, vipid, vipf, bdate, s1, s6, note, t from d712 where noid like '999%' union all "
     "select noid, wl_id, ck_id, xh, adw, sl, dj, money, zk, i from d712a where noid like '999%' union all "
     "select vipid, vipname, null, null, vipf, null, null, null, null, null from d702"},
    {"OrderByNumber", "select wl_id, wl_name, kc from d1801 order by %1 desc", {{"1"}, {"3"}, {"2"}}},
    {"GroupByAndTop", "select top %1 class_id, count(*) as n from d1801 where wl_ys = %2 group by class_id "
                      "order by 2, 1",
     {{"1", "1"}, {"2", "1"}, {"3", "0"}}},
    {"ResultColumnsFromLiterals", "select '%1' as a, %2 as b, %3, wl_id from d1801 where wl_id = '%4'",
     {{"x", "1", "2.5", "A1"}, {"longer text", "-7", "0.125", "A2"}, {"", "3000000000", "1e3", "00"}}},
    {"DatesCompared", "select count(*) from d712 where bdate >= '%1' and bdate < '%2' and bdate between '%1' and '%3'",
     {{"2024-3-1", "2024-04-01", "2024-12-31"}, {"20240331", "2024/4/1", "2024-04-01"}, {"x", "y", "z"},
      {"2024-03-31 23:59:59", "2024-4-2", "2025-1-1"}}},
    {"ArithmeticAndSigns",
     "update d1801 set kc = kc + %1, dj = %2, money = money - %3 where wl_id = '%4'; select wl_id, kc, dj, money "
     "from d1801 where wl_id = '%4' and kc * %5 > %6",
     {{"-1.5", "2.1255", "3", "A1", "2", "-1"}, {"2.5", "7.3759", "-4", "A2", "0", "0"},
      {"-0.5", "1.0000", "0", "A1", "-1", "-100"}}},
    {"NegativeNumbers",
     "update d1801 set kc = %1, dj = %2 where wl_id = 'A1'; select kc, dj from d1801 where wl_ys > %3 - 1",
     {{"-1.5", "-2", "-5"}, {"-2.5", "-7", "-1"}, {"-0.5", "-0", "-9"}}},
    {"PrecisionOfLiterals",
     "update d1801 set dj = money / %1, kc = %2 * 3 where wl_id = 'A1'; select dj, kc from d1801 where wl_id = 'A1' "
     "and money / %1 > %3",
     {{"0.07", "01.5", "2147483647"}, {"1.07", "10.5", "2147483648"}, {"0.70", "00.5", "0000000001"},
      {"9.99", "99.9", "3000000000"}}},
    {"NumberIntoText", "update d1007 set ck_name = %1, pym = %2 where ck_id = '01'; select ck_name, pym from d1007",
     {{"12", "1.50"}, {"-7", "-0.25"}, {"0", "3.00"}}},
    {"TextFitsTheColumn",
     "update d1007 set pym = '%1', oid = %2 where ck_id = '01'; select pym, oid from d1007 where ck_id = '01'",
     {{"ab", "12"}, {"abcdefghijklmnopqrstu", "34"}, {"abc                      ", "56"}, {"x", "12345678901"},
      {"y", "-1234567890"}}},
    {"TextIntoInt", "update d1801 set wl_ys = '%1' where wl_id = 'A1'; select wl_ys from d1801 where wl_id = 'A1'",
     {{" 12 "}, {"7"}, {"abc"}, {"-3"}, {"1.5"}}},
    {"InListAndLike",
     "select wl_id from d1801 where wl_id in ('%1', '%2') or wl_name like '%3%' or wl_gg like '%4' order by wl_id",
     {{"A1", "00", "薯", "330ml"}, {"A2", "x", "可", "%"}, {"", "", "", ""}}},
    {"IfExists",
     "if exists (select 1 from d1007 where ck_id = '%1') select ck_name from d1007 where ck_id = '%1' else "
     "select count(*) as n from d1801 where wl_ys < %2",
     {{"01", "2147483647"}, {"09", "3000000000"}, {"02", "1000000000"}}},
    {"ConvertAndDivide",
     "select count(*) from d712 where convert(char(10), bdate, %1) = '%2' or convert(bit, %3) = 1 or s1 / %4 > %5",
     {{"120", "2024-03-01", "0", "2", "2"}, {"112", "20240331", "5", "3", "9"}, {"23", "2024-04-01", "0", "0", "1"}}},
    {"QuotesAndUnicode", "select count(*) from d1007 where ck_name = N'%1' or oid = '%2'",
     {{"总店", "it''s"}, {"", "Z"}, {"分店", "''"}}},
    {"DocumentLines",
     "INSERT INTO D8102 (NOID, BDATE, T) VALUES ('%1', '%2', 1);"
     "INSERT INTO D8102A (NOID, WL_ID, ADW, SL, SJ, SMONEY, DJ) VALUES ('%1', '%3', %4, '%5', %6, %7, '%8');"
     "INSERT INTO D8102A (NOID, WL_ID, ADW, SL, SJ, SMONEY, DJ) VALUES ('%1', %9, NULL, %5, '%6', -%7, %8);"
     "INSERT INTO D8102A (NOID, WL_ID, ADW, SL, SJ, SMONEY, DJ) VALUES ('%1', N'%3', -%4, -1.0005, 0, 1e2, 0.00005);"
     "SELECT @@ROWCOUNT AS n, SCOPE_IDENTITY() AS id",
     {{"L1", "2024-3-1", "A1", "1", "1.5", "2.25", "3", "4.12345", "12"},
      {"L2", "20240301 10:11", "薯片", "-2", " 2 ", "0.00005", "1.005", "-4", "0.5"},
      {"L3", "2024/3/1", "", "0", "x", "99999999999999.9999", "12", "1", "''"},
      {"L4", "not a date", "A2", "3", "1", "1", "1", "1", "1"},
      {"L5", "2024-3-2", "it''s", "2147483647", "123456789012345.1", "1", "2", "3", "-0"}},
     "select noid, wl_id, adw, sl, sj, smoney, dj from d8102a where noid like 'L%' order by id"},
    {"Procedure", "exec SYS_SHAPE @n = %1, @s = '%2', @d = '%3'",
     {{"1", "a", "2024-3-1"}, {"-2", "longer", "20240301"}, {"3", "", "x"}}},
};

// Parameterised over kShapes; every case runs the same comparison.
class ShapeCases : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeCases, AnswerAsTranslatedAlone)
{
    const ShapeCase &c = GetParam();
    // SYS_SHAPE is loaded into both databases for the Procedure case and is harmless for the
    // others.
    const char *proc = "CREATE PROCEDURE SYS_SHAPE @n int, @s varchar(10), @d datetime AS\n"
                       "select @n + 1 as n, @s as s, @d as d";
    // "shared" keeps one open database for every value set. "alone" only provides a file that is
    // reopened for each run. Both receive the same writes in the same order, so their contents
    // stay equal.
    Fixture shared, alone;
    shared.db->loadSchemaText(proc);
    alone.db->loadSchemaText(proc);
    // Releases alone's session and database so that each iteration opens the file afresh.
    alone.session.reset();
    alone.db.reset();
    for (size_t k = 0; k < c.values.size(); ++k) {
        QString text = QString::fromUtf8(c.text);
        // Each arg call fills the lowest-numbered marker left, so %10 and %11 are filled after %9,
        // and a repeated marker such as %1 gets the same value everywhere.
        for (const char *v : c.values[k])
            text = text.arg(QString::fromUtf8(v));
        const CallResult viaShape = shared.session->run(text);
        auto db = Database::open(alone.path);
        auto session = db->newSession();
        // With first-seen lifting off, the fresh database translates the text with its literals in
        // place. The check query also runs under that setting before lifting is turned back on for
        // the shared database.
        detail::setLiftFirstSeen(false);
        const CallResult asWritten = session->run(text);
        const std::string checkAsWritten = c.check ? describe(session->run(c.check)) : std::string();
        detail::setLiftFirstSeen(true);
        // The whole described result must match: rows affected, column types and sizes, and each
        // cell's type.
        EXPECT_EQ(describe(viaShape), describe(asWritten)) << "values " << k << ": " << text.toStdString();
        if (c.check) {
            // The check query shows whether the writes themselves stored the same values in both
            // databases.
            EXPECT_EQ(describe(shared.session->run(c.check)), checkAsWritten) << "after values " << k;
        }
    }
}

// A document's lines are statements of one shape in one text. Met for the
// first time, short or too long for the shape cache, the text binds its
// literals, so SQLite prepares the line insert with the trigger programs it
// carries once or twice, not once per line, and every line keeps its values.
TEST(Engine, LinesOfABatchArePreparedOnce)
{
    Fixture f;
    // The trigger copies every line into D8103A, so each prepared line insert carries a trigger
    // program.
    ASSERT_TRUE(f.run("CREATE TRIGGER TR_D8102A_COPY AFTER INSERT ON D8102A BEGIN INSERT INTO D8103A (NOID, "
                      "D8102AID, WL_ID, SMONEY) VALUES (NEW.NOID, NEW.ID, NEW.WL_ID, NEW.SMONEY); END")
                    .ok);
    // 12 lines make a short text; 300 lines go past 16384 bytes.
    for (const int lines : {12, 300}) {
        const std::string number = "N" + std::to_string(lines);
        std::string batch = "INSERT INTO D8102 (NOID, BDATE, T) VALUES ('" + number + "', '2024-3-1', 1);";
        for (int i = 1; i <= lines; ++i)
            batch += "INSERT INTO D8102A (NOID, WL_ID, ADW, SL, SJ, SMONEY) VALUES ('" + number + "', 'W" +
                     std::to_string(i) + "', " + std::to_string(i) + ", '" + std::to_string(i) + ".5', " +
                     std::to_string(i) + ".125, " + std::to_string(3 * i) + ");";
        // Guards the premise: only the 300-line batch is longer than the shape cache's limit.
        ASSERT_EQ(lines > 100, batch.size() > 16384) << "the long text is one the shape cache refuses";
        int prepared = 0;
        detail::setPrepareHook([&](const std::string &sql) {
            // rfind with position 0 is a prefix test. Only prepares of the line insert itself are
            // counted.
            if (sql.rfind("INSERT INTO \"D8102A\"", 0) == 0)
                ++prepared;
        });
        const CallResult r = f.session->run(QString::fromStdString(batch));
        detail::setPrepareHook({});
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        // One or two prepares are allowed. A per-line prepare would count 12 or 300.
        EXPECT_LE(prepared, 2) << lines << " lines";
        const std::string sums = "SELECT COUNT(*), SUM(SL), SUM(SJ), SUM(SMONEY), MIN(WL_ID), MAX(ADW) FROM D8102A "
                                 "WHERE NOID = '" + number + "'";
        // the sums as the result shows them (no trailing zeros)
        const auto fixed = [](long long units, int scale) {
            double unit = 1;
            for (int k = 0; k < scale; ++k)
                unit *= 10;
            return QString::number(double(units) / unit, 'g', 15);
        };
        // Line i has SL i.5, SJ i.125 and SMONEY 3i. So the SL sum is triangle + 0.5n, kept in
        // thousandths. For n = 12, triangle = 78, which gives SL 84, SJ 79.5 and SMONEY 234. The
        // MIN of the text codes is W1 and the MAX of ADW is n.
        const long long n = lines, triangle = n * (n + 1) / 2;
        const Rows expected{{QString::number(n), fixed(1000 * triangle + 500 * n, 3),
                             fixed(10000 * triangle + 1250 * n, 4), fixed(300 * triangle, 2), QStringLiteral("W1"),
                             QString::number(n)}};
        EXPECT_EQ(f.rows(sums.c_str()), expected) << lines << " lines";
        // Equal counts and sums in D8103A show that the trigger ran once per line, with each
        // line's own SMONEY.
        const std::string copies = "SELECT COUNT(*), SUM(SMONEY) FROM D8103A WHERE NOID = '" + number + "'";
        EXPECT_EQ(f.rows(copies.c_str()), (Rows{{QString::number(n), fixed(300 * triangle, 2)}}))
            << "the trigger ran for every line";
    }
}

// A line insert kept prepared by a session meets another session's schema
// change between two batches: the table made again with other column types
// converts the values as the new columns say, and a trigger added meanwhile
// runs for the kept statement.
TEST(Engine, KeptLineInsertFollowsSchemaChanges)
{
    Fixture f;
    // CODE is int and Q has scale 2, so the literals '007' and 1.255 are stored as 7 and 1.26.
    ASSERT_TRUE(f.run("CREATE TABLE LINES_T (NOID varchar(10) NOT NULL, CODE int NULL, Q decimal(18,2) NULL)").ok);
    // Four identical line inserts in one batch, so the text has the line shape the session keeps
    // prepared.
    const auto batch = [](const char *number) {
        std::string b;
        for (int i = 0; i < 4; ++i)
            b += std::string("INSERT INTO LINES_T (NOID, CODE, Q) VALUES ('") + number + "', '007', 1.255);";
        return QString::fromStdString(b);
    };
    ASSERT_TRUE(f.session->run(batch("A")).ok);
    ASSERT_TRUE(f.session->run(batch("B")).ok); // the line insert is kept prepared now
    // Batches A and B give 8 rows, all converted the same way.
    EXPECT_EQ(f.rows("SELECT CODE, Q, COUNT(*) FROM LINES_T GROUP BY CODE, Q"), (Rows{{"7", "1.26", "8"}}));

    auto other = f.db->newSession();
    // The other session replaces the table. CODE becomes varchar, which keeps '007', and Q's scale
    // of 1 rounds 1.255 to 1.3.
    ASSERT_TRUE(other->run(QStringLiteral("DROP TABLE LINES_T")).ok);
    ASSERT_TRUE(other->run(QStringLiteral("CREATE TABLE LINES_T (NOID varchar(10) NOT NULL, CODE varchar(5) NULL, "
                                          "Q decimal(18,1) NULL)"))
                    .ok);
    ASSERT_TRUE(other->run(QStringLiteral("CREATE TABLE LINES_LOG (NOID varchar(10) NULL)")).ok);
    // The trigger is added after the line insert was prepared, so it fires only if that statement
    // follows the schema change.
    ASSERT_TRUE(other->run(QStringLiteral("CREATE TRIGGER TR_LINES_T AFTER INSERT ON LINES_T BEGIN "
                                          "INSERT INTO LINES_LOG (NOID) VALUES (NEW.NOID); END"))
                    .ok);
    const CallResult r = f.session->run(batch("C"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Only C rows remain because the old table and its A and B rows were dropped.
    EXPECT_EQ(f.rows("SELECT NOID, CODE, Q, COUNT(*) FROM LINES_T GROUP BY NOID, CODE, Q"),
              (Rows{{"C", "007", "1.3", "4"}}));
    // Four log rows show that the trigger ran for every kept insert.
    EXPECT_EQ(f.rows("SELECT NOID, COUNT(*) FROM LINES_LOG GROUP BY NOID"), (Rows{{"C", "4"}}));
}

// Test names come from each case's name, so every name must be a valid gtest identifier.
INSTANTIATE_TEST_SUITE_P(Shapes, ShapeCases, ::testing::ValuesIn(kShapes),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
