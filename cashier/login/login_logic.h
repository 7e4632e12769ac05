#pragma once
// What the login dialog decides, without a window: the server text, the
// adapter text, the verdict on a login row, the statements of the offline
// login and of the login log, the cashier's rights and the count-card prices.
#include "platform/core/result_set.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <array>
#include <vector>

namespace tovix::cashier {

// --- messages -------------------------------------------------------------------
inline const QString kMsgNoServer = QStringLiteral("请输入服务器名称或IP地址!");
inline const QString kMsgNoUser = QStringLiteral("请输入用户号");
inline const QString kMsgConnectFailed = QStringLiteral("连接服务器失败!");
inline const QString kMsgWrongPassword = QStringLiteral("用户或密码错误,请重新输入!");
inline const QString kMsgTerminalDisabled = QStringLiteral("该终端机已被停用!请联系管理员!");
inline const QString kMsgNoCashierRight = QStringLiteral("您没有收银的权限!请与系统管理员联系!");
inline const QString kMsgNoOfflineData =
    QStringLiteral("系统无离线数据!原因：1、您至少与服务器进行一次同步数据!2、最后一次与服务器同步不成功!");
inline const QString kMsgClockSet = QStringLiteral("本机日期和服务器日期不相符!已将本机日期同步为服务器日期:");
inline const QString kMsgRepairNeedsRight =
    QStringLiteral("【离线数据库修复】需要权限的验证，请使用拥有该权限的用户并录入正确的密码!");
inline const QString kMsgNoRepairRight = QStringLiteral("您没有【离线数据库修复】的权限!请与系统管理员联系!");

// The text shown when the stand-alone edition's data server did not start;
// the repair button shows it without its third line.
QString startupFailureText(const QString &errMsg, bool forRepair = false);

// --- server and adapter texts ----------------------------------------------------

// How the typed server text is read: "host,1" makes the till stand-alone
// for this run (host 127.0.0.1); "host,port" takes a port above 100;
// anything else keeps the data port of the settings.
struct ServerChoice {
    bool standAlone = false;
    QString host;
    int port = 0;
};
ServerChoice readServerText(const QString &serverText, int dataPort);

// The adapter text a login sends and a registration stores: "TOVIX" when
// the machine has none, quotes removed, at most 29 characters.
QString loginAdapterText(const QString &adapter);

// --- the login row ------------------------------------------------------------

struct LoginRow {
    QString userId, userName, posQs, param;
    QString zdId, zdName, ckId, ckName;
    bool db = false;      // the terminal keeps shifts
    bool zdT = false;     // the terminal is disabled
    QString zdKey;        // empty: this machine is not registered
    QDateTime serverDate; // invalid offline
    // Count-card settings; hasCountCard is false when the row has no ci column.
    bool hasCountCard = false;
    QString ci, cu, cm;
};
// The first row of a login result (online or offline).
LoginRow readLoginRow(const tovix::ResultSet &rows);

enum class LoginStep {
    ConnectFailed,     // the call did not go through
    StartupFailed,     // stand-alone: the data server did not start
    WrongPassword,
    NoOfflineData,     // offline: the local store was never filled
    TerminalDisabled,
    NeedsRegistration, // this machine is bound to no terminal
    NoCashierRight,
    LoggedIn,
};

struct LoginVerdict {
    LoginStep step = LoginStep::ConnectFailed;
    QString message;      // what the cashier is told (empty: nothing)
    LoginRow row;
    bool setClock = false; // networked online login on another date than the server's
};

// The verdict on ThrGetLogin's answer (callResult 0: the call failed).
// setClock is asked for when the networked edition logs in online and the
// server's date differs from today.
LoginVerdict judgeOnlineLogin(int callResult, const tovix::ResultSet &rows, bool standAlone, const QDate &today);
// The verdict on the offline query; localParamsEmpty: the local SYS_CO has no row.
LoginVerdict judgeOfflineLogin(const tovix::ResultSet &rows, bool localParamsEmpty);
// The verdict of the repair button on ThrGetLogin's answer: LoggedIn when
// the user may repair the offline store.
LoginVerdict judgeRepairLogin(int callResult, const tovix::ResultSet &rows, bool standAlone);

// "yyyy-MM-dd" of the server's time, as the clock message shows it.
QString clockMessage(const QDateTime &serverDate);

// --- statements ------------------------------------------------------------------

// The offline login against the local store; md5 is GetMD5 of the typed password.
QString offlineLoginSql(const QString &userCode, const QString &md5);
inline const QString kLocalParamsSql = QStringLiteral("select * from SYS_CO ");
inline const QString kShiftInfoSql = QStringLiteral("select * from db_info ");

// Opens the login-log row: the local time as a literal offline, getdate()
// on a server; computer is "POS:" + the machine's name, cut to 20 characters.
QString loginLogInsertSql(const QString &userId, const QString &computerName, const QString &guid, bool offline,
                          const QDateTime &now);
// Closes it.
QString loginLogCloseSql(const QString &guid, bool offline, const QDateTime &now);

// --- rights and count cards ----------------------------------------------------

// Position p (from 1) of POS_QS grants its right when it is "1".
bool posRight(const QString &posQs, int position);
inline constexpr int kRightCashier = 1;
inline constexpr int kRightRepair = 17;
// The positions of the sixteen rights the sale screen keeps, in the order of
// its flags (drawer, reprint, cancel item, hold, discount, look-up, round
// off, password, practice, redeem, change amount, settings, members,
// offline, return, change date).
inline constexpr std::array<int, 16> kSaleRightPositions{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18};
std::array<bool, 16> saleRights(const QString &posQs);

// The count-card packages of FcountM ("count=amount" lines); lines that are
// not a whole count and an amount are skipped.
struct CountCardPackage {
    int count = 0;
    double amount = 0;
    bool operator==(const CountCardPackage &) const = default;
};
std::vector<CountCardPackage> countCardPackages(const QString &fcountM);

} // namespace tovix::cashier
