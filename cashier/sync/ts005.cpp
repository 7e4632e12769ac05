#include "cashier/sync/ts005.h"

#include "platform/core/clock.h"
#include "cashier/store/sys_global.h"
#include "cashier/sync/sync_engine.h"
#include "cashier/till/till_settings.h"
#include "platform/basekit/forms/long_work.h"
#include "platform/basekit/messages.h"

#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tovix::cashier {

using namespace tovix::basekit;

namespace {
const QString kReady = QStringLiteral("准备与服务器进行同步数据.....");
const QString kRunning = QStringLiteral("正在与服务器同步数据.....");
const QString kRetryHint = QStringLiteral("请点击开始重新同步,取消点关闭,如同步不能正常完成系统将关闭离线功能!");
const QString kUploadFailed = QStringLiteral("离线数据上传失败!请点击开始重新同步，取消同步点关闭");

} // namespace

TS005::TS005(QWidget *owner) : TFrm_Base_Dialog(owner, Option::Skinned)
{
    setCaption(QStringLiteral("同步数据"));
    LAB_TIT = new QLabel(kReady, this);
    LAB_TIT->setObjectName("LAB_TIT");
    gau = new QProgressBar(this);
    gau->setObjectName("gau");
    gau->setRange(0, 100);
    gau->setValue(0);
    gau->setFormat(syncProgressText(0, 0));
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label2 = new QLabel(this);
    Label2->setObjectName("Label2");
    Label5 = new QLabel(kRetryHint, this);
    Label5->setObjectName("Label5");
    Label5->setStyleSheet(QStringLiteral("color: red"));
    Label5->setWordWrap(true);
    Label5->hide();
    for (QWidget *w : {static_cast<QWidget *>(LAB_TIT), static_cast<QWidget *>(gau), static_cast<QWidget *>(Label1),
                       static_cast<QWidget *>(Label2), static_cast<QWidget *>(Label5)})
        ClientLayout->addWidget(w);

    btn_ok->setText(QStringLiteral("同步数据 F5"));
    btn_Cancel->setText(QStringLiteral("关闭"));
    bsSkinButton1 = new QPushButton(QStringLiteral("转成离线 (F3)"), this);
    bsSkinButton1->setObjectName("bsSkinButton1");
    bsSkinButton1->setAutoDefault(false);
    if (auto *bar = qobject_cast<QBoxLayout *>(layout()->itemAt(layout()->count() - 1)->layout()))
        bar->insertWidget(1, bsSkinButton1);
    connect(bsSkinButton1, &QPushButton::clicked, this, [this] { runFormAction([this] { bsSkinButton1Click(); }); });

    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] {
        setModalResult(mrOk);
        if (!isModalShowing())
            Close();
    });
}

TS005::~TS005() = default;

void TS005::StartSync(const QString &warehouseId, const QString &terminalId, int interactive)
{
    warehouseId_ = warehouseId;
    terminalId_ = terminalId;
    interactive_ = interactive;
    const bool byHand = interactive != 0;
    LAB_TIT->setText(byHand ? kReady : kRunning);
    btn_ok->setEnabled(byHand);
    btn_Cancel->setEnabled(byHand);
    bsSkinButton1->setEnabled(byHand);
    if (!byHand) {
        autoStart_ = true;
        ShowModal();
    }
}

void TS005::showEvent(QShowEvent *e)
{
    TFrm_Base_Dialog::showEvent(e);
    if (!autoStart_)
        return;
    autoStart_ = false;
    QTimer::singleShot(startDelay_, this, [this] {
        runFormAction([this] {
            started_ = tovix::now();
            SyncWithServer();
        });
    });
}

void TS005::btn_okClick()
{
    TFrm_Base_Dialog::btn_okClick();
    Label5->hide();
    LAB_TIT->setText(kRunning);
    LAB_TIT->repaint();
    bsSkinButton1->setEnabled(false);
    btn_ok->setEnabled(false);
    btn_Cancel->setEnabled(false);
    started_ = tovix::now();
    SyncWithServer();
}

void TS005::showElapsed()
{
    Label1->setText(QString::number(started_.secsTo(tovix::now())));
}

