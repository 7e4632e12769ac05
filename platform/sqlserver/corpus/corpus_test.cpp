// Every statement the clients send runs on a database built from the schema
// files and succeeds, unless its entry says why it fails: a deliberate
// failure ("fails:", with the text the error contains) or one that is
// expected until something is built ("pending:", with the reason). Any other
// failure fails the test, and so does a marked entry that now succeeds, so
// the marks stay true.
#include "platform/sqlserver/corpus/corpus.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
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

} // namespace
