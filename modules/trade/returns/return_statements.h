#pragma once
// The sales returns (204) and purchase returns (214) as plain functions: the
// source-line picker's query, the returned quantities raised and restored,
// the delete template, the check that a return takes no more than its
// source lines still hold, and the save batch that checks it again.
#include "modules/documents/document_steps.h"

#include <QDate>
#include <QString>

#include <map>
#include <vector>

namespace tovix::trade {

struct ReturnSide {
    int module;               // 204, 214
    const char *head;         // d8103, d8203
    const char *lines;        // d8103a, d8203a
    const char *sourceHead;   // D8102, D8202
    const char *sourceLines;  // d8102a, d8202a
    const char *sourceId;     // d8102aid, d8202aid
    const char *amount;       // what sl_return_money moves by: smoney (sales), money (purchases)
    const char *partnerMissing; // "请选择客户!", "请选择供应商!"
};

const ReturnSide &salesReturn();
const ReturnSide &purchaseReturn();

// The picker's query: the partner's approved source lines dated from..to
// (whole days), any warehouse, with the stock KC of the return's warehouse;
// the search text as typed matches code, name, pinyin or source number.
QString returnPickerSql(const ReturnSide &side, const QDate &from, const QDate &to, const QString &warehouse,
                        const QString &partner, const QString &search);

// The list's delete template (%S the quoted number): an approved return's
// source lines come down by its lines, then the head goes (its lines with it).
QString returnDeleteTemplate(const ReturnSide &side);

// An approved return's source lines go up (sign +1) or down (-1) by its own
// lines; a return awaiting approval changes nothing.
QString returnedMove(const ReturnSide &side, const QString &noid, int sign);

// What each source line can still take back: SL - SL_RETURN, plus what the
// return itself holds of it while approved (an edit). Columns ID, CAN_RETURN.
QString returnableSql(const ReturnSide &side, const QString &noid, const std::vector<qint64> &sourceIds);

struct ReturnLine {
    int row;          // grid line, from 1
    qint64 sourceId;
    double quantity;
};

// "第N行退货数量不能大于可退数量X!" for the first line above what its source
// can take (X in the quantity format), empty when every line fits.
QString overReturnRefusal(const std::vector<ReturnLine> &lines, const std::map<qint64, double> &returnable,
                          const QString &qtyFormat);

// Inside the save batch, after the returned quantities moved: the first line
// taking more than its source line can take back as the batch reads it
// (returnableSql's figure for the return noid) fails the batch with
// overReturnRefusal's text, the figure with decimals places.
QString overReturnGuard(const ReturnSide &side, const QString &noid, const std::vector<ReturnLine> &lines,
                        int decimals);

// The return's save as one batch: an edit first takes the return's approved
// lines off their source lines; the document's save batch; the approved
// lines raise their source lines again; last the over-return guard over
// taken, the lines in grid order.
QString returnSaveBatch(const tovix::documents::DocumentDescriptor &d, const ReturnSide &side,
                        const tovix::documents::HeadSave &head, const std::vector<tovix::documents::SaveLine> &lines,
                        const std::vector<ReturnLine> &taken, int decimals);

} // namespace tovix::trade
