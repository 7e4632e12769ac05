#pragma once
// TMainForm, the sale screen: its life cycle (create, start-up settings,
// first activation, close, destroy), the bill reset and the handler of
// unexpected errors. The sale screen's keys and lines come with their areas.
#include "cashier/app/start_options.h"
#include "cashier/sale/sale_screen.h"
#include "cashier/till/main_form_hooks.h"
#include "cashier/till/payment.h"
#include "cashier/till/till_settings.h"
#include "platform/basekit/messages.h"
#include "platform/data/client_dataset.h"
#include "platform/net/tcp_client.h"
#include "platform/os/screen_capture.h"

#include <QSystemTrayIcon>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;

namespace tovix::cashier {

class TS001;
class TS004;
class TS010;
struct TicketRequest;
struct TicketPrint;
struct SettingsChoice;
class TS003;

class TMainForm : public QWidget, public MainFormHooks {
    Q_OBJECT
public:
    // What the form reaches outside itself; tests hand in fakes.
    struct Services {
        std::function<int(int port, int baud)> comInit; // non-zero: the port opened
        std::function<void()> comRest;                   // closes the ports
        std::function<bool(int virtualKey)> registerHotKey;
        std::function<void(int virtualKey)> unregisterHotKey;
        std::function<void(std::function<void(int virtualKey)>)> setHotKeyHandler; // null handler: none
        os::ScreenCapture capture = os::captureDesktop;
        // The login dialog: true when a cashier logged in.
        std::function<bool(TMainForm &)> login;
        std::function<void()> closeLoginLog;   // CloseLoginLog of the login
        std::function<void()> stopHeartbeat;   // asks the heartbeat to end
        std::function<void(int seconds)> setServerTimeout; // [POS] NUM3 for the server calls
        // Whether the desktop shows a tray; without one a minimised till stays on the taskbar.
        std::function<bool()> trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    };

    TMainForm(const QString &programDir, const StartOptions &options, Services services, QWidget *parent = nullptr);
    ~TMainForm() override;

    const QString &programDir() const { return programDir_; }
    const StartOptions &startOptions() const { return options_; }
    const TillSettings &settings() const { return settings_; }
    Services &services() { return services_; }

    // Splash steps of LoadStartupConfig.
    void setLoadingStep(std::function<void(const QString &)> step) { loadingStep_ = std::move(step); }

    void LoadStartupConfig();
    // The login dialog; false when nobody logged in (the form is then closed).
    bool ShowLogin();
    void AppException(const basekit::ErrorInfo &error);
    void SaveScreenShot();
    // The black layout of FORMCOLOR 0.
    void ToggleBlackLayout();
    // The key help's font and line height for the screen's height (a small
    // screen: 9 points, 14 pixels, the panel narrower).
    void FitKeyHelp(int screenHeight);

    // --- MainFormHooks ---
    TillState &Till() override { return till_; }
    void ResetBill(int mode, bool storeCounter) override;
    void ShowTerminal(const QString &terminalId, const QString &warehouseName) override;
    void ShowUser(const QString &userName) override;
    void ShowConnection(bool online) override;
    void ApplyLoginState() override;
    // Ts011; false also when the cashier chose to power the machine off.
    bool ShowCloseDialog() override;

    // The global hot key: hides the till or brings it back.
    void HotKeyPressed(int virtualKey);
    // The tray icon, made when the minimised sale screen first goes into the
    // tray (till_.MinimizeToTray and a tray on the desktop); hidden otherwise.
    QSystemTrayIcon *bsTrayIcon1 = nullptr;
    // A shown sale screen is minimised; a hidden one comes back maximised.
    void bsTrayIcon1DblClick();

    // The sale screen: grid, labels, input line, keys and commands.
    SaleScreen *saleScreen = nullptr;
    // TS004, once after the login: its reports become the receipts' reports.
    void CreateSettingsDialog() override;
    // TS008 hidden over the sale grid: the preset for the screen's width.
    void ApplyGridPreset() override;
    TS004 *settingsDialog() const { return settingsDialog_; }
    int RunSync() override;          // TS005, automatic: its SyncResult
    void CreateHoldList() override;  // TS003, once
    TS003 *HoldList = nullptr;       // the held bills, kept while the program runs
    void CreatePaymentDialog() override; // TS001, once
    TS001 *PaymentDialog = nullptr;      // owned by the form
    TS010 *ShiftDialog = nullptr;        // made on first use, owned by the form
    void CheckShift() override;

