#pragma once
// SaleScreen: the visible sale screen (both layouts) over SaleLogic: the top
// strips, the bill grid with its footers, the information strip, the totals
// panel, the key help, the input line with its hint and the practice badge.
// It shows this area's dialogs itself and hands every other step to the
// main form's hooks.
#include "cashier/sale/sale_logic.h"

#include <QWidget>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QTimer;

namespace tovix::widgets {
class TDBGridEh;
}

namespace tovix::cashier {

using widgets::TDBGridEh;

class TS002;
}
namespace tovix::basekit {
class TFrm_Base;
class MemberCard;
}
namespace tovix::cashier {

class TS012;
class TS013;
class RowChooser;

class SaleScreen : public QWidget, private SaleHooks {
    Q_OBJECT
public:
    // outer: the main form's steps of later areas (null: none).
    SaleScreen(TillState &till, data::ClientDataSet &bill, SaleHooks *outer, QWidget *parent = nullptr);
    ~SaleScreen() override;

    SaleLogic &logic() { return *logic_; }
    // Shows the logic's state.
    void refresh();
    // Scroll Lock and the start-up with [POS] FORMCOLOR 0.
    void ToggleBlackLayout();
    // The grid's other columns leave the name column its least width, so the
    // last columns (金额) are not pushed out of sight.
    bool columnsFit() const;
    bool blackLayout() const { return logic_->BlackLayout; }
    // Hands a key of the main form to the sale screen (the main form's key
    // preview): true when it was swallowed.
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // The program's folder (skins).
    void setProgramDir(const QString &dir) { programDir_ = dir; }
    // Colours of the layout in use (after the settings set PanelColor and TextColor).
    void ApplyColors();
    // Edi_col's change: in the colour layout its colour becomes PanelColor and
    // its font colour TextColor, and the screen takes them.
    void Edi_colChange();
    // After a login: the lock timer and the grid's columns follow the new state.
    void AfterLogin();
    // The shop's logo of both layouts from a PNG file; false (the logo stays)
    // when the file is no readable picture.
    bool SetShopLogo(const QString &file);

    // --- components ---
    QFrame *Pnl_top = nullptr, *pnl_top_B = nullptr, *Pnl_bom = nullptr, *Pnl_bom_B = nullptr;
    QLabel *bsLinkLab_Welcome = nullptr, *WELCOM_BLACK = nullptr, *pngTovixLogo = nullptr, *pngkhlogo = nullptr,
           *IMAGE_BLACK = nullptr,
           *LAB_VER = nullptr, *vipm1 = nullptr, *bsSkinStdLabel24 = nullptr;
    TDBGridEh *DBGridEh = nullptr;
    QFrame *Panel2 = nullptr;   // information strip
    QFrame *Panel1 = nullptr;   // the 2-pixel separator over the grid's foot, as wide as the form
    QFrame *Panel4 = nullptr;   // totals
    QLabel *LABZ[7] = {};       // LABZ01..LABZ07
    QFrame *P_top = nullptr;    // the totals' top strip
    QFrame *PnlZ[7] = {};       // Pnl01..Pnl07, the rows of LABZ01..LABZ07
    QLabel *FONT_HENGTH_MB = nullptr; // measures a row's height at a font size (hidden)
    QFrame *Pnl_cli_3_B = nullptr; // key help
    QFrame *Panel6 = nullptr;   // practice badge
    QLabel *bsLabZ01 = nullptr, *bsLabZ02 = nullptr, *bsLabZ03 = nullptr, *BDATE = nullptr,
           *bsLabZ05 = nullptr, *bsLabZ06 = nullptr, *bsLabZ07 = nullptr, *bsLabZ04 = nullptr,
           *lab_vipname = nullptr, *vipf = nullptr, *vipm = nullptr, *VIPC = nullptr, *VIPCM = nullptr,
           *LAB_TOL02 = nullptr, *PA01 = nullptr, *PA02 = nullptr, *PA03 = nullptr,
           *LAB_PRINT = nullptr, *status01 = nullptr, *status02 = nullptr;
    QLineEdit *TMCOLOR = nullptr, *TMBLACK = nullptr;
    QLabel *HELP_COLOR = nullptr, *HELP_BLACK = nullptr;
    // Hidden: carries the panel colour (its colour) and the selection colour
    // (its font colour) from the start-up and the grid settings.
    QLineEdit *Edi_col = nullptr;
    QLineEdit *InputEdit = nullptr;
    QLabel *HintLabel = nullptr;
    QTimer *Timer_LockScreen = nullptr;

    // Dialogs made on first use and kept.
    RowChooser *TS009 = nullptr;
    RowChooser *TS015 = nullptr;
    // The member card the POS library lends, made on the first "*+".
    basekit::TFrm_Base *TV702_1 = nullptr;
    basekit::MemberCard *memberCard_ = nullptr;
    TS013 *Ts013 = nullptr;
    TS012 *Ts012 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // --- SaleHooks: this area's dialogs ---
    int ChooseItem(const tovix::ResultSet &rows) override;
    int ChooseMember(const tovix::ResultSet &rows) override;
    std::optional<RedemptionRule> ChooseRedemption(const QString &card, const QString &name, int points,
                                                  bool hasCard, bool right) override;
    std::optional<BillDateChoice> AskBillDate(bool automatic, const QString &date) override;
    void LockScreen() override;
    void StartCalculator() override;
    void ToggleLayout() override;
    void ApplySkin(int index) override;
    // --- everything else goes to the main form ---
    QString NewMemberCard() override;
    void RequestClose() override;
    void CloseLoginLog() override;
    bool ShowLogin() override;
    void WriteBillCounter(qint32 counter) override;
    void CloseSale() override;
    std::optional<Payment> TopUpPayment(double amount) override;
    bool OpenSettings(SettingsChoice &choice) override;
    void ShowPaymentTotals(const QString &title) override;
    bool BillLookup(QString &number) override;
    void SalesList(const QString &terminalId) override;
    void HandOver(const tovix::ResultSet &shift) override;
    void CheckShift() override;
    int RunSync() override;
    void ChangePassword() override;
    void HoldOrRecall() override;
    void GridSettings() override;
    void PrintTicket(const TicketRequest &request) override;
    void OpenCashDrawer() override;
    void ShowOnDisplay(const QString &lamp, const QString &text) override;
    void DisconnectServer() override;

    void build();
    void fitNameColumn();
    void buildGrid();
    // Panel1 takes the form's width (and stays on the information strip's top edge).
    void Panel1Resize();

    TillState &till_;
    SaleHooks *outer_;
    SaleHooks none_;
    std::unique_ptr<SaleLogic> logic_;
    QString programDir_;
    bool refreshing_ = false;
};

} // namespace tovix::cashier
