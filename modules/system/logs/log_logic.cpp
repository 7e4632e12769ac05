#include "modules/system/logs/log_logic.h"

#include "platform/basekit/forms/filter_logic.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/utils.h"

#include <array>

namespace tovix::sys {

using tovix::basekit::QuotedStr;

namespace {

// A time as the server writes it, milliseconds included, fits whole.
constexpr int kTimeWidth = 170;

struct OperationWord {
    const char *word;
    const char *text;
};

constexpr std::array<OperationWord, 4> kOperationWords{{
    {"Add", "增加"},
    {"Copy", "复制"},
    {"Edit", "修改"},
    {"D", "删除"},
}};

QString dateString(const QDate &d) { return tovix::basekit::dateText(d); }

} // namespace

QString operationCaseSql(const QString &column)
{
    QString sql = QStringLiteral("CASE ") + column;
    for (const OperationWord &w : kOperationWords)
        sql += QStringLiteral(" WHEN ") + QuotedStr(QString::fromLatin1(w.word)) + QStringLiteral(" THEN ") +
               QuotedStr(QString::fromUtf8(w.text));
    return sql + QStringLiteral(" ELSE ") + QuotedStr(QStringLiteral("其他")) + QStringLiteral(" END");
}

const LogDescriptor &operationLog()
{
    static const LogDescriptor log{
        .code = 922,
        .caption = QStringLiteral("用户操作日记"),
        .headQuery = QStringLiteral("SELECT  SYS_LOG_IUD.id, SYS_LOG_IUD.eid, SYS_LOG_IUD.modid, SYS_LOG_IUD.noid,"
                                    "SYS_LOG_IUD.user_id, SYS_LOG_IUD.computerid, SYS_LOG_IUD.wdatetime, "
                                    "sys_modul.chs_name, sys_user.user_name, ") +
                     operationCaseSql(QStringLiteral("SYS_LOG_IUD.eid")) +
                     QStringLiteral(" AS OP FROM sys_LOG_IUD INNER JOIN sys_user ON sys_LOG_IUD.user_id = "
                                    "sys_user.user_id INNER JOIN sys_modul ON sys_LOG_IUD.modid = sys_modul.mod_id"),
        .keyField = "id",
        .centred = true,
        .columns = {{.field = "id", .title = "序号", .width = 60},
                    {.field = "OP", .title = "操作类型", .width = 70, .hideDuplicates = true},
                    {.field = "modid", .title = "模块编号", .width = 70, .hideDuplicates = true},
                    {.field = "chs_name", .title = "模块名称", .width = 120, .hideDuplicates = true},
                    {.field = "user_id", .title = "用户编号", .width = 70, .hideDuplicates = true},
                    {.field = "user_name", .title = "用户名称", .width = 90, .hideDuplicates = true},
                    {.field = "computerid", .title = "单号", .width = 120, .hideDuplicates = true},
                    {.field = "wdatetime", .title = "记录时间", .width = kTimeWidth}},
        .filter = {.dateField = "sys_LOG_IUD.wdatetime",
                   .dateTitle = "记录时间",
                   .dateDescription = " 记录时间 [",
                   .kindField = "sys_LOG_IUD.eid",
                   .kindRequired = true,
                   .textName = "NOID",
                   .textCaption = "编号/单号",
                   .textField = "sys_LOG_IUD.NOID",
                   .textDescription = " 编号/单号  包含[",
                   .textLength = 12,
                   .userField = "sys_LOG_IUD.USER_ID",
                   .moduleField = "sys_LOG_IUD.modid",
                   .description = {LogFilterPart::Text, LogFilterPart::User, LogFilterPart::Module,
                                   LogFilterPart::Dates, LogFilterPart::Kinds}},
        .purge = {.statement = "delete from sys_log_iud where (wdatetime>=%1) and (wdatetime<%2)",
                  .caption = "删除操作日记",
                  .withListCondition = true,
                  .showNote = true},
        .detailCaption = QStringLiteral("用户操作日记"),
        .detailFields = {{.field = "id", .caption = "自动序号"},
                         {.field = "op", .caption = "操作类型"},
                         {.field = "modid", .caption = "模块编号"},
                         {.field = "chs_name", .caption = "模块名称"},
                         {.field = "computerid", .caption = "单    号"},
                         {.field = "wdatetime", .caption = "日记时间"},
                         {.field = "user_id", .caption = "登录用户"},
                         {.field = "user_name", .caption = "用户名称"}},
    };
    return log;
}

const LogDescriptor &errorLog()
{
    static const LogDescriptor log{
        .code = 921,
        .caption = QStringLiteral("系统错误日记"),
        .headQuery = QStringLiteral("SELECT sys_LOG_ERR.*, sys_modul.chs_name, sys_user.user_name  FROM sys_LOG_ERR "
                                    "INNER JOIN sys_user ON sys_LOG_ERR.user_id = sys_user.user_id INNER JOIN "
                                    "sys_modul ON sys_LOG_ERR.modid = sys_modul.mod_id"),
        .keyField = "id",
        .dateKeyField = "errdatetime",
        .columns = {{.field = "id", .title = "自动序号", .width = 60},
                    {.field = "errid", .title = "操作代码", .width = 60},
                    {.field = "modid", .title = "模块代号", .width = 60},
                    {.field = "chs_name", .title = "模块名称", .width = 120},
                    {.field = "user_id", .title = "用户代号", .width = 70},
                    {.field = "user_name", .title = "用户名称", .width = 90},
                    {.field = "computerid", .title = "登录电脑", .width = 120},
                    {.field = "errdatetime", .title = "记录时间", .width = kTimeWidth}},
        .filter = {.dateField = "sys_LOG_ERR.errdatetime",
                   .dateTitle = "日记时间",
                   .dateDescription = " 日记时间=[",
                   .kindField = "sys_LOG_ERR.errid",
                   .kindRequired = false,
                   .textName = "COMPUTERID",
                   .textCaption = "登录电脑",
                   .textField = "sys_LOG_ERR.computerid",
                   .textDescription = " 登录电脑 包含[",
                   .textLength = 12,
                   .userField = "sys_LOG_ERR.USER_ID",
                   .moduleField = "sys_LOG_ERR.modid",
                   .description = {LogFilterPart::User, LogFilterPart::Module, LogFilterPart::Text,
                                   LogFilterPart::Dates, LogFilterPart::Kinds}},
        .purge = {.statement = "delete from sys_log_err where  (errdatetime>=%1) and (errdatetime<%2)",
                  .caption = "删除错误日记",
                  .withListCondition = false},
        .detailCaption = QStringLiteral("系统错误日记"),
        .detailFields = {{.field = "id", .caption = "自动序号"},
                         {.field = "errid", .caption = "操作编号"},
                         {.field = "computerid", .caption = "登录电脑"},
                         {.field = "modid", .caption = "模块编号"},
                         {.field = "chs_name", .caption = "模块名称"},
                         {.field = "user_id", .caption = "用户编号"},
                         {.field = "user_name", .caption = "用户名称"},
                         {.field = "errdatetime", .caption = "日记时间"},
                         {.field = "sqltext", .caption = "错误语句", .longText = true},
                         {.field = "modparam", .caption = "模块参数", .longText = true},
                         {.field = "errormessage", .caption = "错误信息", .longText = true}},
    };
    return log;
}

const LogDescriptor &loginLog()
{
    static const LogDescriptor log{
        .code = 923,
        .caption = QStringLiteral("用户登录日记"),
        .headQuery = QStringLiteral("SELECT  sys_log_login.*, sys_user.user_name FROM  sys_log_login inner JOIN  "
                                    "sys_user ON sys_log_login.user_id = sys_user.user_id"),
        .keyField = "noid",
        .centred = true,
        .columns = {{.field = "noid", .title = "序号", .width = 60},
                    {.field = "user_id", .title = "用户编号", .width = 70, .hideDuplicates = true},
                    {.field = "user_name", .title = "用户名称", .width = 90, .hideDuplicates = true},
                    {.field = "computer", .title = "登录电脑", .width = 120, .hideDuplicates = true},
                    {.field = "begindate", .title = "登录时间", .width = kTimeWidth},
                    {.field = "enddate", .title = "登出时间", .width = kTimeWidth}},
        .filter = {.dateField = "sys_LOG_LOGIN.BEGINDATE",
                   .dateTitle = "登录日期",
                   .dateDescription = " 登录日期[",
                   .textName = "Computer",
                   .textCaption = "登录电脑",
                   .textField = "sys_LOG_LOGIN.COMPUTER",
                   .textDescription = " 登录电脑 包含[",
                   .userField = "sys_LOG_LOGIN.USER_ID",
                   .description = {LogFilterPart::User, LogFilterPart::Text, LogFilterPart::Dates}},
        .purge = {.statement = "delete from sys_log_login where (begindate>=%1) and (begindate<%2)",
                  .caption = "删除登录日记",
                  .withListCondition = true},
    };
    return log;
}

LogFilterOutcome logFilter(const LogFilterDescription &f, const LogFilterInput &in)
{
    LogFilterOutcome out;
    const QString module = in.module.trimmed();
    const QString user = in.user.trimmed();
    const QString text = in.text.trimmed();
    if (f.moduleField && !module.isEmpty()) {
        bool whole = false;
        module.toInt(&whole);
        if (!whole) {
            out.refusal = LogFilterOutcome::Refusal::Module;
            out.message = QStringLiteral("模块编号必须是数字!");
            return out;
        }
    }
    QString kindWords;
    QStringList kinds;
    if (f.kindField) {
        const QString field = QString::fromLatin1(f.kindField);
        auto is = [&](const char *word) { return "(" + field + "=" + QuotedStr(QString::fromLatin1(word)) + ")"; };
        if (f.kindRequired && !in.add && !in.edit && !in.del) {
            out.refusal = LogFilterOutcome::Refusal::Kinds;
            out.message = QStringLiteral("您至少选择一种操作方式");
            return out;
        }
        if (in.add) {
            kindWords += QStringLiteral("-新增");
            kinds << is("Add") + " or " + is("Copy");
        }
        if (in.edit) {
            kindWords += QStringLiteral("-修改");
            kinds << is("Edit");
        }
        if (in.del) {
            kindWords += QStringLiteral("-删除");
            kinds << is("D");
        }
    }

    const bool hasModule = f.moduleField != nullptr;
    for (LogFilterPart part : f.description) {
        switch (part) {
        case LogFilterPart::Text:
            if (!text.isEmpty())
                out.description += QString::fromUtf8(f.textDescription) + text + "]";
            break;
        case LogFilterPart::User:
            if (!user.isEmpty())
                out.description += QStringLiteral(" 用户编号=[") + user + "]";
            break;
        case LogFilterPart::Module:
            if (hasModule && !module.isEmpty())
                out.description += QStringLiteral(" 模块编号=[") + module + "]";
            break;
        case LogFilterPart::Dates:
            out.description += QString::fromUtf8(f.dateDescription) + dateString(in.from) + QStringLiteral("至") +
                               dateString(in.to) + "]";
            break;
        case LogFilterPart::Kinds:
            out.description += QStringLiteral(" 操作方式 [") + kindWords + "]";
            break;
        }
    }

    out.condition = tovix::basekit::dateRangeCondition(QString::fromLatin1(f.dateField), in.from, in.to);
    if (!kinds.isEmpty())
        out.condition += " and (" + kinds.join(" or ") + ")";
    tovix::basekit::Condition_t(out.condition, "=", QString::fromLatin1(f.userField), user);
    if (hasModule)
        tovix::basekit::Condition_t(out.condition, "=", QString::fromLatin1(f.moduleField), module);
    tovix::basekit::Condition_t(out.condition, "like", QString::fromLatin1(f.textField), text);
    return out;
}

std::pair<QDate, QDate> defaultPurgeRange(const QDate &today) { return {today.addDays(-30), today}; }

QString purgeListCondition(const QString &listCondition)
{
    QString c = listCondition;
    return c.replace(QStringLiteral("sys_user."), QStringLiteral(" "), Qt::CaseSensitive);
}

QString purgeStatement(const LogPurgeDescription &purge, const QDate &from, const QDate &to,
                       const QString &listCondition)
{
    QString sql = QString::fromLatin1(purge.statement)
                      .arg(tovix::basekit::sqlDate(from), tovix::basekit::sqlDate(to.addDays(1)));
    const QString condition = purgeListCondition(listCondition);
    if (purge.withListCondition && !condition.trimmed().isEmpty())
        sql += " and " + condition;
    return sql;
}

} // namespace tovix::sys
