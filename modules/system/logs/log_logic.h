#pragma once
// The three logs (errors 921, operations 922, logins 923) as one family: a
// descriptor per log holds its list query and columns, its filter (Basekit's
// filter description, whose conditions filterCondition builds), its purge
// statement and caption, and its detail's fields. The purge statements are
// built here, without a window.
#include "platform/basekit/forms/column_description.h"
#include "platform/basekit/forms/filter_description.h"
#include "platform/basekit/forms/record_description.h"

#include <QDate>
#include <QString>
#include <utility>
#include <vector>

namespace tovix::sys {

struct LogPurgeDescription {
    // The statement up to the date range ("delete from sys_log_iud where ")
    // and the range's column: the from-date included, the to-date whole.
    const char *statement = "";
    const char *dateColumn = "";
    const char *caption = ""; // the key the purge is logged under
    bool withListCondition = false;
    bool showNote = false;    // "注：系统将删除以下日期范围内产生的日记"
};

// A field of the detail, shown read-only; a long text in a box of several lines.
struct LogDetailField {
    tovix::basekit::FieldDescription field = {};
    bool longText = false;
};

struct LogDescriptor {
    int code = 0;
    QString caption = {};
    QString headQuery = {};
    const char *keyField = "";
    const char *dateKeyField = ""; // body slot 9
    std::vector<tovix::basekit::ColumnDescription> columns = {};
    tovix::basekit::FilterDescription filter = {};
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
