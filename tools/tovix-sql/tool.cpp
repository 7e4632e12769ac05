// run(): the program's steps on a database file.
#include "tools/tovix-sql/cli.h"
#include "tools/tovix-sql/database_check.h"
#include "tools/tovix-sql/ledger_rebuild.h"
#include "tools/tovix-sql/schema_files.h"
#include "tools/tovix-sql/schema_loading.h"
#include "tools/tovix-sql/server_runner.h"
#include "platform/dataserver/inprocess.h"
#include "platform/dataserver/instance_lock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace tovix::sql::cli {
namespace {

const QString kAdminTemplate = QStringLiteral("modules/system/schema/admin.sql.in");

class LocalRunner : public BatchRunner {
public:
    explicit LocalRunner(Database &db) : session_(db.newSession()) {}
    CallResult run(const QString &batch) override { return session_->run(batch); }

private:
    std::unique_ptr<Session> session_;
};

QByteArray line(const QString &s) { return (s + QLatin1Char('\n')).toUtf8(); }

void removeDatabaseFiles(const QString &path)
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

// The message for a database file that is not there, with the way to make one.
QString missingDatabase(const QString &db)
{
    return dataserver::missingDatabaseText(db) + QStringLiteral("收银机的本地库用 --init-local 建立。");
}

// True (and says so) when a data server holds the database: the file is then
// written only through that server.
bool servedByServer(const QString &db, const Io &io)
{
    const auto holder = dataserver::DatabaseLock::holder(db);
    if (!holder)
        return false;
    io.err(line(QStringLiteral("数据库 %1 正由数据服务器使用 (%2): 请经由该服务器操作 (-S),或先停止它").arg(db, *holder)));
    return true;
}

// The local database file opened to be written; null (and says why) when the
// file is not there, a data server holds it or it does not open.
std::unique_ptr<Database> openLocalDatabase(const QString &path, const Io &io)
{
    if (!QFileInfo::exists(path)) {
        io.err(line(missingDatabase(path)));
        return nullptr;
    }
    if (servedByServer(path, io))
        return nullptr;
    QString error;
    std::unique_ptr<Database> db = dataserver::openDatabase(path, &error);
    if (!db)
        io.err(line(error));
    return db;
}

// Runs every batch of a script; reports failing ones. True when all succeeded.
bool runScript(BatchRunner &runner, const QString &script, const QString &name, const Io &io, bool printResults)
{
    bool allOk = true;
    int index = 0;
    for (const Batch &b : splitOnGo(script)) {
        ++index;
        const CallResult r = runner.run(b.text);
        if (r.ok) {
            if (printResults)
                io.out(formatResult(r));
        } else {
            allOk = false;
            io.err(line(QStringLiteral("%1: 第 %2 批(第 %3 行起)失败: %4").arg(name, QString::number(index), QString::number(b.firstLine), r.error)));
        }
    }
    return allOk;
}

int initDatabase(const Options &o, const Io &io)
{
    const bool local = o.initLocal;
    if (QFileInfo::exists(o.db) && !o.force) {
        io.err(line(QStringLiteral("数据库文件已存在: %1 (要覆盖请加 --force)").arg(o.db)));
        return kUsage;
    }
    if (servedByServer(o.db, io))
        return kUsage;
    const QDir folder = QFileInfo(o.db).absoluteDir();
    if (!folder.exists()) {
        io.err(line(QStringLiteral("文件夹不存在: %1").arg(QDir::toNativeSeparators(folder.path()))));
        return kUsage;
    }
    const auto files = schema_files::files(local ? schema_files::Store::Local : schema_files::Store::Server);
    if (files.empty()) {
        io.err(line(QStringLiteral("程序中没有表结构文件")));
        return kUsage;
    }
    std::optional<schema_files::File> adminTemplate;
    QString adminPassword;
    if (!local && (adminTemplate = schema_files::file(kAdminTemplate))) {
        PromptAnswer pw{o.adminPassword, {}};
        if (!pw.password)
            pw = io.prompt();
        if (!pw.password) {
            io.err(line(pw.error));
            return kUsage;
        }
        if (pw.password->isEmpty()) {
            io.err(line(QStringLiteral("管理员密码不能为空")));
            return kUsage;
        }
        adminPassword = *pw.password;
    }

    // Built aside and moved into place at the end: a failed run leaves no half-made database.
    const QString building = o.db + QStringLiteral(".building");
    removeDatabaseFiles(building);
    std::unique_ptr<Database> db;
    try {
        OpenOptions options;
        options.create = true;
        db = Database::open(building, options);
    } catch (const std::exception &e) {
        removeDatabaseFiles(building);
        io.err(line(QStringLiteral("无法建立数据库文件: %1").arg(QString::fromUtf8(e.what()))));
        return kUsage;
    }
    try {
        const QString error = loadSchemaFiles(*db, files);
        if (!error.isEmpty())
            throw std::runtime_error(error.toStdString());
        if (adminTemplate) {
            const QByteArray md5 =
                QCryptographicHash::hash(adminPassword.toUtf8(), QCryptographicHash::Md5).toHex();
            QString script = adminTemplate->text;
            script.replace(QStringLiteral("$(ADMIN_MD5)"), QString::fromLatin1(md5));
            LocalRunner runner(*db);
            if (!runScript(runner, script, adminTemplate->path, io, false))
                throw std::runtime_error("管理员帐号没有建立");
        }
    } catch (const std::exception &e) {
        db.reset();
        removeDatabaseFiles(building);
        io.err(line(QStringLiteral("建立数据库失败: %1").arg(QString::fromUtf8(e.what()))));
        return kBatchFailed;
    }
    db.reset();
    if (servedByServer(o.db, io)) { // a server started while the database was built
        removeDatabaseFiles(building);
        return kUsage;
    }
    removeDatabaseFiles(o.db);
    if (!QFile::rename(building, o.db)) {
        removeDatabaseFiles(building);
        io.err(line(QStringLiteral("无法写入数据库文件: %1").arg(o.db)));
        return kUsage;
    }
    if (local)
        io.out(line(QStringLiteral("已建立收银机本地库 %1").arg(o.db)));
    else if (adminTemplate)
        io.out(line(QStringLiteral("已建立数据库 %1, 管理员帐号 ADMIN").arg(o.db)));
    else
        io.out(line(QStringLiteral("已建立数据库 %1").arg(o.db)));
    return kOk;
}

int checkFile(const Options &o, const Io &io)
{
    if (!QFileInfo::exists(o.db)) {
        io.err(line(missingDatabase(o.db)));
        return kUsage;
    }
    const CheckReport report = checkDatabase(o.db, schema_files::files(schema_files::Store::Server));
    for (const QString &p : report.problems)
        io.out(line(p));
    if (!report.extras.isEmpty())
        io.out(line(QStringLiteral("表结构文件之外的对象(不影响程序): %1").arg(report.extras.join(QStringLiteral(", ")))));
    for (const QString &batch : report.fixes)
        io.out(line(QStringLiteral("列类型与程序不同的表可保留其行按程序的定义重建, 请运行: tovix-sql --db %1 -Q \"%2\"")
                        .arg(o.db, batch)));
    if (!report.rowFixes.isEmpty())
        io.out(line(QStringLiteral("补上程序的模块表缺少的行, 请运行: tovix-sql --db %1 -Q \"%2\"")
                        .arg(o.db, report.rowFixes.join(QLatin1Char(' ')))));
    if (report.ledgerStale)
        io.out(line(QStringLiteral("由单据重建出入库账, 请运行: tovix-sql --db %1 --rebuild-ledger").arg(o.db)));
    if (!report.problems.isEmpty()) {
        io.out(line(QStringLiteral("检查发现 %1 个问题: %2").arg(QString::number(report.problems.size()), o.db)));
        return kBatchFailed;
    }
    io.out(line(QStringLiteral("数据库完好, 表结构与程序一致 (%1 个表): %2").arg(QString::number(report.tables), o.db)));
    return kOk;
}

int rebuildLedgerFile(const Options &o, const Io &io)
{
    const std::unique_ptr<Database> db = openLocalDatabase(o.db, io);
    if (!db)
        return kUsage;
    long long rows = 0;
    const QString error = rebuildLedger(*db, schema_files::files(schema_files::Store::Server), &rows);
    if (!error.isEmpty()) {
        io.err(line(QStringLiteral("重建出入库账失败: %1").arg(error)));
        return kBatchFailed;
    }
    io.out(line(QStringLiteral("已由单据重建出入库账 (%1 行): %2").arg(QString::number(rows), o.db)));
    return kOk;
}

} // namespace

