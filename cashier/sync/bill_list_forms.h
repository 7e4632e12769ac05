#pragma once
// TS006 (the last ten bills, F3 on the sale screen) and TS007 (the terminal's
// sold lines by period, F8).
#include "platform/basekit/forms/dialog_form.h"

#include <QDate>

#include <functional>
#include <memory>

class QLineEdit;

namespace tovix::widgets {
class TDBGridEh;
}

namespace tovix::cashier {

class TS006 : public tovix::basekit::TFrm_Base_Dialog {
    Q_OBJECT
public:
    explicit TS006(QWidget *owner = nullptr);

    QLineEdit *EDT_SEACH_NOID = nullptr;
    tovix::widgets::TDBGridEh *DBGridEh = nullptr;

    // The search field := prefix; the last ten bills of the terminal.
    void ShowLastBills(const QString &prefix, const QString &terminal);
    void AdoQry_TmpAfterScroll();
    void DBGridEhDblClick();
    // OK (F2), as Enter: closes with OK, the bill number in the search field.
    void btn_okClick() override;

protected:
    // Enter takes the current row, or the number the cashier typed into the
    // search field; Up and Down in the search field move in the list.
    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override;
    // The focus starts in the search field.
    void showEvent(QShowEvent *e) override;

private:
    // The search field holds the current row's number unless the cashier
    // typed one since the list last moved; then closes with OK.
    void takeBill();
    bool typed_ = false; // the search text was typed, not taken from the list
};

class TS007 : public tovix::basekit::TFrm_Base_Dialog {
    Q_OBJECT
public:
    explicit TS007(QWidget *owner = nullptr);
    ~TS007() override;

    QLineEdit *Edit1 = nullptr;
    QPushButton *btn1 = nullptr, *btn2 = nullptr, *btn3 = nullptr, *btn4 = nullptr, *btn5 = nullptr;
    tovix::widgets::TDBGridEh *DBGridEh = nullptr;
    tovix::data::ClientDataSet *AdoQry_List = nullptr;

    // Loads today's lines of the terminal.
    void ShowSalesList(const QString &terminal);
    // The period of the button with this Tag, narrowed by the search text.
    void dataclick(int tag);

private:
    QString terminal_;
    std::unique_ptr<tovix::data::ClientDataSet> list_;
};

} // namespace tovix::cashier
