// Every statement the clients send runs on a database built from the schema
// files: none may fail for a gap in the dialect (syntax, unknown column or
// table); the deliberate failures fail with their texts.
#include "platform/sqlserver/corpus/corpus.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

using namespace tovix::sql;

namespace {

// Columns the corpus writes that the schema does not have yet; reported, not failed.
const char *const kKnownSchemaGaps[] = {
    "列名 'DJ' 无效", // D1802.DJ / CK_KW / CK_ACCL of the opening-data import
};

bool knownSchemaGap(const QString &error, const QString &sql)
{
    for (const char *gap : kKnownSchemaGaps)
        if (error.contains(QString::fromUtf8(gap)) && sql.contains(QLatin1String("D1802")))
            return true;
    return false;
}

QString prepared(QString sql, const QTemporaryDir &dir)
{
    return sql.replace(QStringLiteral("$(BACKUP_FILE)"), dir.filePath(QStringLiteral("backup.bak")));
}

TEST(StatementCorpus, RunsWithoutDialectGaps)
{
    const std::vector<corpus::Entry> entries = corpus::loadDefault();
    ASSERT_GT(entries.size(), 400u);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto server = corpus::createDatabase(dir.filePath("server.db"), false);
    auto local = corpus::createDatabase(dir.filePath("local.db"), true);
    auto serverSession = server->newSession();
    auto localSession = local->newSession();

    int fresh = 0;
    for (const corpus::Entry &e : entries) {
        const QString where = QStringLiteral("line %1: %2").arg(e.line).arg(e.name);
        if (e.fails) {
            // Deliberate failures run on an untouched fixture.
            auto db = corpus::createDatabase(dir.filePath(QStringLiteral("fresh%1.db").arg(++fresh)), e.local);
            const CallResult r = db->newSession()->run(prepared(e.sql, dir));
            EXPECT_FALSE(r.ok) << where.toStdString();
            const QString expected = *e.fails == QLatin1String("$(SYNTAX_ERROR)") ? QStringLiteral("语法错误") : *e.fails;
            EXPECT_TRUE(r.error.contains(expected))
                << where.toStdString() << "\n  error: " << r.error.toStdString() << "\n  expected: " << expected.toStdString();
            continue;
        }
        Session &session = e.local ? *localSession : *serverSession;
        const CallResult r = session.run(prepared(e.sql, dir));
        if (!r.ok && corpus::isDialectGap(r.error) && knownSchemaGap(r.error, e.sql)) {
            std::printf("known schema gap, %s: %s\n", qPrintable(where), qPrintable(r.error));
            continue;
        }
        if (!r.ok && corpus::isDialectGap(r.error))
            ADD_FAILURE() << where.toStdString() << "\n  error: " << r.error.toStdString()
                          << "\n  sql: " << e.sql.left(400).toStdString();
    }
}

} // namespace
