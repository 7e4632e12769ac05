#pragma once
// The rules of the arrival check that need no window: the difference between
// what was sent and what arrived, the confirmation mark, giving a transfer
// back, and the batch that stores the check.
#include <QString>
#include <optional>
#include <vector>

namespace tovix::stock {

// What was sent minus what arrived, cut to a whole number.
long long arrivalDifference(double sent, double received);
QString arrivalDifferenceText(double sent, double received);

// "全数收货": the received quantity of a line that sent this much (four
// decimals).
double fullyReceived(double sent);

// The mark a quit leaves: 1 (received) while anything is entered as
// received, else 0.
int quitMark(double received);

// "放弃" is refused while anything is entered as received:
// "放弃前请先将收货数量清0"; none when it may go ahead.
std::optional<QString> giveBackRefusal(double received);

// A line as the check loaded it: item, unit row and quantity sent, and what
// was entered as received.
struct ArrivalLine {
    QString item = {};
    int unit = 0;
    double sent = 0;
    std::optional<double> received = {}; // empty counts as 0
};

struct ArrivalSave {
    QString number = {};
    int mark = 1;
    QString userName = {};
    QString note = {};
    std::vector<ArrivalLine> lines = {};
};

// "该调拨单的明细已被修改,请重新打开后再点收!".
QString transferChangedText();

// One batch: refused with the family's "该单据已被其他用户删除,不能保存!",
// nothing written, when another user deleted the transfer; refused with
// transferChangedText when the stored lines (item, unit row, quantity
// sent) are not the ones loaded; then each line's received quantity by
// number and item, and the head's arrival fields (y, YDATE, YNAME, y_note)
// with y_wc computed from the stored lines.
QString arrivalBatch(const ArrivalSave &s);

} // namespace tovix::stock
