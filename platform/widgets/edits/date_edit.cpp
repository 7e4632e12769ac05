#include "platform/widgets/edits/date_edit.h"

#include <QFontMetrics>

namespace tovix::widgets {

const QString DateEdit::kEmptyText = QStringLiteral("    -  -  ");

DateEdit::DateEdit(QWidget *parent) : QLineEdit(parent)
{
    setInputMask(QStringLiteral("9999-99-99; "));
    QLineEdit::setText(QString());
}

void DateEdit::setText(const QString &text) { QLineEdit::setText(text); }

void DateEdit::clear() { QLineEdit::setText(QString()); }

QSize DateEdit::minimumSizeHint() const
{
    QSize s = QLineEdit::minimumSizeHint();
    // The base leaves room for one widest character; a date needs ten, plus
    // the edit's two-pixel margins and the cursor.
    const QFontMetrics fm = fontMetrics();
    s.rwidth() += fm.horizontalAdvance(QStringLiteral("0000-00-00")) - fm.maxWidth() + 5;
    return s;
}

void DateEdit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    // Typing into an empty edit starts with the year.
    if (isEmpty() && !hasSelectedText())
        setCursorPosition(0);
}

QDate DateEdit::value() const { return parseMaskedDate(Text()); }

void DateEdit::setValue(const QDate &date)
{
    if (date.isValid())
        QLineEdit::setText(date.toString(QStringLiteral("yyyy-MM-dd")));
    else
        clear();
}

QDate parseMaskedDate(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() != 3)
        return {};
    int v[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return {};
    }
    if (v[0] < 100)
        return {};
    return QDate(v[0], v[1], v[2]);
}

} // namespace tovix::widgets
