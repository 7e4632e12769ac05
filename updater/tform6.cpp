/*
 * Builds the updater's fixed-size window by hand, placing each child widget at a set geometry, and
 * hands all the work to an Updater that it owns. The address edit and both buttons feed that
 * Updater. Its signals in turn set the edit text, the download button's caption, the window title,
 * the progress bar, whether the buttons are enabled, and when the window closes. Show and
 * activation events queue FormActivate, and closing passes the check box to FormClose. The
 * full-window background label also serves as a handle that moves the window through the windowing
 * system.
 */
#include "updater/tform6.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace tovix::updater {

// Splits the integer into bytes: the low byte is red, the next green, the third blue.
QColor windowColour()
{
    constexpr unsigned v = 16051943;
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// CustomizeWindowHint drops every button not listed, so the window has a title, a system menu,
// minimize and close, but no maximize.
TForm6::TForm6(UpdaterSetup setup, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("岚拓软件更新程序"));
    setFixedSize(520, 350);
    // Without autoFillBackground the palette's Window colour would not be painted.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, windowColour());
    // Base gets the same colour, and Edit1 takes this palette with no frame, so the address edit
    // blends into the window.
    pal.setColor(QPalette::Base, windowColour());
    setPalette(pal);

    auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    // Created first, it lies beneath every later child and covers the whole window; its filter
    // turns a left-button press or drag on the bare background into a window move.
    Label4 = new QLabel(this);
    named(Label4, "Label4")->setGeometry(0, 0, 520, 350);
    Label4->installEventFilter(this);

    Label2 = new QLabel(QStringLiteral("岚拓软件更新系统"), this);
    named(Label2, "Label2")->setGeometry(24, 20, 472, 32);
    QFont bold = Label2->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 6);
    Label2->setFont(bold);

    Bevel1 = new QFrame(this);
    named(Bevel1, "Bevel1")->setGeometry(16, 60, 488, 2);
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);

    Label1 = new QLabel(QStringLiteral("从地址："), this);
    named(Label1, "Label1")->setGeometry(24, 80, 64, 24);
    Edit1 = new QLineEdit(this);
    named(Edit1, "Edit1")->setGeometry(88, 80, 408, 24);
    Edit1->setFrame(false);
    Edit1->setPalette(pal);

    BitBtn1 = new QPushButton(QStringLiteral("开始下载"), this);
    named(BitBtn1, "BitBtn1")->setGeometry(88, 116, 408, 32);
    ProgressBar1 = new QProgressBar(this);
    named(ProgressBar1, "ProgressBar1")->setGeometry(88, 154, 408, 16);
    // A 0..1 range at 0 is an empty bar; a 0..0 range would show the busy bar.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);

    Bevel2 = new QFrame(this);
    named(Bevel2, "Bevel2")->setGeometry(16, 182, 488, 2);
    Bevel2->setFrameShape(QFrame::HLine);
    Bevel2->setFrameShadow(QFrame::Sunken);

    Label3 = new QLabel(QStringLiteral("更新前请关闭运行中的系统与收银系统，确定全部都关闭后点击【开始更新】"), this);
    named(Label3, "Label3")->setGeometry(24, 196, 472, 40);
    Label3->setWordWrap(true);
    Button2 = new QPushButton(QStringLiteral("开始更新"), this);
    named(Button2, "Button2")->setGeometry(88, 244, 408, 32);
    update = new QCheckBox(QStringLiteral("启动时自动检测是否有新版本"), this);
    named(update, "update")->setGeometry(24, 288, 300, 24);
    Label5 = new QLabel(QStringLiteral("www.tovix.example"), this);
    named(Label5, "Label5")->setGeometry(340, 316, 164, 20);
    Label5->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label5->setEnabled(false);

    // The Updater is a child of the form and dies with it; the edit and the box take its starting
    // values before the connections are made.
    work_ = new Updater(std::move(setup), this);
    Edit1->setText(work_->address());
    update->setChecked(work_->checkForUpdates());
    connect(work_, &Updater::addressChanged, Edit1, &QLineEdit::setText);
    // textEdited fires only on user edits, not on setText, so an address coming from the Updater
    // does not echo back to it.
    connect(Edit1, &QLineEdit::textEdited, work_, &Updater::setAddress);
    connect(work_, &Updater::buttonCaptionChanged, BitBtn1, &QPushButton::setText);
    connect(work_, &Updater::windowCaptionChanged, this, &QWidget::setWindowTitle);
    connect(work_, &Updater::progressChanged, this, &TForm6::showProgress);
    connect(work_, &Updater::busyChanged, this, [this](bool busy) {
        BitBtn1->setEnabled(!busy);
        Button2->setEnabled(!busy);
    });
    connect(work_, &Updater::downloadFinished, this, [this](bool ok) {
        // A failed download with no length turns a 0..0 bar into 0..1 at 0; a successful one turns
        // it into 0..1 at 1.
        if (ProgressBar1->maximum() == 0)  // busy: no length was announced
            ProgressBar1->setRange(0, 1);
        ProgressBar1->setValue(ok ? ProgressBar1->maximum() : ProgressBar1->minimum());
    });
    connect(work_, &Updater::closeRequested, this, &QWidget::close);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm6::BitBtn1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm6::Button2Click);

    // Centres the window on the primary screen's available area; with no screen it stays where it
    // was placed.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TForm6::~TForm6() = default;

void TForm6::SetStartParams(const QString &code, const QString &mode, const QString &third)
{
    work_->SetStartParams(code, mode, third);
}

void TForm6::BitBtn1Click()
{
    // The edit's text is passed right before the click, so the download uses what the box shows.
    work_->setAddress(Edit1->text());
    work_->BitBtn1Click();
}

void TForm6::Button2Click()
{
    work_->Button2Click();
}

void TForm6::showProgress(qint64 received, qint64 total)
{
    if (total > 0) {
        // the bar counts in KiB so a large package fits an int
        ProgressBar1->setRange(0, int(std::max<qint64>(1, (total + 1023) / 1024)));
        ProgressBar1->setValue(int((received + 1023) / 1024));
    } else {
        // A total of 0 or less means no length was announced.
        ProgressBar1->setRange(0, 0);  // busy: no length announced
    }
}

bool TForm6::event(QEvent *e)
{
    // The form is active once it shows, as a program's main form is, whether
    // or not the desktop gives it the focus (a session without a window
    // manager never does); only the first time counts.
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::Show)
        QTimer::singleShot(0, work_, &Updater::FormActivate);
    return QWidget::event(e);
}

bool TForm6::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == Label4 && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseMove)) {
        const auto *m = static_cast<QMouseEvent *>(e);
        const bool left = m->buttons() & Qt::LeftButton;
        // A left-button press or drag moves the window unless it is maximized or minimized or has
        // no native window; returning true stops the label from also handling the event.
        if (left && !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)) && windowHandle()) {
            windowHandle()->startSystemMove();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void TForm6::closeEvent(QCloseEvent *e)
{
    // FormClose gets the box's state before the base close, and the tests read it back as
    // sys/Update.
    work_->FormClose(update->isChecked());
    QWidget::closeEvent(e);
}

} // namespace tovix::updater
