#pragma once
// TBase_Link: the lookup form the lookup edits drop under themselves. Descendants
// fill the list in RefreshDate and pick the current row in DBGridEhDblClick.
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/support/popup_host.h"

#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <memory>

namespace tovix::widgets {

class TBase_Link : public QWidget, public tovix::widgets::PopupClient {
    Q_OBJECT
public:
    explicit TBase_Link(QWidget *owner = nullptr);
    ~TBase_Link() override;

    // Pick of the current row (Enter and double-click).
    virtual void DBGridEhDblClick(QObject *sender);
    // Reloads the list; Filter: narrowed by the edit's text.
    virtual void RefreshDate(bool Filter);

    // Hides the lookup (Esc, a pick); the list is closed.
    void Close();

    // The edit the lookup picks for and the list's column of the picked code:
    // each load of the list makes the row of the edit's code the current
    // (highlighted) one, the first row when the code is not listed.
    void setValueColumn(QLineEdit *edit, const QString &codeField);

    // The list, its grid and the hint strip at the bottom.
    tovix::data::ClientDataSet *AdoQry_Tmp = nullptr;
    tovix::widgets::TDBGridEh *DBGridEh = nullptr;
    QFrame *Pnl_hint = nullptr;
    // Query text the descendant's init sets, and the module code for the query call.
    QString SqlText;
    QString ModuleId;

    // Colours of the hint strip.
    static constexpr unsigned kHintPale = 0xF4EEE7;
    static constexpr unsigned kHintActive = 0xD2BB9D;
    QColor hintColor() const;

protected:
    // Key preview: Esc, Enter, Up and Down are the form's before its controls see them.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void childEvent(QChildEvent *e) override;
    void showEvent(QShowEvent *e) override;
    // Handles a key for the whole form; true when consumed.
    virtual bool FormKeyDown(int key, Qt::KeyboardModifiers mods);
    // Moves through the list with wrap-around; false when the list is empty.
    virtual bool moveRow(int delta);
    // Closes the list data.
    virtual void closeList();

    void popupActivated() override;
    void popupDeactivated() override;
    void popupClosed() override;

private:
    void setHintColor(unsigned bgr);
    void previewKeys();
    void showValueRow();
    std::unique_ptr<tovix::data::ClientDataSet> list_;
    QPointer<QLineEdit> valueEdit_;
    QString valueField_;
    int hintTag_ = 0;
};

} // namespace tovix::widgets
