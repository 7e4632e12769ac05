#include "cashier/app/main_form.h"

#include "cashier/app/error_log.h"
#include "platform/basekit/data/dataop.h"
#include "platform/basekit/forms/base_form.h"
#include "platform/basekit/forms/message_forms.h"
#include "platform/basekit/u_glo.h"
#include "platform/basekit/utils.h"
#include "platform/text/gbk.h"
#include "platform/text/ini_file.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTextEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace tovix::cashier {

namespace {

QLabel *label(QWidget *parent, const char *name, const QString &text = {})
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

TMainForm::TMainForm(const QString &programDir, const StartOptions &options, Services services, QWidget *parent)
    : QWidget(parent), programDir_(programDir), options_(options), services_(std::move(services))
{
    setObjectName(QStringLiteral("MainForm"));
    IdTCPClient2.setHost(QStringLiteral("127.0.0.1"));
    IdTCPClient2.setPort(8601);

    auto *root = new QVBoxLayout(this);
    Pnl_top = new QFrame(this);
    Pnl_top->setObjectName(QStringLiteral("Pnl_top"));
    Pnl_top->setAutoFillBackground(true);
    auto *top = new QHBoxLayout(Pnl_top);
    pngTovixLogo = label(Pnl_top, "pngTovixLogo");
    pngkhlogo = label(Pnl_top, "pngkhlogo");
    bsLinkLab_Welcome = label(Pnl_top, "bsLinkLab_Welcome");
    LAB_VER = label(Pnl_top, "LAB_VER", QStringLiteral("版本："));
    top->addWidget(pngTovixLogo);
    top->addWidget(pngkhlogo);
    top->addWidget(bsLinkLab_Welcome, 1);
    top->addWidget(LAB_VER);
    root->addWidget(Pnl_top);

    auto *info = new QGridLayout;
    const auto pair = [&](int row, int col, const QString &caption, QLabel *value) {
        info->addWidget(new QLabel(caption, this), row, col * 2);
        info->addWidget(value, row, col * 2 + 1);
    };
    bsLabZ01 = label(this, "bsLabZ01");
    bsLabZ02 = label(this, "bsLabZ02");
    bsLabZ03 = label(this, "bsLabZ03");
    bsLabZ06 = label(this, "bsLabZ06");
    bsLabZ04 = label(this, "bsLabZ04");
    lab_vipname = label(this, "lab_vipname");
    bsLabZ07 = label(this, "bsLabZ07");
    vipf = label(this, "vipf");
    vipm1 = label(this, "vipm1", QStringLiteral("储值:"));
    vipm = label(this, "vipm", QStringLiteral("0"));
    VIPC = label(this, "VIPC", QStringLiteral("0"));
    bsSkinStdLabel24 = label(this, "bsSkinStdLabel24", QStringLiteral("合计:"));
    LAB_TOL02 = label(this, "LAB_TOL02", QStringLiteral("0"));
    LAB_PRINT = label(this, "LAB_PRINT");
    BDATE = label(this, "BDATE");
    pair(0, 0, QStringLiteral("终端:"), bsLabZ01);
    pair(0, 1, QStringLiteral("仓库:"), bsLabZ02);
    pair(0, 2, QStringLiteral("收银员:"), bsLabZ06);
    pair(1, 0, QStringLiteral("单号:"), bsLabZ03);
    pair(1, 1, QStringLiteral("日期:"), BDATE);
    pair(1, 2, QStringLiteral("打印:"), LAB_PRINT);
    pair(2, 0, QStringLiteral("会员:"), bsLabZ04);
    info->addWidget(lab_vipname, 2, 2);
    info->addWidget(bsLabZ07, 2, 3);
    info->addWidget(vipf, 2, 4);
    info->addWidget(vipm1, 3, 0);
    info->addWidget(vipm, 3, 1);
    info->addWidget(VIPC, 3, 2);
    info->addWidget(bsSkinStdLabel24, 3, 4);
    info->addWidget(LAB_TOL02, 3, 5);
    root->addLayout(info);
    root->addStretch(1);

    Pnl_cli_3_B = new QFrame(this);
    Pnl_cli_3_B->setObjectName(QStringLiteral("Pnl_cli_3_B"));
    Pnl_cli_3_B->setFixedWidth(200);
    auto *body = new QHBoxLayout;
    body->addStretch(1);
    body->addWidget(Pnl_cli_3_B);
    root->addLayout(body, 1);

    auto *bottom = new QHBoxLayout;
    TMCOLOR = new QLineEdit(this);
    TMCOLOR->setObjectName(QStringLiteral("TMCOLOR"));
    HELP_COLOR = label(this, "HELP_COLOR");
    status01 = label(this, "status01", QStringLiteral("连线"));
    status02 = label(this, "status02", QStringLiteral("离线"));
    status01->setVisible(false);
    bottom->addWidget(TMCOLOR, 2);
    bottom->addWidget(HELP_COLOR, 3);
    bottom->addWidget(status01);
    bottom->addWidget(status02);
    root->addLayout(bottom);

    FormCreate();
}

TMainForm::~TMainForm()
{
    if (!closed_)
        basekit::setErrorHandler(nullptr);
    FormDestroy();
    if (basekit::U_glo().G_DBTCP == &IdTCPClient2)
        basekit::U_glo().G_DBTCP = nullptr;
    if (basekit::U_glo().G_IDTcpClient == &IdTCPClient2)
        basekit::U_glo().G_IDTcpClient = nullptr;
}

void TMainForm::FormCreate()
{
    const int height = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry().height() : 768;
    int fontSize = 12;
    int controlHeight = 22;
    if (height <= 600) {
        Pnl_cli_3_B->setFixedWidth(Pnl_cli_3_B->width() - 40);
        fontSize = 9;
        controlHeight = 14;
    } else if (height <= 768) {
        fontSize = 11;
        controlHeight = 20;
    }
    QFont f = Pnl_cli_3_B->font();
    f.setPointSize(fontSize);
    Pnl_cli_3_B->setFont(f);
    for (QWidget *w : Pnl_cli_3_B->findChildren<QWidget *>())
        w->setFixedHeight(controlHeight);

    auto &g = basekit::U_glo();
    g.floginflag = false;
    g.G_POS = QStringLiteral("*");
    till_.Busy = false;
    till_.AutoBillDate = true;
    till_.OnShift = false;
    BDATE->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    basekit::setErrorHandler([this](const basekit::ErrorInfo &e) { AppException(e); });
    InputEdit = TMCOLOR;
    HintLabel = HELP_COLOR;
    OnlineLabel = status01;
    OfflineLabel = status02;
}

void TMainForm::step(const QString &text)
{
    if (loadingStep_)
        loadingStep_(text);
}

void TMainForm::readTemplates()
{
    auto &g = basekit::U_glo();
    QString *targets[] = {&g.POSTOP, &g.POSDE, &g.POSEND};
    const char *names[] = {"POSTOP", "POSDE", "POSEND"};
    for (int i = 0; i < 3; ++i) {
        QFile f(QDir(programDir_).filePath(QLatin1String(names[i])));
        if (!f.open(QIODevice::ReadOnly))
            return;
        *targets[i] = text::fromGbk(f.readAll());
    }
}

void TMainForm::LoadStartupConfig()
{
    auto &g = basekit::U_glo();
    step(QStringLiteral("配置参数!"));
    g.G_IDTcpClient = &IdTCPClient2;
    g.G_Debug = false;

    readTemplates();

    text::IniFile ini(mainSettingsPath(programDir_));
    settings_ = readTillSettings(ini);
    if (options_.net)
        settings_.NET = *options_.net;
    till_.DatabaseFile = standAloneDatabase(options_, programDir_);

    setWindowTitle(settings_.POS_Title);
    bsLinkLab_Welcome->setText(settings_.STR1);
    Pnl_cli_3_B->setVisible(settings_.toolvisible);
    if (!settings_.FORMCOLOR)
        ToggleBlackLayout();
    if (settings_.gridPresetWanted())
        ApplyGridPreset();
    g.G_DBTCP = &IdTCPClient2;
    applySettingsGlobals(settings_);
    pngTovixLogo->setVisible(!settings_.OT3);
    if (!settings_.LOGO.isEmpty()) {
        QPixmap logo;
        if (logo.load(settings_.LOGO))
            pngkhlogo->setPixmap(logo);
    }
    applyTillSettings(settings_, till_);
    applyColors();
    if (till_.HotKeyIndex > 0 && services_.registerHotKey) {
        const int vk = till_.HotKeyIndex + 111;
        if (services_.registerHotKey(vk))
            hotKey_ = vk;
    }
    openPorts();
    LAB_PRINT->setText(till_.PrintSwitch ? QStringLiteral("开") : QStringLiteral("关"));
    vipm1->setVisible(till_.PayStoredValue);
    vipm->setVisible(till_.PayStoredValue);
    if (services_.setServerTimeout)
        services_.setServerTimeout(settings_.NUM3);
    step(QStringLiteral("配置文件!"));

    const UserSettings user = readUserSettings(text::IniFile(userSettingsPath(programDir_, g.G_inifielname)));
    loadSkin(user);

    step(QStringLiteral("检查最新版本信息!"));
    const int v = basekit::getfilever(QCoreApplication::applicationFilePath());
    g.G_VER = versionText(v);
    if (v > 100)
        LAB_VER->setText(QStringLiteral("版本：") + g.G_VER);

    step(QStringLiteral("正在启动数据,请稍等..."));
    QCoreApplication::processEvents();
    if (g.g_net == 1) {
        step(settings_.connmode == 0 ? QStringLiteral("首次启动数据库,请等待几秒钟..")
                                     : QStringLiteral("正在链接数据库,请等待几秒钟.."));
        basekit::createTDmServer(till_.DatabaseFile);
        step(QStringLiteral("启动服务程序"));
        step(QStringLiteral("单机版环境设置"));
    }
    step(QStringLiteral("装入完成!"));
    CreateHoldList();
}

void TMainForm::openPorts()
{
    auto &g = basekit::U_glo();
    g.GCOMPRN = false;
    g.GCOMGS = false;
    if (!(settings_.CHK1 || settings_.CHK2 || settings_.CHK3) || !services_.comInit)
        return;
    if (const auto p = serialPortOf(settings_.cmb1, settings_.cmb2))
        g.GCOMPRN = services_.comInit(p->port, p->baud) != 0;
    if (const auto p = serialPortOf(settings_.cmb3, settings_.cmb4))
        g.GCOMGS = services_.comInit(p->port, p->baud) != 0;
}

void TMainForm::loadSkin(const UserSettings &user)
{
    const QDir skinDir(QDir(programDir_).filePath(QStringLiteral("skin")));
    till_.SkinFiles = skinDir.entryList({QStringLiteral("*.qss")}, QDir::Files, QDir::Name);
    step(QStringLiteral("加载主题文件!"));
    till_.SkinIndex = user.skinlistindex;
    QString sheet; // the built-in skin
    if (till_.SkinIndex >= 0 && till_.SkinIndex < till_.SkinFiles.size()) {
        QFile f(skinDir.filePath(till_.SkinFiles.at(till_.SkinIndex)));
        if (f.open(QIODevice::ReadOnly))
            sheet = QString::fromUtf8(f.readAll());
    }
    basekit::setStoredSkin(sheet);
    setStyleSheet(sheet);
}

void TMainForm::applyColors()
{
    QPalette p = Pnl_top->palette();
    p.setColor(QPalette::Window, till_.PanelColor);
    p.setColor(QPalette::WindowText, till_.TextColor);
    Pnl_top->setPalette(p);
}

void TMainForm::ToggleBlackLayout()
{
    Pnl_top->setVisible(!Pnl_top->isVisibleTo(this));
}

void TMainForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!activated_) {
        activated_ = true;
        QTimer::singleShot(0, this, [this] { basekit::runAction([this] { FormActivate(); }); });
    }
}

