// tovix-bench-payment: how long a till takes from Enter in the payment dialog
// to the totals panel for a bill of ten lines: the dialog's Enter, the save
// batch with its PosExec call, the totals panel's texts and font. The receipt
// is not printed; drawer and display do nothing.
//
//   tovix-bench-payment --db FILE [--runs 200] [--server [--user 01] [--password bench]]
//
// FILE is copied into a temporary folder and only the copy is used; the till
// gets a local store of its own there. The bills are sold on the first
// terminal of the data set with ten of its barcodes, cash only. Prints the
// median, the 99th percentile and the maximum in milliseconds, in-process
// (the stand-alone edition) and, with --server, through a data server on
// loopback (the networked edition, logged in over TCP).
#include "bench/common/bench_support.h"
#include "bench/common/data_calls.h"
#include "cashier/payment/bill_save.h"
#include "cashier/payment/totals_panel.h"
#include "cashier/payment/ts001.h"
#include "cashier/store/sys_global.h"
#include "platform/basekit/data/dataop.h"
#include "platform/basekit/forms/base_form.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/u_glo.h"
#include "platform/basekit/utils.h"
#include "platform/sqltext/sql_literal.h"

#include <QApplication>
#include <QDateTime>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>

using namespace tovix::bench;
using namespace tovix::cashier;

namespace {

constexpr int kLines = 10;

// The payment answered with the cash typed and Enter; the clock starts at
// Enter and stops when the totals panel has its texts and font.
class TimedClose : public SaleCloseHooks {
public:
    explicit TimedClose(TS001 &dialog) : dialog_(dialog) {}

    void Hint(const QString &text) override { die(QStringLiteral("sale refused: ") + text); }
    bool Pay(const QString &due, const QString &balance, PaymentRows rows, bool redemption, Payment &pay,
             std::array<bool, 6> &shown) override
    {
        dialog_.ShowPayment(due, balance, rows.writeOff, rows.coupon, rows.storedValue, rows.bankCard, false,
                            redemption);
        tovix::basekit::ScopedModalDriver driver([this, due](tovix::basekit::TFrm_Base &) {
            // The cashier's typing, outside the time measured.
            dialog_.activateWindow();
            QApplication::setActiveWindow(&dialog_);
            QCoreApplication::processEvents();
            dialog_.LABZ06->setFocus();
            dialog_.LABZ06->setText(QString::number(due.toDouble() + 50, 'f', 2));
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            t0_ = std::chrono::steady_clock::now();
            QApplication::sendEvent(dialog_.LABZ06, &enter);
        });
        if (dialog_.ShowModal() != tovix::basekit::mrOk)
            die(QStringLiteral("the payment dialog did not take Enter"));
        dialog_.CommitField();
        pay = dialog_.payment();
        shown = dialog_.rowsShown();
        return true;
    }
    void ShowTotals(const QString &caption, const Payment &pay, const std::array<bool, 6> &shown) override
    {
        const int rowHeight = 560 / totalsPanelRows(shown);
        QFont font;
        font.setPointSize(fittedFontSize(rowHeight, [&font](int pt) {
            QFont f = font;
            f.setPointSize(pt);
            return QFontMetrics(f).height();
        }));
        texts_ = totalsPanelTexts(caption, pay, dialog_.shownWidth(), 2);
        last_ = msSince(t0_);
    }
    void ShowChangeAsTotal(const QString &) override {}
    void OpenCashDrawer() override {}
    void ShowOnDisplay(const QString &, const QString &) override {}
    void PrintTicket(const SaleBill &, double, double, int) override {}

