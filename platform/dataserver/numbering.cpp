#include "platform/dataserver/service.h"

#include "platform/dataserver/peer_text.h"
#include "platform/sqltext/sql_literal.h"
#include "platform/text/stored_length.h"

#include <QRegularExpression>

namespace tovix::dataserver {

using sqltext::isSqlIdentifier;
using sqltext::QuotedStr;

namespace {

// Counter of handed-out document numbers, one row per numbering key. The
// schema files create it (schema/10_tables.sql); databases made before that
// get it on the first GetNOID.
const char *const kNumberTableDdl =
    "CREATE TABLE sys_NOID (NKEY varchar(120) NOT NULL, LASTNO int NOT NULL DEFAULT (0), "
    "CONSTRAINT PK_sys_NOID PRIMARY KEY (NKEY))";

// A number as @NOID and the counter's key hold it (varchar(120)).
constexpr int kMaxNumberBytes = 120;

} // namespace

QString numberBase(const NumberScheme &scheme, const QString &group, const QDate &date)
{
    const QString prefix = scheme.prefix.trimmed();
    switch (scheme.schemeClass) {
    case 1:
        return prefix;
    case 2:
        return prefix + date.toString(QStringLiteral("yy"));
    case 3:
        return prefix + date.toString(QStringLiteral("yyMM"));
    case 4:
        return prefix + date.toString(QStringLiteral("yyMMdd"));
    default:
        return group.trimmed();
    }
}

int numberWidth(const NumberScheme &scheme, int digits, int baseLength)
{
    int width = digits;
    if (width <= 0 && scheme.schemeClass == 5)
        width = scheme.prefix.trimmed().toInt();
    // Document numbers are keys of at most 12 characters: the default serial
    // is shortened (to 3 digits at least) so prefix, date and serial fit.
    if (width <= 0)
        width = qBound(3, kDocumentNumberLength - baseLength, 4);
    return qBound(1, width, 18);
}

bool DataService::ensureNumberTable(sql::Session &session)
{
    // Called with numberMutex_ held.
    if (numberTableReady_)
        return true;
    if (!session.run(QStringLiteral("SELECT TOP 1 NKEY FROM sys_NOID")).ok) {
        const sql::CallResult made = session.run(QString::fromLatin1(kNumberTableDdl));
        if (!made.ok) {
            log_->write(QStringLiteral("cannot create sys_NOID: ") + made.error);
            return false;
        }
    }
    numberTableReady_ = true;
    return true;
}

bool ClientSession::drawNumber(sql::Session &s, const Request &q, QString *number, QString *error)
{
    NumberScheme scheme;
    QString table, field;
    bool isNumber = false;
    const int moduleCode = q.moduleId.trimmed().toInt(&isNumber);
    if (isNumber) {
        sql::CallResult r = s.run(QStringLiteral("SELECT AUID_CLASS, AUID_FIRST, TABLENAME, FIELDNAME FROM sys_MODUL "
                                                 "WHERE MOD_ID=%1")
                                      .arg(moduleCode));
        if (!r.ok) {
            *error = r.error;
            return false;
        }
        if (r.rows && !r.rows->rows.empty()) {
            const auto &row = r.rows->rows[0];
            scheme.schemeClass = row[0].toInt();
            scheme.prefix = row[1].toString().trimmed();
            table = row[2].toString().trimmed();
            field = row[3].toString().trimmed();
        }
    }
    if (scheme.schemeClass < 0 || scheme.schemeClass > 5)
        scheme.schemeClass = 0;
    // A number is stored as drawn or not at all: no control character that
    // would cut it, no length a column would cut.
    if (hasControlCharacter(q.group)) {
        *error = QStringLiteral("编号分组含有控制字符");
        return false;
    }
    const QString base = numberBase(scheme, q.group, service_.now().date());
    const int width = numberWidth(scheme, q.digits, base.size());
    if (tovix::text::storedLength(base) + width > kMaxNumberBytes) {
        *error = QStringLiteral("编号太长:最多%1个字节(一个汉字两个字节)").arg(kMaxNumberBytes);
        return false;
    }
    static const QRegularExpression patternCharacters(QStringLiteral("[%_\\[\\]']"));
    const bool scanTable = isSqlIdentifier(table) && isSqlIdentifier(field) && !base.contains(patternCharacters);
    const QString counterKey = tovix::text::leftStored(
        (isSqlIdentifier(table) ? table.toUpper() : QStringLiteral("MOD") + q.moduleId.trimmed()) + QLatin1Char('|') + base,
        kMaxNumberBytes);

    if (!service_.ensureNumberTable(s)) {
        *error = QStringLiteral("单号计数表不可用");
        return false;
    }
    for (int attempt = 0; attempt < 20; ++attempt) {
        sql::CallResult cur = s.run(QStringLiteral("SELECT LASTNO FROM sys_NOID WHERE NKEY=%1").arg(QuotedStr(counterKey)));
        if (!cur.ok) {
            *error = cur.error;
            return false;
        }
        const bool haveRow = cur.rows && !cur.rows->rows.empty();
        const qlonglong last = haveRow ? cur.rows->rows[0][0].toLongLong() : 0;
        qlonglong highest = last;
        if (scanTable) {
            // Numbers already in the table (typed by hand or made elsewhere) are
            // skipped. A range on the base lets the key's index find the highest
            // one without reading the table; a code in the range that is not all
            // digits moves the range's top below it.
            QString top = QStringLiteral("<=") + QuotedStr(base + QString(width, QLatin1Char('9')));
            for (int step = 0; step < 20; ++step) {
                sql::CallResult mx = s.run(
                    QStringLiteral("SELECT TOP 1 %1 AS M FROM %2 WHERE %1 >= %3 AND %1 %4 AND %1 LIKE %5 ORDER BY %1 DESC")
                        .arg(field, table, QuotedStr(base + QString(width, QLatin1Char('0'))), top,
                             QuotedStr(base + QString(width, QLatin1Char('_')))));
                if (!mx.ok || !mx.rows || mx.rows->rows.empty())
                    break;
                const QString found = mx.rows->rows[0][0].toString();
                const QString tail = found.mid(base.size());
                bool ok = !tail.isEmpty();
                for (QChar c : tail)
                    ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
                if (ok) {
                    highest = std::max(highest, tail.toLongLong());
                    break;
                }
                top = QStringLiteral("<") + QuotedStr(found);
            }
        }
        const qlonglong next = highest + 1;
        sql::CallResult w =
            haveRow ? s.run(QStringLiteral("UPDATE sys_NOID SET LASTNO=%1 WHERE NKEY=%2 AND LASTNO=%3")
                                .arg(QString::number(next), QuotedStr(counterKey), QString::number(last)))
                    : s.run(QStringLiteral("INSERT INTO sys_NOID (NKEY, LASTNO) VALUES (%1, %2)").arg(QuotedStr(counterKey), QString::number(next)));
        if (w.ok && (!haveRow || w.rowsAffected == 1)) {
            *number = base + QStringLiteral("%1").arg(next, width, 10, QLatin1Char('0'));
            return true;
        }
        // Another server process took this number first: read again.
    }
    *error = QStringLiteral("无法取得新单号");
    return false;
}

Response ClientSession::nextNumber(const Request &q)
{
    std::lock_guard lock(service_.numberMutex_);
    QString number, error;
    if (!drawNumber(*session(), q, &number, &error))
        return answerTo(q, Status::Failed, error);
    return answerTo(q, Status::Ok, number);
}

Response ClientSession::numberedExec(const Request &q)
{
    sql::Session &s = *session();
    Request logged = q;
    auto failed = [&](const QString &text, int number = 0) {
        const QString error = text.isEmpty() ? QStringLiteral("执行失败") : text;
        logError(logged, error);
        return answerTo(q, Status::Failed, error, number);
    };
    // The answer is the number stored: the batch reads @NOID, never sets it.
    if (sql::assignedVariables(q.sql).contains(QLatin1String("@noid")))
        return failed(QStringLiteral("语句不能给 @NOID 赋值"));
    std::unique_lock lock(service_.numberMutex_);
    // Made before the transaction: no table is created inside one.
    if (!service_.ensureNumberTable(s))
        return failed(QStringLiteral("单号计数表不可用"));
    const sql::CallResult began = s.beginTransaction();
    if (!began.ok)
        return failed(began.error, began.errorNumber);
    QString number, error;
    if (!drawNumber(s, q, &number, &error)) {
        s.rollbackTransaction();
        return failed(error);
    }
    // From here the transaction holds the database's write turn; a number
    // drawn elsewhere meanwhile is turned down by the counter's check.
    lock.unlock();
    logged.key = number;
    sql::CallResult r = s.run(withOperationLog(numberedBatch(number, q.sql), q, number), callOptions(q));
    if (!r.ok) {
        s.rollbackTransaction();
        return failed(r.error, r.errorNumber);
    }
    r = s.commitTransaction();
    if (!r.ok)
        return failed(r.error, r.errorNumber);
    return answerTo(q, Status::Ok, number);
}

} // namespace tovix::dataserver
