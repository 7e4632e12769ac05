#pragma once
// The receipt text: head, line and foot templates with their "[...]" slots
// filled from a bill. Widths are GBK bytes (a Chinese character counts 2).
#include "platform/core/result_set.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tovix::data {
class ClientDataSet;
}

namespace tovix::cashier {

// One bill row as the line template sees it.
struct TicketLine {
    QString TM, WL_ID, WL_NAME, DW_NAME, WL_GG;
    double SL = 0, ODJ = 0, DJ = 0, MONEY = 0;
    QString ZK; // as the row holds it
};

// The rows of a bill, first to last (screen updates of the data set are
// suspended while they are read). Missing fields read as empty and 0.
std::vector<TicketLine> ticketLinesOf(data::ClientDataSet &lines);
std::vector<TicketLine> ticketLinesOf(const tovix::ResultSet &lines);

// An amount text of PrintTicket that is no number.
class ReceiptError : public std::runtime_error {
public:
    explicit ReceiptError(const QString &text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString &text() const { return text_; }

private:
    QString text_;
};

// Text split into lines at CR LF, CR or LF; a final line break ends the
// last line and opens no new one.
QStringList textLines(const QString &text);
// Lines joined, each ended with CR LF.
QString linesText(const QStringList &lines);

// One slot of the line template fitted to its width: slotText is what stands
// between the brackets with its keyword already replaced, width the bytes of
// the slot as written.
QString fitSlot(const QString &slotText, int width);

// Head slots [单号], [机号], [收银], every occurrence.
QString fillHead(const QString &head, const QString &billNumber, const QString &terminal, const QString &cashier);

// One copy of the line template for a row (lineNumber from 1). The
// template's last character is not copied.
QString fillLine(const QString &lineTemplate, const TicketLine &line, int lineNumber);

struct TicketFoot {
    double quantity = 0;            // sum of SL
    QString due, writeOff, coupon, storedValue, bankCard, cash, change; // number texts
    QString memberCard, memberPoints, billPoints, timeText;
};

// Foot slots, every occurrence. Throws ReceiptError for an amount text that
// is no number; now gives the time when timeText is empty.
QString fillFoot(const QString &foot, const TicketFoot &values, const QDateTime &now);

// The width ruler a raw preview adds below the receipt.
QStringList previewRuler();

} // namespace tovix::cashier
