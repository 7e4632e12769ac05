#include "tools/tovix-sql/ledger_rebuild.h"

#include <QRegularExpression>

namespace tovix::sql::cli {
namespace {

const QString kStockSchema = QStringLiteral("modules/stock/schema/");

// The ledger table a batch makes (or makes an index on); empty for another batch.
QString ledgerTableMade(const QString &batch)
{
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*CREATE\s+(?:TABLE|INDEX\s+\w+\s+ON)\s+(STOCK_LEDGER(?:_SEQ)?)\b)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    return re.match(batch).captured(1).toUpper();
}

} // namespace

std::vector<QString> ledgerSchemaBatches(const std::vector<schema_files::File> &files,
                                         const std::function<bool(const QString &table)> &exists)
{
    static const QRegularExpression object(QStringLiteral(R"(^\s*CREATE\s+(VIEW|PROCEDURE|TRIGGER)\s+(\w+))"),
                                           QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    std::vector<QString> out;
    for (const schema_files::File &f : files) {
        if (!f.path.startsWith(kStockSchema))
            continue;
        for (const QString &batch : splitBatches(f.text)) {
            const QString table = ledgerTableMade(batch);
            if (!table.isEmpty()) {
                if (!exists(table))
                    out.push_back(batch);
                continue;
            }
            const QRegularExpressionMatch m = object.match(batch);
            if (!m.hasMatch())
                continue;
            out.push_back(QStringLiteral("DROP %1 IF EXISTS %2").arg(m.captured(1).toUpper(), m.captured(2)));
            out.push_back(batch);
        }
    }
    return out;
}

QString ledgerFillBatch()
{
    return QStringLiteral(
        "IF NOT EXISTS (SELECT 1 FROM STOCK_LEDGER_SEQ) INSERT INTO STOCK_LEDGER_SEQ (N, QUIET) VALUES (0, 0)\n"
        "UPDATE STOCK_LEDGER_SEQ SET N = N + 1, QUIET = 1\n"
        "DELETE FROM STOCK_LEDGER\n"
        "INSERT INTO STOCK_LEDGER (SRC, LINE, KIND, NOID, BDATE, CK_ID, WL_ID, ADW, SL, IN2, OU2, IN_MON, OU_MON)\n"
        "SELECT SRC, LINE, KIND, NOID, BDATE, CK_ID, WL_ID, ADW, SL, IN2, OU2, IN_MON,\n"
        "       CASE WHEN SRC = 'D712A' THEN NULL ELSE OU_MON END\n"
        "FROM V_STOCK_DOC_MOVES\n"
        "UPDATE STOCK_LEDGER_SEQ SET QUIET = 0\n"
        "SELECT COUNT(*) FROM STOCK_LEDGER");
}

QString rebuildLedger(Database &db, const std::vector<schema_files::File> &files, long long *rows)
{
    auto session = db.newSession();
    const auto exists = [&](const QString &table) {
        return session->run(QStringLiteral("SELECT TOP 0 * FROM ") + table).ok;
    };
    try {
        for (const QString &batch : ledgerSchemaBatches(files, exists))
            db.loadSchemaText(batch, QStringLiteral("--rebuild-ledger"));
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    session = db.newSession(); // the catalog with the objects just made
    CallOptions unbounded; // a large set's ledger takes longer than a query's time-out
    unbounded.noTimeout = true;
    const CallResult r = session->run(ledgerFillBatch(), unbounded);
    if (!r.ok)
        return r.error;
    if (rows && r.rows && !r.rows->rows.empty())
        *rows = r.rows->rows.value(0, 0).toLongLong();
    return {};
}

} // namespace tovix::sql::cli
