#pragma once
// The sale screen's small dialogs: the lock TS002, the close dialog Ts011,
// the bill date TS012, the item and member choosers TS009 and TS015 and the
// points-redemption rules TS013.
#include "cashier/sale/sale_hooks.h"
#include "platform/basekit/forms/column_description.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/core/result_set.h"
#include "platform/data/client_dataset.h"

#include <QDate>
#include <functional>

class QLabel;
class QLineEdit;
class QRadioButton;
class QDateEdit;

namespace tovix::os {
struct Command;
}

namespace tovix::widgets {
class TDBGridEh;
}

namespace tovix::cashier {

using widgets::TDBGridEh;

// True when the typed password is the logged-in user's own (SYS_USER,
// MD5 digest as at login).
bool passwordUnlocks(const QString &userId, const QString &typed);

// TS002: stays until the user's own password is given.
class TS002 : public basekit::TFrm_Base_Dialog {
    Q_OBJECT
public:
    explicit TS002(QWidget *owner = nullptr);
    void ShowLock(const QString &userName);
    QLabel *USER_NAME = nullptr;
    QLineEdit *PASSWORD = nullptr;
    QLabel *Label2 = nullptr; // "输入的密码不正确!"
    // Replaces the password check (tests).
    std::function<bool(const QString &typed)> check;

protected:
    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override;
    void FormKeyPress(QChar &ch) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void tryUnlock();
    bool unlocked_ = false;
};

// Ts011: Esc/1 back to the till (OK), X/2 close (No), C/3 close and power
// the machine off when the program may; otherwise it says so and stays.
class Ts011 : public basekit::TFrm_Base_Dialog {
    Q_OBJECT
public:
    explicit Ts011(QWidget *owner = nullptr);
    void exitclick(int tag);
    // Set by C: the caller powers off after its own close.
    bool PowerOff = false;
    // Whether the program may power the machine off (tests replace it).
    std::function<bool()> mayPowerOff;

protected:
    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override;
};

// The shutdown command of the settings can run here: set and found on the path.
bool shutdownAvailable(const os::Command &command);

// TS012.
class TS012 : public basekit::TFrm_Base_Dialog {
    Q_OBJECT
public:
    explicit TS012(QWidget *owner = nullptr);
    void ShowBillDate(bool automatic, const QString &date);
    BillDateChoice choice() const;
    QRadioButton *rb1 = nullptr;
    QRadioButton *rb2 = nullptr;
    QDateEdit *BDATE = nullptr;
    void btn_okClick() override;
};

// TS009 and TS015: a result set to choose one row from.
class RowChooser : public basekit::TFrm_Base_Dialog {
    Q_OBJECT
public:
    RowChooser(QWidget *owner, const QString &caption, const std::vector<basekit::ColumnDescription> &columns,
               bool emptyIgnoresKeys);
    // Shows rows; the chosen row (0-based) on OK, else -1.
    int choose(const tovix::ResultSet &rows);
    void show(const tovix::ResultSet &rows);
    int chosenRow() const;
    TDBGridEh *DBGridEh1 = nullptr;
    data::ClientDataSet Data;

protected:
    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override;

private:
    bool emptyIgnoresKeys_;
};

RowChooser *newTS009(QWidget *owner);
RowChooser *newTS015(QWidget *owner);

// Why a redemption rule may not be taken ("" when it may).
QString redemptionRefusal(bool allowed, int points, double ruleVipf);

// TS013.
class TS013 : public basekit::TFrm_Base_Dialog {
    Q_OBJECT
public:
    explicit TS013(QWidget *owner = nullptr);
    void ShowRedemption(const QString &card, const QString &name, const QString &points, bool hasCard, bool right);
    std::optional<RedemptionRule> chosen() const;
    void btn_okClick() override;
    QLabel *Heading = nullptr;
    TDBGridEh *DBGridEh1 = nullptr;
    data::ClientDataSet Rules;

protected:
    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override;

private:
    bool allowed_ = false;
    int points_ = 0;
};

} // namespace tovix::cashier
