// The engine's table of cases: runs each case on a fresh fixture.
#include "platform/sqlserver/tests/engine_fixture.h"

namespace tovix::sql::enginetest {

// Setup batches run first, and any failure stops the case. A case with an error must fail, contain
// that fragment, and not give "Y". Any other case must succeed and, when rows are given, match
// them. The check query runs on the same fixture in both cases, so it sees the state after success
// or after rollback.
TEST_P(EngineCases, Runs)
{
    const Case &c = GetParam();
    Fixture f;
    for (const char *s : c.setup) {
        CallResult r = f.run(s);
        ASSERT_TRUE(r.ok) << s << " -> " << r.error.toStdString();
    }
    CallResult r = f.run(c.sql);
    if (c.error) {
        ASSERT_FALSE(r.ok) << "expected failure: " << c.sql;
        EXPECT_NE(r.error.indexOf(QString::fromUtf8(c.error)), -1) << r.error.toStdString();
        EXPECT_NE(r.resultText(), QStringLiteral("Y"));
    } else {
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        if (c.rows) {
            ASSERT_TRUE(r.rows.has_value());
            Rows got = rowsOf(*r.rows);
            EXPECT_EQ(got, *c.rows) << "got " << show(got) << " expected " << show(*c.rows);
        }
    }
    if (c.check) {
        Rows got = f.rows(c.check);
        EXPECT_EQ(got, c.checkRows) << "got " << show(got) << " expected " << show(c.checkRows);
    }
}

std::string caseName(const ::testing::TestParamInfo<Case> &info) { return info.param.name; }

} // namespace tovix::sql::enginetest