    double last() const { return last_; }

private:
    TS001 &dialog_;
    std::chrono::steady_clock::time_point t0_;
    double last_ = -1;
    std::array<QString, 7> texts_;
};

struct Shop {
    QString terminal, warehouse;
    std::vector<SaleLine> lines;
};

Shop readShop(tovix::sql::Session &s)
{
    Shop shop;
    const auto t = s.run(QStringLiteral("SELECT TOP 1 ZD_ID, CK_ID FROM D701 ORDER BY ZD_ID"));
    if (!t.ok || !t.rows || t.rows->rows.empty())
        die(QStringLiteral("the data set has no terminal"));
    shop.terminal = t.rows->rows.front()[0].toString().trimmed();
    shop.warehouse = t.rows->rows.front()[1].toString().trimmed();
    const auto items = s.run(QStringLiteral("SELECT TOP %1 WL_ID, TM, ADW, SJ FROM D1801DW WHERE TM IS NOT NULL "
                                            "AND SJ > 0 ORDER BY ADW")
                                 .arg(kLines));
    if (!items.ok || !items.rows || int(items.rows->rows.size()) < kLines)
        die(QStringLiteral("the data set has fewer than %1 barcodes").arg(kLines));
    int i = 0;
    for (const auto &r : items.rows->rows) {
        SaleLine l;
        l.wlId = r[0].toString();
        l.tm = r[1].toString();
        l.adw = r[2].toInt();
        l.sl = 1 + i % 3;
        l.dj = l.odj = r[3].toDouble();
        l.money = tovix::basekit::convertmon(1, 2, l.sl * l.dj);
        shop.lines.push_back(l);
        ++i;
    }
    return shop;
}

// Sells runs bills through the till's own calls and prints the timings.
void sell(const QString &name, int runs, const Shop &shop, TS001 &dialog)
{
    TillState till;
    till.TerminalId = till.BillPrefix = shop.terminal;
    till.WarehouseId = shop.warehouse;
    const SaveCalls calls = SaveCalls::standard();
    tovix::ResultSet max;
    if (!calls.open(max, maxNumberSql(till.BillPrefix), false))
        die(QStringLiteral("cannot read the terminal's last bill number"));
    till.BillCounter = counterAfter(max.rows.empty() ? QVariant() : max.rows.front().front(), till.BillPrefix);

    SaleContext ctx;
    Timings timings;
    for (int i = 0; i < runs; ++i) {
        SaleCloseInput in;
        in.bill.billNumber = till.BillPrefix + QString::number(till.BillCounter);
        in.bill.warehouseId = till.WarehouseId;
        in.bill.terminalId = till.TerminalId;
        in.bill.userId = tovix::basekit::U_glo().G_UserId;
        in.bill.lines = shop.lines;
        in.bill.currentLine = kLines - 1;
        for (const SaleLine &l : shop.lines)
            in.bill.total += l.money;
        in.bill.total = tovix::basekit::convertmon(1, 2, in.bill.total);
        TimedClose hooks(dialog);
        if (!closeSale(till, in, ctx, hooks, calls))
            die(QStringLiteral("bill %1 not stored").arg(in.bill.billNumber));
        if (tovix::basekit::U_glo().ftj)
            die(QStringLiteral("the till went offline"));
        timings.add(hooks.last());
        ++till.BillCounter;
    }
    // Every bill is on the server with its lines.
    tovix::ResultSet stored;
    const QString first = till.BillPrefix + QString::number(till.BillCounter - runs);
    if (!calls.open(stored,
                    QStringLiteral("select count(*) from D712A where NOID>=") + tovix::sqltext::QuotedStr(first)
                        + QStringLiteral(" and NOID like ") + tovix::basekit::likeStartsWith(till.BillPrefix),
                    false)
        || stored.rows.empty() || stored.rows.front().front().toInt() != runs * kLines)
        die(QStringLiteral("the bills' lines are not all on the server"));
    timings.print(name, kLines); // rows: the bill's lines
}

} // namespace

int main(int argc, char **argv)
{
    preferOffscreen();
    QApplication app(argc, argv);
    setProgram("tovix-bench-payment", "tovix-bench-payment --db FILE [--runs 200] [--server [--user 01] [--password bench]]");
    const Options o = parseOptions(app.arguments(), 200);

    QTemporaryDir dir;
    const QString path = copyDatabase(o.db, dir);
    makeLocalStore(dir.path());
    auto db = tovix::sql::Database::open(path);
    const Shop shop = readShop(*db->newSession());

    auto &g = tovix::basekit::U_glo();
    g.GPOSPARAM19 = 2;
    serveInProcess(std::move(db));
    login(o);
    TFrm_Sys_Global holder(dir.path());
    if (!holder.storeConnected())
        die(holder.storeError());
    TS001 dialog(dir.filePath(QStringLiteral("TOVIX.DLL")));

    sell(QStringLiteral("Enter to totals panel, in-process"), o.runs, shop, dialog);

    if (o.server) {
        LoopbackDataCalls loopback;
        login(o);
        g.floginflag = true;
        g.ftjlogin = true;
        sell(QStringLiteral("Enter to totals panel, loopback server"), o.runs, shop, dialog);
    }
    stopServing();
    return 0;
}
