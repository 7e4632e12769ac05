#pragma once
// Where a window opens: centred over what it was opened from (a form in the
// host's frame, a window, the frame itself) or on the screen's centre, and
// wholly inside the screen's free area, its frame counted. The forms place
// themselves by it when shown (TFrm_Base::showEvent); the host's frame sizes
// and places itself by it.
#include <QEvent>
#include <QMargins>
#include <QRect>
#include <QSize>

#include <functional>

class QWidget;

namespace tovix::basekit {

// --- the arithmetic, on rectangles only.

// frame moved the least that puts it inside area (its top-left inside the
// area when it is the larger).
QRect movedInside(const QRect &area, QRect frame);
// A frame of frameSize centred over `over`, then moved inside area.
QRect centredInside(const QRect &area, const QRect &over, const QSize &frameSize);
// The inside of a window with that frame, wanted at `wanted` and never
// smaller than `least`: as large as the area leaves room for, its frame
// centred on the area.
QRect insideCentredIn(const QRect &area, const QMargins &frame, const QSize &wanted, const QSize &least);

// --- windows.

// What a window was opened from: the nearest shown one among its owners (a
// module form in a tab of the frame, a window; a form not shown yet gives way
// to the window that owns it). Null when there is none.
QWidget *openedFrom(const QWidget *window);
// Where a widget lies on the screen: a window with its frame.
QRect screenRect(const QWidget *w);
// The frame a window has around its inside; none while the window manager
// has not framed it yet.
QMargins frameMargins(const QWidget *window);

// The room a window has on its screen.
struct WindowRoom {
    QRect area;              // the screen's free area (null: no screen)
    QMargins margins;        // the window's frame, or a stand-in for it
    QWidget *from = nullptr; // what it was opened from
    // The most the window's inside may take.
    QSize inside() const { return area.size().shrunkBy(margins); }
};
// Before its first showing a window has no frame yet: the frame of the window
// it is opened from stands in for its own, unless it is frameless.
WindowRoom roomOf(const QWidget *window);

// Shrinks the window into the room, then either centres it over what it was
// opened from (or the area's centre) or moves it the least that keeps it
// inside. A centred window is left unmarked as moved, so that it is centred
// again at its next showing.
void placeWindow(QWidget *window, const WindowRoom &room, bool centre);

// Under X11 a window manager frames a window only after its first showing, so
// a window placed without its frame may run past the free area by it. The
// window waits for its frame once it is shown, hands its events here, and is
// fitted and placed again as soon as the frame is known.
class PlaceWhenFramed {
public:
    // The window waits to be placed once framed (centre: centred then); a
    // frameless window never waits.
    void wait(const QWidget *window, bool centre);
    // An event of the waiting window: once it is framed and neither
    // maximised nor full screen, fit(room inside) runs and the window is
    // placed in the room (centred again when it was). True when it was placed.
    bool onEvent(QWidget *window, QEvent::Type type, const std::function<void(const QSize &)> &fit = {});
    bool waiting() const { return waiting_; }
    // The events onEvent looks at (a move, a resize, a paint, an
    // activation); none of them frees the window.
    static bool framingEvent(QEvent::Type type);

private:
    bool waiting_ = false;
    bool centre_ = false;
};

} // namespace tovix::basekit
