/*
 * Moves offline data between the till's local store and the server. upload reads the local bills,
 * hand-overs and logins, then sends hand-overs, logins and bills in that order as SQL batches
 * built by syncsql. Local rows are deleted only after the server answers "Y", and the first table
 * that fails stops the tables after it. download runs a fixed list of server queries first, then
 * deletes and refills the local master tables through LocalExec in one transaction, and reads the
 * server's clock. run chains the two and records the outcome in the settings file; every call goes
 * through SyncCalls.
 */
#include "cashier/sync/sync_engine.h"

#include "cashier/store/sys_global.h"
#include "platform/basekit/data/dataop.h"
#include "platform/basekit/sql_literal.h"
#include "platform/text/ini_file.h"
#include "platform/text/stored_length.h"

#include <QtMath>

#include <exception>
#include <map>
#include <vector>

namespace tovix::cashier {

using tovix::basekit::QuotedOrNull;
using tovix::basekit::QuotedStr;
using tovix::basekit::sqlDateTime;
using tovix::basekit::sqlInt;
using tovix::basekit::sqlValue;
using tovix::ResultSet;

// --- the real calls ----------------------------------------------------------

QString SyncCalls::serverExec(const QString &sql)
{
    return tovix::basekit::ExecSql(QString(), QString(), QString(), sql, 0xFFFF, false, true, false, true);
}

QString SyncCalls::serverBill(const QString &noid, const QString &sql)
{
    return tovix::basekit::POSExecSql(QStringLiteral("719"), noid, QStringLiteral("Add"), sql, 0xFFFF, false, true,
                                      false, true, 5);
}

bool SyncCalls::serverQuery(ResultSet &rows, const QString &sql)
{
    // The rows are reset so that a refused query leaves no rows from an earlier call; the result
    // is true only when opensql returns non-zero.
    rows = ResultSet{};
    return tovix::basekit::opensql(rows, QStringLiteral("719"), sql, 0, 0, QString(), QString(), false) != 0;
}

ResultSet SyncCalls::localQuery(const QString &sql)
{
    ResultSet rows;
    tovix::cashier::PosOpen(rows, sql, true);
    return rows;
}

void SyncCalls::localRun(const QString &sql)
{
    tovix::cashier::PosExec(QString(), QString(), QString(), sql, false, false, false, true);
}

QString SyncCalls::localExec(const QString &sql, bool commit)
{
    return tovix::cashier::LocalExec(sql, commit);
}

QString SyncCalls::localErrorText()
{
    auto *holder = TFrm_Sys_Global::instance();
    // Without a holder instance the text is empty.
    return holder ? holder->lastLocalError() : QString();
}

// --- statements ----------------------------------------------------------------

namespace {

// A column the synchronisation needs; its absence is a data error.
void require(const ResultSet &rows, const QString &name)
{
    // The thrown std::runtime_error is caught by upload and download, so a single missing column
    // aborts the whole run with this text as the error.
    if (rows.columnIndex(name) < 0)
        throw std::runtime_error(QStringLiteral("同步数据缺少列 %1").arg(name).toStdString());
}

QVariant field(const ResultSet &rows, size_t row, const QString &name)
{
    require(rows, name);
    return rows.value(row, name);
}

QString text(const ResultSet &rows, size_t row, const QString &name)
{
    require(rows, name);
    return rows.text(row, name);
}

QString value(const ResultSet &rows, size_t row, const QString &name)
{
    // The text is already an SQL literal; d703Insert and loginInsert compare it with the text NULL
    // to build IS NULL tests.
    return sqlValue(field(rows, row, name));
}

QString joinValues(const ResultSet &rows, size_t row, const QStringList &names)
{
    QStringList out;
    for (const QString &n : names)
        out << value(rows, row, n);
    return out.join(QLatin1Char(','));
}

} // namespace

namespace syncsql {

QString d703Staging(const QString &terminal)
{
    // This removes rows the terminal left on the server with t=0, that is, staging from a run
    // whose closing UPDATE never ran.
    return "delete D703 WHERE t=0 and (ZD_ID=" + QuotedStr(terminal) + ");";
}

// A hand-over is one shift of one cashier on the terminal: one already
// completed on the server by an earlier run (whose local delete did not
// happen) is not inserted again.
QString d703Insert(const ResultSet &rows, size_t row)
{
    static const QStringList names = {"ZD_ID", "CLASSID", "USER_ID", "BDATE", "EDATE", "BMONEY",
                                      "EMONEY", "S1", "S2", "S3", "S4", "S5",
                                      "S6", "S7", "SL", "NUM", "BNOID", "ENOID"};
    // Only these seven columns identify a hand-over; the money and count columns are left out of
    // the existence test.
    static const QStringList key = {"ZD_ID", "CLASSID", "USER_ID", "BDATE", "EDATE", "BNOID", "ENOID"};
    QStringList same;
    for (const QString &k : key) {
        const QString v = value(rows, row, k);
        // An equality with NULL never matches in SQL, so a null key becomes a test such as "BNOID
        // IS NULL".
        same << (v == QLatin1String("NULL") ? k + " IS NULL" : k + "=" + v);
    }
    // New rows go in with T=0 as staging, and only completed (T=1) rows count as already present.
    // Leftovers with T=0 are removed by d703Staging instead.
    return "if not exists(select 1 from D703 where T=1 and " + same.join(QStringLiteral(" and ")) +
           ") begin INSERT INTO D703 (ZD_ID, CLASSID, USER_ID, BDATE, EDATE, BMONEY, EMONEY,S1,S2,S3,S4,S5,S6,S7,SL,"
           "NUM,BNOID,ENOID,T) VALUES(" +
           joinValues(rows, row, names) + ",0); end;";
}

QString d703Close(const QString &terminal)
{
    return "UPDATE D703 SET T=1 WHERE t=0 and (ZD_ID=" + QuotedStr(terminal) + ");";
}

// A login row the server already holds as sent (a chunk stored whose answer
// was lost) is not stored again.
QString loginInsert(const ResultSet &rows, size_t row)
{
    const QVariant begin = field(rows, row, "begindate");
    // A row without a begin date produces no SQL, but uploadLogins still lists its noid, so it is
    // deleted locally with its chunk.
    if (begin.isNull())
        return {};
    const QVariant end = field(rows, row, "enddate");
    const QString user = value(rows, row, "user_id");
    const QString beginText = sqlDateTime(begin.toDateTime());
    const QString endText = end.isNull() ? QStringLiteral("NULL") : sqlDateTime(end.toDateTime());
    // The offline marker and the computer name are cut to 20 stored characters. The same literal
    // is used in both the existence test and the insert, so the two match.
    const QString computer = QuotedStr(tovix::text::leftStored(QStringLiteral("<离线>") + text(rows, row, "computer"), 20));
    const QString same = (user == QLatin1String("NULL") ? QStringLiteral("user_id IS NULL") : "user_id=" + user) +
                         " and begindate=" + beginText +
                         (end.isNull() ? QStringLiteral(" and enddate IS NULL") : " and enddate=" + endText) +
                         " and computer=" + computer;
    return "if not exists(select 1 from SYS_LOG_LOGIN where " + same +
           ") begin INSERT INTO SYS_LOG_LOGIN (user_id, begindate, enddate, computer) VALUES(" + user + "," + beginText +
           "," + endText + "," + computer + "); end;";
}

QString billStaging(const QString &terminal)
{
    return "delete from d712 where F=0 and tj=1 AND (ZD_ID=" + QuotedStr(terminal) + ");";
}

QString billBatch(const ResultSet &head, size_t row, const ResultSet &lines, const QString &warehouse)
{
    if (lines.rows.empty())
        return {};
    const QString noid = QuotedStr(text(head, row, "NOID"));
    // The head and all its lines sit inside one guard on the noid, so a bill the server already
    // holds adds nothing.
    QString sql = "if not exists(select noid from d712 where noid=" + noid + ")  begin " +
                  "INSERT INTO D712 (NOID, CK_ID, ZD_ID, CLASSID, VIPID, YW_ID,BDATE,USER_ID, NOTE, S1, S2, S3,S4, "
                  "S5, S6, S7, T,F,TJ) VALUES(" +
                  joinValues(head, row, {"NOID", "CK_ID", "ZD_ID", "CLASSID"}) + "," +
                  QuotedOrNull(text(head, row, "VIPID")) + "," + QuotedOrNull(text(head, row, "YW_ID")) + "," +
                  joinValues(head, row, {"BDATE", "USER_ID", "NOTE", "S1", "S2", "S3", "S4", "S5", "S6", "S7"}) +
                  ",0,0,1);";
    for (size_t i = 0; i < lines.rows.size(); ++i) {
        // A line without ADW gets NULL for both ADW and CK_ID; any other line gets the till's
        // warehouse. XH is always 1.
        const QString adw = text(lines, i, "ADW");
        sql += "INSERT INTO D712A (NOID, XH, WL_ID, ADW, CK_ID, SL,ODJ,DJ, MONEY, ZK, NOTE,VIPF,I) VALUES(" + noid +
               ",1," + value(lines, i, "WL_ID") + "," + QuotedOrNull(adw) + "," +
               (adw.isEmpty() ? QStringLiteral("NULL") : QuotedStr(warehouse)) + "," +
               joinValues(lines, i, {"SL", "ODJ", "DJ", "MONEY", "ZK", "NOTE", "VIPF", "I"}) + ");";
    }
    return sql + " end;";
}

QString billClose(const QString &terminal)
{
    // This turns every staged bill of the terminal (f=0) into a finished one, which billStaging
    // then leaves alone.
    return "UPDATE D712 SET TJ=1,F=1 WHERE f=0 and (ZD_ID=" + QuotedStr(terminal) + ");";
}

QString itemQuery(const QString &warehouse)
{
    // The query returns the items stocked in the warehouse through D1802, plus the items '00' and
    // '000' whatever the warehouse. UNION drops the duplicates.
    return "SELECT D1801.WL_ID, WL_NAME, WL_GG, PYM,CLASS_ID FROM D1801 INNER JOIN  D1802 ON D1801.WL_ID = "
           "D1802.WL_ID AND D1802.CK_ID=" +
           QuotedStr(warehouse) +
           "  UNION  SELECT WL_ID, WL_NAME, WL_GG, PYM,CLASS_ID FROM D1801 WHERE WL_ID = '00' OR  WL_ID = '000'";
}

// Prices come from V_CKSJ for the till's warehouse, as the online look-up
// prices a unit.
QString unitQuery(const QString &warehouse)
{
    const QString ck = QuotedStr(warehouse);
    // The first half gives each unit with its own TM, and the second gives each extra barcode from
    // D1801DWTM. Both halves are priced from V_CKSJ for the same warehouse, and UNION ALL keeps
    // one row per barcode.
    return "SELECT D1801DW.ADW, D1801DW.T, D1801DW.WL_ID, D1801DW.DW_ID,  D1801DW.ABASE, V_CKSJ.SJ,V_CKSJ.VIPSJ, "
           "D1801DW.TM FROM D1801DW INNER JOIN  D1801 ON D1801DW.WL_ID = D1801.WL_ID INNER JOIN D1802 ON "
           "D1801.WL_ID = D1802.WL_ID INNER JOIN V_CKSJ ON V_CKSJ.ADW = D1801DW.ADW AND V_CKSJ.CK_ID = D1802.CK_ID "
           "WHERE (D1802.CK_ID =" +
           ck +
           ") UNION ALL SELECT D1801DW.ADW, D1801DW.T, D1801DW.WL_ID, D1801DW.DW_ID, D1801DW.ABASE, V_CKSJ.SJ, "
           "V_CKSJ.VIPSJ, D1801DWTM.TM FROM D1801DW INNER JOIN D1801DWTM ON D1801DW.ADW = D1801DWTM.ADW INNER JOIN "
           "D1802 ON D1801DW.WL_ID = D1802.WL_ID INNER JOIN V_CKSJ ON V_CKSJ.ADW = D1801DW.ADW AND V_CKSJ.CK_ID = "
           "D1802.CK_ID WHERE (D1802.CK_ID =" +
           ck + ")";
}

} // namespace syncsql

QString syncProgressText(int a, int b)
{
    return QString::asprintf("     上传【%5d】    |     下载   |保存离线数据 【%6d】", a, b);
}

// --- the engine ------------------------------------------------------------------

SyncEngine::SyncEngine(SyncCalls &calls, const QString &warehouseId, const QString &terminalId)
    : calls_(calls), warehouse_(warehouseId), terminal_(terminalId)
{
}

bool SyncEngine::fail(const QString &text)
{
    // Returns false so that callers can write return fail(...).
    error_ = text;
    return false;
}

void SyncEngine::gauge(int position, int a, int b)
{
    if (onGauge)
        onGauge(position, syncProgressText(a, b));
}

void SyncEngine::step()
{
    ++done_;
    // The upload uses gauge positions 0 to 40. For example, with total_ 200 and done_ 50,
    // qRound(40.0/200*50) gives 10; a zero total gives 0.
    const int pos = total_ > 0 ? qRound(40.0 / total_ * done_) : 0;
    gauge(pos, pos, 0);
}

bool SyncEngine::upload()
{
    error_.clear();
    refused_.clear();
    done_ = 0;
    try {
        // All three tables are read before anything is sent, so total_ counts every row of the
        // progress.
        const ResultSet bills = calls_.localQuery(QStringLiteral("SELECT * FROM D712"));
        const ResultSet handovers = calls_.localQuery(QStringLiteral("SELECT * FROM D703"));
        const ResultSet logins = calls_.localQuery(QStringLiteral("SELECT * FROM SYS_LOG_LOGIN"));
        total_ = int(bills.rows.size() + handovers.rows.size() + logins.rows.size());
        // The || short-circuits, so a failed table leaves its own local rows and those of every
        // later table untouched.
        if (!uploadHandovers(handovers) || !uploadLogins(logins) || !uploadBills(bills))
            return false;
    } catch (const LocalStoreError &e) {
        return fail(e.text());
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()));
    }
    // The gauge reaches 40 only on success.
    gauge(40, 40, 0);
    return true;
}

