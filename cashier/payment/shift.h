#pragma once
// Shifts without a window: the shift check, the start of a shift, the running
// totals' hand-over to D703 and the hand-over voucher. TS010 shows them.
#include "cashier/payment/bill_save.h"
#include "cashier/till/till_state.h"
#include "platform/core/result_set.h"

#include <QDateTime>
#include <QString>

namespace tovix::cashier {

QString shiftName(int classId); // 1..3: 早班, 中班, 晚班

// What TS010 shows for a hand-over, from the DB_INFO row.
struct HandOverView {
    QString terminal, user, start, end, elapsed, shift;
    QString classId, firstBill;
    double openingCash = 0;
    int bills = 0;
    double quantity = 0;
    std::array<double, 7> s{}; // rounded to 2 decimals
    double handOverCash = 0;   // BMONEY + S6 - S7
    // The row's values as stored, for the voucher and D703.
    QString storedBmoney, storedNum, storedSl;
    std::array<QString, 7> storedS;
    double storedEmoney = 0, storedBmoneyValue = 0, storedSlValue = 0;
    std::array<double, 7> storedSValue{};
};
HandOverView handOverView(const tovix::ResultSet &dbInfo, const QDateTime &now);
// Plain decimal text of an amount ("155", "155.5").
QString plainNumber(double v);

QString shiftStartSql(const QString &terminal, const QString &billNumber, int classIndex, const QString &userId,
                      const QString &startTime, const QString &openingCash);
QString handOverSql(const HandOverView &v, const QString &nextBill);
QString voucherText(const HandOverView &v, const QString &cashierName);
QString handOverClearSql(const QString &voucher);

// What the shift steps ask of the screen around them.
class ShiftHooks {
public:
    virtual ~ShiftHooks() = default;
    virtual void Hint(const QString &text) = 0;
    // TS010 after StartShiftView: on OK the combo index (0..2), the opening
    // cash text and the start time text.
    virtual bool StartShift(const QString &userId, const QString &terminal, int &classIndex, QString &openingCash,
                            QString &startTime) = 0;
    // TS010 after HandOverView: true on OK.
    virtual bool ConfirmHandOver(const HandOverView &view) = 0;
    virtual void ShowShiftName(const QString &name) = 0;
    virtual void PrintVoucher(const QString &voucher) = 0;
    virtual void Logout() = 0; // bsBtn05Click
};

// CheckShift: start a shift or confirm the user's.
void CheckShift(TillState &till, ShiftHooks &hooks, const SaveCalls &calls);
// F4. billNumber: the number the next bill takes; printOn: PrintSwitch and GcheckPRN.
void HandOver(TillState &till, bool billHasLines, const QString &billNumber, const QString &cashierName,
              bool printOn, ShiftHooks &hooks, const SaveCalls &calls, const QDateTime &now);
// The last voucher (both buttons of TS010): its text, or "" after the notice.
QString lastVoucher(const SaveCalls &calls);

} // namespace tovix::cashier
