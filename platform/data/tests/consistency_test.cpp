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

} // namespace
