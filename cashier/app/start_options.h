#pragma once
// The cashier's command line: --db FILE runs the stand-alone edition on FILE,
// --server HOST[,PORT] the networked edition against that data server.
#include <QString>
#include <QStringList>
#include <optional>

namespace tovix::cashier {

struct StartOptions {
    std::optional<int> net;  // replaces [sys] NET for this run
    QString databaseFile;    // --db, absolute
    QString serverText;      // --server, as the login's server field takes it
    bool help = false;
    QString error;           // an unknown or incomplete option
};

StartOptions parseStartOptions(const QStringList &args);

// The stand-alone database: --db, else [sys] DBFILE of the settings file
// (relative to the program folder, "tovix.db" when missing).
QString standAloneDatabase(const StartOptions &options, const QString &programDir);

extern const char kCashierUsage[];

} // namespace tovix::cashier
