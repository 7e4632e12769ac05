#pragma once
// TFrm_Base: the root of every form. Ownership (a form is a window owned by the
// form that creates it), modal showing with a test seam, the key preview the
// forms' FormKeyDown/FormKeyPress handlers rely on, skins, and the exit checks
// that keep the focus in an edit whose text is refused.
#include "platform/basekit/forms/window_placement.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class QAction;
class QEventLoop;
class QKeySequence;

namespace tovix::basekit {

enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
};

class TFrm_Base;

// A key as the buttons name it: "F4", "Ctrl+Insert", "Ctrl+P".
QString keyCaption(const QKeySequence &key);
// Shows the action's key after its text ("查询(F4)"), now and whenever the
// text changes; a text that already ends in a bracketed key keeps its own.
void showKeyInText(QAction *action);

// Whether the user can change the control's value: enabled and, for a line
// edit or spin box, not read-only.
bool userCanChange(const QWidget *w);

// Test seam for modal showing: while a driver is installed, ShowModal shows the
// form, hands it to the driver instead of waiting in an event loop, and returns
// the modal result the driver left (mrCancel when it left none).
using ModalDriver = std::function<void(TFrm_Base &form)>;
ModalDriver setModalDriver(ModalDriver driver);

class ScopedModalDriver {
public:
    explicit ScopedModalDriver(ModalDriver d) : old_(setModalDriver(std::move(d))) {}
    ~ScopedModalDriver() { setModalDriver(std::move(old_)); }
    ScopedModalDriver(const ScopedModalDriver &) = delete;
    ScopedModalDriver &operator=(const ScopedModalDriver &) = delete;

private:
    ModalDriver old_;
};

// The program's current skin (a Qt style sheet); dialogs created with the skin
// option take it at creation.
void setStoredSkin(const QString &styleSheet);
QString storedSkin();

class TFrm_Base : public QWidget {
    Q_OBJECT
public:
    // The form is a window owned by `owner` (freed with it).
    explicit TFrm_Base(QWidget *owner = nullptr);
    ~TFrm_Base() override;

    int Tag = 0;

    QString Caption() const { return windowTitle(); }
    void setCaption(const QString &c) { setWindowTitle(c); }

    // Modal showing. Setting a modal result other than mrNone ends it.
    int ShowModal();
    int ModalResult() const { return modalResult_; }
    void setModalResult(int r);
    bool isModalShowing() const { return modalShowing_; }
    // Closes the form; a modal showing ends with mrCancel unless a result is set.
    void Close();
    // Frees the form once control is back in the event loop.
    void Release();

    // Applies a skin (a Qt style sheet) to the form and its controls.
    virtual void setskin(const QString &styleSheet);

    // --- exit checks ---
    // Runs check when the focus leaves edit, unless it goes to the exempt control
    // (the dialog's btn_Cancel) or into the edit's own pop-up, or the user cannot
    // change the edit (userCanChange). A refusal
    // (SilentAbort after its message) puts the focus back into the edit and stops
    // the action the focus change started (see actionBlocked()).
    void bindExitCheck(QWidget *edit, std::function<void()> check);
    // Runs an exit check for edit now: the rule above for a handler bound to the
    // edit's own exit event (OnExit of a lookup edit). False when refused.
    bool runExitCheck(QWidget *edit, const std::function<void()> &check);
    // Runs the check bound to edit by bindExitCheck as if the focus left it;
    // true when none is bound or it passed.
    bool runBoundExitCheck(QWidget *edit);
    // The control whose focus does not run exit checks.
    void setExitExempt(QWidget *w) { exitExempt_ = w; }
    QWidget *exitExempt() const { return exitExempt_; }
    // An exit check was refused by the input being handled: the action that
    // input started (the click that moved the focus) does not run.
    bool actionBlocked() const { return exitRefused_; }

    // Runs an action of the form: nothing while an exit check blocks it, a
    // silent stop ends it quietly, other errors are reported. True when it ran
    // to its end.
    bool runFormAction(const std::function<void()> &action);

    // --- pop-ups (lookups, pickers) the form's Esc and quit close first while
    // one shows: the first of the order that shows closes, not the form.
    // Hosted ones show through the pop-up host. Enrolling one again moves it.
    enum class PopupPlace { First, Last };
    void closeOnQuit(QWidget *popup, bool hosted = false, PopupPlace place = PopupPlace::Last);
    // Takes a pop-up out of the order: Esc and quit pass it by, also when it
    // is the showing drop-down of the edit Esc is typed in.
    void leaveOnQuit(QWidget *popup);
    // Closes the first pop-up of the order that shows; false when none did.
    bool closeFirstPopup();

protected:
    // A form is named after its class (its last part, "TB003") when it is
    // first polished, unless it has a name; Basekit's own bases name none.
    bool event(QEvent *e) override;

    // Key preview: every key for a control of this form comes here first; set
    // key to 0 (or ch to a null character) to swallow it. Esc while a pop-up
    // of the order shows only closes that pop-up, before it comes here.
    virtual void FormKeyDown(int &key, Qt::KeyboardModifiers mods);
    virtual void FormKeyPress(QChar &ch);

    // A window shown by its program (not restored by the platform) opens
    // centred over what it was opened from, or on the screen, unless its code
    // placed it or it is maximised; every window stays wholly inside the
    // screen's free area, its frame counted once the window manager has
    // framed it (window_placement.h).
    void showEvent(QShowEvent *e) override;
    // Before a window is shrunk to room (the most its inside may take on the
    // screen), and as a form shows in a child window of a multi-document
    // area (room: the area's): a form whose controls need more makes them
    // scroll.
    virtual void fitInto(const QSize &room);

    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Whether an event sent to receiver is this form's (not another form's,
    // nor a window of its own such as a message box).
    bool ownsEvent(QObject *receiver) const;

private:
    void onFocusChanged(QWidget *old, QWidget *now);

    int modalResult_ = mrNone;
    bool modalShowing_ = false;
    QEventLoop *modalLoop_ = nullptr;
    QPointer<QWidget> exitExempt_;
    std::vector<std::pair<QPointer<QWidget>, std::function<void()>>> exitChecks_;
    bool exitRefused_ = false;
    bool inExitCheck_ = false;
    struct Popup {
        QPointer<QWidget> widget;
        bool hosted;
    };
    std::vector<Popup> popups_;
    std::vector<QPointer<QWidget>> passedBy_; // taken out of the order on purpose
    void dropPopup(QWidget *popup);
    bool passedBy(const QWidget *popup) const;
    PlaceWhenFramed framed_;
};

// Creates nothing: shows a form made for one modal showing, frees it, and
// returns the modal result.
int showModalOnce(TFrm_Base *form);

} // namespace tovix::basekit
