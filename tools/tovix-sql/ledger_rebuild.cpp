#include "tools/tovix-sql/ledger_rebuild.h"

#include <QRegularExpression>

namespace tovix::sql::cli {
namespace {

const QString kStockSchema = QStringLiteral("modules/stock/schema/");
const QString kLedger = QStringLiteral("STOCK_LEDGER");

// What a batch makes on a ledger table: its kind (TABLE or INDEX) and the
// table; empty for another batch.
struct LedgerObject {
    QString kind, table;
};

LedgerObject ledgerObjectMade(const QString &batch)
{
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*CREATE\s+(TABLE|INDEX\s+\w+\s+ON)\s+(STOCK_LEDGER(?:_SEQ)?)\b)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = re.match(batch);
    if (!m.hasMatch())
        return {};
    return {m.captured(1).left(5).toUpper(), m.captured(2).toUpper()};
}

} // namespace

LedgerBatches ledgerSchemaBatches(const std::vector<schema_files::File> &files,
                                  const std::function<bool(const QString &table)> &exists)
{
    static const QRegularExpression object(QStringLiteral(R"(^\s*CREATE\s+(VIEW|PROCEDURE|TRIGGER)\s+(\w+))"),
                                           QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    LedgerBatches out;
    std::vector<QString> indexes, triggers;
    for (const schema_files::File &f : files) {
        if (!f.path.startsWith(kStockSchema))
            continue;
        for (const QString &batch : splitBatches(f.text)) {
            const LedgerObject made = ledgerObjectMade(batch);
            if (made.table == kLedger && made.kind == QLatin1String("TABLE")) {
                out.beforeFill.push_back(QStringLiteral("DROP TABLE IF EXISTS ") + kLedger);
                out.beforeFill.push_back(batch);
                continue;
            }
            if (made.table == kLedger) {
                indexes.push_back(batch);
                continue;
            }
            if (!made.table.isEmpty()) {
                if (!exists(made.table))
                    out.beforeFill.push_back(batch);
                continue;
            }
            const QRegularExpressionMatch m = object.match(batch);
            if (!m.hasMatch())
                continue;
            const QString kind = m.captured(1).toUpper();
            auto &to = kind == QLatin1String("TRIGGER") ? triggers : out.beforeFill;
            to.push_back(QStringLiteral("DROP %1 IF EXISTS %2").arg(kind, m.captured(2)));
            to.push_back(batch);
        }
    }
    out.afterFill = std::move(indexes);
    out.afterFill.insert(out.afterFill.end(), triggers.begin(), triggers.end());
    return out;
}

QString ledgerFillBatch()
{
    return QStringLiteral(
        "IF NOT EXISTS (SELECT 1 FROM STOCK_LEDGER_SEQ) INSERT INTO STOCK_LEDGER_SEQ (N, QUIET) VALUES (0, 0)\n"
        "UPDATE STOCK_LEDGER_SEQ SET N = N + 1, QUIET = 0\n"
        "INSERT INTO STOCK_LEDGER (SRC, LINE, KIND, NOID, BDATE, CK_ID, WL_ID, ADW, SL, IN2, OU2, IN_MON, OU_MON)\n"
        "SELECT SRC, LINE, KIND, NOID, BDATE, CK_ID, WL_ID, ADW, SL, IN2, OU2, IN_MON,\n"
        "       CASE WHEN SRC = 'D712A' THEN NULL ELSE OU_MON END\n"
        "FROM V_STOCK_DOC_MOVES\n"
        "SELECT COUNT(*) FROM STOCK_LEDGER");
}

QString rebuildLedger(Database &db, const std::vector<schema_files::File> &files, long long *rows)
{
    auto session = db.newSession();
    const auto exists = [&](const QString &table) {
        return session->run(QStringLiteral("SELECT TOP 0 * FROM ") + table).ok;
    };
    const LedgerBatches batches = ledgerSchemaBatches(files, exists);
    const auto load = [&](const std::vector<QString> &list) -> QString {
        try {
            for (const QString &batch : list)
                db.loadSchemaText(batch, QStringLiteral("--rebuild-ledger"));
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    };
    if (QString error = load(batches.beforeFill); !error.isEmpty())
        return error;
    session = db.newSession(); // the catalog with the objects just made
    CallOptions unbounded; // a large set's ledger takes longer than a query's time-out
    unbounded.noTimeout = true;
    const CallResult r = session->run(ledgerFillBatch(), unbounded);
    if (!r.ok)
        return r.error;
    if (rows && r.rows && !r.rows->rows.empty())
        *rows = r.rows->rows.value(0, 0).toLongLong();
    session.reset();
    return load(batches.afterFill);
}

} // namespace tovix::sql::cli
