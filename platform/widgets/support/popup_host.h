#pragma once
// Pop-up windows hung under an edit or a grid cell (lookups, column pickers, line
// pickers): shown top-most without taking the focus, hidden as soon as the focus
// goes anywhere but into them, into a menu opened from them, or back to the
// control they belong to.
//
// By default a pop-up is a frameless child overlay of the owner's top-level window,
// which behaves alike on every windowing platform. Only the screen-corner placement
// uses a top-level tool window, where the platform can place windows; elsewhere the
// pop-up sits in the owner window's bottom-right corner instead.
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <vector>

namespace tovix::widgets {

// Optional interface of a pop-up widget: notified as a separate window would be.
class PopupClient {
public:
    virtual ~PopupClient() = default;
    // The pop-up got the focus (also once when first shown, before the focus goes back).
    virtual void popupActivated() {}
    // The focus left the pop-up.
    virtual void popupDeactivated() {}
    // Closed by Esc or a pick (not when merely hidden by a focus change).
    virtual void popupClosed() {}
};

enum class PopupPlacement {
    UnderAnchor,  // at the owner's bottom-left corner (above it where there is no room below)
    ScreenCorner, // screen width - width, screen height - height - 25; never larger than the screen
};

// Screen-corner position of a pop-up of the given size.
QPoint screenCornerPosition(const QRect &screen, const QSize &popup);
// Top-left of a child overlay inside an area of areaSize, wanted at `wanted`:
// moved left/up only as far as needed to stay inside the area.
QPoint keepInside(QPoint wanted, const QSize &popup, const QSize &areaSize);
// Where a drop-down of the given size goes for an anchor (its control) inside
// an area: below the anchor, else above it, never over it; where it fits on
// neither side, on the side with more room, as high as that room. Moved left
// only as far as needed to stay inside the area.
QRect besideAnchor(const QRect &anchor, const QSize &popup, const QSize &areaSize);

class PopupHost : public QObject {
    Q_OBJECT
public:
    static PopupHost &instance();

    // Shows (or moves) the pop-up for the owner control; the focus stays where it is.
    void show(QWidget *popup, QWidget *owner, PopupPlacement placement);
    // Hides it where it is (focus moved away).
    void hide(QWidget *popup);
    // Closes it (Esc, a pick): hidden, the client told, and the focus, if it was
    // inside, given back to the owner.
    void close(QWidget *popup);
    // Moves the focus into the pop-up.
    void focusInto(QWidget *popup);
    // Down arrow in the owner: the focus goes into the pop-up and the key with
    // it, so the pop-up's list moves one row as a Down inside it does.
    void stepInto(QWidget *popup);

    bool isShowing(const QWidget *popup) const;
    QWidget *ownerOf(const QWidget *popup) const;
    // Whether the pop-up currently is a top-level window.
    static bool isTopLevelPopup(const QWidget *popup);
    // Whether this windowing platform lets a program place its top-level windows.
    static bool canPlaceWindows();
    // Tests force one answer; -1 restores the platform's.
    static void overrideCanPlaceWindows(int value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PopupHost();
    struct Entry {
        QPointer<QWidget> popup;
        QPointer<QWidget> owner;
        bool focusInside = false;
        QSize natural; // the pop-up's own size
        QSize fitted;  // the smaller size it was given to fit beside its owner
    };
    // Gives the pop-up the size it is to have: its own, or smaller to fit.
    static void resizeTo(Entry &e, const QSize &size);
    Entry *find(const QWidget *popup);
    const Entry *find(const QWidget *popup) const;
    void onFocusChanged(QWidget *old, QWidget *now);
    void recheckFocus();
    void adopt(QWidget *popup, QWidget *owner, bool topLevel);
    void setFocusInside(Entry &e, bool inside);
    void forget(QWidget *popup);
    static bool contains(const QWidget *popup, const QWidget *w);
    // w is in the pop-up, or in a menu (a Qt::Popup window, such as a menu
    // button's) opened from a control in it.
    static bool holdsFocusOf(const QWidget *popup, const QWidget *w);

    // Down keys for a window of its own that takes the focus only once the
    // platform has activated it: sent into it then.
    void sendPendingSteps(QWidget *now);
    QPointer<QWidget> stepsFor_;
    int pendingSteps_ = 0;

    std::vector<Entry> entries_;
    bool recheckQueued_ = false;
    bool forwarding_ = false;
};

} // namespace tovix::widgets
