/*
 * Moves receipt templates between the edit boxes, the GBK template files in the program folder,
 * the built-in samples and the terminal table D701 on the server. Text going to a file or to the
 * server passes through textLines and linesText, so every stored template ends each line with CR
 * LF, whatever breaks the edit box used. The samples are one list of 96 lines, built on first use.
 * receiptSample cuts each head, line template and foot out of that list at fixed offsets, so the
 * list's order, its lengths and those offsets must change together. Saving to the server is
 * refused while the till is offline.
 */
#include "cashier/receipts/receipt_templates.h"

#include "cashier/receipts/receipt_text.h"
#include "cashier/store/sys_global.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/u_glo.h"
#include "platform/text/gbk.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace tovix::cashier {

namespace {

// No break is added after the last line. For example, ["a","b"] gives "a\r\nb", which the samples
// rely on.
QString joinLines(const QStringList &lines)
{
    return lines.join(QStringLiteral("\r\n"));
}

// Every character up to and including the blank counts as trailing, control characters too.
QString trimRight(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) <= QLatin1Char(' '))
        --n;
    return s.left(n);
}

} // namespace

QString templateFilePath(const QString &programDir, const QString &name)
{
    return QDir(programDir).filePath(name);
}

// Only a failed open gives nullopt. An empty file reads as an empty text, which the caller then
// shows as an empty template.
std::optional<QString> readTemplateFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return text::fromGbk(f.readAll());
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
// leaves the old template file whole.
bool writeTemplateFile(const QString &path, const QString &text)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Normalised through the same split and join as templateText. For example, "a\nb" is stored as
    // "a\r\nb\r\n".
    const QByteArray bytes = text::toGbk(linesText(textLines(text)));
    // The commit is reached only when every byte was written. Otherwise the save file is dropped
    // uncommitted.
    return f.write(bytes) == bytes.size() && f.commit();
}

// For example, "x\ry" and "x\r\ny\r\n" both become "x\r\ny\r\n". An empty text stays empty,
// because textLines gives no lines for it.
QString templateText(const QString &editText)
{
    return linesText(textLines(editText));
}

const QStringList &sampleLines()
{
    static const QStringList lines = [] {
        const QString rule32(32, QLatin1Char('-'));
        const QString rule40(40, QLatin1Char('-'));
        const QStringList narrowFoot = {
            rule32,
            QStringLiteral("[件数]      [合计]"),
            QStringLiteral("                   [现金]"),
            QStringLiteral("                   [银联]"),
            QStringLiteral("                   [找零]"),
            QStringLiteral("   欢迎您光临!请保留好小票!"),
            QStringLiteral("   [日期]"),
            QStringLiteral("   联系电话:0755-XXXXXXXX"),
        };
        // The wide foot differs between samples only in its welcome line, so it is built per
        // sample.
        const auto wideFoot = [&](const QString &welcome) {
            return QStringList{
                rule40,
                QStringLiteral("[件数]              [合计]"),
                QStringLiteral("                           [现金]"),
                QStringLiteral("                           [银联]"),
                QStringLiteral("                           [找零]"),
                welcome,
                QStringLiteral("   [日期]"),
                QStringLiteral("   联系电话:0755-XXXXXXXX"),
            };
        };
        const QStringList head0 = {QStringLiteral("       岚 拓 百 货 超 市"), QString(),
                                   QStringLiteral("[单号][收银][机号]"),
                                   QStringLiteral("品名         数量   单价    金额"), rule32};
        const QStringList line0 = {QStringLiteral("[品名                     ][规格    ]"),
                                   QStringLiteral("[条码         ][数量][   单价][    金额]")};
        const QStringList head2 = {QStringLiteral("             岚 拓 百 货 超 市"), QString(),
                                   QStringLiteral("[单号] [收银] [机号]"),
                                   QStringLiteral(" 品名            数量       单价    金额"), rule40};
        // The wide one-line sample keeps sample 2's head except for the column captions, which
        // match line3's slots.
        QStringList head3 = head2;
        head3[3] = QStringLiteral("       品名          数量   单价    金额");
        // The one-line samples keep a blank second line: it is taken as the
        // line template's empty second line.
        const QStringList line3 = {QStringLiteral("[品名                ][数量][    单价][    金额]"),
                                   QStringLiteral(" ")};
        const QStringList memberRows = {QStringLiteral("[会员卡]"), QStringLiteral("[本单积分] [累计积分]")};

        // The order of these appends fixes the offsets receiptSample reads. Inserting a line
        // anywhere shifts every later sample.
        QStringList all;
        // 0: 58 mm with size (规格) and barcode lines
        all << head0 << line0 << narrowFoot;
        // 1: 58 mm, one line per item
        all << QStringList{QStringLiteral("        岚 拓 百 货 超 市"), QString(),
                           QStringLiteral("[单号][收银][机号]"),
                           QStringLiteral("      品名          数量  金额"), rule32}
            << QStringList{QStringLiteral("[品名                ][数量][   金额 ]"), QStringLiteral(" ")}
            << narrowFoot;
        // 2: wide, like 0
        all << head2
            << QStringList{QStringLiteral("[品名                             ][规格    ]"),
                           QStringLiteral("[条码               ][数量 ][   单价 ][   金额 ]")}
            << wideFoot(QStringLiteral("        欢迎您光临!请保留好小票!"));
        // 3: wide, one line per item
        all << head3 << line3 << wideFoot(QStringLiteral("          欢迎您光临!请保留好小票!"));
        // 4: as 0 with the member and points
        all << head0 << line0 << rule32 << memberRows << narrowFoot;
        // 5: as 3 with the member and points
        all << head3 << line3 << rule40 << memberRows
            << wideFoot(QStringLiteral("          欢迎您光临!请保留好小票!"));
        return all;
    }();
    return lines;
}

