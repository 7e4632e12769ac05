#pragma once
// The three logs (errors 921, operations 922, logins 923) as one family: a
// descriptor per log holds its list query and columns, its filter's entries
// and texts, its purge statement and caption, and its detail's fields. The
// filter conditions, their descriptions and the purge statements are built
// here, without a window.
#include <QDate>
#include <QString>
#include <utility>
#include <vector>

namespace tovix::sys {

struct LogColumn {
    const char *field = "";
    const char *title = "";
    int width = 80;
    bool hideDuplicates = false; // shown only where it differs from the row above
};

// What a filter's description is made of, in the log's own order.
enum class LogFilterPart { Text, User, Module, Dates, Kinds };

struct LogFilterDescription {
    const char *dateField = "";        // the date range's column
    const char *dateTitle = "";        // the dates' caption
    const char *dateDescription = "";  // " 记录时间 [": opens the range in the description
    const char *kindField = nullptr;   // the operation word's column; none: no kinds
    bool kindRequired = false;         // "您至少选择一种操作方式" when none is ticked
    const char *textName = "";         // the free-text entry (matched by LIKE)
    const char *textCaption = "";
    const char *textField = "";
    const char *textDescription = "";  // " 编号/单号  包含["
    int textLength = 0;                // at most so many characters; 0: the column's
    const char *userField = "";
    const char *moduleField = nullptr; // none: no module entry
    std::vector<LogFilterPart> description = {};
};

struct LogPurgeDescription {
    // The statement with %1 for the from-date and %2 for the day after the
    // to-date, both as quoted literals.
    const char *statement = "";
    const char *caption = ""; // the key the purge is logged under
    bool withListCondition = false;
    bool showNote = false;    // "注：系统将删除以下日期范围内产生的日记"
};

struct LogDetailField {
    const char *field = "";
    const char *caption = "";
    bool longText = false;
};

struct LogDescriptor {
    int code = 0;
    QString caption = {};
    QString headQuery = {};
    const char *keyField = "";
    const char *dateKeyField = ""; // body slot 9
    bool centred = false;
    std::vector<LogColumn> columns = {};
    LogFilterDescription filter = {};
    LogPurgeDescription purge = {};
    QString detailCaption = {}; // empty: no detail form
    std::vector<LogDetailField> detailFields = {};
};

const LogDescriptor &operationLog();
const LogDescriptor &errorLog();
const LogDescriptor &loginLog();

// The display of an operation word as the operation log's query computes it
// ("CASE <column> WHEN 'Add' THEN '增加' … ELSE '其他' END").
QString operationCaseSql(const QString &column);

// What the user typed and ticked in a log filter.
struct LogFilterInput {
    QDate from = {}, to = {};
    QString user = {};
    QString module = {};
    QString text = {}; // the number (operation log) or the computer
    bool add = true, edit = true, del = true;
};

struct LogFilterOutcome {
    enum class Refusal { None, Module, Kinds };
    Refusal refusal = Refusal::None;
    QString message = {};     // the notice of a refusal
    QString condition = {};   // the list's condition
    QString description = {}; // shown above the list
};

// The filter's condition and description; the dates are in order (the base
// filter refused them otherwise). Refuses a module that is not a whole number
// and, where the log asks for one, no kind ticked.
LogFilterOutcome logFilter(const LogFilterDescription &filter, const LogFilterInput &in);

// The purge dialog's range when it opens: the 31 days up to today.
std::pair<QDate, QDate> defaultPurgeRange(const QDate &today);

// The list condition a purge ANDs in: every "sys_user." (exactly so) replaced
// by a blank.
QString purgeListCondition(const QString &listCondition);

// The purge statement for the range; the list's condition is ANDed in where
// the log purges by it and it is not empty.
QString purgeStatement(const LogPurgeDescription &purge, const QDate &from, const QDate &to,
                       const QString &listCondition);

} // namespace tovix::sys
