/*
 * Runs the till's login dialog. It fills its fields from the main and user settings files, then
 * logs in online through the data connection or a local stand-alone server, or offline against the
 * local store. Each attempt loads settings into the shared U_glo state and gets rows, and the
 * judge functions turn those rows into a LoginVerdict. The verdict then leads to a refusal with a
 * message, a clock change, terminal registration, or completion, which fills the globals, writes
 * the settings and calls AfterLogin. The repair button runs the same online check under repair
 * rules before opening TFrm_db.
 */
#include "cashier/login/tlogin.h"

#include "platform/core/clock.h"
#include "cashier/login/after_login.h"
#include "cashier/login/login_logic.h"
#include "cashier/login/registration.h"
#include "cashier/login/tfrm_db.h"
#include "cashier/login/treg_zd.h"
#include "cashier/store/sys_global.h"
#include "cashier/till/main_form_hooks.h"
#include "cashier/till/till_settings.h"
#include "platform/basekit/data/dataop.h"
#include "platform/basekit/forms/net_dialog.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/basekit/utils.h"
#include "platform/net/tcp_client.h"
#include "platform/os/adapter.h"
#include "platform/os/system_clock.h"
#include "platform/text/ini_file.h"

#include <QVBoxLayout>
#include <QApplication>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <mutex>

