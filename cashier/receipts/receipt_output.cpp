#include "cashier/receipts/receipt_output.h"

#include "platform/core/clock.h"
#include "platform/basekit/forms/message_forms.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/devices/device_commands.h"
#include "platform/devices/port_writer.h"
#include "platform/devices/receipt_printer.h"
#include "platform/text/gbk.h"


namespace tovix::cashier {

namespace {

using basekit::U_glo;

std::shared_ptr<devices::ReceiptRenderer> &reports()
{
    static std::shared_ptr<devices::ReceiptRenderer> r;
    return r;
}

void showPrintErrorBox(const QString &text)
{
    basekit::showMessageBox({.caption = QStringLiteral("提示"),
                             .text = text,
                             .icon = QMessageBox::Critical,
                             .buttons = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore,
                             .defaultButton = QMessageBox::Retry});
}

PrintErrorBox &errorBox()
{
    static PrintErrorBox box = showPrintErrorBox;
    return box;
}

// Writes to the port; a file or printer that fails shows the error box.
devices::PortWrite writeAndTell(const QByteArray &data, const QString &port)
{
    const devices::PortWrite r = devices::writePort(data, port);
    if (r == devices::PortWrite::FileFailed && errorBox())
        errorBox()(printErrorText());
    return r;
}

QString portFailure(devices::PortWrite r, const QString &port)
{
    switch (r) {
    case devices::PortWrite::Written:
        return {};
    case devices::PortWrite::FileFailed:
        return QStringLiteral("打印机端口 %1 无法写入!").arg(port);
    case devices::PortWrite::SerialFailed:
        return QStringLiteral("串口 %1 没有打开或没有收下全部内容!").arg(port);
    case devices::PortWrite::NoPort:
        break;
    }
    return QStringLiteral("打印机端口\"%1\"无效,请按F10检查打印机设置!").arg(port);
}

} // namespace

QStringList buildTicket(const TicketPrint &t, const QDateTime &now)
{
    if (!t.lines)
        return textLines(t.due);
    TicketFoot foot;
    foot.due = t.due;
    foot.writeOff = t.writeOff;
    foot.coupon = t.coupon;
    foot.storedValue = t.storedValue;
    foot.bankCard = t.bankCard;
    foot.cash = t.cash;
    foot.change = t.change;
    foot.memberCard = t.memberCard;
    foot.memberPoints = t.memberPoints;
    foot.billPoints = t.billPoints;
    foot.timeText = t.timeText;
    for (const TicketLine &l : *t.lines)
        foot.quantity += l.SL;
    const QString footText = fillFoot(t.foot, foot, now);

    QString body = linesText(textLines(fillHead(t.head, t.billNumber, t.terminal, t.cashier)));
    int n = 0;
    for (const TicketLine &l : *t.lines)
        body = linesText(textLines(body + fillLine(t.line, l, ++n)));
    QStringList out = textLines(body);
    out += textLines(footText);
    if (t.preview && !t.withDriver)
        out += previewRuler();
    return out;
}

TicketOutput ticketOutput(bool showOnly, bool withDriver, bool preview, bool printerEnabled, bool reportsRegistered)
{
    if (showOnly)
        return TicketOutput::MessageBox;
    if (!withDriver && !preview)
        return printerEnabled ? TicketOutput::Port : TicketOutput::Nothing;
    if (!reportsRegistered || !(printerEnabled || preview))
        return TicketOutput::Nothing;
    if (withDriver)
        return preview ? TicketOutput::DriverPreview : TicketOutput::DriverPrint;
    return TicketOutput::RawPreview;
}

os::PrintResult PrintTicket(const TicketPrint &t)
{
    auto &g = U_glo();
    const QStringList receipt = buildTicket(t, tovix::now());
    g.posinfo = receipt;
    if (t.lines && t.withDriver)
        g.titl = receipt.value(0);

    const int width = t.width != 0 ? t.width : g.gprintsize;
    devices::ReceiptPage page;
    page.widthMm = width;
    page.titleFontSize = t.titleFontSize != 0 ? t.titleFontSize : g.gfont_title;
    page.bodyFontSize = t.lineFontSize != 0 ? t.lineFontSize : g.gfont_d;
    page.caption = QStringLiteral("小票预览%1mm").arg(width);

    switch (ticketOutput(t.showOnly, t.withDriver, t.preview, g.GcheckPRN, receiptReportsRegistered())) {
    case TicketOutput::Nothing:
        break;
    case TicketOutput::MessageBox:
        basekit::DISPINFO(linesText(receipt), basekit::MsgNotice);
        break;
    case TicketOutput::Port: {
        // The cut goes with the text: one write, so a file port keeps both.
        const QString failure =
            portFailure(writeAndTell(text::toGbk(linesText(receipt)) + devices::paperCutBytes(g.gcmdpaper), t.port),
                        t.port);
        if (!failure.isEmpty())
            return {receiptFailureText(failure)};
        break;
    }
    case TicketOutput::RawPreview:
        reports()->preview(devices::ReceiptLayout::RawPreview, page, rawReportValue);
        break;
    case TicketOutput::DriverPrint:
        if (const os::PrintResult r = reports()->print(devices::ReceiptLayout::Driver, page, driverReportValue);
            !r.ok())
            return {receiptFailureText(r.failure)};
        break;
    case TicketOutput::DriverPreview:
        reports()->preview(devices::ReceiptLayout::Driver, page, driverReportValue);
        break;
    }
    return {};
}

QString receiptFailureText(const QString &reason)
{
    return QStringLiteral("小票打印失败:") + reason;
}

void ShowOnDisplay(const QString &lamp, const QString &text, const QString &port)
{
    if (port.isEmpty() && !U_glo().GcheckGS)
        return;
    const QString target = port.isEmpty() ? U_glo().gsmode : port;
    if (!target.isEmpty())
        WritePort(devices::customerDisplayBytes(lamp, text), target);
}

void OpenCashDrawer(const QString &printerPort, const QString &displayPort, const QString &command, int target,
                    bool force)
{
    if (!force && !U_glo().GcheckmonBox)
        return;
    const QString port = target == 1 ? printerPort : displayPort;
    const QString setting = command.isEmpty() ? U_glo().gcmdmoneybox : command;
    WritePort(devices::drawerKickBytes(setting), port);
}

bool WritePort(const QByteArray &data, const QString &port)
{
    return writeAndTell(data, port) == devices::PortWrite::Written;
}

QString printErrorText()
{
    return QStringLiteral("打印出现错误!以下情况均有可能会造成此错误:\r\n"
                          "1.部分电脑无LTP口，多数笔记本都无LTP口\r\n"
                          "2.如初次使用打印，请按F10检查打印机参数设置!\r\n"
                          "3.如一直打印正常，仅此次出现错误，请检查硬件电源，数据线等有接触良好!\r\n"
                          "4.如无法解决,请返回主窗口,按F6暂时关闭打印!");
}

PrintErrorBox setPrintErrorBox(PrintErrorBox box)
{
    PrintErrorBox old = std::move(errorBox());
    errorBox() = box ? std::move(box) : PrintErrorBox(showPrintErrorBox);
    return old;
}

void registerReceiptReports(std::shared_ptr<devices::ReceiptRenderer> renderer)
{
    reports() = std::move(renderer);
}

bool receiptReportsRegistered()
{
    return reports() != nullptr;
}

QString rawReportValue(const QString &name)
{
    if (name.compare(QLatin1String("title"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("nodetitle");
    if (name.compare(QLatin1String("file"), Qt::CaseInsensitive) == 0)
        return linesText(U_glo().posinfo);
    return {};
}

QString driverReportValue(const QString &name)
{
    if (name.compare(QLatin1String("d_name"), Qt::CaseInsensitive) == 0)
        return U_glo().titl;
    if (name.compare(QLatin1String("file"), Qt::CaseInsensitive) == 0)
        return linesText(U_glo().posinfo.mid(1));
    return {};
}

} // namespace tovix::cashier
