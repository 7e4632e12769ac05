#pragma once
// TS003: the list of held bills (挂单/取单). Made once at start-up and kept,
// so the list lives as long as the program.
#include "platform/basekit/forms/dialog_form.h"

#include <memory>

namespace tovix::widgets {
class TDBGridEh;
}

namespace tovix::cashier {

class TS003 : public tovix::basekit::TFrm_Base_Dialog {
    Q_OBJECT
public:
    explicit TS003(QWidget *owner = nullptr);
    ~TS003() override;

    tovix::widgets::TDBGridEh *DBGridEh = nullptr;
    tovix::data::ClientDataSet *cds = nullptr; // A 编号, B 描述, K 会员卡

    void AddHeldBill(int number, const QString &description, const QString &card);
    void DBGridEhDblClick();
    // OK (F2): takes the current entry off the list, as Enter does.
    void btn_okClick() override;

    // What the cashier took after OK: the hold number (empty: none) and card;
    // Taken when the entry left the list (Enter), with its description.
    QString ChosenNumber;
    QString ChosenCard;
    QString ChosenDescription;
    bool Taken = false;

protected:
    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override;

private:
    void take();
    // Enter and OK: the current entry leaves the list and the dialog closes
    // with OK (nothing chosen when the list is empty).
    void takeCurrent();
    std::unique_ptr<tovix::data::ClientDataSet> list_;
};

} // namespace tovix::cashier
