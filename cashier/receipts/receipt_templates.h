#pragma once
// Where the receipt templates come from and go: the template files of the
// program folder, the built-in samples, and the terminal table D701 on the
// server.
#include <QString>
#include <QStringList>
#include <optional>

namespace tovix::cashier {

// --- the template files POSTOP, POSDE and POSEND ---
QString templateFilePath(const QString &programDir, const QString &name);
// The file's text (GBK); nullopt when it cannot be read.
std::optional<QString> readTemplateFile(const QString &path);
// Writes the text's lines, each ended with CR LF (replaced whole); false on failure.
bool writeTemplateFile(const QString &path, const QString &text);
// A template as the receipts take it: CR LF line breaks, ending with one
// (the last character of a line template is never printed).
QString templateText(const QString &editText);

// --- the built-in samples ---
inline constexpr int kSampleCount = 6;

struct ReceiptSample {
    QString head, line, foot;   // lines joined with CR LF, no break after the last
    int widthNoDriver = 0;      // paper width, mm
    int widthDriver = 0;
};

// The 96 lines the samples are kept in.
const QStringList &sampleLines();
// Sample n (0..5): head five lines, line template one or two, foot eight
// (eleven for the member samples), every line without trailing blanks.
ReceiptSample receiptSample(int n);

// The line template with its two lines swapped; nullopt unless the edit box
// shows exactly two lines (an empty line after a final line break counts).
std::optional<QString> swapLineTemplate(const QString &text);

// --- D701 ---
QString offlineFunctionText();   // "系统为离线状态不可使用该功能!"
QString terminalTemplatesSql();

struct TerminalTemplates {
    QString head, line, foot;
    QString paperWidth, titleFont, lineFont; // texts as the dialog holds them
};

// The update of one terminal's templates, every value quoted.
QString saveTemplatesSql(const TerminalTemplates &t, const QString &terminalId);

// Stores the templates on the server (never in the local store): offline it
// says so and changes nothing; "模板保存成功!" only when the server said "Y",
// else the failure. True when saved.
bool saveTemplatesToServer(const TerminalTemplates &t, const QString &terminalId);

} // namespace tovix::cashier
