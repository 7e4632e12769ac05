// The largest results a report loads in parts, 254 over a month of every
// item (the in/out report's EXEC SYS_ZM) and the POS summary hourly over 60
// days by each of its presets (terminal and item the largest), timed to the
// first part (1 000 rows) and
// to the last (parts of 50 000) through the data server, in-process and on
// loopback, beside the whole result made at once by the engine and the
// floor: the SQLite statements the engine runs for the call, with their
// values written in, run in plain SQLite (to the result statement's first
// row and to its last), with the plan SQLite takes for the result
// statement. Runs are interleaved, so each path meets the same machine.
// --only TEXT keeps the cases whose name holds it.
#include "bench/common/form_support.h"
#include "bench/common/raw_sqlite.h"
#include "bench/pos/pos_bench.h"
#include "modules/documents/reports/grouping.h"
#include "modules/documents/reports/report_descriptors.h"
#include "modules/pos/reports/pos_reports.h"
#include "modules/stock/inout/inout_logic.h"
#include "platform/core/clock.h"
#include "platform/data/client_dataset.h"
#include "platform/dataserver/client.h"

#include <algorithm>
#include <cstdio>

namespace tovix::bench::pos {

namespace {

constexpr quint32 kFirstRows = 1000, kPartRows = 50000;

struct PartTimes {
    double firstMs = 0, allMs = 0;
    quint64 rows = 0;
};

// The query in parts on channel, to its first answer and to its last.
PartTimes inParts(dataserver::Channel &c, const QString &moduleId, const QString &sql)
{
    PartTimes t;
    const auto t0 = std::chrono::steady_clock::now();
    dataserver::Request q;
    q.type = dataserver::MessageType::Query;
    q.moduleId = moduleId;
    q.sql = sql;
    q.flags = dataserver::FlagInParts;
    q.partRows = kFirstRows;
    dataserver::Response a = c.call(q);
    t.firstMs = msSince(t0);
    for (;;) {
        if (!a.ok())
            die(QStringLiteral("in parts: %1").arg(a.text.left(300)));
        t.rows += a.rows ? a.rows->rows.size() : 0;
        if (!a.moreRows)
            break;
        dataserver::Request f;
        f.type = dataserver::MessageType::FetchPart;
        f.partRows = kPartRows;
        a = c.call(f);
    }
    if (!a.totalRows || *a.totalRows != t.rows)
        die(QStringLiteral("in parts: the count with the last part is not the rows handed out"));
    t.allMs = msSince(t0);
    return t;
}

QString statement254(sql::Session &s)
{
    // The month before the day after the newest delivery, as the in/out bench has it.
    const QString last = firstValue(s, QStringLiteral("SELECT CONVERT(varchar(10), MAX(BDATE), 120) FROM D8202"));
    const QDate day = QDate::fromString(last, QStringLiteral("yyyy-MM-dd")).addDays(1);
    if (!day.isValid())
        die(QStringLiteral("the data set has no deliveries"));
    tovix::stock::InOutOptions o;
    o.from = day.addMonths(-1);
    o.to = day.addDays(-1);
    o.onlyMoved = true;
    const tovix::stock::InOutDescriptor &d = tovix::stock::movementReport();
    return tovix::stock::withCostFlag(d, tovix::stock::inOutQuery(d, o), true);
}

// The POS summary hourly over 60 days by the preset of button, as the
// dialog builds it.
QString posSummaryStatement(sql::Session &s, const tovix::reports::SummaryPreset &p)
{
    const sql::CallResult groups = s.run(tovix::reports::groupRowsSql(722));
    if (!groups.ok || !groups.rows)
        die(QStringLiteral("the POS summary's grouping rows: %1").arg(groups.error));
    tovix::data::ClientDataSet set;
    set.loadFromResultSet(*groups.rows);
    tovix::reports::SummaryOptions o;
    o.costVisible = true;
    o.from = tovix::today().addDays(-60);
    o.to = tovix::today();
    o.reportType = 5; // hourly
    const tovix::reports::ReportStatement st =
        tovix::reports::buildSummary(tovix::pos::posSummary(), o, tovix::reports::groupRowsFrom(set),
                                     QString::fromLatin1(p.column), QString::fromUtf8(p.description));
    if (!st.ok())
        die(st.refusal);
    return st.sql;
}

// The query whose rows tsql_partial_groups groups in statement, unquoted, or
// "".
std::string groupedRowsQuery(const std::string &statement)
{
    const std::string call = "tsql_partial_groups('";
    const size_t at = statement.find(call);
    if (at == std::string::npos)
        return {};
    std::string out;
    for (size_t i = at + call.size(); i < statement.size(); ++i) {
        if (statement[i] == '\'') {
            if (i + 1 < statement.size() && statement[i + 1] == '\'') {
                out += '\'';
                ++i;
                continue;
            }
            return out;
        }
        out += statement[i];
    }
    return {};
}

// The plan of the floor's result statement and, for a grouping, of the
// query whose rows it groups.
void printPlans(const CapturedCall &c, const RawSqlite &raw)
{
    const std::string &result = c.statements[c.result];
    std::printf("  the result statement's plan:\n");
    for (const std::string &line : raw.plan(result))
        std::printf("    %s\n", line.c_str());
    if (const std::string rows = groupedRowsQuery(result); !rows.empty()) {
        std::printf("  the grouped rows' query and its plan:\n    %s\n", rows.c_str());
        for (const std::string &line : raw.plan(rows))
            std::printf("    %s\n", line.c_str());
    }
    std::fflush(stdout);
}

void measureOne(const QString &name, const QString &moduleId, const QString &sql, const CapturedCall &c,
                sql::Database &db, LoopbackServer &server, const RawSqlite &raw, const Options &o, int runs)
{
    auto local = server.channel(QStringLiteral("ADMIN"), o.password, false);
    auto tcp = server.channel(QStringLiteral("ADMIN"), o.password, true);
    auto session = db.newSession();
    sql::CallOptions unbounded;
    unbounded.noTimeout = true;
    Timings floorFirst, floorAll, whole, localFirst, localAll, tcpFirst, tcpAll;
    quint64 rows = 0;
    for (int i = 0; i < runs; ++i) {
        const RawSqlite::Replay f = raw.replay(c.statements, c.result);
        if (i == 0) {
            printSlowest(name, c, f);
            printPlans(c, raw);
        }
        floorFirst.add(f.firstRowMs);
        floorAll.add(f.allRowsMs);
        rows = quint64(f.rows);
        const auto t0 = std::chrono::steady_clock::now();
        const sql::CallResult r = session->run(sql, unbounded);
        whole.add(msSince(t0));
        if (!r.ok || !r.rows || r.rows->rows.size() != rows)
            die(QStringLiteral("%1: the engine's result is not the floor's (%2)").arg(name, r.error.left(200)));
        const PartTimes l = inParts(*local, moduleId, sql);
        localFirst.add(l.firstMs);
        localAll.add(l.allMs);
        const PartTimes t = inParts(*tcp, moduleId, sql);
        tcpFirst.add(t.firstMs);
        tcpAll.add(t.allMs);
        if (l.rows != rows || t.rows != rows)
            die(QStringLiteral("%1: rows in parts differ from the floor's").arg(name));
    }
    const int n = int(rows);
    print(name + QStringLiteral(", plain SQLite, first row"), floorFirst, n);
    print(name + QStringLiteral(", plain SQLite, all rows"), floorAll, n);
    print(name + QStringLiteral(", engine, whole"), whole, n);
    print(name + QStringLiteral(", in-process, first part"), localFirst, n);
    print(name + QStringLiteral(", in-process, all parts"), localAll, n);
    print(name + QStringLiteral(", loopback, first part"), tcpFirst, n);
    print(name + QStringLiteral(", loopback, all parts"), tcpAll, n);
    const double floor = floorAll.percentile(50);
    std::printf("%-62s first part in-process %.0f ms, loopback %.0f ms; all parts / floor: in-process %.2f, "
                "loopback %.2f; engine whole / floor %.2f\n",
                name.toUtf8().constData(), localFirst.percentile(50), tcpFirst.percentile(50),
                localAll.percentile(50) / floor, tcpAll.percentile(50) / floor, whole.percentile(50) / floor);
    std::fflush(stdout);
}

} // namespace

void measureResultParts(const Options &o)
{
    installStatementCapture(); // before the copy's connections open
    PrivateCopy copy(o.db);
    sql::Database &db = *copy.db;
    struct Case {
        QString name, moduleId, sql;
        CapturedCall captured;
    };
    std::vector<Case> cases;
    {
        auto s = db.newSession();
        cases.push_back({QStringLiteral("254 month, every item"), QStringLiteral("254"), statement254(*s), {}});
        for (const tovix::reports::SummaryPreset &p : tovix::pos::posSummary().presets)
            cases.push_back({QStringLiteral("POS summary, 60 days, hourly, ") + QString::fromUtf8(p.description).trimmed(),
                             QStringLiteral("722"), posSummaryStatement(*s, p), {}});
    }
    std::erase_if(cases, [](const Case &c) { return !c.name.contains(g_only); });
    std::printf("results in parts (first part %u rows, then %u a part)\n", kFirstRows, kPartRows);
    // Captured while no other session runs.
    for (Case &c : cases)
        c.captured = captureCall(db, c.sql);
    LoopbackServer server(db, copy.dir.path());
    const RawSqlite raw(copy.path());
    const int runs = std::min(o.runs, 3);
    for (const Case &c : cases)
        measureOne(c.name, c.moduleId, c.sql, c.captured, db, server, raw, o, runs);
}

} // namespace tovix::bench::pos
