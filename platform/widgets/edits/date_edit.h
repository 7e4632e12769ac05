#pragma once
// Masked date edit: "yyyy-mm-dd" typed over the mask; empty it shows "    -  -  ".
#include <QDate>
#include <QLineEdit>

namespace tovix::widgets {

class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    static const QString kEmptyText; // "    -  -  "

    explicit DateEdit(QWidget *parent = nullptr);

    // The text as shown, blanks included ("2024-03-05", "    -  -  ", "2024-  -  ").
    QString Text() const { return displayText(); }
    void setText(const QString &text);
    bool isEmpty() const { return Text() == kEmptyText; }
    // The date, or a null date when the edit is empty or holds no valid date.
    QDate value() const;
    // A null date empties the edit.
    void setValue(const QDate &date);
    // Empty, or a complete and real date.
    bool isValidDate() const { return isEmpty() || value().isValid(); }
    void clear();
    // Never narrower than a whole date, however a layout squeezes it.
    QSize minimumSizeHint() const override;

protected:
    void focusInEvent(QFocusEvent *e) override;
};

// Parses "yyyy-mm-dd" (blanks allowed around the digits); null when it is no date.
QDate parseMaskedDate(const QString &text);

} // namespace tovix::widgets
