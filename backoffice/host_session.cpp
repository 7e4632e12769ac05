#include "backoffice/host_session.h"

#include "platform/basekit/u_glo.h"
#include "platform/basekit/utils.h"

namespace tovix::host {

namespace {
// Module id of the host's own data calls (the login log is the login log
// module's).
const QString kLogModule = QStringLiteral("923");
} // namespace

HostSession::HostSession(HostData &data, HostSettings settings) : data_(data), settings_(std::move(settings)) {}

HostSession::~HostSession()
{
    logout();
}

QString HostSession::adapter() const
{
    QString name = basekit::GetLocalName();
    name.remove(QLatin1Char('\''));
    return (QStringLiteral("BACK:") + name).left(29);
}

LoginCheck HostSession::login(const QString &userCode, const QString &password)
{
    const QString user = userCode.trimmed();
    if (user.isEmpty())
        return {LoginStatus::Refused, emptyUserText()};
    if (loggedIn_)
        logout();
    if (!connected_) {
        QString error;
        if (!data_.connect(settings_, &error))
            return {LoginStatus::ConnectionFailed, error.isEmpty() ? connectionFailedText() : error};
        connected_ = true;
    }
    // The password as typed; the digest is what sys_user keeps.
    const QString digest = basekit::GetMD5(password);
    LoginData d;
    const int rc = data_.login(d.loginRow, user, digest, settings_.dbName, adapter());
    LoginCheck check = checkLoginAnswer(rc, d.loginRow);
    if (check.status != LoginStatus::Accepted)
        return check;

    const QString userId = d.loginRow.text(0, QStringLiteral("user_id"));
    ResultSet modules, rights;
    if (!data_.open(d.company, kLogModule, sqltext::company()) ||
        !data_.open(d.warehouses, kLogModule, sqltext::warehouses()) ||
        !data_.open(d.userWarehouses, kLogModule, sqltext::userWarehouses(userId)) ||
        !data_.open(modules, kLogModule, sqltext::modules()) ||
        !data_.open(rights, kLogModule, sqltext::rights(userId))) {
        data_.disconnect();
        connected_ = false;
        return {LoginStatus::ConnectionFailed, connectionFailedText()};
    }

    fillLoginGlobals(basekit::U_glo(), digest, adapter(), d, settings_);
    const std::vector<ModuleRow> rows = readModuleRows(modules);
    menu_ = buildMenu(rows, mergeRights(rows, rights));

    guid_ = basekit::GetGuid();
    // A login-log row that cannot be written does not stop the work.
    data_.exec(kLogModule, userId, QString(), sqltext::openLoginLog(userId, basekit::GetLocalName(), guid_));
    loggedIn_ = true;
    return check;
}

void HostSession::logout()
{
    if (!loggedIn_)
        return;
    loggedIn_ = false;
    data_.exec(kLogModule, basekit::U_glo().G_UserId, QString(), sqltext::closeLoginLog(guid_));
    guid_.clear();
    menu_.clear();
    data_.disconnect();
    connected_ = false;
    basekit::resetGlobals();
}

} // namespace tovix::host