// The server keeps the uploaded rows with T=0 until the closing statement;
// a later run deletes such leftovers first, so nothing lands twice.
bool SyncEngine::uploadHandovers(const ResultSet &rows)
{
    if (rows.rows.empty())
        return true;
    // The staging delete leads only the first chunk sent.
    QString batch = syncsql::d703Staging(terminal_);
    for (size_t i = 0; i < rows.rows.size(); ++i) {
        step();
        batch += syncsql::d703Insert(rows, i);
        // A chunk is sent after every 100 rows unless it holds the last row. For example, with 250
        // rows, chunks go after rows 100 and 200, and the last 50 rows go together with the close.
        // With 200 rows, row 200 waits for the close.
        if ((i + 1) % 100 == 0 && i + 1 < rows.rows.size()) {
            const QString answer = calls_.serverExec(batch);
            if (answer != QLatin1String("Y"))
                return fail(answer);
            batch.clear();
        }
    }
    batch += syncsql::d703Close(terminal_);
    const QString answer = calls_.serverExec(batch);
    if (answer != QLatin1String("Y"))
        return fail(answer);
    // The local delete runs only after the closing batch succeeded. If it fails, the next run's
    // inserts are skipped by the T=1 existence test.
    calls_.localRun(QStringLiteral("delete from d703;"));
    return true;
}

