#pragma once
// The member list's rules without widgets: its query and columns, the search
// filter, the birthday conditions and the three histories of a member.
#include "platform/basekit/forms/column_description.h"
#include "platform/basekit/forms/filter_description.h"

#include <QDate>
#include <QString>
#include <vector>

namespace tovix::pos {

inline const QString kMemberListSql =
    QStringLiteral("SELECT *,CASE WHEN T = 0 THEN '启用' WHEN t = 1 THEN '停用' WHEN t = 2 THEN '挂失' END AS T_N "
                   "FROM D702 ");
inline const QString kMemberDeleteTemplate = QStringLiteral("delete from D702 Where VIPID=%S");
inline const QString kMemberKeyField = QStringLiteral("VIPID");
inline const QString kNoMemberChosen = QStringLiteral("请选择一个会员(VIP)查看消费明细!");

// The list's grid columns (PYM and T are loaded without one).
const std::vector<tovix::basekit::ColumnDescription> &memberListColumns();

// The search dialog: one text looked for in card number, name, pinyin, fax,
// address and phone.
const tovix::basekit::FilterDescription &memberSearch();

// The birthday links, by their tags.
enum class BirthdayLink { All = 1, Today = 2, Tomorrow = 3, NextWeek = 4 };
// The list's extra condition of a link on a day: none, that day's or the next
// day's birthday, or the seven days after it (the day itself left out).
QString birthdayCondition(BirthdayLink link, const QDate &today);

// One history of a member: caption, query, columns, the two figures of the
// list row its header shows and its foot note.
struct MemberHistoryKind {
    const char *caption = "";
    // %1 the condition of the dates (the kit's date range on D712.BDATE), %2
    // the member as an SQL literal.
    const char *query = "";
    std::vector<tovix::basekit::ColumnDescription> columns = {};
    // "初始积分：" + the row's VIPF_B and "可用积分：" + its VIPF ("" none).
    const char *firstLabel = "", *firstField = "";
    const char *secondLabel = "", *secondField = "";
    const char *footNote = "";
};

const MemberHistoryKind &purchaseHistory(); // TV702_2
const MemberHistoryKind &pointsHistory();   // TV702_3
const MemberHistoryKind &countCardHistory(); // TV702_4

// The history's query for a member over from..to, to's whole day included.
QString memberHistorySql(const MemberHistoryKind &kind, const QDate &from, const QDate &to, const QString &vipId);

} // namespace tovix::pos
