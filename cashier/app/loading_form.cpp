/*
 * Shows a frameless, always-on-top 450×300 splash centred on the primary screen. It stacks a
 * picture, a step caption, a bar of 20 '>' and a red copy of the bar that starts empty. Each
 * ShowLoadingStep sets the caption, adds ">>" to the red bar and repaints at once, so progress
 * shows even while start-up work blocks the event loop. whenShown holds one callback until the
 * window's first exposure, then queues it on the application object through a zero timer.
 */
#include "cashier/app/loading_form.h"

#include "resources/tovixres.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace tovix::cashier {

TFrm_Sys_Loading::TFrm_Sys_Loading(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Frm_Sys_Loading"));
    // What the task bar shows while the till starts (else the program's file name).
    setWindowTitle(QStringLiteral("收银系统正在启动"));
    setFixedSize(450, 300);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 450, 300);
    Image1->setScaledContents(true);

    Lab_load = new QLabel(QStringLiteral("正在装入："), this);
    Lab_load->setObjectName(QStringLiteral("Lab_load"));
    Lab_load->setGeometry(16, 236, 80, 20);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(96, 236, 340, 20);
    // The red label has the bar's exact geometry and lies on top. Since each step adds two
    // characters, ten steps cover all 20 '>'.
    LAB_BAR = new QLabel(QStringLiteral(">>>>>>>>>>>>>>>>>>>>"), this);
    LAB_BAR->setObjectName(QStringLiteral("LAB_BAR"));
    LAB_BAR->setGeometry(16, 262, 420, 20);
    LAB_BAR_red = new QLabel(this);
    LAB_BAR_red->setObjectName(QStringLiteral("LAB_BAR_red"));
    LAB_BAR_red->setGeometry(16, 262, 420, 20);
    LAB_BAR_red->setStyleSheet(QStringLiteral("color: red;"));
    // These labels paint opaque over the picture. The red bar is left transparent so the bar below
    // shows through past its text.
    for (QLabel *l : {Lab_load, Label2, LAB_BAR})
        l->setAutoFillBackground(true);
    FormCreate();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TFrm_Sys_Loading::FormCreate()
{
    if (res::loadTovixRes())
        Image1->setPixmap(res::picture(QStringLiteral("LOAD_POS")));
}

void TFrm_Sys_Loading::ShowLoadingStep(const QString &text)
{
    Label2->setText(text);
    LAB_BAR_red->setText(LAB_BAR_red->text() + QStringLiteral(">>"));
    Label2->repaint();
    LAB_BAR_red->repaint();
}

void TFrm_Sys_Loading::whenShown(std::function<void()> next)
{
    next_ = std::move(next);
    QWindow *window = windowHandle();
    // With no native window yet, or one already exposed, the callback is queued straight away.
    // Otherwise it waits for the expose event.
    if (!window || window->isExposed())
        runNext();
    else
        window->installEventFilter(this);
}

bool TFrm_Sys_Loading::eventFilter(QObject *watched, QEvent *event)
{
    // The exposure paints the window; next runs after that.
    if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed()) {
        // The filter is removed at the first exposure, so later exposes do not queue anything.
        watched->removeEventFilter(this);
        runNext();
    }
    return QWidget::eventFilter(watched, event);
}

void TFrm_Sys_Loading::runNext()
{
    if (!next_)
        return;
    // Not owned by this window: next may delete it.
    QTimer::singleShot(0, QCoreApplication::instance(), std::exchange(next_, nullptr));
}

} // namespace tovix::cashier
