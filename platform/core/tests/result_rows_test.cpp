#include "platform/core/result_set.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using tovix::CellKind;
using tovix::ResultRows;

namespace {

// Every kind of value a cell holds, read back with its own type.
const struct ValueCase {
    const char *name;
    QVariant value;
    CellKind kind;
} kValues[] = {
    {"null", QVariant(), CellKind::Null},
    {"true", QVariant(true), CellKind::Bool},
    {"false", QVariant(false), CellKind::Bool},
    {"integer", QVariant(qlonglong(-9000000000LL)), CellKind::Int},
    {"decimal", QVariant(12.35), CellKind::Double},
    {"wall-clock date-time", QVariant(tovix::wallClock(QDate(2024, 2, 29), QTime(23, 59, 58, 997))), CellKind::DateTime},
    {"old date-time", QVariant(tovix::wallClock(QDate(1753, 1, 1), QTime(0, 0))), CellKind::DateTime},
    {"text", QVariant(QStringLiteral("可乐 330ml")), CellKind::Text},
    {"empty text, not NULL", QVariant(QString("")), CellKind::Text},
    {"bytes", QVariant(QByteArray("\x00\x01\xff", 3)), CellKind::Blob},
    {"an int stays an int", QVariant(int(7)), CellKind::Other},
    {"a date", QVariant(QDate(2026, 1, 2)), CellKind::Other},
    {"a local date-time", QVariant(QDateTime(QDate(2026, 1, 2), QTime(3, 4))), CellKind::Other},
    {"a date-time an hour east", QVariant(QDateTime(QDate(2026, 1, 2), QTime(3, 4), QTimeZone(3600))), CellKind::Other},
    {"a list", QVariant(QStringList{"a", "b"}), CellKind::Other},
};

void expectSame(const QVariant &got, const QVariant &want, const char *name)
{
    EXPECT_EQ(got.isValid(), want.isValid()) << name;
    EXPECT_EQ(got.typeId(), want.typeId()) << name;
    EXPECT_EQ(got, want) << name;
}

ResultRows everyValue()
{
    ResultRows rows;
    for (const ValueCase &c : kValues)
        rows.push_back({QVariant(QStringLiteral("before")), c.value, QVariant(qlonglong(1))});
    return rows;
}

TEST(ResultRows, CellsKeepTheirValuesAndTypes)
{
    const ResultRows rows = everyValue();
    ASSERT_EQ(rows.size(), std::size(kValues));
    for (size_t r = 0; r < rows.size(); ++r) {
        EXPECT_EQ(rows.kind(r, 1), kValues[r].kind) << kValues[r].name;
        expectSame(rows[r][1], kValues[r].value, kValues[r].name);
        expectSame(rows.at(r).at(1), kValues[r].value, kValues[r].name);
    }
    // Read as a vector of vectors.
    size_t n = 0;
    for (const auto &row : rows) {
        ASSERT_EQ(row.size(), 3u);
        EXPECT_EQ(std::vector<QVariant>(row).front(), QVariant(QStringLiteral("before")));
        ++n;
    }
    EXPECT_EQ(n, rows.size());
    EXPECT_THROW(rows.at(rows.size()), std::out_of_range);
    EXPECT_THROW(rows[0].at(3), std::out_of_range);
}

TEST(ResultRows, WritingRowsAsAVectorWould)
{
    ResultRows rows{{QString("a")}, {QString("b"), qlonglong(2)}};
    // The wider row widened the first with NULLs.
    ASSERT_EQ(rows.width(), 2u);
    EXPECT_FALSE(rows[0][1].isValid());
    EXPECT_EQ(rows[1][1], QVariant(qlonglong(2)));
    rows.resize(4);
    EXPECT_EQ(rows.size(), 4u);
    EXPECT_FALSE(rows[3][0].isValid());
    rows.set(3, 0, QString("d"));
    EXPECT_EQ(rows[3][0], QVariant(QString("d")));
    rows.resize(1);
    EXPECT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.back()[0], QVariant(QString("a")));
    const ResultRows copy = rows;
    rows.set(0, 0, QString("changed"));
    EXPECT_EQ(copy[0][0], QVariant(QString("a")));
    EXPECT_FALSE(copy == rows);
    rows.clear();
    EXPECT_TRUE(rows.empty());
}

