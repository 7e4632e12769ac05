#pragma once
// Receipts, the customer display and the cash drawer. The settings come from
// the login-state globals (U_glo); the ports are written through
// platform/devices, the driver printing and previews through the receipt
// renderer the settings dialog registers after the login.
#include "cashier/receipts/receipt_text.h"
#include "platform/os/printer.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tovix::devices {
class ReceiptRenderer;
}

namespace tovix::cashier {

// What PrintTicket is given.
struct TicketPrint {
    // The bill's rows; none: due holds the whole receipt (the hand-over voucher).
    std::optional<std::vector<TicketLine>> lines;
    QString due, writeOff, coupon, storedValue, bankCard, cash, change; // number texts
    QString head, foot, line;    // templates
    QString billNumber, timeText, terminal, cashier;
    QString port;
    int width = 0;               // mm; 0: gprintsize
    bool withDriver = false;
    bool preview = false;
    bool showOnly = false;
    int titleFontSize = 0;       // 0: gfont_title
    int lineFontSize = 0;        // 0: gfont_d
    QString memberCard, memberPoints, billPoints;
};

// The receipt's lines: head, one line template per row, foot; a preview
// without the driver adds the width ruler. Throws ReceiptError for an
// amount text that is no number.
QStringList buildTicket(const TicketPrint &t, const QDateTime &now);

enum class TicketOutput {
    Nothing,
    MessageBox,    // show only
    Port,          // raw text and the paper cut to the port
    RawPreview,
    DriverPrint,
    DriverPreview,
};

// Where a built receipt goes, the first that applies: show only; raw (no
// driver, no preview) when the printer is enabled; through the reports when
// they are registered and the printer is enabled or it is a preview.
TicketOutput ticketOutput(bool showOnly, bool withDriver, bool preview, bool printerEnabled,
                          bool reportsRegistered);

// Builds the receipt into posinfo (titl := its first line through the driver)
// and outputs it. A ReceiptError leaves before anything is output. The
// result says whether a receipt to be printed reached the printer, and why
// not (a port that cannot be written also shows the printing error box).
os::PrintResult PrintTicket(const TicketPrint &t);
// The failure's text as the till shows and logs it: "小票打印失败:" and the reason.
QString receiptFailureText(const QString &reason);

// The display command to port, or to gsmode when port is empty and the
// display is enabled. Errors are ignored.
void ShowOnDisplay(const QString &lamp, const QString &text, const QString &port = {});

// The drawer kick (command, or gcmdmoneybox when empty) to the printer port
// (target 1) or the display port, when force or the drawer is enabled.
void OpenCashDrawer(const QString &printerPort, const QString &displayPort, const QString &command, int target,
                    bool force);

// The one writer of ports: files and printer devices ("L...", "C:..."), serial
// ports ("C..."); other texts write nothing. A file or printer that cannot be
// written shows the printing error box once. True when written.
bool WritePort(const QByteArray &data, const QString &port);

// The printing error box's text, and the box itself (a stop box with Abort,
// Retry and Ignore; every answer ends the write). Tests replace it.
QString printErrorText();
using PrintErrorBox = std::function<void(const QString &text)>;
PrintErrorBox setPrintErrorBox(PrintErrorBox box);

// The receipt reports: registered once after the login by the settings
// dialog; until then driver printing and previews do nothing.
void registerReceiptReports(std::shared_ptr<devices::ReceiptRenderer> renderer);
bool receiptReportsRegistered();

// The reports' values by name (without regard to case): the raw preview's
// "title" and "file", the driver report's "d_name" and "file".
QString rawReportValue(const QString &name);
QString driverReportValue(const QString &name);

} // namespace tovix::cashier
