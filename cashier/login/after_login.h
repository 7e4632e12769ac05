#pragma once
// The sale screen's set-up after a login and the close of the login-log row
// at log-out.
#include "cashier/till/main_form_hooks.h"

#include <QString>

namespace tovix::cashier {

struct AfterLoginArgs {
    QString terminalId;
    QString warehouseId;
    QString warehouseName;
    QString serverText; // not used
    QString dbName;     // not used
    QString guid;       // the login-log row's
    QString param;      // SYS_CO.PARAM
    QString posQs;
    bool shiftMode = false;
};

// Turns the login into the sale screen's state: bill counter, terminal,
// rights, system parameters, count-card prices; announces the till to the
// data server when networked and online (a failed announcement ends the
// login with tovix::SilentAbort); floginflag is set last. programDir holds
// the settings file.
void AfterLogin(MainFormHooks &form, const QString &programDir, const AfterLoginArgs &args);

// Closes the login-log row of the stand-alone edition or of an offline
// login (nothing for a networked online login, whose row the server keeps).
void CloseLoginLog(TillState &till);

} // namespace tovix::cashier