TEST(ResultRows, EqualTextsOfAColumnAreHeldOnce)
{
    ResultRows rows;
    rows.setWidth(2);
    const char *names[] = {"饮料", "Snacks", "饮料", "饮料", "Snacks"};
    for (size_t r = 0; r < std::size(names); ++r) {
        rows.appendRow();
        rows.setText(r, 0, names[r], std::strlen(names[r]));
        rows.setText(r, 1, names[r], std::strlen(names[r]), false);
    }
    EXPECT_EQ(rows.textBytes(0, 0).data(), rows.textBytes(2, 0).data());
    EXPECT_EQ(rows.textBytes(1, 0).data(), rows.textBytes(4, 0).data());
    EXPECT_NE(rows.textBytes(0, 1).data(), rows.textBytes(2, 1).data());
    EXPECT_EQ(rows[3][0], QVariant(QStringLiteral("饮料")));
}

// Hundreds of texts in a column, of every length around the 8-byte steps
// the look-up reads them in and differing in their last byte only, each met
// again after others: an equal text is held once and each reads back as it
// was given.
TEST(ResultRows, ManyTextsOfAColumnAreEachHeldOnce)
{
    const std::string letters = "饮料ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::vector<std::string> texts{""};
    for (size_t n = 1; n <= 26; ++n)
        for (char last = 'a'; last < 'a' + 24; ++last)
            texts.push_back(letters.substr(0, n - 1) + last);
    std::vector<size_t> order; // each text, at once again, and an earlier one
    for (size_t i = 0; i < texts.size(); ++i)
        order.insert(order.end(), {i, i, i / 2});
    for (size_t i = texts.size(); i-- > 0;)
        order.push_back(i);
    ResultRows rows;
    rows.setWidth(1);
    for (size_t r = 0; r < order.size(); ++r) {
        rows.appendRow();
        rows.setText(r, 0, texts[order[r]].data(), texts[order[r]].size());
    }
    std::vector<const char *> first(texts.size(), nullptr);
    for (size_t r = 0; r < order.size(); ++r) {
        const std::string &want = texts[order[r]];
        ASSERT_EQ(rows.textBytes(r, 0), want) << "row " << r;
        const char *&at = first[order[r]];
        if (!at)
            at = rows.textBytes(r, 0).data();
        EXPECT_EQ(rows.textBytes(r, 0).data(), at) << "row " << r << ": \"" << want << "\" held twice";
    }
}

TEST(ResultRows, IntegersTurnDecimalWhereAColumnHoldsFractions)
{
    ResultRows rows{{qlonglong(1), qlonglong(1)}, {2.5, qlonglong(2)}, {QVariant(), qlonglong(3)}};
    const auto bit = [](CellKind k) { return 1u << unsigned(k); };
    EXPECT_EQ(rows.columnKinds(0), bit(CellKind::Null) | bit(CellKind::Int) | bit(CellKind::Double));
    EXPECT_TRUE(rows.intsToDoublesIfFractions(0));
    EXPECT_FALSE(rows.intsToDoublesIfFractions(1));
    EXPECT_EQ(rows.columnKinds(0), bit(CellKind::Null) | bit(CellKind::Double));
    EXPECT_EQ(rows.columnKinds(1), bit(CellKind::Null) | bit(CellKind::Int));
    EXPECT_EQ(rows.columnKinds(2), bit(CellKind::Null)) << "past the last column";
    expectSame(rows[0][0], QVariant(1.0), "converted");
    EXPECT_FALSE(rows[2][0].isValid());
    expectSame(rows[0][1], QVariant(qlonglong(1)), "kept");
}

