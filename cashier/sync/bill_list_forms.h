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

protected:
    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override;
};

class TS007 : public tovix::basekit::TFrm_Base_Dialog {
    Q_OBJECT
public:
    explicit TS007(QWidget *owner = nullptr);
    ~TS007() override;

    QLineEdit *Edit1 = nullptr;
    QPushButton *btn1 = nullptr, *btn2 = nullptr, *btn3 = nullptr, *btn4 = nullptr, *btn5 = nullptr;
    tovix::widgets::TDBGridEh *DBGridEh = nullptr;
    tovix::widgets::ClientDataSet *AdoQry_List = nullptr;

    // Loads today's lines of the terminal.
    void ShowSalesList(const QString &terminal);
    // The period of the button with this Tag, narrowed by the search text.
    void dataclick(int tag);

    void setToday(std::function<QDate()> today) { today_ = std::move(today); }

private:
    QString terminal_;
    std::function<QDate()> today_;
    std::unique_ptr<tovix::widgets::ClientDataSet> list_;
};

} // namespace tovix::cashier
