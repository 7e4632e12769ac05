#pragma once
// Users and roles: the statements their editors, the password dialog, the
// valid/invalid button and the member dialog send, and the cashier rights.
#include "modules/system/users/rights_logic.h"
#include "platform/basekit/warehouse_rights.h"

#include <QString>
#include <array>
#include <vector>

namespace tovix::sys {

// ---------------------------------------------------------------- cashier rights

inline constexpr int kPosRightCount = 18;
using PosRights = std::array<bool, kPosRightCount>;

// The boxes of a POS_QS text: a place holding "1" is ticked; any other
// character, or a missing one, is not.
PosRights posRightsFromText(const QString &posQs);
// The eighteen places as "1" or "0".
QString posRightsText(const PosRights &boxes);
// The text saved: the boxes when the panel is shown; otherwise the text as
// loaded (the boxes' text when nothing was loaded).
QString posRightsToSave(bool panelShown, const QString &loaded, const PosRights &boxes);
// The cashier panel shows for a business level above "1" and below "5" (as texts).
bool posPanelShown(const QString &businessLevel);

// ---------------------------------------------------------------- users

struct UserRecord {
    QString code;
    QString name;
    QString department;
    QString posQs; // the text to save (posRightsToSave)
};

// A row of a grid with a check cell (roles of a user, members of a role).
struct CodeChoice {
    QString code;
    bool chosen = false;
};

// The user's save, one batch: in "Edit" the old code's module rights go and
// its row is updated, otherwise the user is inserted (valid, no password);
// then the shown module rights, the roles and the warehouse rights
// (warehouseRightInsert). Rows without a code are not stored.
QString userSaveBatch(const QString &mode, const QString &oldCode, const UserRecord &user, const RightsTree &tree,
                      const std::vector<CodeChoice> &roles, const std::vector<tovix::basekit::WarehouseRight> &warehouses);

QString userExistsSql(const QString &code);
QString userRolesSql(const QString &code);      // SP_ID of the user's roles
QString userWarehousesSql(const QString &code); // the user's sys_USER_CK rows

// The characters a typed password takes; only its digest is stored.
inline constexpr int kPasswordLength = 12;
// The stored digest of a typed password: GetMD5 of its lower case.
QString passwordDigest(const QString &password);
QString passwordSql(const QString &code, const QString &password);
// Valid (t 1) or invalid (t 0).
QString validSql(const QString &code, bool valid);

// ---------------------------------------------------------------- roles

struct RoleRecord {
    QString code;
    QString name;
    QString note;
};

// The role's save, one batch: in "Edit" the old code's module rights go and
// its row is updated, otherwise the role is inserted; then the shown module
// rights.
QString roleSaveBatch(const QString &mode, const QString &oldCode, const RoleRecord &role, const RightsTree &tree);
QString roleExistsSql(const QString &code);
QString roleMembersSql(const QString &role);
// The member dialog's save: the role's memberships replaced by the chosen users.
QString membersBatch(const QString &role, const std::vector<CodeChoice> &users);

} // namespace tovix::sys