// A result larger than a block of rows, with shared texts, through its image.
TEST(ResultRows, ImageRoundTrip)
{
    ResultRows rows;
    rows.setWidth(3);
    const size_t n = 70000; // three blocks of rows at this width
    for (size_t r = 0; r < n; ++r) {
        rows.appendRow();
        const QByteArray shared = r % 3 ? QByteArray("饮料") : QByteArray("Snacks");
        rows.setText(r, 0, shared.constData(), size_t(shared.size()));
        if (r % 5)
            rows.setInt(r, 1, qint64(r));
        rows.setDateTime(r, 2, QDate(2026, 1, 1).toJulianDay() + qint64(r % 40), int(r % 86400000));
    }
    const ResultRows others = everyValue();
    for (const ResultRows *source : {static_cast<const ResultRows *>(&rows), &others}) {
        for (const bool keep : {false, true}) {
            QByteArray image("prefix");
            source->write(image);
            image.append("tail");
            ResultRows back;
            size_t used = 0;
            ASSERT_TRUE(keep ? back.read(image, 6, &used) : back.read(image.constData() + 6, size_t(image.size() - 6), &used));
            EXPECT_EQ(used, size_t(image.size() - 6 - 4));
            ASSERT_TRUE(back == *source) << keep;
            for (size_t c = 0; c < back.width(); ++c)
                EXPECT_EQ(back.columnKinds(c), source->columnKinds(c)) << c;
            for (size_t r = 0; r < back.size(); ++r)
                for (size_t c = 0; c < back.width(); ++c)
                    ASSERT_EQ(back[r][c].typeId(), (*source)[r][c].typeId()) << r << "," << c;
            // Written again, kept or copied rows give the image they came from.
            QByteArray again("prefix");
            back.write(again);
            again.append("tail");
            EXPECT_EQ(again, image) << keep;
        }
    }
    // Shared texts stay shared.
    QByteArray image;
    rows.write(image);
    ResultRows back;
    size_t used = 0;
    ASSERT_TRUE(back.read(image.constData(), size_t(image.size()), &used));
    EXPECT_EQ(back.textBytes(1, 0).data(), back.textBytes(n - 2, 0).data());
}

TEST(ResultRows, DamagedImagesAreRefused)
{
    const ResultRows rows{{QString("abc"), qlonglong(1), tovix::wallClock(QDate(2026, 1, 2), QTime(3, 4))}};
    QByteArray good;
    rows.write(good);
    // Layout: width 4, rows 8, kinds 3, words 3 x 8, byte blocks...
    const size_t kinds = 12, words = 15;
    auto damaged = [&](auto change) {
        QByteArray b = good;
        change(b);
        return b;
    };
    auto setWord = [](QByteArray &b, size_t at, qint64 w) { std::memcpy(b.data() + at, &w, 8); };
    const struct {
        const char *name;
        QByteArray image;
    } cases[] = {
        {"cut short", good.left(good.size() - 1)},
        {"no rows", good.left(10)},
        {"unknown kind", damaged([&](QByteArray &b) { b[qsizetype(kinds + 1)] = char(9); })},
        {"text outside its block", damaged([&](QByteArray &b) { setWord(b, words, 1000); })},
        {"text in no block", damaged([&](QByteArray &b) { setWord(b, words, qint64(5) << 32); })},
        {"a date before any day", damaged([&](QByteArray &b) { setWord(b, words + 16, -5); })},
        {"another value that is not there", damaged([&](QByteArray &b) { b[qsizetype(kinds + 1)] = char(CellKind::Other); })},
        {"a boolean of two", damaged([&](QByteArray &b) { b[qsizetype(kinds + 1)] = char(CellKind::Bool); setWord(b, words + 8, 2); })},
        {"more rows than bytes", damaged([&](QByteArray &b) { b[4] = char(0x7f); })},
    };
    for (const auto &c : cases) {
        ResultRows back;
        size_t used = 0;
        EXPECT_FALSE(back.read(c.image.constData(), size_t(c.image.size()), &used)) << c.name;
        EXPECT_FALSE(back.read(c.image, 0, &used)) << c.name << ", kept";
        EXPECT_TRUE(back.empty()) << c.name;
    }
    ResultRows back;
    size_t used = 0;
    EXPECT_TRUE(back.read(good.constData(), size_t(good.size()), &used));
    EXPECT_TRUE(back.read(good, 0, &used));
    EXPECT_FALSE(back.read(good, size_t(good.size()) + 1, &used));
}

