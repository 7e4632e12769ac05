#include "modules/system/logs/log_logic.h"

#include "platform/basekit/forms/filter_logic.h"
#include "platform/basekit/forms/lookup_kinds.h"
#include "platform/basekit/sql_literal.h"

#include <array>

namespace tovix::sys {

using tovix::basekit::FilterEntry;
using tovix::basekit::FilterEntryKind;
using tovix::basekit::FilterKinds;
using tovix::basekit::FilterMatch;
using tovix::basekit::QuotedStr;
namespace records = tovix::basekit::records;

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

// The user typed or picked (a lookup of the users with the name beside it).
FilterEntry userEntry(const char *column)
{
    return {.kind = FilterEntryKind::Lookup,
            .field = {.column = "USER_ID", .object = "USER_ID", .caption = "用户编号", .lookup = &records::users(),
                      .nameLabel = "USER_NAME", .storedLength = 10},
            .column = column,
            .description = " 用户编号=[%1]"};
}

// The module typed or picked from the modules' list, a whole number.
FilterEntry moduleEntry(const char *column)
{
    return {.kind = FilterEntryKind::Picked,
            .field = {.column = "MOD_ID", .object = "mod_id", .caption = "模块编号", .lookup = &records::modules()},
            .column = column,
            .description = " 模块编号=[%1]",
            .wholeNumberRefusal = "模块编号必须是数字!"};
}

// The free text, matched by LIKE.
FilterEntry textEntry(const char *object, const char *caption, const char *column, const char *description,
                      int length)
{
    return {.field = {.column = object, .object = object, .caption = caption, .storedLength = length},
            .column = column,
            .match = FilterMatch::Like,
            .description = description};
}

// The operation words as the boxes "新增" (Add and Copy), "修改" and "删除".
FilterKinds operationKinds(const char *column, bool required)
{
    return {.column = column,
            .caption = "操作方式",
            .boxes = {{.object = "Chk_Add", .caption = "新增", .values = {"Add", "Copy"}, .description = "-新增"},
                      {.object = "Chk_Edit", .caption = "修改", .values = {"Edit"}, .description = "-修改"},
                      {.object = "Chk_DEL", .caption = "删除", .values = {"D"}, .description = "-删除"}},
            .noneTickedRefusal = required ? "您至少选择一种操作方式" : "",
            .description = " 操作方式 [%1]"};
}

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
        .columns = {{.field = "id", .title = "序号", .width = 60, .centred = true},
                    {.field = "OP", .title = "操作类型", .width = 70, .centred = true, .hideDuplicates = true},
                    {.field = "modid", .title = "模块编号", .width = 70, .centred = true, .hideDuplicates = true},
                    {.field = "chs_name", .title = "模块名称", .width = 120, .centred = true, .hideDuplicates = true},
                    {.field = "user_id", .title = "用户编号", .width = 70, .centred = true, .hideDuplicates = true},
                    {.field = "user_name", .title = "用户名称", .width = 90, .centred = true, .hideDuplicates = true},
                    {.field = "computerid", .title = "单号", .width = 120, .centred = true, .hideDuplicates = true},
                    {.field = "wdatetime", .title = "记录时间", .width = kTimeWidth, .centred = true}},
        .filter = {.dateColumn = "sys_LOG_IUD.wdatetime",
                   .dateCaption = "记录时间",
                   .dateDescription = " 记录时间 [%1至%2]",
                   .datesDescribedFirst = false,
                   .entries = {textEntry("NOID", "编号/单号", "sys_LOG_IUD.NOID", " 编号/单号  包含[%1]", 12),
                               userEntry("sys_LOG_IUD.USER_ID"), moduleEntry("sys_LOG_IUD.modid")},
                   .kinds = operationKinds("sys_LOG_IUD.eid", true)},
        .purge = {.statement = "delete from sys_log_iud where ",
                  .dateColumn = "wdatetime",
                  .caption = "删除操作日记",
                  .withListCondition = true,
                  .showNote = true},
        .detailCaption = QStringLiteral("用户操作日记"),
        .detailFields = {{.field = {.column = "id", .object = "id", .caption = "自动序号"}},
                         {.field = {.column = "op", .object = "op", .caption = "操作类型"}},
                         {.field = {.column = "modid", .object = "modid", .caption = "模块编号"}},
                         {.field = {.column = "chs_name", .object = "chs_name", .caption = "模块名称"}},
                         {.field = {.column = "computerid", .object = "computerid", .caption = "单    号"}},
                         {.field = {.column = "wdatetime", .object = "wdatetime", .caption = "日记时间"}},
                         {.field = {.column = "user_id", .object = "user_id", .caption = "登录用户"}},
                         {.field = {.column = "user_name", .object = "user_name", .caption = "用户名称"}}},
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
        .filter = {.dateColumn = "sys_LOG_ERR.errdatetime",
                   .dateCaption = "日记时间",
                   .dateDescription = " 日记时间=[%1至%2]",
                   .datesDescribedFirst = false,
                   .entries = {userEntry("sys_LOG_ERR.USER_ID"), moduleEntry("sys_LOG_ERR.modid"),
                               textEntry("COMPUTERID", "登录电脑", "sys_LOG_ERR.computerid", " 登录电脑 包含[%1]",
                                         12)},
                   .kinds = operationKinds("sys_LOG_ERR.errid", false)},
        .purge = {.statement = "delete from sys_log_err where  ",
                  .dateColumn = "errdatetime",
                  .caption = "删除错误日记",
                  .withListCondition = false},
        .detailCaption = QStringLiteral("系统错误日记"),
        .detailFields = {{.field = {.column = "id", .object = "id", .caption = "自动序号"}},
                         {.field = {.column = "errid", .object = "errid", .caption = "操作编号"}},
                         {.field = {.column = "computerid", .object = "computerid", .caption = "登录电脑"}},
                         {.field = {.column = "modid", .object = "modid", .caption = "模块编号"}},
                         {.field = {.column = "chs_name", .object = "chs_name", .caption = "模块名称"}},
                         {.field = {.column = "user_id", .object = "user_id", .caption = "用户编号"}},
                         {.field = {.column = "user_name", .object = "user_name", .caption = "用户名称"}},
                         {.field = {.column = "errdatetime", .object = "errdatetime", .caption = "日记时间"}},
                         {.field = {.column = "sqltext", .object = "sqltext", .caption = "错误语句"}, .longText = true},
                         {.field = {.column = "modparam", .object = "modparam", .caption = "模块参数"}, .longText = true},
                         {.field = {.column = "errormessage", .object = "errormessage", .caption = "错误信息"}, .longText = true}},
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
        .columns = {{.field = "noid", .title = "序号", .width = 60, .centred = true},
                    {.field = "user_id", .title = "用户编号", .width = 70, .centred = true, .hideDuplicates = true},
                    {.field = "user_name", .title = "用户名称", .width = 90, .centred = true, .hideDuplicates = true},
                    {.field = "computer", .title = "登录电脑", .width = 120, .centred = true, .hideDuplicates = true},
                    {.field = "begindate", .title = "登录时间", .width = kTimeWidth, .centred = true},
                    {.field = "enddate", .title = "登出时间", .width = kTimeWidth, .centred = true}},
        .filter = {.dateColumn = "sys_LOG_LOGIN.BEGINDATE",
                   .dateCaption = "登录日期",
                   .dateDescription = " 登录日期[%1至%2]",
                   .datesDescribedFirst = false,
                   .entries = {userEntry("sys_LOG_LOGIN.USER_ID"),
                               textEntry("Computer", "登录电脑", "sys_LOG_LOGIN.COMPUTER", " 登录电脑 包含[%1]", 0)}},
        .purge = {.statement = "delete from sys_log_login where ",
                  .dateColumn = "begindate",
                  .caption = "删除登录日记",
                  .withListCondition = true},
    };
    return log;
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
    QString sql = QString::fromLatin1(purge.statement) +
                  tovix::basekit::dateRangeCondition(QString::fromLatin1(purge.dateColumn), from, to,
                                                     QStringLiteral("and"));
    const QString condition = purgeListCondition(listCondition);
    if (purge.withListCondition && !condition.trimmed().isEmpty())
        sql += " and " + condition;
    return sql;
}

} // namespace tovix::sys
