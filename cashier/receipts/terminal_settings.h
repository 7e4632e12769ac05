#pragma once
// TS004, the terminal settings dialog: the [POS] keys of the settings file,
// the receipt templates, tests of the printer, display and drawer, and the
// receipt reports; TS004_1 (built-in samples) and TS004_2 (templates of other
// terminals) fill its templates.
#include "cashier/receipts/receipt_text.h"
#include "cashier/till/till_settings.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/data/client_dataset.h"

#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace tovix::devices {
class ReceiptRenderer;
}
namespace tovix::widgets {
class TLinkEdit;
}
namespace tovix::widgets {
class TDBGridEh;
}

namespace tovix::cashier {

// The seven item lines of a test print when the bill has none.
std::vector<TicketLine> testPrintLines();

// The serial port a device test opens: the port text's number when the
// printer goes without a driver on a "C..." port; nullopt otherwise.
std::optional<int> testPortNumber(const QString &port, bool withoutDriver);

// The built-in samples on three tabs; a double click chooses one.
class TS004_1 : public basekit::TFrm_Base_Dialog {
    Q_OBJECT
public:
    explicit TS004_1(QWidget *owner = nullptr);
    QTabWidget *PageControl = nullptr;
    std::array<QPlainTextEdit *, 6> samples{}; // Tag = index
    int chosen = -1;
    // Remembers the sample and closes with OK.
    void Memo1Click(int tag);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The terminals' stored templates (D701); a double click or OK takes a row.
class TS004_2 : public basekit::TFrm_Base_Dialog {
    Q_OBJECT
public:
    explicit TS004_2(QWidget *owner = nullptr);
    data::ClientDataSet AdoQry_Main{QStringLiteral("AdoQry_Main")};
    widgets::TDBGridEh *DBGridEh = nullptr;
    // Reads the list from the server; false when nothing came.
    bool LoadTerminalTemplates();
    void btn_okClick() override;
};

class TS004 : public basekit::TFrm_Base_Dialog {
    Q_OBJECT
public:
    // programDir holds the settings file and the template files.
    explicit TS004(const QString &programDir, QWidget *owner = nullptr);
    ~TS004() override;

    // The terminal and the bill's lines for test prints (none: the sample lines).
    void ShowSettings(const QString &terminalId, std::optional<std::vector<TicketLine>> billLines = {});
    // Makes this dialog's reports the receipts' reports; titl := the header's first line.
    void RegisterReports();
    // The renderer RegisterReports registers (the system printer unless replaced).
    std::shared_ptr<devices::ReceiptRenderer> renderer;

    void btn_okClick() override;
    // 1 test print, 2 preview, 3 display, 4 drawer.
    void Button1Click(int tag);
    void Button4Click(); // built-in sample
    void Button6Click(); // another terminal's templates
    void Button7Click(); // save to the server
    void Label4Click();  // swap the line template's two lines
    void logoButtonClick();
    QString frxReport58GetValue(const QString &name) const;
    QString rep_drvGetValue(const QString &name) const;

    // The values the controls hold, as the settings keep them.
    TillSettings values() const;
    QString terminalId() const { return terminalId_; }

    // --- controls ---
    QCheckBox *FF1 = nullptr, *FF2 = nullptr, *FF3 = nullptr, *FF4 = nullptr;
    QCheckBox *OT1 = nullptr, *OT2 = nullptr, *OT3 = nullptr, *OT4 = nullptr;
    QLineEdit *bsSkinEdit1 = nullptr;       // STR1
    widgets::TLinkEdit *logo = nullptr;      // LOGO
    QLabel *pngTovixLogo = nullptr;
    QCheckBox *chk1 = nullptr;              // printer
    QRadioButton *chk31 = nullptr;          // without driver
    QRadioButton *chk32 = nullptr;          // through a driver
    QCheckBox *chk33 = nullptr, *chk34 = nullptr, *chk35 = nullptr; // hidden
    QCheckBox *chk36 = nullptr;
    QCheckBox *chk2 = nullptr;              // display
    QCheckBox *chk3 = nullptr;              // drawer
    QComboBox *cmb1 = nullptr, *cmb2 = nullptr, *CMB5 = nullptr;
    QComboBox *cmb3 = nullptr, *cmb4 = nullptr;
    QComboBox *cmb7 = nullptr, *cmb8 = nullptr;
    QSpinBox *CMB6 = nullptr;
    QDoubleSpinBox *NUM1 = nullptr;
    QSpinBox *NUM2 = nullptr, *NUM3 = nullptr;
    QSpinBox *font_title = nullptr, *font_d = nullptr;
    QSpinBox *chkparam19 = nullptr;
    QRadioButton *chkparam20_1 = nullptr, *chkparam20_2 = nullptr, *chkparam20_3 = nullptr;
    QComboBox *MINKEY = nullptr;
    QPlainTextEdit *Memo1 = nullptr;        // header, POSTOP
    QPlainTextEdit *Memo3 = nullptr;        // line, POSDE
    QPlainTextEdit *Memo2 = nullptr;        // footer, POSEND
    std::array<QPushButton *, 4> testButtons{}; // Button1 with Tag 1..4
    QPushButton *Button4 = nullptr, *Button6 = nullptr, *Button7 = nullptr;
    QPushButton *Label4 = nullptr;

    TS004_1 *samples() const { return samples_; }
    TS004_2 *terminals() const { return terminals_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    bool digitsOnly(const QObject *watched) const;
    void showValues(const TillSettings &s);
    void loadLogo(const QString &file);
    bool openTestPort(const QString &port, const QString &baud, const QString &failureText, int *opened,
                      bool *wasOpen);
    void closeTestPort(int port, bool wasOpen);

    QString programDir_;
    QString terminalId_;
    std::vector<TicketLine> billLines_;
    TillSettings read_;
    TS004_1 *samples_ = nullptr;
    TS004_2 *terminals_ = nullptr;
    bool registered_ = false;
};

} // namespace tovix::cashier