// Rows read from a message they keep read their cells where they lie in it;
// copies share it; the first change copies the cells out and leaves the
// message and the copies as they were.
TEST(ResultRows, KeptMessages)
{
    ResultRows rows;
    rows.setWidth(2);
    const size_t n = 40000; // two blocks of rows
    for (size_t r = 0; r < n; ++r) {
        rows.appendRow();
        rows.setInt(r, 0, qint64(r));
        const QByteArray t = QByteArray::number(qulonglong(r % 7)) + "号";
        rows.setText(r, 1, t.constData(), size_t(t.size()));
    }
    QByteArray message("x");
    rows.write(message);
    const QByteArray sent = message;
    const auto inMessage = [&](std::string_view s) {
        return s.data() >= message.constData() && s.data() + s.size() <= message.constData() + message.size();
    };
    auto kept = std::make_unique<ResultRows>();
    size_t used = 0;
    ASSERT_TRUE(kept->read(message, 1, &used));
    EXPECT_TRUE(inMessage(kept->textBytes(n - 1, 1)));
    EXPECT_TRUE(*kept == rows);
    EXPECT_GE(kept->memoryBytes(), size_t(message.size()));

    const ResultRows copy = *kept;
    EXPECT_EQ(copy.textBytes(5, 1).data(), kept->textBytes(5, 1).data());
    kept->set(3, 0, QVariant(qlonglong(-1)));
    EXPECT_FALSE(inMessage(kept->textBytes(n - 1, 1)));
    EXPECT_EQ(kept->value(3, 0), QVariant(qlonglong(-1)));
    EXPECT_EQ(kept->value(n - 1, 1), rows.value(n - 1, 1));
    kept->appendRow();
    EXPECT_EQ(kept->size(), n + 1);
    EXPECT_EQ(message, sent);
    EXPECT_TRUE(copy == rows);
    kept.reset();
    message = QByteArray(); // the copy holds the message alone now
    EXPECT_TRUE(copy == rows);

    // Each kind of change copies the cells out first.
    const std::vector<std::pair<const char *, std::function<void(ResultRows &)>>> changes = {
        {"a cell set", [](ResultRows &r) { r.set(0, 1, QVariant(QStringLiteral("新"))); }},
        {"a text stored", [](ResultRows &r) { r.setText(1, 1, "ab", 2, false); }},
        {"cut", [](ResultRows &r) { r.resize(2); }},
        {"widened", [](ResultRows &r) { r.push_back({QVariant(), QVariant(), QVariant(qlonglong(5))}); }},
        {"fractions", [](ResultRows &r) { r.setDouble(0, 0, 0.5); r.intsToDoublesIfFractions(0); }},
    };
    QByteArray image;
    rows.write(image);
    for (const auto &[name, change] : changes) {
        ResultRows back, expected = rows;
        ASSERT_TRUE(back.read(image, 0, &used)) << name;
        change(back);
        change(expected);
        EXPECT_TRUE(back == expected) << name;
    }
}