// Login rows have no staging on the server: each chunk's rows leave the local
// store as soon as the server took the chunk, and a row the server already
// holds (its chunk's answer lost) is not stored again.
bool SyncEngine::uploadLogins(const ResultSet &rows)
{
    QString batch;
    QStringList sent;
    // flush sends the chunk, then deletes the chunk's noids locally; a refused chunk keeps its
    // rows and stops the loop.
    auto flush = [&]() -> bool {
        if (!batch.isEmpty()) {
            const QString answer = calls_.serverExec(batch);
            if (answer != QLatin1String("Y"))
                return fail(answer);
        }
        // A chunk made only of rows without a begin date sends nothing but is still deleted.
        if (!sent.isEmpty())
            calls_.localRun("delete from SYS_log_LOGIN where noid in (" + sent.join(QLatin1Char(',')) + ");");
        batch.clear();
        sent.clear();
        return true;
    };
    for (size_t i = 0; i < rows.rows.size(); ++i) {
        step();
        batch += syncsql::loginInsert(rows, i);
        sent << sqlInt(field(rows, i, "noid").toLongLong());
        // With no rows, only the final flush runs, and it does nothing and returns true.
        if ((i + 1) % 100 == 0 && !flush())
            return false;
    }
    return flush();
}

bool SyncEngine::uploadBills(const ResultSet &rows)
{
    if (rows.rows.empty())
        return true;
    // The staging delete is prefixed to the first bill that is actually sent and cleared once that
    // bill is accepted. If every bill is refused, it goes with the closing statement.
    QString staging = syncsql::billStaging(terminal_);
    QStringList done;
    const int count = int(rows.rows.size());
    for (size_t i = 0; i < rows.rows.size(); ++i) {
        const QString noid = text(rows, i, "NOID");
        const ResultSet lines = calls_.localQuery("SELECT * FROM D712A where noid=" + QuotedStr(noid));
        const QString batch = syncsql::billBatch(rows, i, lines, warehouse_);
        if (batch.isEmpty()) {
            // A bill without lines produces an empty batch and is never sent.
            done << noid; // nothing to send: it leaves the store with the others
        } else {
            const QString answer = calls_.serverBill(noid, staging + batch);
            if (answer == QLatin1String("Y")) {
                staging.clear();
                done << noid;
            } else {
                // A refused bill stays in the local store with its reason, and the other bills
                // still go.
                refused_ << noid + QStringLiteral(": ") + answer;
            }
        }
        if (onBill)
            onBill(int(i) + 1, count, noid);
        step();
    }
    // If the close fails, no local row is deleted. The bills stay local, and the next run's
    // billStaging removes their staged copies on the server.
    const QString answer = calls_.serverExec(staging + syncsql::billClose(terminal_));
    if (answer != QLatin1String("Y"))
        return fail(answer);
    if (!done.isEmpty()) {
        QString del;
        // Each accepted bill loses its lines and its head in the same local batch.
        for (const QString &n : done)
            del += "delete from d712a where noid=" + QuotedStr(n) + ";delete from d712 where noid=" + QuotedStr(n) +
                   ";";
        calls_.localRun(del);
    }
    return true;
}

