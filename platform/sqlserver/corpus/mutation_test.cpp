// Bounded mutation of the corpus statements (truncations, swaps, insertions,
// deletions): every call must end in rows or a clean error text, and a failed
// call must leave the data as it was.
#include "platform/sqlserver/corpus/corpus.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

using namespace tovix::sql;

namespace {

// Fragments spliced into statements: punctuation, quotes, comment openers, keywords, large numeric
// literals, an invalid date, GO, line breaks and tabs, non-ASCII text and an escaped UTF-8 byte
// sequence.
const char *const kPieces[] = {
    "(", ")", "'", "''", ",", ";", ".", "*", "+", "-", "/", "=", "<>", "[", "]", "#", "@", "@@", "--", "/*", "*/",
    "SELECT", "FROM", "WHERE", "GROUP BY", "ORDER BY", "UNION", "TOP 5", "INTO", "VALUES", "SET", "JOIN", "ON",
    "INNER JOIN", "LEFT OUTER JOIN", "IF", "ELSE", "BEGIN", "END", "EXEC", "DECLARE @x int", "NULL", "0x1F", "N'",
    "1e999", "-9223372036854775808", "'2024-13-45'", "CONVERT(", "ISNULL(", "CASE WHEN", "GO", "\n", "\r\n", "\t",
    "饮料", "\xe2\x80\xa8",
};

// Splits SQL into tokens: a quoted string with doubled quotes as one token, a word, a run of
// whitespace, or another single character. For example, "select 'a''b'" gives select, a blank, and
// 'a''b'.
std::vector<QString> tokensOf(const QString &s)
{
    std::vector<QString> out;
    static const QRegularExpression re(QStringLiteral("'(?:[^']|'')*'|\\w+|\\s+|."));
    auto it = re.globalMatch(s);
    while (it.hasNext())
        out.push_back(it.next().captured());
    return out;
}

QString join(const std::vector<QString> &tokens)
{
    QString s;
    for (const QString &t : tokens)
        s += t;
    return s;
}

// Makes seven variants of one statement: a cut at a random character, a cut at a random token
// boundary, a swap of two tokens, two insertions of a piece, one deletion of up to eight tokens,
// and one repeat of up to six tokens. Text with no tokens gives none.
std::vector<QString> mutants(const QString &sql, std::mt19937 &rng)
{
    std::vector<QString> out;
    // Returns 0 for n == 0, so the modulo never divides by zero.
    auto pick = [&](size_t n) { return n == 0 ? size_t(0) : size_t(rng() % n); };
    const std::vector<QString> tokens = tokensOf(sql);
    if (tokens.empty())
        return out;
    // Cut inside the text and on a token boundary.
    out.push_back(sql.left(qsizetype(pick(size_t(sql.size())))));
    // The count is below the number of tokens, so the last token is always dropped; a count of 0
    // keeps none.
    out.push_back(join(std::vector<QString>(tokens.begin(), tokens.begin() + qsizetype(pick(tokens.size())))));
    // Swap two tokens.
    {
        auto t = tokens;
        // Both indexes may be the same, which leaves the statement unchanged.
        std::swap(t[pick(t.size())], t[pick(t.size())]);
        out.push_back(join(t));
    }
    // Insert a piece.
    for (int k = 0; k < 2; ++k) {
        auto t = tokens;
        // A position of size + 1 includes the end, so a piece may also be appended.
        t.insert(t.begin() + qsizetype(pick(t.size() + 1)),
                 QString::fromUtf8(kPieces[pick(sizeof kPieces / sizeof *kPieces)]));
        out.push_back(join(t));
    }
    // Delete a span of tokens, repeat a span.
    {
        auto t = tokens;
        // count runs from 1 to min(8, tokens left). For example, with 10 tokens and from = 7,
        // min(8, 3) = 3, so between 1 and 3 tokens (7 to 9) go; from + count never passes the end.
        const size_t from = pick(t.size()), count = 1 + pick(std::min<size_t>(8, t.size() - from));
        t.erase(t.begin() + qsizetype(from), t.begin() + qsizetype(std::min(t.size(), from + count)));
        out.push_back(join(t));
    }
    {
        auto t = tokens;
        const size_t from = pick(t.size()), count = 1 + pick(std::min<size_t>(6, t.size() - from));
        std::vector<QString> span(t.begin() + qsizetype(from), t.begin() + qsizetype(std::min(t.size(), from + count)));
        // The span is copied first and then inserted at a separate random position, which may be
        // its own.
        t.insert(t.begin() + qsizetype(pick(t.size() + 1)), span.begin(), span.end());
        out.push_back(join(t));
    }
    return out;
}

// Row counts of the tables the corpus writes most.
QString fingerprint(Session &s)
{
    // One row of eight values; equal strings before and after a call mean none of these counts or
    // sums changed.
    const CallResult r = s.run(QStringLiteral(
        "select (select count(*) from d712) as a, (select count(*) from d712a) as b, (select count(*) from d1801) as c, "
        "(select count(*) from d1801dw) as d, (select count(*) from d1802) as e, (select count(*) from d702) as f, "
        "(select sum(vipf) from d702) as g, (select sum(kc) from d1802) as h"));
    // Gives the error text instead, so two readings that fail with the same text still compare
    // equal.
    if (!r.ok || !r.rows || r.rows->rows.empty())
        return QStringLiteral("error: ") + r.error;
    QStringList parts;
    for (const QVariant &v : r.rows->rows.front())
        parts << v.toString();
    return parts.join(QLatin1Char(','));
}

TEST(StatementCorpusMutations, EndInResultsOrCleanErrorsWithoutPartialWrites)
{
    std::vector<corpus::Entry> entries = corpus::loadDefault();
    ASSERT_FALSE(entries.empty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A fixed seed gives the same mutants on every run, so a failure can be reproduced.
    std::mt19937 rng(20240301);
    std::unique_ptr<Database> db;
    std::unique_ptr<Session> session;
    int runs = 0, failures = 0, rebuilds = 0;
    for (const corpus::Entry &e : entries) {
        // Only server-store entries are mutated, and none whose text contains BACKUP in any case.
        if (e.local || e.sql.contains(QLatin1String("BACKUP"), Qt::CaseInsensitive))
            continue;
        // Two draws from the same generator give fourteen variants for each entry.
        std::vector<QString> all = mutants(e.sql, rng);
        for (const QString &m : mutants(e.sql, rng))
            all.push_back(m);
        for (const QString &m : all) {
            // Also true at runs == 0, which builds the first database; after that a new one is
            // built every 300 runs. The session is released before its database is replaced.
            if (!session || runs % 300 == 0) { // a fresh fixture now and then: mutants may delete freely
                session.reset();
                db = corpus::createDatabase(dir.filePath(QStringLiteral("m%1.db").arg(++rebuilds)), false);
                session = db->newSession();
            }
            ++runs;
            // Taken in the same session just before the call, so it includes whatever earlier
            // mutants that succeeded have written.
            const QString before = fingerprint(*session);
            const CallResult r = session->run(m);
            if (r.ok)
                continue;
            ++failures;
            // A failed call needs error text that is not blank, and a fingerprint equal to the one
            // taken before it: a failed batch may leave no partial writes.
            EXPECT_FALSE(r.error.trimmed().isEmpty()) << "line " << e.line << ": no error text for\n" << m.toStdString();
            EXPECT_EQ(fingerprint(*session), before)
                << "line " << e.line << ": failed call changed data: " << r.error.toStdString() << "\n" << m.toStdString();
        }
    }
    std::printf("%d mutants, %d failed cleanly, %d fresh databases\n", runs, failures, rebuilds);
    // The bounds keep the test from passing with few runs or with mutants that rarely break.
    EXPECT_GT(runs, 2000);
    EXPECT_GT(failures, runs / 4); // the mutations do break statements
}

} // namespace