// A large result lies in slabs: blocks of rows and texts carved across
// their boundaries, a blob larger than a slab, copies that share the slabs
// until one of them changes, and every slab given back with the last rows.
TEST(ResultRows, LargeResultsInSlabs)
{
    const size_t before = ResultRows::slabBytes();
    const size_t n = 40000, width = 7, big = 30000; // five blocks of rows
    const QByteArray blob(3 << 20, 'b');
    const char *const groups[] = {"饮料", "Snacks", "日用品", "", "酒"};
    const qint64 day = QDate(2026, 1, 1).toJulianDay();
    auto own = [](size_t r) { return QByteArray("第") + QByteArray::number(qulonglong(r)) + "行" + QByteArray(int(r % 50), 'x'); };
    auto expected = [&](size_t r, size_t c) -> QVariant {
        switch (c) {
        case 0: return qlonglong(r);
        case 1: return QString::fromUtf8(own(r));
        case 2: return QString::fromUtf8(groups[r % 5]);
        case 3: return tovix::wallClock(QDate::fromJulianDay(day + qint64(r % 400)), QTime::fromMSecsSinceStartOfDay(int(r * 1000 % 86400000)));
        case 4: return r % 11 ? QVariant(double(r) * 0.25) : QVariant();
        case 5: return bool(r % 2);
        default: return r == big ? QVariant(blob) : r % 1000 == 1 ? QVariant(QByteArray("\x00\x01", 2)) : QVariant();
        }
    };
    auto matches = [&](const ResultRows &rows) {
        if (rows.size() != n || rows.width() != width)
            return false;
        for (size_t r = 0; r < n; ++r)
            for (size_t c = 0; c < width; ++c)
                if (const QVariant got = rows.value(r, c), want = expected(r, c); got != want || got.typeId() != want.typeId()) {
                    ADD_FAILURE() << "row " << r << ", column " << c;
                    return false;
                }
        return true;
    };
    {
        ResultRows small{{qlonglong(1), QString("a")}};
        EXPECT_EQ(ResultRows::slabBytes(), before) << "a small result takes no slab";

        ResultRows rows;
        rows.setWidth(width);
        for (size_t r = 0; r < n; ++r) {
            rows.appendRow();
            rows.setInt(r, 0, qint64(r));
            const QByteArray t = own(r);
            rows.setText(r, 1, t.constData(), size_t(t.size()), false);
            rows.setText(r, 2, groups[r % 5], std::strlen(groups[r % 5]));
            rows.setDateTime(r, 3, day + qint64(r % 400), int(r * 1000 % 86400000));
            if (r % 11)
                rows.setDouble(r, 4, double(r) * 0.25);
            rows.setBool(r, 5, r % 2);
            const QVariant b = expected(r, 6);
            if (b.isValid())
                rows.setBlob(r, 6, b.toByteArray().constData(), size_t(b.toByteArray().size()));
        }
        rows.finishBuilding();
        const size_t held = ResultRows::slabBytes() - before;
        EXPECT_GE(held, size_t(n * width * 9 + blob.size()));
        EXPECT_EQ(held % (size_t(2) << 20), 0u);
        EXPECT_GE(rows.memoryBytes(), held);
        ASSERT_TRUE(matches(rows));

        // Copies share the slabs; the first change copies out, the others stay.
        ResultRows copy = rows;
        EXPECT_EQ(ResultRows::slabBytes() - before, held);
        EXPECT_EQ(copy.textBytes(n - 1, 1).data(), rows.textBytes(n - 1, 1).data());
        copy.set(n - 1, 1, QString("改"));
        const size_t both = ResultRows::slabBytes();
        EXPECT_GT(both - before, held);
        EXPECT_EQ(copy.value(n - 1, 1), QVariant(QString("改")));
        EXPECT_EQ(copy.value(big, 6), QVariant(blob));
        ASSERT_TRUE(matches(rows));
        // rows has its slabs alone again: written where they lie.
        rows.setInt(0, 0, -1);
        EXPECT_EQ(ResultRows::slabBytes(), both);
        EXPECT_EQ(copy.value(0, 0), QVariant(qlonglong(0)));
        rows.setInt(0, 0, 0);

        // Through the wire: copied out of the image, or kept in it.
        QByteArray image;
        rows.write(image);
        for (const bool keep : {false, true}) {
            ResultRows back;
            size_t used = 0;
            ASSERT_TRUE(keep ? back.read(image, 0, &used) : back.read(image.constData(), size_t(image.size()), &used));
            ASSERT_TRUE(matches(back)) << keep;
            back.appendRow(); // grows past a copied-out last block
            back.setInt(n, 0, 7);
            EXPECT_EQ(back.value(n, 0), QVariant(qlonglong(7)));
            EXPECT_EQ(back.value(n - 1, 1), rows.value(n - 1, 1));
        }
        // Cut to a few rows, then grown again: the cut cells read as NULL.
        copy.resize(3);
        copy.resize(n);
        EXPECT_EQ(copy.value(2, 1), expected(2, 1));
        EXPECT_FALSE(copy.value(3, 1).isValid());
        EXPECT_FALSE(copy.value(n - 1, 0).isValid());
    }
    EXPECT_EQ(ResultRows::slabBytes(), before) << "every slab given back";
}

} // namespace

