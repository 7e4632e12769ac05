#pragma once
// The daily close without a window: the terminal list, the selection of the
// ticked terminals, the counter, the close batch, the shortage query and the
// decision on the answer. DailyClose runs them through the forms' data calls.
#include "platform/core/result_set.h"

#include <QString>
#include <vector>

namespace tovix::basekit {
class DataAccess;
}

namespace tovix::pos {

// A terminal of the list as last loaded: the tick and its open bills.
struct CloseTerminal {
    bool ticked = true;
    QString zdId;
    int count = 0;
    QString minNoid, maxNoid;
};

// The terminals with uploaded bills no close has taken, every row ticked;
// with warehouse rights only those whose warehouse the user may write.
QString closeTerminalListSql(bool warehouseRights, const QString &userId);
// The terminals of a loaded list (columns T, ZD_ID, no_count, MINNOID, MAXNOID).
std::vector<CloseTerminal> closeTerminals(const tovix::ResultSet &rows);

// The ticked terminals: their bill count and the range condition over D712.
struct CloseSelection {
    int count = 0;
    QString range;
};
CloseSelection closeSelection(const std::vector<CloseTerminal> &terminals);

// The highest stored number below 'a', and the counter that follows it.
QString closeCounterSql();
struct CloseCounter {
    QString counter; // empty when refused
    QString refusal;
    int kind = 0; // the refusal's message kind
};
CloseCounter closeCounter(const QString &highest);

// The close as one batch: heads per line warehouse, the working table, lines,
// missing stock rows, stock, item totals and costs, the bills marked closed.
QString closeBatchSql(const QString &counter, const QString &userId, const QString &range);
// Its statements in order: (a) the heads, (b) the working table #TMP, (c) the
// lines, the stock rows made and (d)-(f) stock and cost, (g) #TMP dropped,
// (h) the bills closed.
QString closeHeadsSql(const QString &counter, const QString &userId, const QString &range);
QString closeWorkTableSql(const QString &range);
QString closeLinesSql(const QString &counter);
QString closeStockSql();
QString closeDropWorkTableSql();
QString closeBillsSql(const QString &range);
// The items of the range whose base-unit quantity per warehouse exceeds the
// warehouse stock.
QString closeShortageSql(const QString &range);

enum class CloseAnswer { Done, Shortage, Failed };
CloseAnswer closeAnswer(const QString &answer);

QString closeNothingText();   // "终端无单据!"
QString closeDoneText();      // "日结完成!!"
QString closeCounterFullText();

// The close as the dialog runs it on the terminals as last loaded.
struct CloseOutcome {
    enum Kind {
        Nothing,  // nothing ticked: notice, nothing sent
        Refused,  // stopped before the batch (text, kind)
        Done,     // "Y"
        Shortage, // refused for stock: the short items in shortage (when it loaded)
        Failed,   // any other answer: its text as a failure
    } kind = Nothing;
    QString text;
    int messageKind = 0;
    bool shortageLoaded = false;
    tovix::ResultSet shortage;
};

class DailyClose {
public:
    DailyClose(tovix::basekit::DataAccess &access, QString moduleId, QString userId, bool warehouseRights);

    // The terminal list; false when the query did not run.
    bool loadTerminals(tovix::ResultSet &out) const;
    CloseOutcome run(const std::vector<CloseTerminal> &terminals) const;

private:
    tovix::basekit::DataAccess &access_;
    QString moduleId_, userId_;
    bool warehouseRights_ = false;
};

} // namespace tovix::pos
