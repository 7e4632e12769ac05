#include "tests/support/schema_database/schema_database.h"

#include "platform/sqlserver/engine.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <stdexcept>
#include <sys/file.h>
#include <unistd.h>

namespace tovix::testing {

namespace {

// What a template depends on: the schema files, the seed and the engine that
// loaded them (a rebuilt engine may store the schema differently).
QByteArray templateKey(const QStringList &files, const QString &seed)
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(seed.toUtf8());
    for (const QString &f : files) {
        QFile file(f);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(("cannot read schema file " + f).toStdString());
        h.addData(f.toUtf8());
        h.addData(file.readAll());
    }
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&tovix::sql::splitBatches), &info) && info.dli_fname) {
        const QFileInfo engine(QString::fromLocal8Bit(info.dli_fname));
        h.addData(engine.absoluteFilePath().toUtf8());
        h.addData(QByteArray::number(engine.size()));
        h.addData(QByteArray::number(engine.lastModified().toMSecsSinceEpoch()));
    }
    return h.result().toHex().left(16);
}

void makeTemplate(const QString &path, const QStringList &files, const QString &seed)
{
    QFile::remove(path);
    tovix::sql::OpenOptions o;
    o.create = true;
    auto db = tovix::sql::Database::open(path, o);
    db->loadSchema(files);
    if (seed.isEmpty())
        return;
    const auto r = db->newSession()->run(seed);
    if (!r.ok)
        throw std::runtime_error(("test database seed: " + r.error).toStdString());
}

// The template file of this build's schema and engine with seed; made once
// and shared by every test process (made under a name of its own, then
// renamed).
QString templateFile(const QString &seed)
{
    static std::mutex mutex;
    static std::map<QString, QString> made;
    std::lock_guard lock(mutex);
    if (const auto it = made.find(seed); it != made.end())
        return it->second;
    const QStringList files = schemaFiles();
    if (files.isEmpty())
        throw std::runtime_error("no schema files under " TOVIX_SOURCE_DIR);
    QDir dir(QStringLiteral(TOVIX_TEST_DATABASE_DIR));
    dir.mkpath(QStringLiteral("."));
    const QString name = QStringLiteral("schema-%1.db").arg(QString::fromLatin1(templateKey(files, seed)));
    const QString target = dir.filePath(name);
    // Test processes start together: one makes the template, the others wait.
    const int lockFd = ::open(QFile::encodeName(dir.filePath(QStringLiteral("template.lock"))).constData(),
                              O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    if (lockFd >= 0)
        ::flock(lockFd, LOCK_EX);
    struct Unlock {
        int fd;
        ~Unlock()
        {
            if (fd >= 0)
                ::close(fd); // releases the lock
        }
    } unlock{lockFd};
    if (!QFileInfo::exists(target)) {
        const QString part = dir.filePath(QStringLiteral("%1.%2.part").arg(name, QString::number(::getpid())));
        try {
            makeTemplate(part, files, seed);
        } catch (...) {
            for (const char *suffix : {"", "-wal", "-shm"})
                QFile::remove(part + QLatin1String(suffix));
            throw;
        }
        if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0) {
            QFile::remove(part);
            throw std::runtime_error(("cannot store the template database " + target).toStdString());
        }
        // Templates of earlier schemas or engines are of no further use.
        const auto old = dir.entryInfoList({QStringLiteral("schema-*.db")}, QDir::Files);
        for (const QFileInfo &f : old)
            if (f.fileName() != name && f.lastModified().secsTo(QDateTime::currentDateTime()) > 3600)
                QFile::remove(f.absoluteFilePath());
    }
    made[seed] = target;
    return target;
}

} // namespace

QStringList schemaFiles()
{
    return tovix::sql::findSchemaFiles(QStringLiteral(TOVIX_SOURCE_DIR));
}

void copySchemaDatabase(const QString &path, const QString &seed)
{
    if (!QFile::copy(templateFile(seed), path))
        throw std::runtime_error(("cannot copy the template database to " + path).toStdString());
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace tovix::testing
