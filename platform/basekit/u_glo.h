#pragma once
// The login-state globals every form and the cashier read: one state object,
// reached through U_glo(). Names are the ones the business code uses.
//
// Threads: everything runs on the user-interface thread except the cashier's
// heartbeat thread, which reads floginflag, ftjlogin and G_JMPTIME and writes
// ftj; those are atomic. The login texts are written only while floginflag is
// false (log-out clears it first, the login sets it last), so the heartbeat
// never reads them while they change.
#include "platform/basekit/trecord.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <limits>

namespace tovix::net {
class TcpClient;
}

namespace tovix::basekit {

// A Boolean shared between threads; copyable so the state object can be reset.
class AtomicFlag {
public:
    AtomicFlag(bool v = false) : v_(v) {}
    AtomicFlag(const AtomicFlag &o) : v_(o.load()) {}
    AtomicFlag &operator=(const AtomicFlag &o)
    {
        store(o.load());
        return *this;
    }
    AtomicFlag &operator=(bool v)
    {
        store(v);
        return *this;
    }
    operator bool() const { return load(); }
    bool load() const { return v_.load(std::memory_order_acquire); }
    void store(bool v) { v_.store(v, std::memory_order_release); }

private:
    std::atomic<bool> v_;
};

// A time stamp shared between threads (milliseconds since the epoch inside).
class AtomicDateTime {
public:
    AtomicDateTime() = default;
    AtomicDateTime(const AtomicDateTime &o) : ms_(o.ms_.load()) {}
    AtomicDateTime &operator=(const AtomicDateTime &o)
    {
        ms_.store(o.ms_.load());
        return *this;
    }
    AtomicDateTime &operator=(const QDateTime &t)
    {
        store(t);
        return *this;
    }
    QDateTime load() const
    {
        const qint64 ms = ms_.load(std::memory_order_acquire);
        return ms == kNull ? QDateTime() : QDateTime::fromMSecsSinceEpoch(ms);
    }
    void store(const QDateTime &t)
    {
        ms_.store(t.isValid() ? t.toMSecsSinceEpoch() : kNull, std::memory_order_release);
    }

private:
    static constexpr qint64 kNull = std::numeric_limits<qint64>::min();
    std::atomic<qint64> ms_{kNull};
};

struct GlobalState {
    // --- login ---
    QString G_UserId;
    QString G_UserName;
    QString G_Pwd;              // password digest of the logged-in user
    QString G_MacAdd;           // adapter text of this machine
    QString G_DbName;
    QString G_Server;
    QString G_ckid;             // the user's warehouse
    QString G_CkName;
    QString G_CheckYWGJ;        // one-character business level
    QString G_SKSTR = "0";      // state value new documents take ("0"/"1")
    bool G_SK = false;          // approval step in use
    bool G_CHKCK = false;       // per-user warehouse rights
    bool G_CKCOUNT_R = false;   // warehouse choice fixed when reading
    bool G_CKCOUNT_W = false;   // warehouse choice fixed when writing
    bool G_CKCOUNT_C = false;   // only one warehouse registered
    bool G_CHECKDATE = false;   // documents must lie in the open stock period
    QDate G_JTdate;             // business date
    int G_CM = 0;
    int G_VIPF = 1;             // money per member point
    bool G_INILOCAONTM = false; // item lookup searches the code column only
    bool gwl_id = false;        // the till shows the barcode column
    QString G_QtyFormat = "0.00";
    QString G_PriceFormat = "0.00";
    QString G_AmountFormat = "0.00";
    Trecord G_record;

    // --- edition and connection ---
    int g_net = 1;              // 1 stand-alone, 0 networked
    AtomicFlag ftj;             // the till is offline
    AtomicFlag ftjlogin;        // the login was an online login
    AtomicFlag floginflag;      // a user is logged in
    AtomicDateTime G_JMPTIME;   // last activity on the data connection
    tovix::net::TcpClient *G_IDTcpClient = nullptr;
    tovix::net::TcpClient *G_DBTCP = nullptr;
    int G_SocketConnPort = 8601;
    int G_IndyTcpPort = 8602;
    QString G_POS = "*";
    QString G_guid;             // this till's name on the data server
    QString G_VER;              // program version text, "3.05"

    // --- program ---
    QString G_inifielname = "tovix"; // per-user settings file name
    QString G_CoName;
    bool G_Debug = false;
    QObject *G_SqlTextRich = nullptr; // pane that shows failing SQL texts
    QObject *G_StoredSkin = nullptr;

    // --- system parameters (sys_co.param; see sys_params.h) ---
    bool GPARAM0 = true;        // items numbered automatically
    bool GPARAM1 = true;        // ... by category + serial
    int GPARAM2 = 6;            // digits of the serial
    QString GPARAM3 = "1";
    bool GPARAM4 = true;        // several units per item
    QString GPARAM5 = "1";
    int GPARAM6 = 4;            // digits of automatic partner codes, 0 = off
    QString GPARAM7 = "1", GPARAM8 = "1", GPARAM9 = "1", GPARAM10 = "1", GPARAM11 = "1",
            GPARAM12 = "1", GPARAM13 = "1", GPARAM14 = "1", GPARAM15 = "1", GPARAM16 = "1",
            GPARAM17 = "1", GPARAM18 = "1", GPARAM19 = "1";
    int GPARAM20 = 1;           // rounding of money: 1 half up, 2 up, 3 cut
    QString GPARAM21 = "1";
    bool GPARAM22 = true;       // item code is the main search key (else barcode)
    QString GPARAM23 = "1";     // item entry window "0", "1", "2"
    bool GPARAM24 = true;       // quotations in use
    bool GPARAM25 = true;       // shelf-life reminder in use
    QString GPARAM26 = "1";     // sale price policy "0", "1", "2"
    QString GPARAM27 = "1";
    bool GPARAM28 = false;      // double-quantity entry
    int GPARAM29 = 0;           // digits of automatic member numbers, 0 = off

    // --- cashier ---
    int GPOSPARAM19 = 0;        // decimals of till amounts
    QString FcountA;            // barcode of the count-card top-up item
    QString FcountB;            // barcode of the count-card use item
    QString FcountM;            // count-card packages, lines "count=amount"

    // --- cashier peripherals ---
    bool GcheckPRN = false;     // receipt printer enabled
    bool GcheckGS = false;      // customer display enabled
    bool GcheckmonBox = false;  // cash drawer enabled
    bool printdrv = false;      // print through a driver
    QString printmode;          // printer port
    QString printbt;            // printer baud rate
    QString gsmode;             // display port
    QString gsbt;               // display baud rate
    QString gcmdpaper;          // paper-cut command
    QString gcmdmoneybox;       // drawer-kick command
    int gprintsize = 58;        // receipt width in mm
    int gmoneybox = 1;          // drawer on: 1 the printer, else the display
    int gfont_title = 12;
    int gfont_d = 10;
    double latetime = 0.3;      // print delay in seconds
    bool GCOMPRN = false;       // printer port opened
    bool GCOMGS = false;        // display port opened
    QString POSTOP, POSDE, POSEND; // receipt templates
    QStringList posinfo;        // the receipt being built
    QString titl;               // receipt title through a driver
};

// The process's one state object.
GlobalState &U_glo();

// Back to the values before any login (tests, log-out of the host).
void resetGlobals();

} // namespace tovix::basekit
