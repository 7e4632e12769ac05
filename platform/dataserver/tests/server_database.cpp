#include "platform/dataserver/tests/server_database.h"

#include "platform/dataserver/write_rights.h"
#include "platform/sqlserver/engine_errors.h"
#include "tests/support/schema_database/schema_database.h"

#include <QCryptographicHash>
#include <chrono>
#include <thread>

namespace tovix::dataserver::testing {

namespace {

class ProbedSession : public sql::Session {
public:
    ProbedSession(ProbedDatabase &owner, std::unique_ptr<sql::Session> engine)
        : owner_(owner), engine_(std::move(engine))
    {
    }

    sql::CallResult run(const QString &batch, const sql::CallOptions &options) override
    {
        ++owner_.calls;
        interrupted_ = false;
        if (const int ms = owner_.sleepMsPerCall; ms > 0 && batch.startsWith(QLatin1String("/*slow*/"))) {
            const int timeout = options.noTimeout ? 0 : (options.timeoutSeconds > 0 ? options.timeoutSeconds : 30);
            const auto deadline = timeout > 0 ? std::chrono::steady_clock::now() + std::chrono::seconds(timeout)
                                              : std::chrono::steady_clock::time_point::max();
            for (int waited = 0; waited < ms; waited += 10) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                if (interrupted_ || std::chrono::steady_clock::now() > deadline) {
                    sql::CallResult cut;
                    cut.error = QString::fromUtf8(sql::detail::kTimeoutText);
                    return cut;
                }
            }
        }
        return engine_->run(batch, options);
    }

    sql::CallResult runInParts(const QString &batch, const sql::CallOptions &options, size_t firstRows) override
    {
        ++owner_.calls;
        interrupted_ = false;
        return engine_->runInParts(batch, options, firstRows);
    }
    sql::CallResult nextRows(size_t maxRows) override { return engine_->nextRows(maxRows); }
    void dropRows() override { engine_->dropRows(); }
    bool holdsRows() const override { return engine_->holdsRows(); }

    void interrupt() override
    {
        interrupted_ = true;
        engine_->interrupt();
    }

private:
    ProbedDatabase &owner_;
    std::unique_ptr<sql::Session> engine_;
    std::atomic<bool> interrupted_{false};
};

// The rows the server reads, beside the schema's own.
QString serverSeed()
{
    const QString lowerDigest = digestOf(QStringLiteral("abc")).toLower();
    QString sql = QStringLiteral(
                      "INSERT INTO SYS_USER (USER_ID, USER_NAME, POS_QS, T, PASSWORD) VALUES "
                      "('001', '张三', '111111111111111111', 1, '%1'), ('002', '李四', '011111111111111111', 0, '%1');"
                      "INSERT INTO D1007 (CK_ID, CK_NAME) VALUES ('01', '总仓');"
                      "INSERT INTO D701 (ZD_ID, ZD_NAME, CK_ID, ZD_KEY, DB, T) VALUES ('101', '一号机', '01', 'AA-BB', 1, 0);"
                      "DELETE FROM SYS_CO;"
                      "INSERT INTO SYS_CO (PARAM, CI, CU, CM) VALUES ('1,1,6', '', '', '');"
                      "UPDATE sys_MODUL SET AUID_CLASS = 4, AUID_FIRST = 'XS', TABLENAME = 'D8102', FIELDNAME = 'NOID' WHERE MOD_ID = 201;"
                      "UPDATE sys_MODUL SET AUID_CLASS = 1, AUID_FIRST = 'CG', TABLENAME = 'D8202', FIELDNAME = 'NOID' WHERE MOD_ID = 202;"
                      "UPDATE sys_MODUL SET AUID_CLASS = 2, AUID_FIRST = 'TH', TABLENAME = '', FIELDNAME = '' WHERE MOD_ID = 203;"
                      "UPDATE sys_MODUL SET AUID_CLASS = 3, AUID_FIRST = 'RK', TABLENAME = '', FIELDNAME = '' WHERE MOD_ID = 204;"
                      "UPDATE sys_MODUL SET AUID_CLASS = 5, AUID_FIRST = '006', TABLENAME = 'D1801', FIELDNAME = 'WL_ID' WHERE MOD_ID = 101;"
                      "INSERT INTO D8202 (NOID) VALUES ('CG0041');")
                      .arg(lowerDigest);
    // User 001 holds every right of the business modules the server rules.
    for (int module : ruledModules())
        if (module < 900)
            sql += QStringLiteral("INSERT INTO sys_USER_LIST (USER_ID, MOD_ID, READER_ALL, READER_BM, READER_ME, NEW, "
                                  "MODIFY, DELETED, OT2) VALUES ('001', %1, '1', '1', '1', '1', '1', '1', '1');")
                       .arg(module);
    return sql;
}

} // namespace

ProbedDatabase::ProbedDatabase(const QString &path) : engine_(sql::Database::open(path)) {}

std::unique_ptr<sql::Session> ProbedDatabase::newSession()
{
    return std::make_unique<ProbedSession>(*this, engine_->newSession());
}

QString digestOf(const QString &password)
{
    return QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

void makeServerDatabase(const QString &path)
{
    tovix::testing::copySchemaDatabase(path, serverSeed());
}

} // namespace tovix::dataserver::testing
