#pragma once
// TLinkEdit: single-line edit with an ellipsis button that drops its lookup form
// (MyForm) under itself while the user types and lets the user pick a code from it.
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <functional>

namespace tovix::widgets {

class TBase_Link;

enum TlinkStyle { lsNormal, lsEllipsis };

class TLinkEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TLinkEdit(QWidget *parent = nullptr);
    ~TLinkEdit() override;

    // The lookup form shown under the edit; not owned.
    QPointer<TBase_Link> MyForm;
    int CheckParam1 = 0;
    int CheckParam2 = 0;
    bool CheckBlank = true;
    // Typed since the last key-up.
    bool CheckKeypress = false;
    // Receives the name of the picked row.
    QPointer<QLabel> DispLabel;
    // Caption label of the edit.
    QPointer<QLabel> DispLabelForId;

    TlinkStyle linkStyle() const { return linkStyle_; }
    void setLinkStyle(TlinkStyle style);

    // Events, as the forms bind them (sender is the edit). A handler may set the key
    // to 0 (key down) or to a null character (key press) to swallow it.
    std::function<void(QObject *)> OnButtonClick;
    std::function<void(QObject *, int &key, Qt::KeyboardModifiers)> OnKeyDown;
    std::function<void(QObject *, QChar &key)> OnKeyPress;
    std::function<void(QObject *, int &key, Qt::KeyboardModifiers)> OnKeyUp;
    std::function<void(QObject *)> OnEnter;
    std::function<void(QObject *)> OnExit;

    // Shows MyForm (when there is one) and fires OnButtonClick.
    void EditButtonClick();
    // Enter with the lookup showing: its highlighted row is picked. False
    // when no lookup shows.
    bool takeHighlighted();
    // Esc with the lookup showing: the lookup closes, the edit keeps the
    // focus and its text. False when no lookup shows.
    bool closeShowingLookup();

    int buttonWidth() const { return buttonWidth_; }
    // The button's rectangle in widget coordinates (drawn only while focused).
    QRect buttonRect() const;
    bool buttonVisible() const;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    bool event(QEvent *e) override;

private:
    void showLookup();
    void closeLookup();
    bool lookupShowing() const;
    bool opensByDropDownKey(const QKeyEvent *e) const;
    void typedChar(QChar ch, QKeyEvent *e);
    void boundsChanged();
    void onFocusChanged(QWidget *old, QWidget *now);
    void doEnter();
    void doExit();

    TlinkStyle linkStyle_ = lsEllipsis;
    int buttonWidth_ = 16;
    bool modifierHeld_ = false;
    bool tracking_ = false;
    bool pressed_ = false;
    bool entered_ = false;
};

} // namespace tovix::widgets
