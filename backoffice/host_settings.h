#pragma once
// Where the host's settings come from: the settings file TOVIX.DLL in the
// program folder, then the command line.
#include "backoffice/host_logic.h"

#include <QStringList>

namespace tovix::host {

// Settings file keys (defaults in brackets):
//   [sys]   NET     1 stand-alone, 0 networked (1)
//   [sys]   DBFILE  database file of the stand-alone edition, relative to
//                   the program folder ("tovix.db")
//   [sys]   YWGJ    business level G_CheckYWGJ ("2")
//   [sys]   SK      approval step in use: new documents wait for approval (0)
//   [sys]   DEBUG   517 turns the debug flag on (0)
//   [POS]   POSDB   database name (RV)
//   [POS]   server  networked: host[,port] ("127.0.0.1")
//   [Login] DATAPORT data port (8601)
// Command line: --db FILE (stand-alone on FILE), --server HOST[,PORT]
// (networked), --user CODE (the code the login dialog starts with).
struct CommandLine {
    QString user;
    QString error; // an unknown or incomplete option
};
HostSettings readHostSettings(const QString &programDir, const QStringList &args, CommandLine *cmd);

} // namespace tovix::host
