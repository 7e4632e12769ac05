#pragma once
// The opening balances of customers (628) and suppliers (629): one register
// edited in the grid, told apart by its description. Only BEGIN_MONEY is
// typed in; a save writes the changed values back by KH_GYS_ID.
#include "platform/basekit/forms/inner_form.h"

#include <QString>

namespace tovix::finance {

// What tells the two registers apart.
struct BalanceRegister {
    QString caption;      // "期初应收款"
    QString table;        // "D1102"
    QString idCaption;    // "客户编号"
    QString moneyCaption; // "期初应收"
};

const BalanceRegister &openingReceivables();
const BalanceRegister &openingPayables();

// "SELECT KH_GYS_ID,KG_NAME,FULL_NAME,BEGIN_MONEY FROM D1102 ".
QString balanceQuery(const BalanceRegister &r);

// The column the cursor always stands in (BEGIN_MONEY).
inline constexpr int kBalanceColumn = 3;

class OpeningBalances : public tovix::basekit::TFrm_Base_Inner {
    Q_OBJECT
public:
    OpeningBalances(const BalanceRegister &r, QWidget *owner = nullptr);

    const BalanceRegister &Register;

    void InitForm(const tovix::basekit::Trecord &r) override;
    using TFrm_Base_Inner::InitForm;
    void DBGridEhColEnter() override;
    void SaveData() override;
    void applyRights() override;
};

class TCW628 : public OpeningBalances {
    Q_OBJECT
public:
    explicit TCW628(QWidget *owner = nullptr) : OpeningBalances(openingReceivables(), owner) {}
};

class TCW629 : public OpeningBalances {
    Q_OBJECT
public:
    explicit TCW629(QWidget *owner = nullptr) : OpeningBalances(openingPayables(), owner) {}
};

} // namespace tovix::finance
