#include "cashier/app/main_form.h"

#include "cashier/till/error_log.h"
#include "platform/core/clock.h"
#include "cashier/login/tset_password.h"
#include "cashier/payment/bill_save.h"
#include "cashier/payment/screen_bill.h"
#include "cashier/payment/shift.h"
#include "cashier/payment/till_output.h"
#include "cashier/payment/totals_panel.h"
#include "cashier/payment/ts001.h"
#include "cashier/payment/ts010.h"
#include "cashier/receipts/receipt_text.h"
#include "cashier/sale/sale_dialogs.h"
#include "cashier/sale/sale_screen.h"
#include "platform/os/process_launcher.h"
#include "cashier/receipts/grid_settings.h"
#include "cashier/receipts/receipt_output.h"
#include "cashier/receipts/terminal_settings.h"
#include "platform/text/delphi_format.h"
#include "cashier/sync/bill_list_forms.h"
#include "cashier/sync/hold_recall.h"
#include "cashier/sync/ts003.h"
#include "cashier/sync/ts005.h"
#include "platform/basekit/data/dataop.h"
#include "platform/basekit/forms/base_form.h"
#include "platform/basekit/forms/message_forms.h"
#include "platform/basekit/u_glo.h"
#include "platform/basekit/utils.h"
#include "platform/text/gbk.h"
#include "platform/text/ini_file.h"
#include "platform/widgets/grid/db_grid.h"
#include "resources/tovixres.h"

#include <algorithm>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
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

// The main form's steps the sale screen asks for.
class TMainForm::SaleSteps : public SaleHooks {
public:
    explicit SaleSteps(TMainForm &form) : f(form) {}
    void WriteBillCounter(qint32 counter) override
    {
        text::IniFile ini(mainSettingsPath(f.programDir_));
        writeBillCounter(ini, counter);
    }
    void RequestClose() override { f.close(); }
    void CloseLoginLog() override
    {
        if (f.services_.closeLoginLog)
            f.services_.closeLoginLog();
    }
    bool ShowLogin() override { return f.ShowLogin(); }
    void CheckShift() override { f.CheckShift(); }
    void CloseSale() override { f.CloseSale(); }
    std::optional<Payment> TopUpPayment(double amount) override { return f.TopUpPayment(amount); }
    // After a top-up: the amounts the payment dialog ended with.
    void ShowPaymentTotals(const QString &title) override
    {
        if (f.PaymentDialog)
            f.ShowPaymentTotals(title, f.PaymentDialog->payment(), f.PaymentDialog->rowsShown(), true);
    }
    void HandOver(const tovix::ResultSet &) override { f.HandOver(); }
    void ChangePassword() override { f.ChangePassword(); }
    // F5: by hand, its modal result.
    int RunSync() override { return runSyncByHand(&f, f.till_.WarehouseId, f.till_.TerminalId); }
    void DisconnectServer() override { f.IdTCPClient2.disconnect(); }
    void PrintTicket(const TicketRequest &r) override { f.printTicket(r); }
    void OpenCashDrawer() override
    {
        const auto &g = basekit::U_glo();
        tovix::cashier::OpenCashDrawer(g.printmode, g.gsmode, g.gcmdmoneybox, g.gmoneybox, false);
    }
    void ShowOnDisplay(const QString &lamp, const QString &text) override { tovix::cashier::ShowOnDisplay(lamp, text); }
    bool OpenSettings(SettingsChoice &choice) override { return f.openSettings(choice); }
    // F12: the skin the screen loaded, to the dialogs the form keeps.
    void ApplySkin(int) override
    {
        const QString sheet = basekit::storedSkin();
        const std::initializer_list<basekit::TFrm_Base *> kept = {f.PaymentDialog, f.HoldList, f.settingsDialog_,
                                                                   f.ShiftDialog, lastBills, salesList};
        for (basekit::TFrm_Base *d : kept)
            if (d)
                d->setskin(sheet);
    }
    void GridSettings() override { f.showGridSettings(false); }
    bool BillLookup(QString &number) override
    {
        if (!lastBills)
            lastBills = new TS006(&f);
        lastBills->ShowLastBills(f.till_.BillPrefix, f.till_.TerminalId);
        if (lastBills->ShowModal() != basekit::mrOk)
            return false;
        number = lastBills->EDT_SEACH_NOID->text();
        return true;
    }
    void HoldOrRecall() override
    {
        f.CreateHoldList();
        if (!holdRecall)
            holdRecall = std::make_unique<HoldRecall>(f.saleScreen->logic(), *f.HoldList, f.programDir_);
        holdRecall->HoldOrRecall();
    }
    void SalesList(const QString &terminalId) override
    {
        if (!salesList)
            salesList = new TS007(&f);
        salesList->ShowSalesList(terminalId);
        salesList->ShowModal();
    }

private:
    TMainForm &f;
    TS006 *lastBills = nullptr; // made on first use and kept
    TS007 *salesList = nullptr;
    std::unique_ptr<HoldRecall> holdRecall; // made on first use; lists the bills held before
};