void TS005::failed(const QString &hint)
{
    gau->setValue(0);
    Label5->setText(hint);
    Label5->show();
    btn_ok->setEnabled(true);
    btn_Cancel->setEnabled(true);
    bsSkinButton1->setEnabled(interactive_ != 0);
}

void TS005::SyncWithServer()
{
    SyncResult = 0;
    RefusedBills.clear();
    if (!started_.isValid())
        started_ = tovix::now();
    SyncCalls real;
    SyncEngine engine(calls_ ? *calls_ : real, warehouseId_, terminalId_);
    QString settings = settingsFile_;
    if (settings.isEmpty()) {
        auto *holder = TFrm_Sys_Global::instance();
        settings = mainSettingsPath(holder ? QFileInfo(holder->storePath()).absolutePath() : QString());
    }
    // The run goes on a worker behind the progress; the dialog shows where it
    // ended. A cancel fails the server call in progress, and the run with it.
    int position = 0;
    QString gaugeText, billText;
    const LongWork::Outcome outcome = LongWork::run(this, kRunning, [&](LongWork::Progress &progress) {
        progress.setRange(100);
        engine.onGauge = [&](int at, const QString &text) {
            position = qBound(0, at, 100);
            gaugeText = text;
            progress.setValue(position);
            progress.setText(text);
        };
        engine.onBill = [&](int index, int count, const QString &noid) {
            billText = QStringLiteral("上传单号:") + QString::number(index) + "/" + QString::number(count) +
                       QStringLiteral("   ") + noid;
            progress.setText(billText);
        };
        SyncResult = engine.run(settings, tovix::now());
    });
    if (outcome == LongWork::Outcome::Busy) {
        SyncResult = 1000;
        return failed(kRetryHint);
    }
    gau->setValue(position);
    gau->setFormat(gaugeText);
    if (!billText.isEmpty())
        Label2->setText(billText);
    showElapsed();
    RefusedBills = engine.refusedBills();
    if (SyncResult == 2000)
        return failed(kUploadFailed);
    if (SyncResult == 1000)
        return failed(kRetryHint);
    gau->setValue(100);
    if (!RefusedBills.isEmpty()) {
        // The cashier must see them: the dialog stays until closed.
        Label5->setText(QStringLiteral("以下销售单被服务器拒绝,仍保存在本机,下次同步时重新上传:\n") +
                        RefusedBills.join(QLatin1Char('\n')));
        Label5->show();
        btn_Cancel->setEnabled(true);
        return;
    }
    if (interactive_ != 0) {
        setModalResult(mrOk);
        if (!isModalShowing())
            Close();
    } else {
        Timer1->start();
    }
}

void TS005::bsSkinButton1Click()
{
    tovix::ResultSet rows;
    PosOpen(rows, QStringLiteral("SELECT * FROM sys_co"), true);
    if (rows.rows.empty()) {
        DISPINFO(QStringLiteral("系统无离线数据!原因：1、您至少与服务器进行一次同步数据!2、最后一次与服务器同步不成功!"),
                 5);
        return;
    }
    setModalResult(mrIgnore);
    if (!isModalShowing())
        Close();
}

void TS005::FormKeyDown(int &key, Qt::KeyboardModifiers mods)
{
    if (key == Qt::Key_F3 || key == Qt::Key_F5) {
        QPushButton *button = key == Qt::Key_F3 ? bsSkinButton1 : btn_ok;
        key = 0;
        if (button->isEnabled())
            button->click();
        return;
    }
    if (key == Qt::Key_F2) {
        key = 0;
        return;
    }
    TFrm_Base_Dialog::FormKeyDown(key, mods);
}

int runAutomaticSync(QWidget *owner, const QString &warehouseId, const QString &terminalId)
{
    TS005 dialog(owner);
    dialog.StartSync(warehouseId, terminalId, 0);
    return dialog.SyncResult;
}

int runSyncByHand(QWidget *owner, const QString &warehouseId, const QString &terminalId)
{
    TS005 dialog(owner);
    dialog.StartSync(warehouseId, terminalId, 1);
    return dialog.ShowModal();
}

} // namespace tovix::cashier
