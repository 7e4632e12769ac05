#include "platform/data/tests/random_edits.h"

using namespace tovix::widgets;
using namespace tovix::widgets::test;

namespace {

TEST(DataSetConsistency, DeltaAppliedToTheMergedRowsGivesTheCurrentRows)
{
    ClientDataSet ds("cds");
    defineRandomTable(ds);
    editAtRandom(ds, 2000);
}

} // namespace
