// The values a line is saved with, by the kind of each column.
#include "platform/basekit/forms/line_statements.h"
#include "platform/data/client_dataset.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace tovix::basekit;
using tovix::data::ClientDataSet;
using tovix::data::FieldType;

// A date column is written as its day between quotes, whatever time the
// field holds, and NULL when empty.
TEST(LineStatements, ADateColumnIsItsDayOrNull)
{
    ClientDataSet line;
    line.addField("BDATE", FieldType::DateTime);
    line.createDataSet();
    const std::vector<LineColumn> columns{{.column = "BDATE", .value = LineValue::Date}};
    line.append();
    line.fieldByName("BDATE")->setAsDateTime(QDateTime(QDate(2025, 1, 31), QTime(13, 5)));
    line.post();
    EXPECT_EQ(lineValues(line, columns).front().value, "'2025-01-31'");
    line.edit();
    line.fieldByName("BDATE")->clear();
    line.post();
    EXPECT_EQ(lineValues(line, columns).front().value, "NULL");
}
