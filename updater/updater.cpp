#include "updater/updater.h"

#include "platform/basekit/messages.h"
#include "platform/os/process_launcher.h"
#include "platform/text/ini_file.h"
#include "updater/update_download.h"
#include "updater/update_package.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <optional>

namespace tovix::updater {

namespace {

const QString kSys = QStringLiteral("sys");

} // namespace

Updater::Updater(UpdaterSetup setup, QObject *parent) : QObject(parent), setup_(std::move(setup))
{
    if (!setup_.runner)
        setup_.runner = std::make_shared<ProcessScriptRunner>();
    language_ = languageDigit(setup_.locale);
    base_ = baseAddress(setup_.programDir);
    const text::IniFile ini(settingsPath(setup_.programDir));
    code_ = ini.readString(kSys, QStringLiteral("UpdateYw"));
    checkForUpdates_ = ini.readBool(kSys, QStringLiteral("Update"), true);
    address_ = startAddress();
}

Updater::~Updater() = default;

QString Updater::startAddress() const
{
    return downloadAddress(base_, language_, code_);
}

void Updater::SetStartParams(const QString &code, const QString &mode, const QString &third)
{
    if (!code.isEmpty())
        code_ = code;
    if (!mode.isEmpty())
        mode_ = mode;
    if (!third.isEmpty())
        third_ = third;
    address_ = startAddress();
    emit addressChanged(address_);
}

void Updater::FormActivate()
{
    if (activated_)
        return;
    activated_ = true;
    if (code_.isEmpty() || mode_ != QLatin1String("AUTO"))
        return;
    setBusy(true);  // no click until the unattended run has decided
    QTimer::singleShot(setup_.timings.autoStartPauseMs, this, [this] {
        downloaded_ = false;
        setBusy(false);
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(this, &Updater::downloadFinished, this, [this, once] {
            disconnect(*once);
            if (downloaded_)
                Button2Click();
        });
        BitBtn1Click();
    });
}

void Updater::setButtonCaption(const QString &text)
{
    buttonCaption_ = text;
    emit buttonCaptionChanged(text);
}

void Updater::setBusy(bool busy)
{
    if (busy_ == busy)
        return;
    busy_ = busy;
    emit busyChanged(busy);
}

void Updater::BitBtn1Click()
{
    if (busy_)
        return;
    if (address_.isEmpty()) {
        address_ = startAddress();
        emit addressChanged(address_);
    }
    setButtonCaption(QString::fromUtf8(mode_ == QLatin1String("AUTO") ? kAutoCaption : kDownloadingCaption));
    text::IniFile ini(settingsPath(setup_.programDir));
    if (const int edition = editionCommand(address_); edition >= 0) {
        const bool written = ini.writeString(kSys, QStringLiteral("NET"), QString::number(edition));
        setButtonCaption(QString::fromUtf8(!written ? kSettingsNotWritten : edition == 0 ? kNetworkedCaption
                                                                                        : kStandAloneCaption));
        emit downloadFinished(false);
        return;
    }
    const QString package = QDir(setup_.programDir).filePath(QString::fromLatin1(kPackageFileName));
    {
        QFile f(package);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            endDownload(DownloadEnd::NotWritten);
            return;
        }
    }
    maxBytes_ = maxPackageBytes(setup_.programDir);
    setBusy(true);
    emit progressChanged(0, -1);
    const QString host = ini.readString(kSys, QStringLiteral("updatehost"));
    if (!host.isEmpty()) {
        const int port = ini.readInteger(kSys, QStringLiteral("updateport"), kDefaultUpdatePort);
        delete tcp_;
        tcp_ = new TcpDownload(this);
        connect(tcp_, &TcpDownload::progress, this, &Updater::progressChanged);
        connect(tcp_, &TcpDownload::finished, this, [this](DownloadEnd end) {
            if (end != DownloadEnd::Done) {
                endDownload(end);
                return;
            }
            setButtonCaption(QString::fromUtf8(kDownloadedCaption));
            downloaded_ = true;
            QTimer::singleShot(setup_.timings.afterTcpPauseMs, this, [this] { endDownload(DownloadEnd::Done); });
        });
        tcp_->start(host, port, package, setup_.timings.connectTimeoutMs, setup_.timings.tcpIdleTimeoutMs, maxBytes_);
        return;
    }
    delete http_;
    http_ = new HttpDownload(this);
    connect(http_, &HttpDownload::progress, this, &Updater::progressChanged);
    connect(http_, &HttpDownload::finished, this, [this](DownloadEnd end) { endDownload(end); });
    http_->start(address_, package, setup_.timings.httpTransferTimeoutMs, maxBytes_);
}