namespace {

// Rows in parts, as a result goes out to a client piece by piece: each part
// holds its rows' values and types, texts stored in it, whatever block or
// message they lay in before.
TEST(ResultRows, PartsOfRowsKeepTheirValues)
{
    const ResultRows values = everyValue();
    // A result of several blocks: two columns, so 32 768 rows a block.
    ResultRows big;
    big.setWidth(3);
    constexpr size_t kRows = 70000;
    for (size_t r = 0; r < kRows; ++r) {
        big.appendRow();
        big.setInt(r, 0, qint64(r));
        const QByteArray name = r % 3 ? QByteArray("饮料") : QByteArray("食品") + QByteArray::number(qulonglong(r));
        big.setText(r, 1, name.constData(), size_t(name.size()));
        if (r % 5)
            big.setDouble(r, 2, double(r) / 4);
    }
    big.finishBuilding();
    // Read from a kept message too, as the client holds it.
    QByteArray image;
    big.write(image);
    ResultRows kept;
    size_t used = 0;
    ASSERT_TRUE(kept.read(image, 0, &used));

    const struct {
        const char *name;
        const ResultRows &from;
        size_t first, count, expected;
    } cases[] = {
        {"every kind of value", values, 0, values.size(), values.size()},
        {"across blocks", big, 32000, 5000, 5000},
        {"from a kept message", kept, 65536, 10000, kRows - 65536},
        {"past the end", big, kRows, 10, 0},
    };
    for (const auto &c : cases) {
        ResultRows part;
        part.append(c.from, c.first, c.count);
        ASSERT_EQ(part.size(), c.expected) << c.name;
        for (size_t r = 0; r < part.size(); ++r)
            for (size_t col = 0; col < c.from.width(); ++col)
                ASSERT_EQ(part.value(r, col), c.from.value(c.first + r, col)) << c.name << " " << r << "," << col;
    }
    // Parts appended one after another make the whole.
    ResultRows whole;
    for (size_t first = 0; first < kRows; first += 9999)
        whole.append(kept, first, 9999);
    EXPECT_TRUE(whole == big);
    // A repeated text is held once in the rows it went into.
    EXPECT_EQ(whole.textBytes(1, 1).data(), whole.textBytes(kRows - 2, 1).data());
}

TEST(ResultRows, ColumnSumsAddNumbersOnly)
{
    const ResultRows rows{{QVariant(qlonglong(2)), QVariant(1.25), QVariant(true), QVariant(QStringLiteral("9"))},
                          {QVariant(), QVariant(-0.5), QVariant(false), QVariant()},
                          {QVariant(qlonglong(-7)), QVariant(), QVariant(true), QVariant(QStringLiteral("1"))}};
    EXPECT_EQ(rows.columnSum(0), -5.0);
    EXPECT_EQ(rows.columnSum(1), 0.75);
    EXPECT_EQ(rows.columnSum(2), 2.0);
    EXPECT_EQ(rows.columnSum(3), 0.0);
    EXPECT_EQ(rows.columnSum(4), 0.0);
}

} // namespace