// What the sale close asks of the screen: the payment dialog, the totals
// panel and the till's devices.
class TMainForm::CloseSteps : public SaleCloseHooks {
public:
    explicit CloseSteps(TMainForm &form) : f(form) {}
    void Hint(const QString &text) override { f.showHint(text); }
    bool Pay(const QString &due, const QString &balance, PaymentRows rows, bool redemption, Payment &pay,
             std::array<bool, 6> &shown) override
    {
        f.CreatePaymentDialog();
        TS001 &d = *f.PaymentDialog;
        d.ShowPayment(due, balance, rows.writeOff, rows.coupon, rows.storedValue, rows.bankCard,
                      f.saleScreen->blackLayout(), redemption);
        if (d.ShowModal() != basekit::mrOk)
            return false;
        d.CommitField();
        pay = d.payment();
        shown = d.rowsShown();
        return true;
    }
    void ShowTotals(const QString &caption, const Payment &pay, const std::array<bool, 6> &shown) override
    {
        f.ShowPaymentTotals(caption, pay, shown, false);
    }
    void ShowChangeAsTotal(const QString &change) override
    {
        SaleLabels &l = f.saleScreen->logic().labels;
        l.Total = change;
        l.TotalCaption = QStringLiteral("找零:");
    }
    void OpenCashDrawer() override { openTillDrawer(); }
    void ShowOnDisplay(const QString &lamp, const QString &text) override { tovix::cashier::ShowOnDisplay(lamp, text); }
    void PrintTicket(const SaleBill &bill, double memberPoints, double billPoints, int delayMs) override
    {
        // Made now, from the screen's lines; printed when the delay is over.
        const TicketPrint ticket = billTicket(saleTicketRequest(bill, f.Adoqry_Main, memberPoints, billPoints));
        if (delayMs <= 0) {
            f.printReceipt(ticket);
            return;
        }
        TMainForm *form = &f;
        QTimer::singleShot(delayMs, form, [form, ticket] { form->printReceipt(ticket); });
    }

private:
    TMainForm &f;
};

// The shift steps' dialog (TS010), labels, voucher print and log-out.
class TMainForm::ShiftSteps : public ShiftHooks {
public:
    explicit ShiftSteps(TMainForm &form) : f(form) {}
    void Hint(const QString &text) override { f.showHint(text); }
    bool StartShift(const QString &userId, const QString &terminal, int &classIndex, QString &openingCash,
                    QString &startTime) override
    {
        f.CreateShiftDialog();
        TS010 &d = *f.ShiftDialog;
        d.StartShiftView(userId, terminal);
        if (d.ShowModal() != basekit::mrOk)
            return false;
        classIndex = d.CB->currentIndex();
        openingCash = d.A4->text();
        startTime = d.A2->text();
        return true;
    }
    bool ConfirmHandOver(const tovix::cashier::HandOverView &view) override
    {
        f.CreateShiftDialog();
        f.ShiftDialog->HandOverView(view);
        return f.ShiftDialog->ShowModal() == basekit::mrOk;
    }
    void ShowShiftName(const QString &name) override { f.saleScreen->bsLabZ05->setText(name); }
    void PrintVoucher(const QString &voucher) override { f.printReceipt(voucherTicket(voucher)); }
    void Logout() override { f.saleScreen->logic().LogOut(); }

private:
    TMainForm &f;
};

