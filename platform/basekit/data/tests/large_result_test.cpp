// A large result from the engine, through the wire's encoding and into a
// client dataset: every cell arrives as the engine read it (types, NULLs,
// dates), and a text repeated in a column is still held once.
#include "platform/core/wall_clock.h"
#include "platform/data/client_dataset.h"
#include "platform/dataserver/protocol.h"
#include "platform/sqlserver/engine.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using tovix::ColumnType;

namespace {

constexpr int kRows = 20000; // several blocks of rows at this width

TEST(LargeResult, RoundTripsThroughTheWireIntoTheDataset)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    tovix::sql::OpenOptions options;
    options.create = true;
    auto db = tovix::sql::Database::open(dir.filePath(QStringLiteral("t.db")), options);
    auto s = db->newSession();
    const tovix::sql::CallResult made = s->run(QStringLiteral(
        "CREATE TABLE D (N int NOT NULL);"
        "INSERT INTO D (N) VALUES (0);INSERT INTO D (N) VALUES (1);INSERT INTO D (N) VALUES (2);"
        "INSERT INTO D (N) VALUES (3);INSERT INTO D (N) VALUES (4);INSERT INTO D (N) VALUES (5);"
        "INSERT INTO D (N) VALUES (6);INSERT INTO D (N) VALUES (7);INSERT INTO D (N) VALUES (8);"
        "INSERT INTO D (N) VALUES (9);"
        "CREATE TABLE T (ID int NOT NULL, CODE varchar(20) NULL, NAME varchar(8) NULL, SJ decimal(18,4) NULL,"
        " T bit NULL, BDATE datetime NULL, PICT image NULL, CONSTRAINT PK_T PRIMARY KEY (ID));"
        "INSERT INTO T (ID, CODE, NAME, SJ, T, BDATE, PICT) SELECT N, 'C' + CONVERT(varchar(10), N),"
        " CASE N % 4 WHEN 0 THEN '饮料' WHEN 1 THEN 'Snacks' WHEN 2 THEN '' ELSE NULL END,"
        " CASE WHEN N % 5 = 0 THEN NULL ELSE N / 4.0 END, CASE WHEN N % 3 = 0 THEN NULL ELSE N % 2 END,"
        " CASE N % 3 WHEN 0 THEN '2026-01-02 03:04:05.007' WHEN 1 THEN '1999-12-31 23:59:59.997' END,"
        " CASE WHEN N % 7 = 0 THEN 0x00FF10 END"
        " FROM (SELECT A.N + 10 * B.N + 100 * C.N + 1000 * E.N + 10000 * F.N AS N FROM D A CROSS JOIN D B"
        " CROSS JOIN D C CROSS JOIN D E CROSS JOIN D F) X WHERE N < 20000"));
    ASSERT_TRUE(made.ok) << made.error.toStdString();
    tovix::sql::CallResult r = s->run(QStringLiteral("SELECT ID, CODE, NAME, SJ, T, BDATE, PICT FROM T ORDER BY ID"));
    ASSERT_TRUE(r.ok && r.rows) << r.error.toStdString();
    const tovix::ResultSet &engine = *r.rows;
    ASSERT_EQ(engine.rows.size(), size_t(kRows));
    const ColumnType types[] = {ColumnType::Integer, ColumnType::Text,    ColumnType::Text,
                                ColumnType::Decimal, ColumnType::Boolean, ColumnType::DateTime, ColumnType::Blob};
    for (size_t c = 0; c < std::size(types); ++c)
        EXPECT_EQ(engine.columns[c].type, types[c]) << c;

