#pragma once
// The store's fixture with the synchronisation's calls: a server that goes
// away from a given call on, and the demo shop on the server.
#include "cashier/store/tests/store_fixture.h"
#include "cashier/sync/sync_engine.h"
#include "platform/sqlserver/engine.h"
#include "tools/tovix-demo-data/demo_data.h"

#include <sstream>

namespace tovix::testing {

// The real calls; from server call number failFrom on (0 = the first) the
// server is gone: batches answer a connection error, queries are refused.
class CutCalls : public tovix::cashier::SyncCalls {
public:
    int failFrom = 1 << 30;
    int serverCalls = 0;
    QStringList sent; // the server batches that went through, in order
    QString refuseBill; // a bill number the server refuses every time
    QString refuseQuery; // a query containing this text is refused

    QString serverExec(const QString &sql) override
    {
        if (serverCalls++ >= failFrom)
            return gone();
        sent << sql;
        return SyncCalls::serverExec(sql);
    }
    QString serverBill(const QString &noid, const QString &sql) override
    {
        if (serverCalls++ >= failFrom)
            return gone();
        if (!refuseBill.isEmpty() && noid == refuseBill)
            return QStringLiteral("列 WL_ID 不允许为空");
        sent << sql;
        return SyncCalls::serverBill(noid, sql);
    }
    bool serverQuery(tovix::sql::ResultSet &rows, const QString &sql) override
    {
        if (serverCalls++ >= failFrom || (!refuseQuery.isEmpty() && sql.contains(refuseQuery)))
            return false;
        return SyncCalls::serverQuery(rows, sql);
    }

private:
    static QString gone() { return QStringLiteral("[DBNETLIB]一般性网络错误"); }
};

// The demo shop (small) on the server.
inline void loadDemoShop(TestDatabase &server)
{
    tovix::demo::DemoOptions o;
    o.items = 200;
    o.members = 1100;
    o.days = 2;
    o.billLines = 60;
    o.password = QStringLiteral("demo-test");
    std::ostringstream out;
    tovix::demo::writeDemoData(out, o);
    for (const QString &batch : tovix::sql::splitBatches(QString::fromStdString(out.str())))
        if (!batch.trimmed().isEmpty())
            server.run(batch);
}

} // namespace tovix::testing