TMainForm::TMainForm(const QString &programDir, const StartOptions &options, Services services, QWidget *parent)
    : QWidget(parent), programDir_(programDir), options_(options), services_(std::move(services))
{
    setObjectName(QStringLiteral("MainForm"));
    IdTCPClient2.setHost(QStringLiteral("127.0.0.1"));
    IdTCPClient2.setPort(8601);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    saleSteps_ = std::make_unique<SaleSteps>(*this);
    shiftSteps_ = std::make_unique<ShiftSteps>(*this);
    saleScreen = new SaleScreen(till_, Adoqry_Main, saleSteps_.get(), this);
    saleScreen->setProgramDir(programDir_);
    root->addWidget(saleScreen);
    Pnl_top = saleScreen->Pnl_top;
    Pnl_cli_3_B = saleScreen->Pnl_cli_3_B;
    pngTovixLogo = saleScreen->pngTovixLogo;
    pngkhlogo = saleScreen->pngkhlogo;
    bsLinkLab_Welcome = saleScreen->bsLinkLab_Welcome;
    LAB_VER = saleScreen->LAB_VER;
    bsLabZ01 = saleScreen->bsLabZ01;
    bsLabZ02 = saleScreen->bsLabZ02;
    bsLabZ03 = saleScreen->bsLabZ03;
    bsLabZ04 = saleScreen->bsLabZ04;
    lab_vipname = saleScreen->lab_vipname;
    bsLabZ06 = saleScreen->bsLabZ06;
    bsLabZ07 = saleScreen->bsLabZ07;
    vipf = saleScreen->vipf;
    vipm1 = saleScreen->vipm1;
    vipm = saleScreen->vipm;
    VIPC = saleScreen->VIPC;
    bsSkinStdLabel24 = saleScreen->bsSkinStdLabel24;
    LAB_TOL02 = saleScreen->LAB_TOL02;
    LAB_PRINT = saleScreen->LAB_PRINT;
    BDATE = saleScreen->BDATE;
    TMCOLOR = saleScreen->TMCOLOR;
    HELP_COLOR = saleScreen->HELP_COLOR;
    status01 = saleScreen->status01;
    status02 = saleScreen->status02;
    status01->setVisible(false);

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

void TMainForm::FitKeyHelp(int screenHeight)
{
    int fontSize = 12;
    int controlHeight = 22;
    if (screenHeight <= 600) {
        fontSize = 9;
        controlHeight = 14;
    } else if (screenHeight <= 768) {
        fontSize = 11;
        controlHeight = 20;
    }
    // 40 pixels narrower on a small screen, but never narrower than its
    // lines in the smaller font.
    const int wide = Pnl_cli_3_B->sizeHint().width();
    Pnl_cli_3_B->setMinimumWidth(0);
    Pnl_cli_3_B->setMaximumWidth(QWIDGETSIZE_MAX);
    QFont f = Pnl_cli_3_B->font();
    f.setPointSize(fontSize);
    Pnl_cli_3_B->setFont(f);
    for (QWidget *w : Pnl_cli_3_B->findChildren<QWidget *>())
        w->setFixedHeight(controlHeight);
    if (screenHeight <= 600)
        Pnl_cli_3_B->setFixedWidth(std::max(wide - 40, Pnl_cli_3_B->sizeHint().width()));
}

void TMainForm::FormCreate()
{
    FitKeyHelp(QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry().height() : 768);

    auto &g = basekit::U_glo();
    g.floginflag = false;
    g.G_POS = QStringLiteral("*");
    till_.Busy = false;
    till_.AutoBillDate = true;
    till_.OnShift = false;
    BDATE->setText(tovix::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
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
    saleScreen->logic().KeyHelpShown = settings_.toolvisible;
    saleScreen->logic().MakerLogoHidden = settings_.OT3;
    if (!settings_.FORMCOLOR)
        ToggleBlackLayout();
    if (settings_.gridPresetWanted())
        ApplyGridPreset();
    else
        applyStoredGrid();
    g.G_DBTCP = &IdTCPClient2;
    applySettingsGlobals(settings_);
    pngTovixLogo->setVisible(!settings_.OT3);
    if (!settings_.LOGO.isEmpty())
        saleScreen->SetShopLogo(settings_.LOGO);
    applyTillSettings(settings_, till_);
    // The colour edit carries the colours to the screen.
    QPalette colors = saleScreen->Edi_col->palette();
    colors.setColor(QPalette::Base, till_.PanelColor);
    colors.setColor(QPalette::Text, till_.TextColor);
    saleScreen->Edi_col->setPalette(colors);
    saleScreen->Edi_col->setText(QStringLiteral("1"));
    if (till_.HotKeyIndex > 0 && services_.registerHotKey) {
        const int vk = till_.HotKeyIndex + 111;
        if (services_.registerHotKey(vk))
            hotKey_ = vk;
        if (hotKey_ && services_.setHotKeyHandler)
            services_.setHotKeyHandler([this](int key) { HotKeyPressed(key); });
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

void TMainForm::applyStoredGrid()
{
    widgets::TDBGridEh *grid = saleScreen->DBGridEh;
    for (int i = 0; i < grid->columnCount() && i < int(settings_.COLUNM.size()); ++i) {
        if (i != 3 && settings_.COLUNM[size_t(i)] != TillSettings::kKeepWidth)
            grid->column(i)->Width = settings_.COLUNM[size_t(i)];
    }
    if (settings_.FONT != TillSettings::kKeepWidth) {
        QFont font = grid->font();
        font.setPointSize(settings_.FONT);
        grid->setGridFont(font);
    }
    if (settings_.TITFONT != TillSettings::kKeepWidth) {
        QFont font = grid->titleFont();
        font.setPointSize(settings_.TITFONT);
        grid->setTitleFont(font);
    }
    grid->columnsChanged();
}

void TMainForm::ToggleBlackLayout()
{
    saleScreen->ToggleBlackLayout();
}

void TMainForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!activated_) {
        activated_ = true;
        // Widths stored on a wider screen would hide the last columns here:
        // this screen's preset takes their place (widths that fit stay).
        if (!settings_.gridPresetWanted() && !saleScreen->columnsFit())
            ApplyGridPreset();
        QTimer::singleShot(0, this, [this] { basekit::runAction([this] { FormActivate(); }); });
    }
}

int TMainForm::RunSync()
{
    return runAutomaticSync(this, till_.WarehouseId, till_.TerminalId);
}

void TMainForm::CreateHoldList()
{
    if (!HoldList)
        HoldList = new TS003(this);
}

void TMainForm::CreatePaymentDialog()
{
    if (!PaymentDialog)
        PaymentDialog = new TS001(mainSettingsPath(programDir_), this);
}

void TMainForm::CreateShiftDialog()
{
    if (ShiftDialog)
        return;
    ShiftDialog = new TS010(this);
    ShiftDialog->printVoucher = [this](const QString &voucher) { printReceipt(voucherTicket(voucher)); };
}

void TMainForm::showHint(const QString &text)
{
    saleScreen->logic().labels.Hint = text;
    saleScreen->refresh();
}

void TMainForm::CheckShift()
{
    tovix::cashier::CheckShift(till_, *shiftSteps_, SaveCalls::standard());
}

void TMainForm::CloseSale()
{
    const auto &g = basekit::U_glo();
    SaleLogic &sale = saleScreen->logic();
    SaleCloseInput in;
    in.bill = saleBillOf(sale);
    in.balance = sale.labels.StoredValue;
    in.practice = sale.Practice;
    in.blackLayout = saleScreen->blackLayout();
    in.displayOn = g.GcheckGS;
    in.printDelay = g.latetime;
    CloseSteps steps(*this);
    const bool closed = closeSale(till_, in, saleContext(), steps, SaveCalls::standard());
    // A renumbered bill shows its new number, stored or not.
    sale.labels.BillNumber = in.bill.billNumber;
    sale.labels.BillDate = in.bill.billDate;
    if (closed) {
        sale.TotalsShown = true;
        sale.TotalsTag = 0;
    }
    saleScreen->refresh();
}

std::optional<Payment> TMainForm::TopUpPayment(double amount)
{
    CreatePaymentDialog();
    TS001 &d = *PaymentDialog;
    d.ShowPayment(text::floatToStr(amount), QStringLiteral("0"), till_.PayRoundOff && till_.RightRoundOff, false,
                  false, till_.PayBankCard, saleScreen->blackLayout(), false);
    if (d.ShowModal() != basekit::mrOk)
        return std::nullopt;
    d.CommitField();
    return d.payment();
}

void TMainForm::ShowPaymentTotals(const QString &caption, const Payment &pay,
                                  const std::array<bool, 6> &shown, bool topUp)
{
    SaleScreen &s = *saleScreen;
    for (size_t i = 0; i < 6; ++i)
        s.PnlZ[i]->setVisible(shown[i]);
    s.PnlZ[6]->setVisible(true);
    // Panel4 covers the grid's place, whose height it takes.
    const int area = s.Panel4->parentWidget() ? s.Panel4->parentWidget()->height() : s.Panel4->height();
    const int rowHeight = std::max(1, area / totalsPanelRows(shown));
    s.P_top->setFixedHeight(rowHeight);
    for (QFrame *row : s.PnlZ)
        row->setFixedHeight(rowHeight);
    QFont font = s.FONT_HENGTH_MB->font();
    const int size = fittedFontSize(rowHeight, [&font](int pt) {
        QFont f = font;
        f.setPointSize(pt);
        return QFontMetrics(f).height();
    });
    font.setPointSize(size);
    s.Panel4->setFont(font);
    // The widths and the last bill's texts as the payment dialog shows them.
    const TS001 &d = *PaymentDialog;
    const std::array<QString, 7> texts = totalsPanelTexts(caption, pay, d.shownWidth(), basekit::U_glo().GPOSPARAM19);
    for (size_t i = 0; i < 7; ++i) {
        s.LABZ[i]->setFont(font);
        s.LABZ[i]->setText(texts[i]);
    }
    SaleLabels &l = s.logic().labels;
    l.LastDue = d.LABZ01->text().trimmed();
    l.LastCash = d.LABZ06->text().trimmed();
    l.LastChange = d.LABZ07->text().trimmed();
    if (topUp) {
        l.StoredValue = text::floatToStr(AmountOf(l.StoredValue) + pay.due);
    }
    s.Panel4->raise();
}

void TMainForm::HandOver()
{
    const auto &g = basekit::U_glo();
    const SaleLogic &sale = saleScreen->logic();
    tovix::cashier::HandOver(till_, !Adoqry_Main.isEmpty(), sale.labels.BillNumber, bsLabZ06->text(),
                             till_.PrintSwitch && g.GcheckPRN, *shiftSteps_, SaveCalls::standard(),
                             tovix::now());
}

void TMainForm::ChangePassword()
{
    auto *dialog = new tset_password(this);
    dialog->SetUser(basekit::U_glo().G_UserId);
    basekit::showModalOnce(dialog);
}

void TMainForm::FormActivate()
{
    CheckShift();
    const auto &g = basekit::U_glo();
    if (till_.ConfigLoaded && till_.SyncAtLogin && g.g_net == 0 && !g.ftj) {
        const int result = RunSync();
        if (result == 1000)
            saleScreen->HintLabel->setText(QStringLiteral("与服务器同步数据错误!您将不能使用离线系统!"));
        else if (result == 2000)
            saleScreen->HintLabel->setText(QStringLiteral("离线数据上传错误!"));
        else
            saleScreen->HintLabel->setText(QStringLiteral("成功与服务器同步数据!"));
    }
    saleScreen->InputEdit->setFocus();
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
    saleScreen->logic().ResetBill(mode, storeCounter);
}

void TMainForm::HotKeyPressed(int virtualKey)
{
    HotKeyState s;
    s.loggedIn = !till_.LoginGuid.isEmpty();
    s.hotKeyIndex = till_.HotKeyIndex;
    s.virtualKey = virtualKey;
    s.visible = isVisible();
    s.minimised = isMinimized();
    s.dialogShowing = QApplication::activeModalWidget() != nullptr;
    s.inKeyHandler = saleScreen->logic().InKeyHandler();
    switch (hotKeyAction(s)) {
    case HotKeyAction::Minimise:
        showMinimized();
        break;
    case HotKeyAction::Restore:
        restoreFromTray();
        break;
    case HotKeyAction::Ignore:
        break;
    }
}

void TMainForm::bsTrayIcon1DblClick()
{
    if (isVisible())
        showMinimized();
    else
        restoreFromTray();
}

void TMainForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized() && till_.MinimizeToTray
        && services_.trayAvailable && services_.trayAvailable())
        // hidden once the state change is done
        QTimer::singleShot(0, this, [this] {
            if (isMinimized())
                hideToTray();
        });
}

