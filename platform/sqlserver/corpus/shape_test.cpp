// Texts that differ only in their literals share one translation (the
// literals bound as parameters). Every statement of the corpus runs twice on
// one database, the second time through its shape's translation, and twice
// on a database opened afresh for each run, translated as written: the
// answers must be the same.
#include "platform/sqlserver/corpus/corpus.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tovix::sql;
using tovix::Column;

namespace {

std::string describe(const CallResult &r)
{
    std::string s = r.ok ? "Y" : "error: " + r.error.toStdString();
    s += " changed " + std::to_string(r.rowsAffected);
    if (r.rows) {
        for (const Column &c : r.rows->columns)
            s += " [" + c.name.toStdString() + " " + std::to_string(int(c.type)) + " " + std::to_string(c.size) + " "
                 + std::to_string(c.scale) + "]";
        for (const auto &row : r.rows->rows) {
            s += "\n";
            for (const QVariant &v : row) {
                // column defaults take the program clock's time
                const bool now = v.typeId() == QMetaType::QDateTime
                                 && qAbs(v.toDateTime().secsTo(tovix::now())) < 3600;
                s += std::string(v.typeName() ? v.typeName() : "null") + ":"
                     + (now ? std::string("now") : v.toString().toStdString()) + " ";
            }
        }
    }
    return s;
}

class FixedClock : public tovix::Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2024, 3, 15), QTime(10, 30, 0)); }
};

TEST(StatementCorpusShapes, AnswerAsTranslatedAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (bool local : {false, true}) {
        const QString sharedPath = dir.filePath(local ? "l1.db" : "s1.db");
        const QString alonePath = dir.filePath(local ? "l2.db" : "s2.db");
        corpus::createDatabase(sharedPath, local).reset();
        ASSERT_TRUE(QFile::copy(sharedPath, alonePath));
        OpenOptions options;
        options.clock = std::make_shared<FixedClock>();
        auto shared = Database::open(sharedPath, options);
        auto session = shared->newSession();
        for (const corpus::Entry &e : corpus::loadDefault()) {
            if (e.local != local || e.fails || e.sql.contains(QLatin1String("$(")))
                continue;
            for (int round = 0; round < 2; ++round) {
                const CallResult viaShape = session->run(e.sql);
                auto db = Database::open(alonePath, options);
                const CallResult asWritten = db->newSession()->run(e.sql);
                EXPECT_EQ(describe(viaShape), describe(asWritten))
                    << "line " << e.line << " round " << round << ": " << e.sql.left(300).toStdString();
            }
        }
    }
}

} // namespace