void Updater::endDownload(DownloadEnd end)
{
    const bool ok = end == DownloadEnd::Done;
    if (ok) {
        setButtonCaption(QString::fromUtf8(kDownloadedCaption));
        downloaded_ = true;
    } else {
        const QString caption = end == DownloadEnd::TooLarge
            ? QString::fromUtf8(kDownloadTooLargeCaption).arg(maxBytes_ >> 20)
            : end == DownloadEnd::NotWritten ? QString::fromUtf8(kDownloadNotWrittenCaption)
                                              : QString::fromUtf8(kDownloadFailedCaption);
        setButtonCaption(caption);
        // what a failed download left is no package
        QFile f(QDir(setup_.programDir).filePath(QString::fromLatin1(kPackageFileName)));
        if (f.exists() && f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.close();
    }
    setBusy(false);
    emit downloadFinished(ok);
}

void Updater::Button2Click()
{
    if (busy_)
        return;
    setBusy(true);
    const QDir dir(setup_.programDir);
    const UnpackResult unpacked = UnpackUpdatePackage(setup_.programDir, dir.filePath(QString::fromLatin1(kPackageFileName)));
    windowCaption_ = QStringLiteral("解压文件:%1").arg(unpacked.result);
    emit windowCaptionChanged(windowCaption_);
    if (unpacked.damaged) {
        failApply(unpacked.reason);
        return;
    }
    runScript();
}

void Updater::runScript()
{
    const ScriptPlan plan = planUpdateScript(setup_.programDir, dataServerRunsHere(setup_.programDir));
    switch (plan.action) {
    case ScriptPlan::Nothing:
        startNextProgram();
        return;
    case ScriptPlan::DeleteUnrun:
        deleteScripts(plan.scripts);
        startNextProgram();
        return;
    case ScriptPlan::Refuse:
        failApply(plan.command.refusal);
        return;
    case ScriptPlan::Run:
        break;
    }
    // Goes on once the tool has ended and the pause after its start is over.
    struct Waiting {
        bool paused = false;
        std::optional<ToolOutcome> outcome;
    };
    auto waiting = std::make_shared<Waiting>();
    auto goOn = [this, plan, waiting] {
        if (waiting->paused && waiting->outcome)
            scriptDone(plan, *waiting->outcome);
    };
    QTimer::singleShot(setup_.timings.afterScriptStartMs, this, [waiting, goOn] {
        waiting->paused = true;
        goOn();
    });
    const ToolRequest request{.program = plan.tool,
                              .arguments = plan.command.arguments,
                              .workingDir = setup_.programDir,
                              .password = plan.command.password,
                              .timeoutMs = setup_.timings.scriptTimeoutMs};
    QPointer<Updater> self(this);
    setup_.runner->start(request, [self, waiting, goOn](const ToolOutcome &outcome) {
        if (!self)
            return;
        waiting->outcome = outcome;
        goOn();
    });
}

void Updater::scriptDone(const ScriptPlan &plan, const ToolOutcome &outcome)
{
    const QString failure = finishUpdateScript(plan, outcome);
    if (!failure.isEmpty()) {
        failApply(failure);
        return;
    }
    startNextProgram();
}

void Updater::startNextProgram()
{
    const os::Command next{.program = QDir(setup_.programDir).filePath(QString::fromLatin1(kNextProgramName)),
                           .arguments = {}};
    const bool started = os::processLauncher().startDetached(next);
    setBusy(false);
    emit applyFinished(started);
    if (started)
        emit closeRequested();
}

void Updater::failApply(const QString &reason)
{
    setBusy(false);
    basekit::DISPINFO(QString::fromUtf8(kApplyFailed) + reason, basekit::MsgFailure);
    emit applyFinished(false);
}

void Updater::FormClose(bool checkForUpdates)
{
    checkForUpdates_ = checkForUpdates;
    text::IniFile(settingsPath(setup_.programDir)).writeBool(kSys, QStringLiteral("Update"), checkForUpdates);
}

} // namespace tovix::updater
