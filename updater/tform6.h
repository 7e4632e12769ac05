#pragma once
// TForm6, the updater's window: the address box, the download and apply
// buttons, the check box; the work is done by Updater.
#include "updater/updater.h"

#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace tovix::updater {

class TForm6 : public QWidget {
    Q_OBJECT
public:
    explicit TForm6(UpdaterSetup setup, QWidget *parent = nullptr);
    ~TForm6() override;

    void SetStartParams(const QString &code, const QString &mode, const QString &third);
    Updater &work() { return *work_; }

    QLabel *Label4 = nullptr;  // covers the window: dragging it moves the window
    QLabel *Label2 = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QLabel *Label3 = nullptr;
    QPushButton *Button2 = nullptr;
    QCheckBox *update = nullptr;
    QLabel *Label5 = nullptr;  // the web address, disabled
    QFrame *Bevel1 = nullptr;
    QFrame *Bevel2 = nullptr;

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void BitBtn1Click();
    void Button2Click();
    void showProgress(qint64 received, qint64 total);

    Updater *work_ = nullptr;
};

// The window's background colour, 16051943 as the system writes colours
// ($00BBGGRR).
QColor windowColour();

} // namespace tovix::updater
