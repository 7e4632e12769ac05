#pragma once
// The updater's work, without a window: start state, download, apply, close.
// TForm6 wires it to its widgets; tests drive it directly.
#include "updater/update_script.h"
#include "updater/update_settings.h"

#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

namespace tovix::updater {

class HttpDownload;
class TcpDownload;
enum class DownloadEnd;

// Every pause and bound, in milliseconds (tests make them short).
struct UpdaterTimings {
    int autoStartPauseMs = 1000;   // before the unattended download
    int afterTcpPauseMs = 2000;    // after a TCP download
    int afterScriptStartMs = 1000; // at least this long after tovix-sql starts
    int connectTimeoutMs = 5000;
    int tcpIdleTimeoutMs = 30000;
    int httpTransferTimeoutMs = 30000;
    int scriptTimeoutMs = 30 * 60 * 1000;
};

struct UpdaterSetup {
    QString programDir;
    QLocale locale = QLocale::system();
    UpdaterTimings timings;
    std::shared_ptr<ScriptRunner> runner;  // null: tovix-sql through QProcess
};

inline constexpr const char *kAutoCaption = "系统自动升级中(约 1 分钟).请勿关闭本窗口!";
inline constexpr const char *kDownloadingCaption = "正在下载!请稍候......";
inline constexpr const char *kDownloadedCaption = "文件下载完成!";
inline constexpr const char *kDownloadFailedCaption = "更新文件下载失败!点击重新下载!";
inline constexpr const char *kDownloadTooLargeCaption = "更新文件超过 %1 MB,下载已停止!";
inline constexpr const char *kDownloadNotWrittenCaption = "更新文件写入失败!请检查磁盘空间后点击重新下载!";
inline constexpr const char *kNetworkedCaption = "已转成网络版本!";
inline constexpr const char *kStandAloneCaption = "已转成单机版本!";
inline constexpr const char *kSettingsNotWritten = "设置文件 TOVIX.DLL 不能写入!请检查程序文件夹是否可写。";
inline constexpr const char *kApplyFailed = "更新失败!【更新文件不完整下载】或【软件正在运行中】均会造成更新失败!";

class Updater : public QObject {
    Q_OBJECT
public:
    explicit Updater(UpdaterSetup setup, QObject *parent = nullptr);
    ~Updater() override;

    // A non-empty code or mode replaces the value; the third has no effect.
    // The address is built again with the code.
    void SetStartParams(const QString &code, const QString &mode, const QString &third);
    // The first activation: the unattended run with a code and the mode "AUTO".
    void FormActivate();
    // Download (or an edition command typed in the address box).
    void BitBtn1Click();
    // Apply: unpack, script, next program.
    void Button2Click();
    // [sys] Update := the check box.
    void FormClose(bool checkForUpdates);

    QString programDir() const { return setup_.programDir; }
    QString address() const { return address_; }
    void setAddress(const QString &text) { address_ = text; }  // the box as typed
    QString code() const { return code_; }
    QString mode() const { return mode_; }
    QString language() const { return language_; }
    bool checkForUpdates() const { return checkForUpdates_; }
    bool downloaded() const { return downloaded_; }
    bool busy() const { return busy_; }
    QString buttonCaption() const { return buttonCaption_; }
    QString windowCaption() const { return windowCaption_; }
    // The address as at start ([sys] updateurl), with the current code.
    QString startAddress() const;

signals:
    void addressChanged(const QString &text);
    void buttonCaptionChanged(const QString &text);
    void windowCaptionChanged(const QString &text);
    void progressChanged(qint64 received, qint64 total);  // total -1: not known
    void busyChanged(bool busy);
    void downloadFinished(bool ok);
    // ok: the next program started (the window closes).
    void applyFinished(bool ok);
    void closeRequested();

private:
    void setButtonCaption(const QString &text);
    void setBusy(bool busy);
    void endDownload(DownloadEnd end);
    void runScript();
    void scriptDone(const ScriptPlan &plan, const ToolOutcome &outcome);
    void startNextProgram();
    void failApply(const QString &reason);

    UpdaterSetup setup_;
    QString language_, code_, mode_, third_;
    QString base_;          // the download server's address
    qint64 maxBytes_ = 0;   // of the download under way
    QString address_;
    bool checkForUpdates_ = true;
    bool downloaded_ = false;
    bool activated_ = false;
    bool busy_ = false;
    QString buttonCaption_, windowCaption_;
    TcpDownload *tcp_ = nullptr;
    HttpDownload *http_ = nullptr;
};

} // namespace tovix::updater
