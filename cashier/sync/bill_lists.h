#pragma once
// The statements and cell rules of the bill lists: the last ten bills (TS006)
// and the terminal's sold lines by period (TS007).
#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>

namespace tovix::cashier::billlists {

// The last ten bills, ascending: from the local store, and of the terminal on the server.
QString lastBillsLocalSql();
QString lastBillsServerSql(const QString &terminal);

// The periods of TS007's buttons (Tag 1..5): today, yesterday, this month,
// last month, this shift (today's lines of userId).
QString periodCondition(int tag, const QDate &today, const QString &userId);
// Narrows by bill number, member card or item code; empty for a blank text.
QString searchCondition(const QString &text);
QString salesListSql(const QString &terminal, const QString &condition);

// Row colour ($BBGGRR) of a sold line: returns, then the no-barcode item.
std::optional<std::uint32_t> salesRowColor(double sl, const QString &wlId);

} // namespace tovix::cashier::billlists
