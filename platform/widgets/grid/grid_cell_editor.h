#pragma once
// TDBGridInplaceEdit: the cell editor: a line edit with the column's edit button and pop-up form.
#include "platform/widgets/grid/db_grid.h"

#include <QLineEdit>
#include <QToolButton>

namespace tovix::widgets {

class TDBGridInplaceEdit : public QLineEdit {
    Q_OBJECT
public:
    TDBGridInplaceEdit(QWidget *parent, TDBGridEh *grid, int col);
    TColumnEh *column() const;
    QString originalText;
    // The edit button, as a click on it does; false without one.
    bool pressButton();

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    TDBGridEh *grid_;
    int col_;
    QToolButton *button_ = nullptr;
};

} // namespace tovix::widgets