namespace {

// One local table of the download: the server query, the columns written and
// where each value comes from (a server column, or "=" and a fixed literal).
struct LocalTable {
    QString table;
    // A source that starts with "=" is written as the literal after it, for example "=0" writes 0.
    QString columns; // empty: the insert names no columns
    QStringList sources;
    // This is compared with the running count of all saved rows, not with a per-table count.
    int flushEvery = 100;
    // Only the first row is saved, and only when the query returned any.
    bool firstRowOnly = false;
};

} // namespace

bool SyncEngine::download()
{
    error_.clear();
    const QString ck = QuotedStr(warehouse_);
    // All the queries run before any local change, so a refusal leaves the local store untouched.
    const std::vector<std::pair<QString, QString>> queries = {
        {"D1003", "SELECT DW_ID,DW_NAME,PYM FROM D1003"},
        {"D704", "SELECT * FROM D704 WHERE T=1 AND CK_ID=" + ck},
        {"D704A", "SELECT * FROM D704A WHERE CK_ID=" + ck},
        {"D704B", "SELECT * FROM D704B WHERE CK_ID=" + ck},
        {"D704C", "SELECT * FROM D704C"},
        {"D701", "SELECT * FROM D701 WHERE ZD_ID=" + QuotedStr(terminal_)},
        {"D702", "SELECT * FROM D702 WHERE T=0"},
        {"D711", "SELECT * FROM D711"},
        {"D1007", "SELECT * FROM D1007"},
        {"D1101", "SELECT * FROM D1101"},
        {"SYS_USER", "SELECT * FROM SYS_USER WHERE T=1 AND POS=1"},
        {"SYS_CO", "SELECT PARAM FROM SYS_CO"},
        {"D1801", syncsql::itemQuery(warehouse_)},
        {"D1801DW", syncsql::unitQuery(warehouse_)},
    };
    std::map<QString, ResultSet> data;
    int position = 40;
    for (const auto &[table, sql] : queries) {
        ResultSet rows;
        const bool ok = calls_.serverQuery(rows, sql);
        // A refused SYS_CO query is tolerated. Its empty result then empties the local SYS_CO, and
        // no row is inserted.
        if (!ok && table != QLatin1String("SYS_CO"))
            return fail(tovix::basekit::lastDataError());
        data[table] = std::move(rows);
        // Fourteen queries move the gauge from 42 to 68.
        position += 2;
        gauge(position, 0, 0);
    }

    // e writes an empty string into columns the download does not fill.
    const QString e = QStringLiteral("=''");
    const std::vector<LocalTable> tables = {
        {"D704", "findex, I, fa, cla, clazk, F1, F2, F3, BDATE, EDATE",
         {"findex", "I", "fa", "cla", "clazk", "F1", "F2", "F3", "BDATE", "EDATE"}},
        {"D704A", "ID, I, ADW, SJT, VIPSJT, WL_ID, bdate, edate",
         {"ID", "I", "ADW", "SJT", "VIPSJT", "WL_ID", "bdate", "edate"}},
        {"D704B", "CLASS_ID, SJT, VIPSJT", {"CLASS_ID", "SJT", "VIPSJT"}},
        {"D704C", "FINDEX, FNAME", {"FINDEX", "FNAME"}},
        {"D1003", "DW_ID, DW_NAME, PYM", {"DW_ID", "DW_NAME", "PYM"}},
        {"D1007", "CK_ID, CK_NAME, CK_GL, CK_TEL, CK_ADDR, CK_NOTE, OID, PYM",
         {"CK_ID", "CK_NAME", "CK_GL", "CK_TEL", "CK_ADDR", "CK_NOTE", "OID", "PYM"}},
        {"D1101", "YW_ID, YW_NAME, BM_ID, TEL, FAX, EMAIL, ADDR, TC, BDATE, EDATE, T, NOTE, PYM",
         {"YW_ID", "YW_NAME", "BM_ID", "TEL", "FAX", "EMAIL", "ADDR", "TC", "BDATE", "='2001-01-01'", "T", "NOTE",
          "PYM"}},
        {"D701", "CK_ID, ZD_ID, ZD_NAME, ZD_KEY, BDATE, EDATE, DB, T",
         {"CK_ID", "ZD_ID", "ZD_NAME", "ZD_KEY", "BDATE", "='2001-01-01'", "DB", "=0"}},
        {"D702",
         "VIPID, VIPNAME, PYM, VIPTEL, VIPFAX, VIPADD, VIPEMAIL, VIPNUM, BDATE, EDATE, BIRDATE, VIPGRARD, VIPZK, "
         "VIPF, VIPM, VIPNOTE, T",
         {"VIPID", "VIPNAME", "PYM", e, e, e, e, e, "BDATE", "=NULL", "BIRDATE", "VIPGRARD", "VIPZK", "=0", "=0", e,
          "T"},
         1000},
        {"D711", {}, {"CLASSID", "CLASSNAME"}},
        {"D1801", {}, {"WL_ID", "WL_NAME", "WL_GG", "PYM", "CLASS_ID"}, 1000},
        {"D1801DW", "ADW, T, WL_ID, DW_ID, ABASE, SJ, VIPSJ, CGJ, TM",
         {"ADW", "T", "WL_ID", "DW_ID", "ABASE", "SJ", "VIPSJ", "=0", "TM"}, 1000},
        {"SYS_USER", "USER_ID, BM_ID, USER_NAME, PASSWORD, T, PYM, pos_qs",
         {"USER_ID", "BM_ID", "USER_NAME", "PASSWORD", "T", "PYM", "pos_qs"}},
        {"SYS_CO", {}, {"PARAM"}, 100, true},
    };

    // total counts the rows to be saved, with SYS_CO counted as at most 1.
    int total = 0;
    for (const LocalTable &t : tables)
        total += t.firstRowOnly ? qMin<int>(1, int(data[t.table].rows.size())) : int(data[t.table].rows.size());
    int saved = 0;
    bool open = false;
    // The open flag is true once a batch has gone to LocalExec. Only then is the transaction ended
    // before the error is returned.
    auto closeFailed = [&](const QString &text) {
        if (open)
            calls_.localExec(QString(), true);
        return fail(text);
    };
    try {
        // The deletes lead the first batch, so they share the transaction with the inserts.
        QString batch = QStringLiteral("DELETE FROM D1003;DELETE FROM D1007;DELETE FROM D1101;DELETE FROM D701;DELETE "
                                       "FROM D702;DELETE FROM D711;DELETE FROM D704;DELETE FROM D704A;DELETE FROM "
                                       "D704B;DELETE FROM D704C;DELETE FROM D1801;DELETE FROM D1801DW;DELETE FROM "
                                       "SYS_USER;DELETE FROM SYS_CO;");
        auto send = [&]() -> bool {
            // open is set before the call, so a throw inside it still ends the transaction.
            open = true;
            // commit false keeps the transaction open across batches.
            const QString answer = calls_.localExec(batch, false);
            batch.clear();
            return answer == QLatin1String("Y");
        };
        for (const LocalTable &t : tables) {
            const ResultSet &rows = data[t.table];
            const size_t n = t.firstRowOnly ? qMin<size_t>(1, rows.rows.size()) : rows.rows.size();
            for (size_t r = 0; r < n; ++r) {
                QStringList values;
                for (const QString &s : t.sources)
                    values << (s.startsWith(QLatin1Char('=')) ? s.mid(1) : value(rows, r, s));
                // Without a column list, the values follow the table's own column order.
                batch += "INSERT INTO " + t.table + (t.columns.isEmpty() ? QString() : " (" + t.columns + ")") +
                         " VALUES(" + values.join(QLatin1Char(',')) + ");";
                ++saved;
                // saved is cumulative across tables. For example, if 150 rows were saved before
                // D702, D702 flushes when the total reaches 1000, then 2000.
                if (saved % t.flushEvery == 0) {
                    if (!send())
                        return closeFailed(calls_.localErrorText());
                    // The gauge goes from 60 to 100 in proportion to the saved rows; the text
                    // shows the upload's total_ and saved.
                    gauge(60 + (total > 0 ? qRound(40.0 * saved / total) : 40), total_, saved);
                }
            }
        }
        gauge(100, total_, saved);
        // The batch is never empty without a send, because the deletes fill it until the first
        // flush.
        if (!batch.isEmpty() && !send())
            return closeFailed(calls_.localErrorText());
        // open is cleared first, so a failed commit does not lead to a second call to end the
        // transaction.
        open = false;
        if (calls_.localExec(QString(), true) != QLatin1String("Y"))
            return fail(calls_.localErrorText());
    } catch (const LocalStoreError &ex) {
        return closeFailed(ex.text());
    } catch (const std::exception &ex) {
        return closeFailed(QString::fromUtf8(ex.what()));
    }

    ResultSet now;
    // The clock is read after the local commit, and a refused query still makes download return
    // false.
    if (!calls_.serverQuery(now, QStringLiteral("SELECT getdate() as D")) || now.rows.empty())
        return fail(tovix::basekit::lastDataError());
    serverTime_ = now.rows[0][0].toDateTime();
    return true;
}

int SyncEngine::run(const QString &settingsFile, const QDateTime &now)
{
    // A failed upload skips the download and leaves the settings file as it was.
    if (!upload())
        return 2000;
    tovix::text::IniFile ini(settingsFile);
    if (!download()) {
        // On failure, the note is written together with the caller's local time, not the server's.
        ini.writeString(QStringLiteral("POS"), QStringLiteral("DBDATETIME"),
                        QStringLiteral("与服务器同步失败,离线功能暂停:") +
                            now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        return 1000;
    }
    ini.writeString(QStringLiteral("POS"), QStringLiteral("DBDATETIME"),
                    serverTime_.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    return 0;
}

} // namespace tovix::cashier