    // --- the sale close and the steps around it ---
    // bsBtn01Click: Enter on an empty line with lines on the bill.
    void CloseSale();
    // "**": TS001 with the write-off, bank-card and cash rows; S1..S7 on OK.
    std::optional<Payment> TopUpPayment(double amount);
    // The totals panel over the grid; topUp: after a stored-value top-up
    // (the member's balance label grows by the amount).
    void ShowPaymentTotals(const QString &caption, const Payment &pay,
                           const std::array<bool, 6> &shown, bool topUp);
    void HandOver();                  // F4 after the screen's checks
    void ChangePassword();            // F11

    // --- components ---
    net::TcpClient IdTCPClient2;             // the data connection (G_DBTCP)
    data::ClientDataSet Adoqry_Main{QStringLiteral("Adoqry_Main")}; // the bill
    QFrame *Pnl_top = nullptr;
    QFrame *Pnl_cli_3_B = nullptr;           // key help
    QLabel *pngTovixLogo = nullptr;
    QLabel *pngkhlogo = nullptr;
    QLabel *bsLinkLab_Welcome = nullptr;
    QLabel *LAB_VER = nullptr;
    QLabel *bsLabZ01 = nullptr;              // terminal
    QLabel *bsLabZ02 = nullptr;              // warehouse
    QLabel *bsLabZ03 = nullptr;              // next bill number
    QLabel *bsLabZ04 = nullptr;              // member
    QLabel *lab_vipname = nullptr;
    QLabel *bsLabZ06 = nullptr;              // cashier
    QLabel *bsLabZ07 = nullptr;
    QLabel *vipf = nullptr;
    QLabel *vipm1 = nullptr;
    QLabel *vipm = nullptr;
    QLabel *VIPC = nullptr;
    QLabel *bsSkinStdLabel24 = nullptr;
    QLabel *LAB_TOL02 = nullptr;
    QLabel *LAB_PRINT = nullptr;
    QLabel *BDATE = nullptr;
    QLineEdit *TMCOLOR = nullptr;            // the input line of the colour layout
    QLabel *HELP_COLOR = nullptr;            // the hint label of the colour layout
    QLabel *status01 = nullptr;              // "连线"
    QLabel *status02 = nullptr;              // "离线"
    QLineEdit *InputEdit = nullptr;
    QLabel *HintLabel = nullptr;
    QLabel *OnlineLabel = nullptr;
    QLabel *OfflineLabel = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void FormCreate();
    void FormActivate();
    bool FormClose();
    void FormDestroy();
    void step(const QString &text);
    void hideToTray();
    void restoreFromTray();
    void readTemplates();
    void openPorts();
    void loadSkin(const UserSettings &user);
    // The stored column widths and font sizes of the sale grid.
    void applyStoredGrid();

    QString programDir_;
    StartOptions options_;
    Services services_;
    TillState till_;
    TillSettings settings_;
    std::function<void(const QString &)> loadingStep_;
    int hotKey_ = 0;        // the registered virtual key, 0 for none
    bool activated_ = false;
    bool closed_ = false;
    bool inErrorHandler_ = false;
    bool powerOff_ = false; // the close dialog's C: power off after closing
    class SaleSteps;
    std::unique_ptr<SaleSteps> saleSteps_;
    class CloseSteps;
    class ShiftSteps;
    std::unique_ptr<ShiftSteps> shiftSteps_;
    void CreateShiftDialog();
    void showHint(const QString &text);
    TS004 *settingsDialog_ = nullptr; // owned by the form
    void showGridSettings(bool presetOnly);
    void printTicket(const TicketRequest &request);
    // Prints a receipt; one that fails is shown on the status line and kept in the daily log.
    void printReceipt(const TicketPrint &ticket);
    bool openSettings(SettingsChoice &choice);
};

} // namespace tovix::cashier