// Sample n is cut out of sampleLines at base b. Head is b..b+4, the line template is b+5 plus b+6
// when that line is not empty, and the foot starts at b+7. An n outside 0..5 gives an empty sample
// with widths 0.
ReceiptSample receiptSample(int n)
{
    // Per sample, first the paper width without the driver, then with it.
    static const int widths[kSampleCount][2] = {{48, 58}, {48, 58}, {59, 80}, {59, 80}, {59, 80}, {59, 80}};
    ReceiptSample s;
    if (n < 0 || n >= kSampleCount)
        return s;
    const QStringList &all = sampleLines();
    // The first five samples are 15 lines long, so n=4 starts at 60. Sample 4 is 18 lines, so
    // sample 5 starts at 78, not 75.
    const int b = n == 5 ? 78 : 15 * n;
    const auto take = [&](int from, int to) {
        QStringList out;
        for (int i = from; i <= to; ++i)
            out << trimRight(all.value(i));
        return out;
    };
    s.head = joinLines(take(b, b + 4));
    // The second line " " of a one-line sample is not empty, so it is added and trimmed to "". For
    // example, line3 becomes its first line followed by "\r\n".
    QStringList line = take(b + 5, b + 5);
    if (!all.value(b + 6).isEmpty())
        line << trimRight(all.value(b + 6));
    s.line = joinLines(line);
    // Member samples carry 11 foot lines. For example, n=5 gives b=78 and foot 85..95, the list's
    // last line.
    s.foot = joinLines(take(b + 7, n >= 4 ? b + 17 : b + 14));
    s.widthNoDriver = widths[n][0];
    s.widthDriver = widths[n][1];
    return s;
}

// For example, "a\nb" gives "b\r\na". "a\n" splits into "a" and "", and gives "\r\na". The result
// carries no final break.
std::optional<QString> swapLineTemplate(const QString &text)
{
    // Lines as the edit box shows them: a final line break opens an empty line.
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = t.split(QLatin1Char('\n'));
    // One line, or three and more, cannot be swapped, and the caller then leaves the box
    // unchanged.
    if (lines.size() != 2)
        return std::nullopt;
    return lines.at(1) + QStringLiteral("\r\n") + lines.at(0);
}

QString offlineFunctionText()
{
    return QStringLiteral("系统为离线状态不可使用该功能!");
}

QString terminalTemplatesSql()
{
    return QStringLiteral("SELECT ZD_ID, ZD_NAME, POSTOP, POSDE, POSEND, POSSIZE, POSFont1,POSFont2 FROM D701");
}

// The three templates are normalised by templateText here, so the raw edit texts can be passed in.
// The sizes and the terminal id go in as quoted texts.
QString saveTemplatesSql(const TerminalTemplates &t, const QString &terminalId)
{
    using basekit::QuotedStr;
    return QStringLiteral("update d701 SET POSTOP =") + QuotedStr(templateText(t.head))
        + QStringLiteral(", POSDE =") + QuotedStr(templateText(t.line))
        + QStringLiteral(", POSEND =") + QuotedStr(templateText(t.foot))
        + QStringLiteral(", POSSIZE =") + QuotedStr(t.paperWidth)
        + QStringLiteral(", POSFont1 =") + QuotedStr(t.titleFont)
        + QStringLiteral(", POSFont2 =") + QuotedStr(t.lineFont)
        + QStringLiteral(" where zd_id=") + QuotedStr(terminalId);
}

bool saveTemplatesToServer(const TerminalTemplates &t, const QString &terminalId)
{
    // ftj set means offline. Nothing is sent then.
    if (basekit::U_glo().ftj) {
        basekit::DISPINFO(offlineFunctionText(), basekit::MsgNotice);
        return false;
    }
    // The server's answer is a text. Only "Y" counts as stored, and any other answer is shown to
    // the cashier as the failure.
    const QString answer = PosExec(QString(), QString(), QString(), saveTemplatesSql(t, terminalId), true, false,
                                   false, false);
    if (answer != QLatin1String("Y")) {
        basekit::showFailure(answer);
        return false;
    }
    basekit::DISPINFO(QStringLiteral("模板保存成功!"), basekit::MsgNotice);
    return true;
}

} // namespace tovix::cashier
