#include "platform/basekit/forms/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace tovix::basekit {

QRect movedInside(const QRect &area, QRect frame)
{
    frame.moveTo(qMax(area.left(), qMin(frame.left(), area.right() + 1 - frame.width())),
                 qMax(area.top(), qMin(frame.top(), area.bottom() + 1 - frame.height())));
    return frame;
}

QRect centredInside(const QRect &area, const QRect &over, const QSize &frameSize)
{
    QRect f(QPoint(), frameSize);
    f.moveCenter(over.center());
    return movedInside(area, f);
}

QRect insideCentredIn(const QRect &area, const QMargins &frame, const QSize &wanted, const QSize &least)
{
    const QSize size = wanted.boundedTo(area.size().shrunkBy(frame)).expandedTo(least);
    return centredInside(area, area, size.grownBy(frame)).marginsRemoved(frame);
}

QWidget *openedFrom(const QWidget *window)
{
    for (QWidget *w = window->parentWidget(); w; w = w->isWindow() ? w->parentWidget() : w->window())
        if (w->isVisible() && !w->window()->isMinimized())
            return w;
    return nullptr;
}

QRect screenRect(const QWidget *w)
{
    return w->isWindow() ? w->frameGeometry() : QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

QMargins frameMargins(const QWidget *window)
{
    const QRect f = window->frameGeometry();
    const QRect g = window->geometry();
    return {g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom()};
}

WindowRoom roomOf(const QWidget *window)
{
    WindowRoom room;
    room.from = window->isWindow() ? openedFrom(window) : nullptr;
    QScreen *s = room.from && room.from->screen() ? room.from->screen() : window->screen();
    if (!s)
        s = QGuiApplication::primaryScreen();
    if (!s)
        return room;
    room.area = s->availableGeometry();
    room.margins = frameMargins(window);
    if (room.margins.isNull() && room.from && !window->windowFlags().testFlag(Qt::FramelessWindowHint))
        room.margins = frameMargins(room.from->window());
    return room;
}

void placeWindow(QWidget *window, const WindowRoom &room, bool centre)
{
    if (room.area.isNull())
        return;
    window->resize(window->size().boundedTo(room.inside()));
    if (!window->isWindow())
        return;
    // move() places the frame by the frame the window knows; while it knows
    // none, the point is taken for its inside.
    const QPoint known = window->geometry().topLeft() - window->frameGeometry().topLeft();
    if (!centre) {
        const QRect f = window->frameGeometry();
        const QRect inside = movedInside(room.area, f);
        if (inside != f)
            window->move(inside.topLeft());
        return;
    }
    const QRect over = room.from ? screenRect(room.from) : room.area;
    const QPoint inside = centredInside(room.area, over, window->size().grownBy(room.margins)).topLeft() +
                          QPoint(room.margins.left(), room.margins.top());
    if (inside != window->geometry().topLeft())
        window->move(inside - known);
    window->setAttribute(Qt::WA_Moved, false);
}

void PlaceWhenFramed::wait(const QWidget *window, bool centre)
{
    waiting_ = window->isWindow() && !window->windowFlags().testFlag(Qt::FramelessWindowHint);
    centre_ = centre;
}

bool PlaceWhenFramed::framingEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Paint:
    case QEvent::WindowActivate:
        return true;
    default:
        return false;
    }
}

bool PlaceWhenFramed::onEvent(QWidget *window, QEvent::Type type, const std::function<void(const QSize &)> &fit)
{
    if (!waiting_ || !framingEvent(type) || !window->isVisible())
        return false;
    // A maximised window waits until it is restored.
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized) ||
        frameMargins(window).isNull())
        return false;
    waiting_ = false;
    const WindowRoom room = roomOf(window);
    if (room.area.isNull())
        return false;
    if (fit)
        fit(room.inside());
    placeWindow(window, room, centre_);
    return true;
}

} // namespace tovix::basekit