void TMainForm::hideToTray()
{
    if (!bsTrayIcon1) {
        bsTrayIcon1 = new QSystemTrayIcon(this);
        QIcon icon = res::moduleIcon(719);
        if (icon.isNull()) {
            QPixmap square(32, 32);
            square.fill(QColor(0x1e, 0x5a, 0xa8));
            icon = QIcon(square);
        }
        bsTrayIcon1->setIcon(icon);
        bsTrayIcon1->setToolTip(windowTitle());
        connect(bsTrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::DoubleClick)
                bsTrayIcon1DblClick();
        });
    }
    bsTrayIcon1->show();
    hide();
}

void TMainForm::restoreFromTray()
{
    if (bsTrayIcon1)
        bsTrayIcon1->hide();
    showFullScreen();
    activateWindow();
}

void TMainForm::ApplyLoginState()
{
    saleScreen->AfterLogin();
}

bool TMainForm::ShowCloseDialog()
{
    auto *dialog = new Ts011(this);
    const os::Command shutdown = os::shutdownCommand(text::IniFile(mainSettingsPath(programDir_)));
    dialog->mayPowerOff = [shutdown] { return shutdownAvailable(shutdown); };
    const int result = dialog->ShowModal();
    powerOff_ = dialog->PowerOff;
    delete dialog;
    return result != basekit::mrNo;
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

void TMainForm::ApplyGridPreset()
{
    showGridSettings(true);
}

void TMainForm::showGridSettings(bool presetOnly)
{
    TS008 dialog(this);
    dialog.ShowGridSettings(saleScreen->DBGridEh, saleScreen->Edi_col);
    if (presetOnly)
        dialog.ApplyScreenPreset();
    else
        dialog.ShowModal();
}

void TMainForm::printTicket(const TicketRequest &r)
{
    printReceipt(billTicket(r));
}

void TMainForm::printReceipt(const TicketPrint &t)
{
    const os::PrintResult r = tovix::cashier::PrintTicket(t);
    if (r.ok())
        return;
    // The sale is stored; the cashier learns that its receipt is not printed.
    showHint(r.failure);
    appendErrorLog(programDir_, tovix::now(), r.failure);
}

bool TMainForm::openSettings(SettingsChoice &choice)
{
    CreateSettingsDialog();
    std::optional<std::vector<TicketLine>> lines;
    if (Adoqry_Main.active() && !Adoqry_Main.isEmpty())
        lines = ticketLinesOf(Adoqry_Main);
    settingsDialog_->ShowSettings(till_.TerminalId, lines);
    if (settingsDialog_->ShowModal() != basekit::mrOk)
        return false;
    const TillSettings s = settingsDialog_->values();
    choice.FF1 = s.FF1;
    choice.FF2 = s.FF2;
    choice.FF3 = s.FF3;
    choice.FF4 = s.FF4;
    choice.OT3 = s.OT3;
    choice.OT4 = s.OT4;
    choice.STR1 = s.STR1;
    choice.NUM2 = s.NUM2;
    choice.NUM3 = s.NUM3;
    choice.logoFile = s.LOGO;
    return true;
}

void TMainForm::CreateSettingsDialog()
{
    if (settingsDialog_)
        return;
    settingsDialog_ = new TS004(programDir_, this);
    settingsDialog_->RegisterReports();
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
            saleScreen->InputEdit->setFocus();
            return false;
        }
        LayoutKeys keys;
        keys.FORMCOLOR = Pnl_top->isVisibleTo(this);
        keys.toolvisible = Pnl_cli_3_B->isVisibleTo(this);
        const QPalette colors = saleScreen->Edi_col->palette();
        keys.panelColor = colors.color(QPalette::Base);
        keys.textColor = colors.color(QPalette::Text);
        const widgets::TDBGridEh *grid = saleScreen->DBGridEh;
        for (int i = 0; i < grid->columnCount() && i < int(keys.columnWidths.size()); ++i)
            keys.columnWidths[size_t(i)] = grid->column(i)->Width;
        keys.font = QFontInfo(grid->font()).pointSize();
        keys.titleFont = QFontInfo(grid->titleFont()).pointSize();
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
    if (powerOff_)
        os::processLauncher().startDetached(os::shutdownCommand(text::IniFile(mainSettingsPath(programDir_))));
    return true;
}

void TMainForm::FormDestroy()
{
    if (hotKey_ != 0 && services_.setHotKeyHandler)
        services_.setHotKeyHandler(nullptr);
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
    const QDateTime now = tovix::now();
    auto &g = basekit::U_glo();
    if (QObject *pane = g.G_SqlTextRich) {
        const QString entry = errorPaneEntry(pane->property("Tag").toInt(), now, error.className, error.message);
        if (auto *rich = qobject_cast<QTextEdit *>(pane))
            rich->append(entry);
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(pane))
            plain->appendPlainText(entry);
    }
    if (isConnectionError(error.className)) {
        // Dropped from the event loop, after the events already waiting.
        QTimer::singleShot(0, this, [] {
            auto &glo = basekit::U_glo();
            if (glo.G_IDTcpClient && glo.G_IDTcpClient->connected())
                glo.G_IDTcpClient->disconnect();
        });
        return;
    }
    if (isIgnoredError(error.className))
        return;
    try {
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
        appendErrorLog(programDir_, now, error.message);
    } catch (...) {
    }
}

} // namespace tovix::cashier
