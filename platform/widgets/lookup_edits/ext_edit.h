#pragma once
// TExtEdit: plain edit carrying a display label and the qualified column that
// query-condition dialogs match its text against with LIKE.
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace tovix::widgets {

class TExtEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TExtEdit(QWidget *parent = nullptr) : QLineEdit(parent) {}

    QPointer<QLabel> DispLabel;
    // e.g. "D8102.NOID".
    QString LikeString;
};

} // namespace tovix::widgets
