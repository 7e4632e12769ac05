// Client dataset timings on a list of 100 000 rows × 10 columns: loading from a
// result set, index sorts, a column sum, locate, save and load.
#include "platform/data/client_dataset.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <sys/resource.h>
#include <time.h>

using namespace tovix::data;
using tovix::ColumnType;

namespace {

tovix::ResultSet makeRows(int n)
{
    static const char16_t *names[] = {u"苹果", u"香蕉", u"橙子", u"白糖", u"陈醋", u"张三牌酱油", u"阿胶", u"矿泉水"};
    tovix::ResultSet rs;
    rs.columns = {{"NOID", ColumnType::Text, 12, -1},   {"WL_ID", ColumnType::Text, 20, -1},
                  {"WL_NAME", ColumnType::Text, 80, -1}, {"ADW", ColumnType::Integer, 0, -1},
                  {"SL", ColumnType::Decimal, 0, 4},     {"DJ", ColumnType::Decimal, 0, 4},
                  {"MONEY", ColumnType::Decimal, 0, 2},  {"BDATE", ColumnType::DateTime, 0, -1},
                  {"T", ColumnType::Boolean, 0, -1},     {"NOTE", ColumnType::Text, 50, -1}};
    std::mt19937 rng(42);
    const QDateTime base(QDate(2026, 1, 1), QTime(8, 0));
    rs.rows.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const int item = int(rng() % 50000);
        const double sl = double(rng() % 1000) / 10.0;
        const double dj = double(rng() % 100000) / 100.0;
        rs.rows.push_back({QString::asprintf("%012d", i), QString::asprintf("W%06d", item),
                           QString::fromUtf16(names[item % 8]) + QString::number(item), qlonglong(item),
                           sl, dj, sl * dj, base.addSecs(qint64(rng() % 31536000)), bool(rng() % 2),
                           (i % 7) ? QVariant() : QVariant(QStringLiteral("备注"))});
    }
    return rs;
}

// A daily summary by item as a report shows it: the day and the weekday as
// texts, the item code, the sums; sorted after load by the three texts.
tovix::ResultSet makeSummaryRows(int n)
{
    static const char16_t *weekdays[] = {u"星期一", u"星期二", u"星期三", u"星期四", u"星期五", u"星期六", u"星期日"};
    tovix::ResultSet rs;
    rs.columns = {{"开单日期", ColumnType::Text, 10, -1}, {"星期", ColumnType::Text, 6, -1},
                  {"商品编码", ColumnType::Text, 20, -1}, {"数量", ColumnType::Decimal, 0, 4},
                  {"金额", ColumnType::Decimal, 0, 2}};
    std::mt19937 rng(7);
    const QDate first(2026, 10, 1);
    rs.rows.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const QDate day = first.addDays(i % 60);
        rs.rows.push_back({day.toString(Qt::ISODate), QString::fromUtf16(weekdays[day.dayOfWeek() - 1]),
                           QString::asprintf("%08d", int(rng() % 20000)), double(rng() % 100),
                           double(rng() % 100000) / 100.0});
    }
    return rs;
}

double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

long minorFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// Wall-clock best and median of several runs, the median CPU time (the better
// figure on a busy machine) in milliseconds, and the median count of minor
// page faults (fresh memory; costly on some virtual machines).
void measure(const char *what, int runs, const std::function<void()> &prepare, const std::function<void()> &body,
             double goal = 0)
{
    std::vector<double> ms, cpu;
    std::vector<long> faults;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer t;
        const double c0 = cpuMs();
        const long f0 = minorFaults();
        t.start();
        body();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        cpu.push_back(cpuMs() - c0);
        faults.push_back(minorFaults() - f0);
    }
    std::sort(faults.begin(), faults.end());
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    const double med = ms[ms.size() / 2];
    std::printf("%-50s wall best %7.1f median %7.1f | cpu median %7.1f ms | page faults %6ld%s\n", what,
                ms.front(), med, cpu[cpu.size() / 2], faults[faults.size() / 2],
                goal > 0 ? (std::min(med, cpu[cpu.size() / 2]) <= goal ? "  (goal met)" : "  (OVER GOAL)") : "");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int runs = 7;
    const tovix::ResultSet rs = makeRows(n);
    std::printf("client dataset, %d rows x %zu columns, %d runs each\n", n, rs.columns.size(), runs);

    // What fresh memory costs here: a first load touches about as much
    // (1 000 000 values of 32 bytes); on a busy virtual machine the page faults
    // alone can exceed the load's own work.
    measure("reference: touch 32 MB of fresh memory", runs, nullptr, [] {
        std::vector<char> block(size_t(32) << 20);
        volatile char sink = block[size_t(12345)];
        (void)sink;
    });

    ClientDataSet ds("AdoQry_Main");
    measure("load from result set (fields from the columns)", runs, [&] { ds.close(); ds.clearFields(); },
            [&] { ds.loadFromResultSet(rs); }, 150);

    ClientDataSet typed("AdoQry_Main");
    typed.addField("NOID", FieldType::String, 12);
    typed.addField("WL_ID", FieldType::String, 20);
    typed.addField("WL_NAME", FieldType::String, 80);
    typed.addField("ADW", FieldType::Integer);
    typed.addField("SL", FieldType::Float);
    typed.addField("DJ", FieldType::Currency);
    typed.addField("MONEY", FieldType::Float)->setDisplayFormat("0.00");
    typed.addField("BDATE", FieldType::DateTime);
    typed.addField("T", FieldType::Boolean);
    typed.addField("NOTE", FieldType::String, 50);
    typed.addCalcField("AUTOID", FieldType::Integer);
    typed.setOnCalcFields([](ClientDataSet &d) { d.fieldByName("AUTOID")->setAsInteger(d.recNo()); });
    measure("load from result set (fields of the form)", runs, nullptr, [&] { typed.loadFromResultSet(rs); }, 150);

    auto sortBy = [&](const char *what, const QString &fields) {
        measure(what, runs, [&] { ds.setIndexFieldNames(QString()); }, [&] { ds.setIndexFieldNames(fields); }, 100);
    };
    sortBy("index sort by WL_ID (code text)", "WL_ID");
    sortBy("index sort by WL_NAME (Chinese names)", "WL_NAME");
    sortBy("index sort by MONEY (number)", "MONEY");
    sortBy("index sort by BDATE (date-time)", "BDATE");
    sortBy("index sort by WL_ID;BDATE", "WL_ID;BDATE");
    ds.addIndex("desc", "MONEY", "MONEY");
    measure("named index, MONEY descending", runs, [&] { ds.setIndexFieldNames(QString()); },
            [&] { ds.setIndexName("desc"); }, 100);
    ds.setIndexFieldNames(QString());

    {
        const tovix::ResultSet summary = makeSummaryRows(n);
        ClientDataSet sums("AdoQry_Main");
        sums.loadFromResultSet(summary);
        measure("index sort of a summary by day;weekday;item (texts)", runs,
                [&] { sums.setIndexFieldNames(QString()); },
                [&] { sums.setIndexFieldNames(QString::fromUtf8("开单日期;星期;商品编码")); }, 100);
    }

    double total = 0;
    measure("sum of MONEY", runs, nullptr, [&] { total = ds.sum("MONEY"); });
    measure("sum of a calculated field (record number)", runs, nullptr, [&] { total = typed.sum("AUTOID"); });
    measure("walk first..eof reading two fields", runs, nullptr, [&] {
        Field *sl = ds.fieldByName("SL");
        Field *id = ds.fieldByName("WL_ID");
        double s = 0;
        for (ds.first(); !ds.eof(); ds.next())
            s += sl->asFloat() + id->asString().size();
        total = s;
    });
    measure("locate the last row by NOID", runs, nullptr,
            [&] { ds.locate("NOID", QString::asprintf("%012d", n - 1)); });
    measure("display text of 30 rows x 11 fields (one screen)", runs, nullptr, [&] {
        int len = 0;
        for (int r = 0; r < 30; ++r)
            for (int c = 0; c < typed.fieldCount(); ++c)
                len += typed.displayTextAt(n / 2 + r, c).size();
        total = len;
    });

    QTemporaryDir dir;
    const QString path = dir.filePath("bill");
    measure("save to file", 3, nullptr, [&] { ds.saveToFile(path); });
    ClientDataSet back("back");
    measure("load from file", 3, nullptr, [&] { back.loadFromFile(path); });
    std::printf("(check: %d rows back, total %.0f)\n", back.recordCount(), total);
    return 0;
}
