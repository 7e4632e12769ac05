/*
 * Turns a finished login into the sale screen's state and, at log-out, closes the login-log row.
 * AfterLogin reads the settings file, copies the login's values and rights into the form's
 * TillState and the shared global state, and applies the system parameters. It may announce the
 * till on the data connection, then rebuilds the bill and dialogs and loads the count-card
 * packages. floginflag is set only after every earlier step has returned. CloseLoginLog closes the
 * row exactly for the logins AfterLogin does not announce.
 */
#include "cashier/login/after_login.h"

#include "platform/core/clock.h"
#include "cashier/login/login_logic.h"
#include "cashier/store/sys_global.h"
#include "cashier/till/till_settings.h"
#include "platform/basekit/sys_params.h"
#include "platform/basekit/u_glo.h"
#include "platform/basekit/utils.h"
#include "platform/core/silent_abort.h"
#include "platform/net/frame.h"
#include "platform/net/tcp_client.h"
#include "platform/os/adapter.h"
#include "platform/os/cipher.h"
#include "platform/text/ini_file.h"

#include <mutex>

namespace tovix::cashier {

using basekit::U_glo;

namespace {

// The pointer table must list the flags in the order of kSaleRightPositions. For example, with
// posQs "1011", position 2 is '0', so RightDrawer is false, and position 3 is '1', so RightReprint
// is true.
void applyRights(TillState &t, const QString &posQs)
{
    const std::array<bool, 16> r = saleRights(posQs);
    bool *flags[16] = {&t.RightDrawer,   &t.RightReprint, &t.RightCancelItem,   &t.RightHold,
                       &t.RightDiscount, &t.RightLookup,  &t.RightRoundOff,     &t.RightPassword,
                       &t.RightPractice, &t.RightRedeem,  &t.RightChangeAmount, &t.RightSettings,
                       &t.RightMembers,  &t.RightOffline, &t.RightReturn,       &t.RightChangeDate};
    for (size_t i = 0; i < r.size(); ++i)
        *flags[i] = r[i];
}

// The "Connect" announcement on the data connection; the same fields go out
// again whenever the connection is made anew.
void announce(const QString &cipherKey)
{
    basekit::GlobalState &g = U_glo();
    // The new guid and POS "*" are stored globally before the provider is set, so both the first
    // send and any later reconnect carry them.
    g.G_guid = basekit::GetnewCName();
    g.G_POS = QStringLiteral("*");
    // The lambda captures only cipherKey and reads U_glo() each time it runs, so a reconnect sends
    // the global values current at that moment.
    net::setConnectInfoProvider([cipherKey] {
        const basekit::GlobalState &s = U_glo();
        net::ConnectInfo info;
        info.userId = s.G_UserId;
        info.userName = s.G_UserName;
        info.dbName = s.G_DbName;
        info.version = s.G_VER;
        info.pos = s.G_POS;
        info.guid = s.G_guid;
        info.cipherKey = cipherKey;
        return info;
    });
    // G_IDTcpClient is preferred and G_DBTCP is the fallback. With neither, SilentAbort leaves
    // AfterLogin before floginflag is set.
    net::TcpClient *client = g.G_IDTcpClient ? g.G_IDTcpClient : g.G_DBTCP;
    if (!client)
        throw SilentAbort();
    net::ConnectInfo info;
    info.userId = g.G_UserId;
    info.userName = g.G_UserName;
    info.dbName = g.G_DbName;
    info.version = g.G_VER;
    info.pos = g.G_POS;
    info.guid = g.G_guid;
    info.cipherKey = cipherKey;
    // The client's lock is held while the fields are built and the nine-part Connect frame is
    // sent, so no other holder of that lock sends on the client in between.
    std::lock_guard lock(client->lock());
    const net::MessageFields f = net::connectFields(info, client->tag(), os::GetAdapterAddress(0));
    net::TCPsend(*client, QStringLiteral("Connect"), f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]);
    stampDataActivity();
}

} // namespace

void AfterLogin(MainFormHooks &form, const QString &programDir, const AfterLoginArgs &args)
{
    basekit::GlobalState &g = U_glo();
    TillState &t = form.Till();
    const text::IniFile ini(mainSettingsPath(programDir));

    // The stored POSNOID is the last bill number used. With no entry, the default 10000000 gives a
    // counter of 10000001.
    t.BillCounter = ini.readInteger(QStringLiteral("POS"), QStringLiteral("POSNOID"), 10000000) + 1;
    // MinimizeToTray is set only when a hot key index above 0 has been chosen.
    t.MinimizeToTray = t.HotKeyIndex > 0;

    t.TerminalId = args.terminalId;
    t.WarehouseId = args.warehouseId;
    t.WarehouseName = args.warehouseName;
    // Bill numbers are prefixed with the terminal id.
    t.BillPrefix = args.terminalId;
    form.ShowTerminal(args.terminalId, args.warehouseName);
    form.ShowUser(g.G_UserName);

    applyRights(t, args.posQs);

    form.ShowConnection(!g.ftj);
    // Count cards are shown only when both FcountA and FcountB are non-empty.
    t.CountCardsShown = !g.FcountA.isEmpty() && !g.FcountB.isEmpty();

    // The parameter text is parsed once. The till's own settings are read from it, and the same
    // parsed values are applied to the global state.
    const basekit::SystemParams params = basekit::SystemParams::parse(args.param);
    const basekit::TillParams till = basekit::readTillParams(params);
    basekit::applySystemParams(params, g);
    t.AllowDiscount = till.discountColumn;
    t.AllowNoBarcode = till.allowNoBarcode;
    t.SpecColumn = till.specColumn;
    t.WeighingOn = till.weighingOn;
    t.WeighPrefix = till.weighPrefix;
    t.WeighItemDigits = till.weighItemDigits;
    t.WeighPriceDigits = till.weighPriceDigits;
    t.NoBarcodeName = till.noBarcodeName;
    t.ShiftMode = args.shiftMode;

    t.LoginGuid = args.guid;

    // The announcement is sent only when g_net is 0 and ftj is false. CloseLoginLog's condition is
    // the exact negation of this one.
    if (g.g_net == 0 && !g.ftj)
        announce(os::cipherKeyText(ini));

    form.ResetBill(0, true);
    form.CreatePaymentDialog();
    form.CreateSettingsDialog();

    // Clearing first keeps a second login from appending to the previous list. For example,
    // FcountM "10=90\n5=50" yields {10,90} and {5,50}.
    t.VIP_JC.clear();
    for (const CountCardPackage &p : countCardPackages(g.FcountM))
        t.VIP_JC.push_back({p.count, p.amount});
    form.ApplyLoginState();

    g.floginflag = true;
}

void CloseLoginLog(TillState &till)
{
    const basekit::GlobalState &g = U_glo();
    const bool offline = g.ftj;
    // The row is closed only when g_net is not 0 or ftj is set, and only if a guid is held.
    if ((g.g_net != 0 || offline) && !till.LoginGuid.isEmpty()) {
        const QDateTime now = tovix::now();
        try {
            // With offline set, the statement stamps the local time as a literal. Otherwise it
            // uses getdate().
            PosExec(QStringLiteral("711"), QStringLiteral("E"), QString(), loginLogCloseSql(till.LoginGuid, offline, now),
                    false, false, false, offline);
        } catch (const LocalStoreError &) {
            // The answer is not looked at; the log-out or close goes on.
        }
        // The guid is cleared even after a caught LocalStoreError, so a second call does nothing.
        // Other exceptions skip the clear.
        till.LoginGuid.clear();
    }
}

} // namespace tovix::cashier