namespace tovix::cashier {

using basekit::DISPINFO;
using basekit::MsgNotice;
using basekit::U_glo;
using text::IniFile;

namespace {

// LoginBusy and the hourglass for the length of one attempt.
class Attempt {
public:
    // Sets the flag and the wait cursor on construction and undoes both in the destructor, so
    // every early return from an attempt releases them. Copying is deleted so the cursor is
    // restored exactly once.
    explicit Attempt(bool &busy) : busy_(busy)
    {
        busy_ = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~Attempt()
    {
        QApplication::restoreOverrideCursor();
        busy_ = false;
    }
    Attempt(const Attempt &) = delete;
    Attempt &operator=(const Attempt &) = delete;

private:
    bool &busy_;
};

// The connection given in the setup wins; otherwise the global G_DBTCP is used. Either may be
// null, so callers check the result.
net::TcpClient *dataConnection(const LoginSetup &setup)
{
    return setup.connection ? setup.connection : U_glo().G_DBTCP;
}

} // namespace

tlogin::tlogin(const LoginSetup &setup, QWidget *owner) : TFrm_Base_Dialog(owner, Option::Skinned), setup_(setup)
{
    setObjectName(QStringLiteral("tlogin"));
    setCaption(QStringLiteral("用户登录"));

    auto *info = new QFormLayout;
    ZD = new QLabel(this);
    ZD->setObjectName(QStringLiteral("ZD"));
    DBDATETIME = new QLabel(this);
    DBDATETIME->setObjectName(QStringLiteral("DBDATETIME"));
    DB = new QLabel(this);
    DB->setObjectName(QStringLiteral("DB"));
    n_server = new QLineEdit(this);
    n_server->setObjectName(QStringLiteral("n_server"));
    usercode = new QLineEdit(this);
    usercode->setObjectName(QStringLiteral("usercode"));
    userpassword = new QLineEdit(this);
    userpassword->setObjectName(QStringLiteral("userpassword"));
    userpassword->setEchoMode(QLineEdit::Password);
    info->addRow(QStringLiteral("终端:"), ZD);
    info->addRow(QStringLiteral("最后下载:"), DBDATETIME);
    info->addRow(QStringLiteral("当班:"), DB);
    info->addRow(QStringLiteral("服务器:"), n_server);
    info->addRow(QStringLiteral("用户号:"), usercode);
    info->addRow(QStringLiteral("密码:"), userpassword);
    ClientLayout->addLayout(info);

    auto *buttons = new QHBoxLayout;
    btn_ls = new QPushButton(QStringLiteral("离线登录(F3)"), this);
    btn_ls->setObjectName(QStringLiteral("btn_ls"));
    btn_db = new QPushButton(QStringLiteral("数据修复"), this);
    btn_db->setObjectName(QStringLiteral("btn_db"));
    btn_set = new QPushButton(QStringLiteral("网络设定"), this);
    btn_set->setObjectName(QStringLiteral("btn_set"));
    // Auto-default is off on the extra buttons so that Enter still goes to btn_ok.
    for (QPushButton *b : {btn_ls, btn_db, btn_set}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    ClientLayout->addLayout(buttons);
    btn_ok->setText(QStringLiteral("连线 F2"));
    btn_ok->setProperty("tag", 1);
    btn_ls->setProperty("tag", 2);

    // Button actions go through runFormAction. Leaving either the server field or the user field
    // saves both entries via n_serverExit.
    connect(btn_ls, &QPushButton::clicked, this, [this] { runFormAction([this] { login(false); }); });
    connect(btn_db, &QPushButton::clicked, this, [this] { runFormAction([this] { btn_dbClick(); }); });
    connect(btn_set, &QPushButton::clicked, this, [this] { runFormAction([this] { btn_setClick(); }); });
    bindExitCheck(n_server, [this] { n_serverExit(); });
    bindExitCheck(usercode, [this] { n_serverExit(); });

    // Fills the fields from the settings; it runs again after the network settings are accepted.
    FormCreate();
}

tlogin::~tlogin() = default;

QString tlogin::mainFile() const
{
    return mainSettingsPath(setup_.programDir);
}

QString tlogin::userFile() const
{
    return userSettingsPath(setup_.programDir, U_glo().G_inifielname);
}

// Builds the terminal label as (warehouse) followed by POSID, and reads the last download time and
// the server mode flags from the main file.
void tlogin::FormCreate()
{
    LoginBusy = false;
    const IniFile main(mainFile());
    const QString ckName = main.readString(QStringLiteral("POS"), QStringLiteral("CKNAME"));
    ZD->setText((ckName.isEmpty() ? QString() : QStringLiteral("(") + ckName + QStringLiteral(")"))
                + main.readString(QStringLiteral("POS"), QStringLiteral("POSID")));
    DBDATETIME->setText(main.readString(QStringLiteral("POS"), QStringLiteral("DBDATETIME")));
    ResolvedServer = main.readString(QStringLiteral("login"), QStringLiteral("getipadd1")).toUpper() == QLatin1String("I");
    ServerLocked = main.readBool(QStringLiteral("login"), QStringLiteral("getipadd3"), false);

    // An empty DB entry means shift mode is on, so the open shift is looked up in the local store
    // instead. A store error just leaves the label empty.
    const QString shift = main.readString(QStringLiteral("POS"), QStringLiteral("DB"));
    if (!shift.isEmpty()) {
        DB->setText(shift);
    } else {
        DB->clear();
        tovix::ResultSet rows;
        try {
            if (TFrm_Sys_Global::instance())
                PosOpen(rows, kShiftInfoSql, true);
        } catch (const LocalStoreError &) {
            rows = {};
        }
        if (!rows.rows.empty()) {
            DB->setText(rows.text(0, QStringLiteral("user_id")) + QStringLiteral("   ")
                        + rows.dateTime(0, QStringLiteral("bdate")).toString(QStringLiteral("yyyy-MM-dd hh:mm")));
        }
    }

    const IniFile user(userFile());
    // The field shows 02 when no user is saved, but userProposed_ is true only when the file holds
    // a non-blank user. showEvent uses it to decide whether focus starts on the password.
    usercode->setText(user.readString(QStringLiteral("POS"), QStringLiteral("user"), QStringLiteral("02")));
    userProposed_ = !user.readString(QStringLiteral("POS"), QStringLiteral("user")).trimmed().isEmpty();

    // A nonzero g_net means stand-alone mode: no network settings, no offline login and a fixed
    // server label. A resolved server only locks the server field; otherwise ServerLocked decides
    // whether the field can be edited.
    if (U_glo().g_net != 0) {
        btn_set->hide();
        btn_set->setEnabled(false);
        btn_ls->hide();
        btn_ls->setEnabled(false);
        n_server->setEnabled(false);
        n_server->setText(QStringLiteral("单机版"));
    } else if (ResolvedServer) {
        n_server->setEnabled(false);
        n_server->setText(QStringLiteral("由供应商服务器解析IP地址"));
    } else {
        btn_set->show();
        btn_set->setEnabled(true);
        btn_ls->show();
        btn_ls->setEnabled(true);
        n_server->setEnabled(!ServerLocked);
        n_server->setText(user.readString(QStringLiteral("POS"), QStringLiteral("server"), QStringLiteral("127.0.0.1")));
    }
}

void tlogin::showEvent(QShowEvent *e)
{
    TFrm_Base_Dialog::showEvent(e);
    QWidget *const order[] = {n_server, usercode, userpassword, btn_ok, btn_ls, btn_db, btn_set, btn_Cancel};
    // The tab order is set on each show, chaining each widget in the array to the next.
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    QLineEdit *first = userProposed_ ? userpassword : usercode;
    first->setFocus(Qt::OtherFocusReason);
    first->selectAll();
}

// Saves the user code every time, but the server text only when it was typed: not when the server
// is resolved or the dialog is in stand-alone mode.
void tlogin::n_serverExit()
{
    IniFile user(userFile());
    user.writeString(QStringLiteral("POS"), QStringLiteral("user"), usercode->text());
    if (!ResolvedServer && U_glo().g_net == 0)
        user.writeString(QStringLiteral("POS"), QStringLiteral("server"), n_server->text());
}

void tlogin::FormKeyDown(int &key, Qt::KeyboardModifiers mods)
{
    // While an attempt runs, every key is swallowed. F3 triggers the offline login only when its
    // button is visible, which it is not in stand-alone mode.
    if (LoginBusy) {
        key = 0;
        return;
    }
    if (key == Qt::Key_F3 && btn_ls->isVisible()) {
        key = 0;
        btn_ls->click();
        return;
    }
    TFrm_Base_Dialog::FormKeyDown(key, mods);
}

void tlogin::refuse(const QString &message, QWidget *focus)
{
    if (!message.isEmpty())
        DISPINFO(message, MsgNotice);
    if (focus)
        focus->setFocus();
}

bool tlogin::entriesGiven(bool needServer)
{
    // The server is required only for networked online logins; offline and stand-alone logins need
    // just a user code.
    if (U_glo().g_net == 0 && needServer && n_server->text().trimmed().isEmpty()) {
        refuse(kMsgNoServer, n_server);
        return false;
    }
    if (usercode->text().trimmed().isEmpty()) {
        refuse(kMsgNoUser, usercode);
        return false;
    }
    return true;
}

void tlogin::refusePassword(const QString &message)
{
    userpassword->selectAll();
    refuse(message, userpassword);
}

void tlogin::btn_okClick()
{
    login(true);
}

bool tlogin::prepareOnline(const QString &md5)
{
    // Stores the hash, adapter text and user in the globals, then picks the server. A stand-alone
    // choice disconnects any data connection and creates the local server if none exists, on the
    // setup's database or the main file's DBFILE (tovix.db, relative to programDir). It then sets
    // g_net to 1, so later attempts skip server parsing and connecting.
    basekit::GlobalState &g = U_glo();
    const QString adapter = loginAdapterText(os::GetAdapterAddress(0));
    g.G_Pwd = md5;
    g.G_MacAdd = adapter;
    g.G_UserId = usercode->text().trimmed();
    net::TcpClient *conn = dataConnection(setup_);
    if (g.g_net == 0) {
        const ServerChoice choice = readServerText(n_server->text(), g.G_SocketConnPort);
        if (choice.standAlone) {
            if (conn) {
                std::lock_guard lock(conn->lock());
                conn->disconnect();
            }
            g.G_Server = choice.host;
            if (!basekit::TDmServer()) {
                QString db = setup_.standAloneDatabase;
                if (db.isEmpty())
                    db = QDir(setup_.programDir)
                             .absoluteFilePath(IniFile(mainFile()).readString(QStringLiteral("sys"), QStringLiteral("DBFILE"),
                                                                             QStringLiteral("tovix.db")));
                basekit::createTDmServer(db);
            }
            g.g_net = 1;
        } else {
            g.G_Server = choice.host;
            g.G_SocketConnPort = choice.port;
        }
    }
    // The host is set on every attempt, but the port and the 5-second connect only when not
    // already connected.
    if (conn && g.g_net == 0) {
        std::lock_guard lock(conn->lock());
        conn->setHost(g.G_Server);
        if (!conn->connected()) {
            conn->setPort(g.G_SocketConnPort);
            if (!conn->connectWithTimeout(5000)) {
                refuse(kMsgConnectFailed, nullptr);
                return false;
            }
        }
    }
    return true;
}

// On success the user is told the clock was synchronised. On failure the reason goes to the day's
// LOG/POSyyyyMMdd.TXT under programDir, and the login carries on.
void tlogin::setLocalTime(const QDateTime &serverDate)
{
    QString error;
    if (os::systemClock().SetLocalTime(serverDate, &error)) {
        DISPINFO(clockMessage(serverDate), MsgNotice);
        return;
    }
    const QDateTime now = tovix::now();
    basekit::AppendTxt(now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QStringLiteral("\r\n本机时钟没有同步为服务器时间")
                           + serverDate.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QStringLiteral(": ") + error,
                       QDir(setup_.programDir).filePath(QStringLiteral("LOG/POS") + now.toString(QStringLiteral("yyyyMMdd"))
                                                        + QStringLiteral(".TXT")));
}

// A click while Cancel has focus is ignored, so leaving a field towards Cancel does not start a
// login. Entries are checked before Attempt, so a refusal there never shows the wait cursor.
void tlogin::login(bool online)
{
    if (LoginBusy || QApplication::focusWidget() == btn_Cancel)
        return;
    basekit::GlobalState &g = U_glo();
    if (!entriesGiven(online))
        return;
    const QString user = usercode->text().trimmed();
    Attempt attempt(LoginBusy);

    const IniFile main(mainFile());
    g.G_CheckYWGJ = QStringLiteral("2");
    g.G_DbName = main.readString(QStringLiteral("POS"), QStringLiteral("POSDB"), QStringLiteral("RV"));
    if (online)
        basekit::getserver(n_server->text());
    // DATAPORT is read after getserver and may still be replaced in prepareOnline by a port typed
    // with the server.
    g.G_SocketConnPort = main.readInteger(QStringLiteral("Login"), QStringLiteral("DATAPORT"), 8601);
    g.G_IndyTcpPort = main.readInteger(QStringLiteral("Login"), QStringLiteral("MSGPORT"), 8602);
    g.ftj = !online;
    g.ftjlogin = online;
    const QString md5 = basekit::GetMD5(userpassword->text());

    LoginVerdict verdict;
    if (!online) {
        tovix::ResultSet rows, params;
        // The parameters are read only when no user row matched, to tell an unsynchronised store
        // apart from a wrong password. Every other offline outcome goes on to complete.
        PosOpen(rows, offlineLoginSql(user, md5), true);
        if (rows.rows.empty())
            PosOpen(params, kLocalParamsSql, true);
        verdict = judgeOfflineLogin(rows, params.rows.empty());
        if (verdict.step == LoginStep::WrongPassword || verdict.step == LoginStep::NoOfflineData) {
            refusePassword(verdict.message);
            return;
        }
    } else {
        if (!prepareOnline(md5))
            return;
        tovix::ResultSet rows;
        const int answered = basekit::ThrGetLogin(rows, user, md5, g.G_DbName, g.G_MacAdd);
        stampDataActivity();
        // g_net is read after prepareOnline, which may just have switched to stand-alone mode, and
        // in that case the clock is left alone.
        verdict = judgeOnlineLogin(answered, rows, g.g_net != 0, tovix::today());
        switch (verdict.step) {
        case LoginStep::WrongPassword:
            refusePassword(verdict.message);
            return;
        case LoginStep::ConnectFailed:
        case LoginStep::StartupFailed:
        case LoginStep::TerminalDisabled:
            refuse(verdict.message, nullptr);
            return;
        default:
            break;
        }
        // The clock is set even when the terminal still needs registration, before the
        // registration dialog opens.
        if (verdict.setClock)
            setLocalTime(verdict.row.serverDate);
        if (verdict.step == LoginStep::NeedsRegistration) {
            registerTerminal();
            return;
        }
    }
    complete(verdict, online);
}

// Any step but LoggedIn, such as NoCashierRight, is refused here. FcountA and FcountB are cleared
// first so the cards of an earlier login do not carry over when this row has none.
void tlogin::complete(const LoginVerdict &verdict, bool online)
{
    if (verdict.step != LoginStep::LoggedIn) {
        refuse(verdict.message, nullptr);
        return;
    }
    basekit::GlobalState &g = U_glo();
    const LoginRow &row = verdict.row;
    g.G_UserId = row.userId;
    g.G_UserName = row.userName;
    g.FcountA.clear();
    g.FcountB.clear();
    if (row.hasCountCard) {
        g.FcountA = row.ci;
        g.FcountB = row.cu;
        g.FcountM = row.cm;
    }
    IniFile main(mainFile());
    main.writeString(QStringLiteral("POS"), QStringLiteral("POSID"), row.zdId + QLatin1Char(' ') + row.zdName);
    // DB is left empty when shift mode is on, which makes FormCreate look up the open shift next
    // time. Otherwise it holds the notice shown in the label.
    main.writeString(QStringLiteral("POS"), QStringLiteral("DB"), row.db ? QString() : QStringLiteral("本机未启用【当班】功能!"));

    AfterLoginArgs args;
    args.terminalId = row.zdId;
    args.warehouseId = row.ckId;
    args.warehouseName = row.ckName;
    args.serverText = n_server->text();
    args.dbName = g.G_DbName;
    args.guid = basekit::GetGuid();
    args.param = row.param;
    args.posQs = row.posQs;
    args.shiftMode = row.db;
    AfterLogin(*setup_.form, setup_.programDir, args);

    // The login log is written only for stand-alone or offline logins. Offline logins use the
    // local time literal instead of getdate().
    if (g.g_net != 0 || !online) {
        const QDateTime now = tovix::now();
        PosExec(QStringLiteral("711"), QStringLiteral("E"), QString(),
                loginLogInsertSql(g.G_UserId, basekit::GetLocalName(), args.guid, !online, now), false, false, false, !online);
    }
    // Close is needed only when the dialog was not shown modally; a modal show ends through the
    // modal result.
    setModalResult(basekit::mrOk);
    if (!isModalShowing())
        Close();
}

// Lists the warehouses the user may register in, and refuses when there are none. The registration
// dialog is created once and reused by later attempts.
void tlogin::registerTerminal()
{
    tovix::ResultSet warehouses;
    PosOpen(warehouses, warehouseListSql(usercode->text().trimmed()));
    if (warehouses.rows.empty()) {
        refuse(kMsgNoWarehouseRight, nullptr);
        return;
    }
    if (!reg_)
        reg_ = new TREG_ZD(setup_.programDir, this);
    reg_->InitRegistration(warehouses);
    reg_->ShowModal();
}

// Uses the same preparation as an online login, but judges the answer by repair rules, which need
// POS_QS position 17. The braces end Attempt before the repair dialog opens, so the busy flag and
// wait cursor are released while it is shown.
void tlogin::btn_dbClick()
{
    if (LoginBusy || QApplication::focusWidget() == btn_Cancel)
        return;
    basekit::GlobalState &g = U_glo();
    if (!entriesGiven(true))
        return;
    const QString user = usercode->text().trimmed();
    {
        Attempt attempt(LoginBusy);
        const IniFile main(mainFile());
        g.G_CheckYWGJ = QStringLiteral("2");
        g.G_DbName = main.readString(QStringLiteral("POS"), QStringLiteral("POSDB"), QStringLiteral("RV"));
        basekit::getserver(n_server->text());
        g.G_SocketConnPort = main.readInteger(QStringLiteral("Login"), QStringLiteral("DATAPORT"), 8601);
        g.G_IndyTcpPort = main.readInteger(QStringLiteral("Login"), QStringLiteral("MSGPORT"), 8602);
        const QString md5 = basekit::GetMD5(userpassword->text());
        if (!prepareOnline(md5))
            return;
        tovix::ResultSet rows;
        const int answered = basekit::ThrGetLogin(rows, user, md5, g.G_DbName, g.G_MacAdd);
        stampDataActivity();
        const LoginVerdict v = judgeRepairLogin(answered, rows, g.g_net != 0);
        if (v.step == LoginStep::WrongPassword) {
            refusePassword(v.message);
            return;
        }
        if (v.step != LoginStep::LoggedIn) {
            refuse(v.message, nullptr);
            return;
        }
    }
    auto *repair = new TFrm_db(setup_.programDir, nullptr);
    basekit::showModalOnce(repair);
}

// Accepting the network settings reloads the fields through FormCreate, since the saved server and
// mode may have changed.
void tlogin::btn_setClick()
{
    if (LoginBusy)
        return;
    auto *net = new basekit::TFrm_Net(nullptr);
    net->SettingsDir = setup_.programDir;
    net->init(x());
    if (basekit::showModalOnce(net) == basekit::mrOk)
        FormCreate();
}

void tlogin::btn_CancelClick()
{
    // Cancel is ignored while an attempt runs.
    if (LoginBusy)
        return;
    TFrm_Base_Dialog::btn_CancelClick();
}

// Returns true when the dialog ended with mrOk, as complete sets after a successful login.
bool ShowLogin(const LoginSetup &setup, QWidget *owner)
{
    return basekit::showModalOnce(new tlogin(setup, owner)) == basekit::mrOk;
}

} // namespace tovix::cashier
