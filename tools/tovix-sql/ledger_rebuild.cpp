#include "tools/tovix-sql/ledger_rebuild.h"

#include <QRegularExpression>

namespace tovix::sql::cli {
namespace {

const QString kStockSchema = QStringLiteral("modules/stock/schema/");

bool createsLedgerTable(const QString &batch)
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*CREATE\s+(TABLE\s+STOCK_LEDGER\b|INDEX\s+\w+\s+ON\s+STOCK_LEDGER\b))"),
                                       QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    return re.match(batch).hasMatch();
}

} // namespace

std::vector<QString> ledgerSchemaBatches(const std::vector<schema_files::File> &files, bool ledgerExists)
{
    static const QRegularExpression object(QStringLiteral(R"(^\s*CREATE\s+(VIEW|PROCEDURE|TRIGGER)\s+(\w+))"),
                                           QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    std::vector<QString> out;
    for (const schema_files::File &f : files) {
        if (!f.path.startsWith(kStockSchema))
            continue;
        for (const QString &batch : splitBatches(f.text)) {
            if (createsLedgerTable(batch)) {
                if (!ledgerExists)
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
        "DELETE FROM STOCK_LEDGER\n"
        "INSERT INTO STOCK_LEDGER (SRC, LINE, KIND, NOID, BDATE, CK_ID, WL_ID, ADW, SL, IN2, OU2, IN_MON, OU_MON)\n"
        "SELECT SRC, LINE, KIND, NOID, BDATE, CK_ID, WL_ID, ADW, SL, IN2, OU2, IN_MON,\n"
        "       CASE WHEN SRC = 'D712A' THEN NULL ELSE OU_MON END\n"
        "FROM V_STOCK_DOC_MOVES\n"
        "SELECT COUNT(*) FROM STOCK_LEDGER");
}

QString rebuildLedger(Database &db, const std::vector<schema_files::File> &files, long long *rows)
{
    auto session = db.newSession();
    const bool exists = session->run(QStringLiteral("SELECT TOP 0 SRC FROM STOCK_LEDGER")).ok;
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
