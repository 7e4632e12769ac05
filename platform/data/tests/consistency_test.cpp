#include "platform/data/tests/random_edits.h"

using namespace tovix::data;
using namespace tovix::data::test;

namespace {

TEST(DataSetConsistency, DeltaAppliedToTheMergedRowsGivesTheCurrentRows)
{
    ClientDataSet ds("cds");
    defineRandomTable(ds);
    editAtRandom(ds, 2000);
}

// The same from the rows of a result taken over: a record reads its values
// where the result holds them until it is written or inserted; a record
// whose cell had to be converted for its field (an integer in SL) has its
// own row from the load on.
TEST(DataSetConsistency, DeltaAppliedToALoadedResultGivesTheCurrentRows)
{
    tovix::ResultSet rs;
    rs.columns = {{"KEY", tovix::ColumnType::Integer, 0, -1},
                  {"NAME", tovix::ColumnType::Text, 10, -1},
                  {"SL", tovix::ColumnType::Decimal, 0, -1},
                  {"T", tovix::ColumnType::Boolean, 0, -1}};
    for (int k = 1; k <= 300; ++k)
        rs.rows.push_back({qlonglong(k), k % 7 ? QVariant(QString("n%1").arg(k % 20)) : QVariant(),
                           k % 37 == 0 && k < 200 ? QVariant(qlonglong(k)) : QVariant(k / 4.0), QVariant(k % 3 == 0)});
    ClientDataSet ds("cds");
    addRandomTableFields(ds);
    ds.loadFromResultSet(std::move(rs));
    ASSERT_EQ(ds.recordCount(), 300);
    ASSERT_EQ(ds.changeCount(), 0);
    editAtRandom(ds, 2000);
}

} // namespace
