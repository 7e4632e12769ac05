// Every statement the clients send runs on a database built from the schema
// files and succeeds, unless its entry says why it fails: a deliberate
// failure ("fails:", with the text the error contains) or one that is
// expected until something is built ("pending:", with the reason). Any other
// failure fails the test, and so does a marked entry that now succeeds, so
// the marks stay true.
#include "platform/sqlserver/corpus/corpus.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <gtest/gtest.h>

using namespace tovix::sql;

namespace {

QString prepared(QString sql, const QTemporaryDir &dir)
{
    return sql.replace(QStringLiteral("$(BACKUP_FILE)"), dir.filePath(QStringLiteral("backup.bak")));
}

TEST(StatementCorpus, EveryEntrySucceedsOrFailsAsMarked)
{
    const std::vector<corpus::Entry> entries = corpus::loadDefault();
    ASSERT_GT(entries.size(), 400u);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto server = corpus::createDatabase(dir.filePath("server.db"), false);
    auto local = corpus::createDatabase(dir.filePath("local.db"), true);
    auto serverSession = server->newSession();
    auto localSession = local->newSession();

    int fresh = 0, pending = 0;
    for (const corpus::Entry &e : entries) {
        const QString where = QStringLiteral("line %1: %2").arg(QString::number(e.line), e.name);
        if (e.fails) {
            // Deliberate failures run on an untouched fixture.
            auto db = corpus::createDatabase(dir.filePath(QStringLiteral("fresh%1.db").arg(++fresh)), e.local);
            const CallResult r = db->newSession()->run(prepared(e.sql, dir));
            EXPECT_FALSE(r.ok) << where.toStdString() << ": marked as failing, but it runs";
            const QString expected = *e.fails == QLatin1String("$(SYNTAX_ERROR)") ? QStringLiteral("语法错误") : *e.fails;
            EXPECT_TRUE(r.error.contains(expected))
                << where.toStdString() << "\n  error: " << r.error.toStdString() << "\n  expected: " << expected.toStdString();
            continue;
        }
        Session &session = e.local ? *localSession : *serverSession;
        const CallResult r = session.run(prepared(e.sql, dir));
        if (e.pending) {
            ++pending;
            if (r.ok)
                ADD_FAILURE() << where.toStdString() << "\n  marked pending (" << e.pending->toStdString()
                              << "), but it runs: drop the mark";
            else
                std::printf("pending, %s (%s): %s\n", qPrintable(where), qPrintable(*e.pending), qPrintable(r.error));
            continue;
        }
        if (!r.ok)
            ADD_FAILURE() << where.toStdString() << "\n  error: " << r.error.toStdString()
                          << "\n  sql: " << e.sql.left(400).toStdString();
    }
    std::printf("%zu entries, %d pending, %d deliberate failures\n", entries.size(), pending, fresh);
}

// char(n) columns are not padded with blanks: a value reads back as it was
// written. No statement of the clients can see that: none concatenates,
// measures or cuts a char column, or converts to char(n) a value that can
// come out shorter. (char(n) variables are padded.)
TEST(StatementCorpus, NoStatementSeesCharPadding)
{
    const QRegularExpression::PatternOption noCase = QRegularExpression::CaseInsensitiveOption;
    QStringList charColumns;
    const QRegularExpression column(QStringLiteral(R"(^\s*\[?(\w+)\]?\s+n?char\s*\(\s*\d+\s*\))"),
                                    noCase | QRegularExpression::MultilineOption);
    for (bool local : {false, true}) {
        for (const QString &path : corpus::schemaFiles(local)) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            const QString text = QString::fromUtf8(file.readAll());
            for (auto it = column.globalMatch(text); it.hasNext();) {
                const QString name = it.next().captured(1).toUpper();
                if (!charColumns.contains(name))
                    charColumns << name;
            }
        }
    }
    ASSERT_FALSE(charColumns.isEmpty());
    const QString names = charColumns.join(QLatin1Char('|'));
    const QRegularExpression seen(
        QStringLiteral(R"((?:\+\s*(?:\w+\.)?(?:%1)\b(?!\s*\.))|(?:\b(?:%1)\s*\+)|(?:(?:DATALENGTH|RIGHT|SUBSTRING|REVERSE)\s*\(\s*(?:\w+\.)?(?:%1)\b(?!\s*\.)))")
            .arg(names),
        noCase);
    // CONVERT(char(n), a datetime, style): the styles whose text is n long or longer
    const QRegularExpression conversion(
        QStringLiteral(R"((?:convert|cast)\s*\(\s*n?char\s*\(\s*(\d+)\s*\)\s*,[^,()]*(?:\([^()]*\))?[^,()]*(?:,\s*(\d+))?\s*\))"),
        noCase);
    const std::map<int, int> styleLength = {{20, 19}, {120, 19}, {21, 23}, {121, 23}, {23, 10}, {102, 10},
                                            {111, 10}, {112, 8}, {108, 8}};
    for (const corpus::Entry &e : corpus::loadDefault()) {
        const std::string where = "line " + std::to_string(e.line) + ": " + e.name.toStdString();
        const auto hit = seen.match(e.sql);
        EXPECT_FALSE(hit.hasMatch()) << where << ": " << hit.captured(0).toStdString();
        for (auto it = conversion.globalMatch(e.sql); it.hasNext();) {
            const auto m = it.next();
            const int n = m.captured(1).toInt();
            const auto style = styleLength.find(m.captured(2).toInt());
            EXPECT_TRUE(n <= 1 || (style != styleLength.end() && style->second >= n)) << where << ": "
                                                                                      << m.captured(0).toStdString();
        }
    }
}

} // namespace
