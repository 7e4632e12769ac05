#pragma once
// The month-end closing TCK342 (242): recomputes the costs, closes the open
// stock period or reopens the previous one, and checks the stock balance,
// whose unbalanced items TCK342_1 lists.
#include "platform/basekit/forms/dialog_form.h"

#include <QDate>
#include <QString>
#include <array>
#include <functional>

class QLabel;
class QPushButton;

namespace tovix::widgets {
class TDBGridEh;
}

namespace tovix::stock {

class TCK342 : public tovix::basekit::TFrm_Base_Dialog {
    Q_OBJECT
public:
    explicit TCK342(QWidget *owner = nullptr);

    // Label16: the background of the whole client area; the others on it.
    QLabel *Label16 = nullptr, *Label3 = nullptr, *BDATE = nullptr, *Label5 = nullptr, *EDATE = nullptr,
           *Label4 = nullptr, *Label1 = nullptr, *Label2 = nullptr;
    // The balance check and the numbered buttons (btn_ok is the base's, Tag 4).
    QPushButton *bsSkinButton4 = nullptr, *bsSkinButton1 = nullptr, *bsSkinButton3 = nullptr,
                *bsSkinButton2 = nullptr, *btn_c = nullptr;

    // The open period's first day, as read when the dialog opened and again
    // after each close or reopening.
    QDate start() const { return start_; }
    QString startText() const;

    void InitForm(const tovix::basekit::Trecord &r) override;
    using TFrm_Base_Dialog::InitForm;
    // btn_ok (F2): the close without recompute.
    void btn_okClick() override;
    // The numbered buttons by their Tag.
    void btn_okClick(QPushButton *button);
    void bsSkinButton4Click();

    static int tagOf(const QPushButton *button);

private:
    // Reads the open period and shows its month and the next.
    void readPeriod();

    QDate start_;
};

// The warehouse and item rows whose stock does not balance.
class TCK342_1 : public tovix::basekit::TFrm_Base_Dialog {
    Q_OBJECT
public:
    explicit TCK342_1(QWidget *owner = nullptr);
    ~TCK342_1() override;

    QLabel *LAB_TOP = nullptr, *LAB_BTM = nullptr, *Label1 = nullptr;
    tovix::widgets::TDBGridEh *DBGridEh = nullptr;

    // Takes a copy of the rows.
    void InitForm(tovix::data::ClientDataSet &rows);
    using TFrm_Base_Dialog::InitForm;
    // The item detail of the double-clicked row.
    void DBGridEhDblClick();
    // A maximised dialog back to normal size, a normal one maximised.
    void LAB_TOPDblClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace tovix::stock
