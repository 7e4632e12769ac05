/*
 * Makes the login dialog's decisions as plain functions over strings and result sets, with no
 * window involved. The three judge functions check a login answer in a fixed order. Each reads row
 * 0 through readLoginRow and finishes with a rights test that reads POS_QS one character per
 * position, counted from 1. The statement builders quote every value with QuotedStr.
 */
#include "cashier/login/login_logic.h"

#include "platform/basekit/sql_literal.h"

#include <QRegularExpression>
#include <QStringList>

namespace tovix::cashier {

using basekit::QuotedStr;
using basekit::sqlDateTime;

QString startupFailureText(const QString &errMsg, bool forRepair)
{
    // Each entry, including the empty one, is ended with "\r\n", so the empty entry shows as a
    // blank line.
    QStringList lines{
        QStringLiteral("系统运行错误："),
        errMsg,
        QStringLiteral("请先关闭软件，重新运行一次即可正常运行，如重新运行后还报错误，请按以下方法解决："),
        QStringLiteral("原因可能是以下其中一个："),
        QStringLiteral("1、数据库文件的路径不对：请检查启动参数 --db 或程序文件夹中 TOVIX.DLL 的 [sys] DBFILE。"),
        QStringLiteral("2、运行收银程序的用户对数据库文件或它所在的文件夹没有读写权限。"),
        QString(),
        QStringLiteral("快速解决办法："),
        QStringLiteral("用 tovix-sql --db 数据库文件 --check 检查数据库；新数据库用 tovix-sql --db 数据库文件 --init 建立，然后重新运行软件。"),
    };
    if (forRepair)
        lines.removeAt(2);
    QString text;
    for (const QString &l : lines)
        text += l + QStringLiteral("\r\n");
    return text;
}

ServerChoice readServerText(const QString &serverText, int dataPort)
{
    ServerChoice c;
    c.port = dataPort;
    const QString text = serverText.trimmed();
    if (text.endsWith(QLatin1String(",1"))) {
        c.standAlone = true;
        c.host = QStringLiteral("127.0.0.1");
        return c;
    }
    c.host = text.section(QLatin1Char(','), 0, 0).trimmed();
    if (text.contains(QLatin1Char(','))) {
        bool ok = false;
        const int port = text.section(QLatin1Char(','), 1, 1).trimmed().toInt(&ok);
        if (ok && port > 100 && port <= 65535)
            c.port = port;
    }
    return c;
}

QString loginAdapterText(const QString &adapter)
{
    // An empty adapter becomes "TOVIX". Quotes are removed before the cut, so a 40-character text
    // with quotes still ends at 29 characters.
    QString t = adapter.isEmpty() ? QStringLiteral("TOVIX") : adapter;
    t.remove(QLatin1Char('\''));
    return t.left(29);
}

namespace {

// A stored Boolean as bit, number or text ("1", "True").
bool flag(const tovix::ResultSet &rs, const QString &name)
{
    const QVariant v = rs.value(0, name);
    // The value is tested in this order: null is false, a real bool is used as is, and numeric
    // text is true when non-zero ("2" is true, "0.0" is false). Any other text is true only if it
    // is "true" in any case, so "yes" is false.
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString t = v.toString().trimmed();
    bool ok = false;
    const double n = t.toDouble(&ok);
    if (ok)
        return n != 0;
    return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

bool hasRow(const tovix::ResultSet &rs)
{
    return !rs.rows.empty();
}

// Position 1 of POS_QS, tested for every way in.
LoginVerdict completion(LoginVerdict v)
{
    // An empty posQs has no position 1, so the step is NoCashierRight.
    if (!posRight(v.row.posQs, kRightCashier)) {
        v.step = LoginStep::NoCashierRight;
        v.message = kMsgNoCashierRight;
    } else {
        v.step = LoginStep::LoggedIn;
    }
    return v;
}

} // namespace

LoginRow readLoginRow(const tovix::ResultSet &rs)
{
    LoginRow r;
    r.userId = rs.text(0, QStringLiteral("user_id")).trimmed();
    r.userName = rs.text(0, QStringLiteral("user_NAME")).trimmed();
    r.posQs = rs.text(0, QStringLiteral("POS_QS")).trimmed();
    // PARAM, ci, cu and cm are taken untrimmed through value(). The other text columns are
    // trimmed.
    r.param = rs.value(0, QStringLiteral("PARAM")).toString();
    r.zdId = rs.text(0, QStringLiteral("zd_id")).trimmed();
    r.zdName = rs.text(0, QStringLiteral("zd_name")).trimmed();
    r.ckId = rs.text(0, QStringLiteral("ck_id")).trimmed();
    r.ckName = rs.text(0, QStringLiteral("ck_name")).trimmed();
    r.db = flag(rs, QStringLiteral("db"));
    r.zdT = flag(rs, QStringLiteral("ZD_T"));
    r.zdKey = rs.text(0, QStringLiteral("ZD_KEY")).trimmed();
    r.serverDate = rs.dateTime(0, QStringLiteral("serverdate"));
    r.ci = rs.value(0, QStringLiteral("ci")).toString();
    // hasCountCard depends on whether the column exists, not on its value.
    r.hasCountCard = rs.columnIndex(QStringLiteral("ci")) >= 0;
    r.cu = rs.value(0, QStringLiteral("cu")).toString();
    r.cm = rs.value(0, QStringLiteral("cm")).toString();
    return r;
}

LoginVerdict judgeOnlineLogin(int callResult, const tovix::ResultSet &rows, bool standAlone, const QDate &today)
{
    LoginVerdict v;
    // Returning here keeps the default step, ConnectFailed.
    if (callResult == 0) {
        v.message = kMsgConnectFailed;
        return v;
    }
    // Only the stand-alone edition's answer can start with an ERRID column; the name is compared
    // without regard to case.
    if (standAlone && !rows.columns.empty() && rows.columns.front().name.compare(QLatin1String("ERRID"), Qt::CaseInsensitive) == 0) {
        v.step = LoginStep::StartupFailed;
        v.message = startupFailureText(rows.text(0, QStringLiteral("ERRMSG")).trimmed());
        return v;
    }
    if (!hasRow(rows)) {
        v.step = LoginStep::WrongPassword;
        v.message = kMsgWrongPassword;
        return v;
    }
    v.row = readLoginRow(rows);
    if (v.row.zdT) {
        v.step = LoginStep::TerminalDisabled;
        v.message = kMsgTerminalDisabled;
        return v;
    }
    // setClock is decided before the registration check, so a NeedsRegistration verdict also
    // carries it. A disabled terminal returns earlier without it.
    v.setClock = !standAlone && v.row.serverDate.isValid() && v.row.serverDate.date() != today;
    if (v.row.zdKey.isEmpty()) {
        v.step = LoginStep::NeedsRegistration;
        return v;
    }
    return completion(v);
}

LoginVerdict judgeOfflineLogin(const tovix::ResultSet &rows, bool localParamsEmpty)
{
    LoginVerdict v;
    if (!hasRow(rows)) {
        // An empty local SYS_CO means the store was never filled, so no matching user is reported
        // as missing data rather than a wrong password.
        v.step = localParamsEmpty ? LoginStep::NoOfflineData : LoginStep::WrongPassword;
        v.message = localParamsEmpty ? kMsgNoOfflineData : kMsgWrongPassword;
        return v;
    }
    v.row = readLoginRow(rows);
    return completion(v);
}

LoginVerdict judgeRepairLogin(int callResult, const tovix::ResultSet &rows, bool standAlone)
{
    LoginVerdict v;
    if (callResult == 0) {
        v.message = kMsgConnectFailed;
        return v;
    }
    if (standAlone && !rows.columns.empty() && rows.columns.front().name.compare(QLatin1String("ERRID"), Qt::CaseInsensitive) == 0) {
        v.step = LoginStep::StartupFailed;
        v.message = startupFailureText(rows.text(0, QStringLiteral("ERRMSG")).trimmed(), true);
        return v;
    }
    // A missing row keeps the WrongPassword step but gives the repair message. The repair verdict
    // checks neither zdT nor zdKey.
    if (!hasRow(rows)) {
        v.step = LoginStep::WrongPassword;
        v.message = kMsgRepairNeedsRight;
        return v;
    }
    v.row = readLoginRow(rows);
    // The repair right is position 17, and its refusal reuses the NoCashierRight step.
    if (!posRight(v.row.posQs, kRightRepair)) {
        v.step = LoginStep::NoCashierRight;
        v.message = kMsgNoRepairRight;
        return v;
    }
    v.step = LoginStep::LoggedIn;
    return v;
}

QString clockMessage(const QDateTime &serverDate)
{
    return kMsgClockSet + serverDate.toString(QStringLiteral("yyyy-MM-dd"));
}

QString offlineLoginSql(const QString &userCode, const QString &md5)
{
    return QStringLiteral("SELECT * FROM (SELECT 0 AS I,user_id,user_name,pos_qs FROM SYS_USER where (t=1) and user_id=")
        + QuotedStr(userCode) + QStringLiteral(" and password=") + QuotedStr(md5)
        + QStringLiteral(") A LEFT JOIN (select 0 AS J, "
                         "AA.CK_ID,AA.CK_NAME,AA.ZD_ID,AA.ZD_NAME,AA.DB,AA.T AS ZD_T,AA.ZD_KEY,sys_co.param from SYS_CO CROSS JOIN "
                         "(SELECT D701.*, D1007.CK_NAME FROM D701 INNER JOIN  D1007 ON D701.CK_ID = D1007.CK_ID) AA "
                         ") CC ON A.I=CC.J ");
}

namespace {

QString logTime(bool offline, const QDateTime &now)
{
    // Offline stores have no getdate(), so the local time is written as a literal.
    return offline ? sqlDateTime(now) : QStringLiteral("getdate()");
}

} // namespace

QString loginLogInsertSql(const QString &userId, const QString &computerName, const QString &guid, bool offline,
                          const QDateTime &now)
{
    // Because "POS:" takes four of the 20 characters, at most 16 characters of the machine name
    // are kept.
    return QStringLiteral("insert into sys_log_login (user_id, begindate, computer, guid) values (") + QuotedStr(userId)
        + QLatin1Char(',') + logTime(offline, now) + QLatin1Char(',')
        + QuotedStr((QStringLiteral("POS:") + computerName).left(20)) + QLatin1Char(',') + QuotedStr(guid)
        + QLatin1Char(')');
}

QString loginLogCloseSql(const QString &guid, bool offline, const QDateTime &now)
{
    // Setting guid to null means the row cannot be matched by this guid again.
    return QStringLiteral("update sys_log_login set guid=null,enddate=") + logTime(offline, now)
        + QStringLiteral(" where guid=") + QuotedStr(guid);
}

bool posRight(const QString &posQs, int position)
{
    // Position 1 is index 0, and any position outside 1 to size() is false. For example, with
    // "101", position 2 is false and position 4 is false.
    return position >= 1 && position <= posQs.size() && posQs.at(position - 1) == QLatin1Char('1');
}

std::array<bool, 16> saleRights(const QString &posQs)
{
    // Value-initialised, so every right starts as false.
    std::array<bool, 16> r{};
    for (size_t i = 0; i < r.size(); ++i)
        r[i] = posRight(posQs, kSaleRightPositions[i]);
    return r;
}

std::vector<CountCardPackage> countCardPackages(const QString &fcountM)
{
    std::vector<CountCardPackage> out;
    // CRLF, LF and CR all end a line, and empty lines are dropped.
    const QStringList lines = fcountM.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        bool countOk = false, amountOk = false;
        // Each line is split at its first '='. For example, "10 = 88.5" gives {10, 88.5}, while
        // "10.5=88" is skipped because the count is not a whole number.
        const int count = line.left(eq).trimmed().toInt(&countOk);
        const double amount = line.mid(eq + 1).trimmed().toDouble(&amountOk);
        if (countOk && amountOk)
            out.push_back({count, amount});
    }
    return out;
}

} // namespace tovix::cashier