void TMainForm::FormActivate()
{
    CheckShift();
    const auto &g = basekit::U_glo();
    if (till_.ConfigLoaded && till_.SyncAtLogin && g.g_net == 0 && !g.ftj) {
        const int result = RunSync();
        if (result == 1000)
            HintLabel->setText(QStringLiteral("与服务器同步数据错误!您将不能使用离线系统!"));
        else if (result == 2000)
            HintLabel->setText(QStringLiteral("离线数据上传错误!"));
        else
            HintLabel->setText(QStringLiteral("成功与服务器同步数据!"));
    }
    InputEdit->setFocus();
}

bool TMainForm::ShowLogin()
{
    const bool ok = services_.login && services_.login(*this);
    if (!ok) {
        close();
        return false;
    }
    setGeometry(screen() ? screen()->geometry() : geometry());
    showFullScreen();
    return true;
}

void TMainForm::ResetBill(int mode, bool storeCounter)
{
    till_.MemberPrice = false;
    if (storeCounter) {
        text::IniFile ini(mainSettingsPath(programDir_));
        writeBillCounter(ini, till_.BillCounter);
        bsLabZ03->setText(till_.BillPrefix + QString::number(till_.BillCounter));
    }
    InputEdit->clear();
    if (till_.TotalAsChange)
        bsSkinStdLabel24->setText(QStringLiteral("合计:"));
    if (mode == 1)
        return;
    bsLabZ06->setText(basekit::U_glo().G_UserName);
    for (QLabel *l : {bsLabZ04, lab_vipname, bsLabZ07, vipf})
        l->clear();
    for (QLabel *l : {vipm, VIPC, LAB_TOL02})
        l->setText(QStringLiteral("0"));
    HintLabel->clear();
    if (Adoqry_Main.active())
        Adoqry_Main.emptyDataSet();
}