int run(const QStringList &args, const Io &io)
{
    QString error;
    const auto options = parseArguments(args, error);
    if (!options) {
        io.err(line(error));
        io.err(usage().toUtf8());
        return kUsage;
    }
    const Options &o = *options;
    if (o.help) {
        io.out(usage().toUtf8());
        return kOk;
    }
    if (o.init || o.initLocal)
        return initDatabase(o, io);
    if (o.check)
        return checkFile(o, io);
    if (o.rebuildLedger)
        return rebuildLedgerFile(o, io);

    QString script;
    if (o.inputFile) {
        QFile f(*o.inputFile);
        if (!f.open(QIODevice::ReadOnly)) {
            io.err(line(QStringLiteral("无法读取脚本文件: %1").arg(*o.inputFile)));
            return kUsage;
        }
        script = decodeScript(f.readAll());
    }
    if (!o.server.isEmpty()) {
        ServerRunner remote;
        PromptAnswer password{o.password, {}};
        if (!password.password && qEnvironmentVariableIsSet(kPasswordVariable))
            password.password = qEnvironmentVariable(kPasswordVariable);
        if (!password.password)
            password = io.loginPrompt();
        if (!password.password) {
            io.err(line(password.error + QStringLiteral(" (用 -P、环境变量 %1 或在终端输入)").arg(QLatin1String(kPasswordVariable))));
            return kUsage;
        }
        if (!remote.open(o.server, o.user, *password.password, &error)) {
            io.err(line(error));
            return kUsage;
        }
        if (o.query) {
            const CallResult r = remote.run(*o.query);
            if (!r.ok) {
                io.err(line(r.error));
                return kBatchFailed;
            }
            io.out(formatResult(r));
            return kOk;
        }
        return runScript(remote, script, *o.inputFile, io, true) ? kOk : kBatchFailed;
    }
    const std::unique_ptr<Database> db = openLocalDatabase(o.db, io);
    if (!db)
        return kUsage;
    LocalRunner runner(*db);
    if (o.query) {
        const CallResult r = runner.run(*o.query);
        if (!r.ok) {
            io.err(line(r.error));
            return kBatchFailed;
        }
        io.out(formatResult(r));
        return kOk;
    }
    return runScript(runner, script, *o.inputFile, io, true) ? kOk : kBatchFailed;
}

} // namespace tovix::sql::cli
