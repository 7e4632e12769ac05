#pragma once
// Terminal registration without a window: the warehouse list, the proposed
// number, the checks, the statements and the seed of the bill counter.
#include "platform/core/result_set.h"

#include <QString>

namespace tovix::cashier {

inline const QString kMsgNoWarehouseRight =
    QStringLiteral("您没有读写仓库的权限,需要管理员授权至少一个以上【仓库】的读写权限!");
inline const QString kMsgBadTerminalNumber = QStringLiteral("编号必须是一个三位的数字!");
inline const QString kMsgNoWarehouses = QStringLiteral("系统没有登记仓库,您在仓库基础资料至少定义一个仓库!");
inline const QString kMsgNoTerminalWarehouse = QStringLiteral("您必须指定一个终端仓库!");
inline const QString kMsgTerminalExists = QStringLiteral("已存在的终端编号!请重新指定一个编号!");
inline const QString kMsgRegistered = QStringLiteral("成功注册终端信息!请重新登录");
inline const QString kMsgStoreCopied = QStringLiteral("本机原有的离线数据已备份到:");
inline const QString kMsgStoreCopyFailed = QStringLiteral("离线数据备份失败,终端没有注册:");

// The warehouses the user may register a terminal for.
QString warehouseListSql(const QString &userCode);
inline const QString kTerminalListSql = QStringLiteral("SELECT ZD_ID, ZD_NAME, CK_ID, BDATE FROM D701");
inline const QString kNextTerminalSql = QStringLiteral("SELECT MAX(ZD_ID) + 1 AS a FROM D701");
// The number proposed from kNextTerminalSql's answer: at least "100".
QString proposedTerminalNumber(const tovix::ResultSet &next);

// The refusal of the typed values, in the order the dialog checks them
// (empty: accepted so far; the number must still be free).
QString registrationRefusal(const QString &number, int warehouseCount, const QString &warehouseId);
QString terminalExistsSql(const QString &number);

QString terminalInsertSql(const QString &warehouseId, const QString &number, const QString &name,
                          const QString &adapterText, bool shifts);

// The bill counter of a new terminal: the eight digits after the
// terminal's prefix of its highest bill on the server, 10000000 when none.
QString highestBillSql(const QString &number);
inline constexpr qint64 kFirstBillCounter = 10000000;
qint64 billCounterSeed(const tovix::ResultSet &highest);

// Empties the local store's data of the terminal it belonged to.
inline const QString kWipeLocalStoreSql = QStringLiteral(
    "delete from sys_co;delete from db_info;delete from d712a;delete from d712;delete from d703;delete from sys_user;");

} // namespace tovix::cashier