void TMainForm::ShowTerminal(const QString &terminalId, const QString &warehouseName)
{
    bsLabZ01->setText(terminalId);
    bsLabZ02->setText(warehouseName);
}

void TMainForm::ShowUser(const QString &userName)
{
    bsLabZ06->setText(userName);
}

void TMainForm::ShowConnection(bool online)
{
    OnlineLabel->setVisible(online);
    OfflineLabel->setVisible(!online);
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (closed_ || FormClose())
        event->accept();
    else
        event->ignore();
}

bool TMainForm::FormClose()
{
    if (!till_.LoginGuid.isEmpty()) {
        if (ShowCloseDialog()) {
            InputEdit->setFocus();
            return false;
        }
        LayoutKeys keys;
        keys.FORMCOLOR = Pnl_top->isVisibleTo(this);
        keys.toolvisible = Pnl_cli_3_B->isVisibleTo(this);
        keys.panelColor = till_.PanelColor;
        keys.textColor = till_.TextColor;
        keys.columnWidths = settings_.COLUNM;
        keys.font = settings_.FONT;
        keys.titleFont = settings_.TITFONT;
        text::IniFile ini(mainSettingsPath(programDir_));
        writeLayoutKeys(ini, keys);
    }
    closed_ = true;
    basekit::setErrorHandler(nullptr);
    if (services_.closeLoginLog)
        services_.closeLoginLog();
    auto &g = basekit::U_glo();
    if (services_.stopHeartbeat)
        services_.stopHeartbeat();
    g.ftj = true;
    ShowConnection(false);
    try {
        IdTCPClient2.disconnect();
        if ((g.GCOMPRN || g.GCOMGS) && services_.comRest)
            services_.comRest();
        g.GCOMPRN = false;
        g.GCOMGS = false;
        g.posinfo.clear();
        till_.SkinFiles.clear();
    } catch (...) {
    }
    return true;
}

