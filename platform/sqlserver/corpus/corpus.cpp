/*
 * Turns the corpus file into entries and builds the databases they run on. load walks the file
 * line by line: comment lines before a statement set the marks of the pending entry, other lines
 * collect into a body, and each GO line or the end of the file flushes the body into an entry.
 * createDatabase deletes any earlier file, loads the schema files, and for the server store adds
 * the views from standins.sql that the schema lacks, then runs fixture.sql as one call.
 */
#include "platform/sqlserver/corpus/corpus.h"

#include <QFile>
#include <QRegularExpression>
#include <stdexcept>

namespace tovix::sql::corpus {

std::vector<Entry> load(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    std::vector<Entry> out;
    Entry current;
    QStringList body;
    // Keeps an entry only when its statement has text after trimming. The marks are reset either
    // way, so header comments followed by GO with no statement are dropped with it.
    auto flush = [&] {
        const QString sql = body.join(QLatin1Char('\n')).trimmed();
        if (!sql.isEmpty()) {
            current.sql = sql;
            out.push_back(current);
        }
        current = Entry();
        body.clear();
    };
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // Only lines before the statement lose a trailing carriage return; lines inside the
        // statement keep theirs in the SQL text.
        if (line.endsWith(QLatin1Char('\r')) && body.isEmpty())
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.compare(QLatin1String("GO"), Qt::CaseInsensitive) == 0) {
            flush();
            continue;
        }
        // Comment lines count as header only before the statement's first line; after that, a --
        // line becomes part of the SQL.
        if (body.isEmpty() && trimmed.startsWith(QLatin1String("--"))) {
            const QString text = trimmed.mid(2).trimmed();
            if (text.startsWith(QLatin1String("fails:")))
                current.fails = text.mid(6).trimmed();
            else if (text.startsWith(QLatin1String("pending:")))
                current.pending = text.mid(8).trimmed();
            else if (text == QLatin1String("store: local"))
                current.local = true;
            else if (current.name.isEmpty() || current.line == 0) {
                // The first plain comment with text names the entry and sets its 1-based line (i +
                // 1). A bare "--" leaves the name empty, so the next comment replaces both.
                current.name = text;
                current.line = i + 1;
            }
            continue;
        }
        // Blank lines before the statement are skipped, so the body starts at its first line of
        // text.
        if (body.isEmpty() && trimmed.isEmpty())
            continue;
        body << line;
    }
    // The last statement needs no GO after it; it is flushed here.
    flush();
    // Header comments form no entry: only entries with a statement are kept.
    return out;
}

std::vector<Entry> loadDefault()
{
    return load(QStringLiteral(TOVIX_CORPUS_DIR "/statements.sql"));
}

QStringList schemaFiles(bool localStore)
{
    return findSchemaFiles(QStringLiteral(TOVIX_SOURCE_DIR), localStore);
}

namespace {

// Views the corpus reads that the schema files lack are declared from standins.sql.
void addStandIns(Database &db)
{
    QFile f(QStringLiteral(TOVIX_CORPUS_DIR "/standins.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read standins.sql");
    auto session = db.newSession();
    for (const QString &batch : splitBatches(QString::fromUtf8(f.readAll()))) {
        static const QRegularExpression object(QStringLiteral("-- object: (\\w+)"));
        const auto m = object.match(batch);
        // Batches without an "-- object:" line are skipped.
        if (!m.hasMatch())
            continue;
        // The zero-row select only probes whether the object already exists; the batch is loaded
        // only when that probe fails.
        const CallResult probe = session->run(QStringLiteral("select * from %1 where 1=0").arg(m.captured(1)));
        if (!probe.ok)
            db.loadSchemaText(batch, QStringLiteral("standins.sql"));
    }
}

} // namespace

std::unique_ptr<Database> createDatabase(const QString &path, bool localStore)
{
    // Removes the file together with its -wal and -shm companions, so nothing from an earlier run
    // remains.
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    OpenOptions options;
    options.create = true;
    auto db = Database::open(path, options);
    const QStringList files = schemaFiles(localStore);
    if (files.isEmpty())
        throw std::runtime_error("no schema files under " TOVIX_SOURCE_DIR);
    db->loadSchema(files);
    if (!localStore) {
        addStandIns(*db);
        QFile f(QStringLiteral(TOVIX_CORPUS_DIR "/fixture.sql"));
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read fixture.sql");
        auto session = db->newSession();
        // The whole fixture runs as one call, which is one transaction: an error keeps none of its
        // rows and throws.
        const CallResult r = session->run(QString::fromUtf8(f.readAll()));
        if (!r.ok)
            throw std::runtime_error("fixture rows: " + r.error.toStdString());
    }
    return db;
}

} // namespace tovix::sql::corpus
