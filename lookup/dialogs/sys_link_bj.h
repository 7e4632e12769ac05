#pragma once
// TFrm_Sys_BJ: the price picker hung on a sales line grid's price column. It lists
// the customer's recent sale and quotation prices of the line's item and the
// item's wholesale levels; a pick writes the price and the amount into the line.
#include "platform/widgets/lookup_edits/link_edit.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/support/popup_host.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <memory>

namespace tovix::lookup {

// Writes price and price x quantity into the line's fields for the module:
// "201" (sales orders) dj/money, the others sj/smoney. The line is posted.
void writeBjPrice(tovix::data::ClientDataSet &line, const QString &moduleCode, double price);

// A Basekit dialog (skinned) whose OK and cancel buttons stay hidden.
class TFrm_Sys_BJ : public tovix::basekit::TFrm_Base_Dialog, public tovix::widgets::PopupClient {
    Q_OBJECT
public:
    explicit TFrm_Sys_BJ(QWidget *owner = nullptr);
    ~TFrm_Sys_BJ() override;

    void init(tovix::data::ClientDataSet *lines, widgets::TLinkEdit *customerEdit, const QString &moduleCode,
              const QString &s2 = {}, const QString &s3 = {});

    // Takes the selected price into the caller's line and closes the picker.
    void setnoid();
    void BTN_INSClick();
    void btn_okClick() override;
    void Timer1Timer();

    tovix::data::ClientDataSet *AdoQry_Main = nullptr;
    tovix::widgets::TDBGridEh *DBGridEh = nullptr;
    QLineEdit *WL_ID = nullptr;
    QPushButton *btn_ins = nullptr;
    QFrame *Pnl_hint = nullptr;
    QTimer *Timer1 = nullptr;

    QString lastQuery() const { return lastQuery_; }
    int queryCount() const { return queries_; }
    void Close();

protected:
    // After the dialog's keys: Esc closes, Up/Down wrap through the rows,
    // Insert picks.
    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override;
    void popupActivated() override;
    void popupDeactivated() override;
    void popupClosed() override;

private:
    void WL_IDChange();
    void FormClose();
    void setHintColor(unsigned bgr);

    std::unique_ptr<tovix::data::ClientDataSet> main_;
    tovix::data::ClientDataSet *lines_ = nullptr;
    QPointer<widgets::TLinkEdit> customerEdit_;
    QString moduleCode_;
    QString item_;
    QString lastQuery_;
    QMetaObject::Connection changeConn_;
    int queries_ = 0;
    int hintTag_ = 0;
};

} // namespace tovix::lookup