void TMainForm::FormDestroy()
{
    if (hotKey_ != 0 && services_.unregisterHotKey)
        services_.unregisterHotKey(hotKey_);
    hotKey_ = 0;
}

void TMainForm::SaveScreenShot()
{
    os::saveScreenShot(screenShotFile(programDir_), services_.capture, 70);
}

void TMainForm::AppException(const basekit::ErrorInfo &error)
{
    const QDateTime now = QDateTime::currentDateTime();
    auto &g = basekit::U_glo();
    if (QObject *pane = g.G_SqlTextRich) {
        const QString entry = errorPaneEntry(pane->property("Tag").toInt(), now, error.className, error.message);
        if (auto *rich = qobject_cast<QTextEdit *>(pane))
            rich->append(entry);
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(pane))
            plain->appendPlainText(entry);
    }
    if (isConnectionError(error.className)) {
        QCoreApplication::processEvents();
        if (g.G_IDTcpClient && g.G_IDTcpClient->connected())
            g.G_IDTcpClient->disconnect();
        QCoreApplication::processEvents();
        return;
    }
    if (isIgnoredError(error.className))
        return;
    try {
        const QString logFile = errorLogFile(programDir_, now.date());
        if (!inErrorHandler_) {
            // An error while the report is open only goes to the daily file.
            inErrorHandler_ = true;
            struct Reset {
                bool &flag;
                ~Reset() { flag = false; }
            } reset{inErrorHandler_};
            QDir().mkpath(logFolder(programDir_));
            SaveScreenShot();
            auto *dialog = new basekit::TFrm_SendMailErr(this);
            dialog->initerrinfo(g.G_UserId + QLatin1Char(' ') + g.G_UserName, screenShotFile(programDir_),
                                QStringLiteral("【") + error.className + QStringLiteral("】\r\n") + error.message);
            basekit::showModalOnce(dialog);
        }
        basekit::NewTxt(logFile);
        basekit::AppendTxt(errorLogLine(now, error.message), logFile);
    } catch (...) {
    }
}

} // namespace tovix::cashier