    // The values the engine read, row by row.
    auto expected = [](int n, size_t c) -> QVariant {
        switch (c) {
        case 0:
            return qlonglong(n);
        case 1:
            return QStringLiteral("C%1").arg(n);
        case 2:
            return n % 4 == 0 ? QVariant(QStringLiteral("饮料")) : n % 4 == 1 ? QVariant(QStringLiteral("Snacks"))
                   : n % 4 == 2 ? QVariant(QString("")) : QVariant();
        case 3:
            return n % 5 == 0 ? QVariant() : QVariant(n / 4.0);
        case 4:
            return n % 3 == 0 ? QVariant() : QVariant(n % 2 == 1);
        case 5:
            return n % 3 == 0 ? QVariant(tovix::wallClock(QDate(2026, 1, 2), QTime(3, 4, 5, 7)))
                   : n % 3 == 1 ? QVariant(tovix::wallClock(QDate(1999, 12, 31), QTime(23, 59, 59, 997))) : QVariant();
        default:
            return n % 7 == 0 ? QVariant(QByteArray("\x00\xff\x10", 3)) : QVariant();
        }
    };

    // Through the wire's encoding, as a response frame.
    tovix::dataserver::Response a;
    a.type = tovix::dataserver::MessageType::Query;
    a.text = QStringLiteral("Y");
    a.rows = engine;
    const QByteArray frame = tovix::dataserver::encodeResponse(a);
    const tovix::dataserver::InboundFrame f = tovix::dataserver::classifyFrame(frame.mid(4));
    ASSERT_EQ(f.kind, tovix::dataserver::InboundFrame::Message) << f.error.toStdString();
    tovix::dataserver::Response b = tovix::dataserver::decodeResponse(f.payload);
    ASSERT_TRUE(b.rows);
    ASSERT_EQ(b.rows->columns.size(), engine.columns.size());
    for (size_t c = 0; c < engine.columns.size(); ++c) {
        EXPECT_EQ(b.rows->columns[c].name, engine.columns[c].name);
        EXPECT_EQ(b.rows->columns[c].type, engine.columns[c].type);
        EXPECT_EQ(b.rows->columns[c].size, engine.columns[c].size);
        EXPECT_EQ(b.rows->columns[c].scale, engine.columns[c].scale);
    }
    ASSERT_EQ(b.rows->rows.size(), size_t(kRows));
    for (int n = 0; n < kRows; ++n)
        for (size_t c = 0; c < std::size(types); ++c) {
            const QVariant want = expected(n, c), got = b.rows->rows[size_t(n)][c];
            ASSERT_EQ(got.isValid(), want.isValid()) << n << "," << c;
            ASSERT_EQ(got.typeId(), want.typeId()) << n << "," << c;
            ASSERT_EQ(got, want) << n << "," << c;
        }
    // A repeated text of a column is held once on both sides.
    for (const tovix::ResultRows *rows : {&engine.rows, static_cast<const tovix::ResultRows *>(&b.rows->rows)}) {
        EXPECT_EQ(rows->textBytes(0, 2).data(), rows->textBytes(kRows - 4, 2).data());
        EXPECT_EQ(rows->textBytes(1, 2).data(), rows->textBytes(kRows - 3, 2).data());
    }

    // Into a dataset that takes the rows over.
    tovix::data::ClientDataSet ds(QStringLiteral("AdoQry_Main"));
    ds.loadFromResultSet(std::move(*b.rows));
    ASSERT_EQ(ds.recordCount(), kRows);
    ASSERT_EQ(ds.fieldCount(), int(std::size(types)));
    for (int n = 0; n < kRows; ++n)
        for (int c = 0; c < ds.fieldCount(); ++c) {
            const QVariant want = expected(n, size_t(c)), got = ds.valueAt(n, c);
            ASSERT_EQ(got.isValid(), want.isValid()) << n << "," << c;
            ASSERT_EQ(got, want) << n << "," << c;
        }
    // Edited, a record keeps its new value and the others theirs.
    ds.first();
    ds.edit();
    ds.fieldByName(QStringLiteral("NAME"))->setValue(QStringLiteral("新"));
    ds.post();
    EXPECT_EQ(ds.valueAt(0, 2), QVariant(QStringLiteral("新")));
    EXPECT_EQ(ds.valueAt(4, 2), QVariant(QStringLiteral("饮料")));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NAME"))->oldValue(), QVariant(QStringLiteral("饮料")));
}

} // namespace
