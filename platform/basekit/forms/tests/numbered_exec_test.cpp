// A numbered save (the number drawn with its batch) in one call through the
// data server and, for data objects without that call, as a number call and
// a batch: both give the same number and rows, and a failing batch writes
// nothing.
#include "platform/basekit/forms/data_access.h"
#include "platform/basekit/sql_literal.h"
#include "tests/support/form_testing/form_test.h"

using namespace tovix::basekit;

namespace {

// The data calls without the one-call numbered save: the default of the
// interface draws the number and runs the batch separately.
class TwoCalls : public DataAccess {
public:
    bool openSql(const QString &m, const QString &sql, tovix::ResultSet &out) override
    {
        return calls.openSql(m, sql, out);
    }
    tovix::sql::ExecOutcome execOutcome(const QString &m, const QString &key, const QString &op,
                                        const QString &sql) override
    {
        return calls.execOutcome(m, key, op, sql);
    }
    QString getNoid(const QString &m, const QString &group, int digits) override
    {
        return calls.getNoid(m, group, digits);
    }
    QString lastError() const override { return calls.lastError(); }
    BasekitDataAccess calls;
};

class NumberedSave : public tovix::testing::DbFormTest {};

TEST_F(NumberedSave, OneCallAndTwoCallsNumberAndWriteAlike)
{
    db->run("INSERT INTO D1801 (WL_ID, WL_NAME) VALUES ('77000002', '已有')");
    BasekitDataAccess oneCall;
    TwoCalls twoCalls;
    const QString item = "INSERT INTO D1801 (WL_ID, WL_NAME) VALUES (@NOID, '新')";
    const struct Case {
        const char *what;
        DataAccess *access;
        QString sql;
        const char *number; // null: refused
    } cases[] = {
        {"one call", &oneCall, item, "77000003"},
        {"two calls", &twoCalls, item, "77000004"},
        {"one call, failing batch", &oneCall, item + "; INSERT INTO D1801 (WL_ID) VALUES (@NOID)", nullptr},
        {"one call after the failure", &oneCall, item, "77000005"},
        {"two calls, failing batch", &twoCalls, item + "; INSERT INTO D1801 (WL_ID) VALUES (@NOID)", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QString number = "unset";
        const QString answer = c.access->execNumbered("101", "77", 6, "Add", c.sql, &number);
        if (!c.number) {
            EXPECT_NE(answer, "Y");
            EXPECT_FALSE(answer.isEmpty());
            EXPECT_EQ(number, "unset");
            continue;
        }
        EXPECT_EQ(answer, "Y");
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(db->value("SELECT WL_NAME FROM D1801 WHERE WL_ID=" + QuotedStr(number)), "新");
        EXPECT_EQ(db->count("SELECT COUNT(*) FROM sys_LOG_IUD WHERE eid='Add' AND modid=101 AND noid=" + QuotedStr(number)), 1);
    }
    // The failing batches left no item; the two-call one used its number.
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM D1801 WHERE WL_ID LIKE '77%'"), 4);
    EXPECT_EQ(oneCall.getNoid("101", "77", 6), "77000007");
}

} // namespace
