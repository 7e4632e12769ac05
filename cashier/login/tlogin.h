#pragma once
// tlogin, "用户登录": the cashier's login, online (data server or the
// stand-alone edition's in-process server) or offline (local store), with
// the terminal registration of a new machine, the network settings and the
// repair of the offline store.
#include "platform/basekit/forms/dialog_form.h"
#include "platform/core/result_set.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tovix::net {
class TcpClient;
}

namespace tovix::cashier {

class MainFormHooks;
class TREG_ZD;
struct LoginVerdict;

// What the login works with; the program fills it.
struct LoginSetup {
    QString programDir;                    // settings files, the local store and its spare
    MainFormHooks *form = nullptr;         // AfterLogin's sale screen
    tovix::net::TcpClient *connection = nullptr; // the data connection (networked edition)
    // The database of the in-process server when a server text "…,1" makes the
    // till stand-alone; empty: [sys] DBFILE of the settings ("tovix.db").
    QString standAloneDatabase;
};

class tlogin : public tovix::basekit::TFrm_Base_Dialog {
    Q_OBJECT
public:
    explicit tlogin(const LoginSetup &setup, QWidget *owner = nullptr);
    ~tlogin() override;

    QLabel *ZD = nullptr;         // terminal
    QLabel *DBDATETIME = nullptr; // last download
    QLabel *DB = nullptr;         // shift user
    QLineEdit *n_server = nullptr;
    QLineEdit *usercode = nullptr;
    QLineEdit *userpassword = nullptr;
    QPushButton *btn_ls = nullptr;  // offline login (F3)
    QPushButton *btn_db = nullptr;  // repair
    QPushButton *btn_set = nullptr; // network settings

    bool LoginBusy = false;
    bool ResolvedServer = false;
    bool ServerLocked = false;    // [login] getipadd3

    // Fills the labels and fields from the settings files and the local store.
    void FormCreate();
    // Online (btn_ok) or offline (btn_ls) login.
    void btn_okClick() override;
    // Closes without a login (not while an attempt runs).
    void btn_CancelClick() override;
    void login(bool online);
    void btn_dbClick();
    void btn_setClick();
    void n_serverExit();

    TREG_ZD *registration() const { return reg_; }

protected:
    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override;
    // The focus starts in the user code, or in the password when the per-user
    // file proposes the user; Tab goes server, user, password, then the buttons.
    void showEvent(QShowEvent *e) override;

private:
    // Common preparation of an online login and of the repair: globals,
    // server text, connection. False when refused (the cashier was told).
    bool prepareOnline(const QString &md5);
    void refuse(const QString &message, QWidget *focus);
    void refusePassword(const QString &message);
    // The server text (networked, when needed) and the user code are filled in;
    // otherwise the cashier is told which is missing.
    bool entriesGiven(bool needServer);
    void complete(const LoginVerdict &verdict, bool online);
    void registerTerminal();
    void setLocalTime(const QDateTime &serverDate);
    QString mainFile() const;
    QString userFile() const;

    LoginSetup setup_;
    QPointer<TREG_ZD> reg_;
    bool userProposed_ = false; // the per-user file names the user
};

// Shows the login dialog for one modal showing; true when a cashier logged in.
bool ShowLogin(const LoginSetup &setup, QWidget *owner);

} // namespace tovix::cashier
