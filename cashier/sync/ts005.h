#pragma once
// TS005: the synchronisation dialog. Automatic at login and at the first
// activation, or by hand (F5 on the sale screen), where it also offers to
// switch the till offline.
#include "platform/basekit/forms/dialog_form.h"

#include <QDateTime>

#include <memory>

class QLabel;
class QProgressBar;
class QTimer;

namespace tovix::cashier {

class SyncCalls;

class TS005 : public tovix::basekit::TFrm_Base_Dialog {
    Q_OBJECT
public:
    explicit TS005(QWidget *owner = nullptr);
    ~TS005() override;

    QLabel *LAB_TIT = nullptr;
    QProgressBar *gau = nullptr;
    QLabel *Label1 = nullptr; // elapsed seconds
    QLabel *Label2 = nullptr; // the bill being sent
    QLabel *Label5 = nullptr; // red hint after a failure
    QPushButton *bsSkinButton1 = nullptr; // 转成离线 (F3)
    QTimer *Timer1 = nullptr;

    // Stores the till's warehouse and terminal. interactive 0: the run starts
    // by itself a moment after the dialog shows, and the dialog is shown
    // modally here; otherwise the caller shows it.
    void StartSync(const QString &warehouseId, const QString &terminalId, int interactive);
    void SyncWithServer();

    // 0 success, 2000 upload failed, 1000 download failed.
    int SyncResult = 0;
    // Bills the server refused in the last run (kept in the local store).
    QStringList RefusedBills;

    // --- set up (the program and tests) ---
    void setCalls(SyncCalls *calls) { calls_ = calls; } // null: the real ones
    void setSettingsFile(const QString &path) { settingsFile_ = path; }
    void setStartDelay(int ms) { startDelay_ = ms; }

    void btn_okClick() override;
    void bsSkinButton1Click();

protected:
    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override;
    void showEvent(QShowEvent *e) override;

private:
    void failed(const QString &hint);
    void showElapsed();

    QString warehouseId_;
    QString terminalId_;
    int interactive_ = 1;
    bool autoStart_ = false;
    QDateTime started_;
    SyncCalls *calls_ = nullptr;
    QString settingsFile_;
    int startDelay_ = 1000;
};

// The automatic run (login, first activation): its SyncResult.
int runAutomaticSync(QWidget *owner, const QString &warehouseId, const QString &terminalId);
// F5: the dialog shown for the cashier; its modal result (mrOk after a
// synchronisation, mrIgnore: switch offline, else mrCancel).
int runSyncByHand(QWidget *owner, const QString &warehouseId, const QString &terminalId);

} // namespace tovix::cashier
