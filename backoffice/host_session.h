#pragma once
// The host's login session: logs the user in through the data calls, fills
// the login globals, writes the login-log row (closed at log-out) and reads
// the menu the user may use.
#include "backoffice/host_logic.h"

#include <QString>
#include <memory>
#include <vector>

namespace tovix::host {

// The data calls the host needs; the program uses Basekit's, tests a fake.
class HostData {
public:
    virtual ~HostData() = default;
    // Prepares the connection the settings name (in-process server or the
    // data server's address); false with a message when that is impossible.
    virtual bool connect(const HostSettings &settings, QString *error) = 0;
    // The login call: non-zero when it went through; rows as checkLoginAnswer reads them.
    virtual int login(ResultSet &rows, const QString &user, const QString &digest, const QString &dbName,
                      const QString &adapter) = 0;
    // A query: non-zero when it ran.
    virtual int open(ResultSet &rows, const QString &modId, const QString &sql) = 0;
    // A batch: "Y" or the error text.
    virtual QString exec(const QString &modId, const QString &key, const QString &op, const QString &sql) = 0;
    // Drops the connection (log-out).
    virtual void disconnect() {}
};

// The data calls of Basekit.
std::unique_ptr<HostData> makeBasekitData();

class HostSession {
public:
    HostSession(HostData &data, HostSettings settings);
    ~HostSession(); // logs out

    // Checks the user and, when accepted, fills the globals, opens the
    // login-log row and reads the menu. Nothing is filled on refusal.
    LoginCheck login(const QString &userCode, const QString &password);
    // Closes the login-log row and clears the globals.
    void logout();

    bool loggedIn() const { return loggedIn_; }
    const std::vector<MenuNode> &menu() const { return menu_; }
    const HostSettings &settings() const { return settings_; }
    // The adapter text this machine logs in with.
    QString adapter() const;

private:
    HostData &data_;
    HostSettings settings_;
    bool connected_ = false;
    bool loggedIn_ = false;
    QString guid_;
    std::vector<MenuNode> menu_;
};

} // namespace tovix::host
