/*
 * Builds the opening-balance grid form that the receivables and payables registers share. Each
 * register is a static BalanceRegister holding a caption, a table and two column titles.
 * OpeningBalances keeps a reference to it and reads it in the constructor, InitForm and SaveData.
 * The constructor turns paging off, hides the add, copy and delete commands and lays out four
 * columns. InitForm points the body's head query at the register's table, loads the rows and puts
 * the cursor in the balance column. DBGridEhColEnter keeps the cursor there, and SaveData writes
 * the edits back keyed by KH_GYS_ID.
 */
#include "modules/finance/balances/balance_forms.h"

#include "platform/basekit/forms/body_params.h"
#include "platform/basekit/forms/grid_columns.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"

#include <QAction>
#include <QHeaderView>
#include <QTableView>

namespace tovix::finance {

using tovix::basekit::BodyParams;

const BalanceRegister &openingReceivables()
{
    // A function-local static is built once, on first call. Every form's Register reference points
    // at this same object, and it lasts for the whole program, so the reference member never
    // dangles.
    static const BalanceRegister r{QStringLiteral("期初应收款"), QStringLiteral("D1102"), QStringLiteral("客户编号"),
                                   QStringLiteral("期初应收")};
    return r;
}

const BalanceRegister &openingPayables()
{
    static const BalanceRegister r{QStringLiteral("期初应付款"), QStringLiteral("D1103"), QStringLiteral("供应商编号"),
                                   QStringLiteral("期初应付")};
    return r;
}

QString balanceQuery(const BalanceRegister &r)
{
    // The columns come in the same order as the ones set in the constructor, so BEGIN_MONEY is
    // fourth, at the index kBalanceColumn names. For openingPayables the text ends in "FROM D1103
    // ".
    return QStringLiteral("SELECT KH_GYS_ID,KG_NAME,FULL_NAME,BEGIN_MONEY FROM %1 ").arg(r.table);
}

namespace {

// Rows come with the partner registers: none is added, copied or deleted here.
void dropRowCommands(OpeningBalances &f)
{
    for (QAction *a : {f.Act_Add, f.Act_CopyAdd, f.Act_Delete}) {
        a->setVisible(false);
        a->setEnabled(false);
    }
}

} // namespace

OpeningBalances::OpeningBalances(const BalanceRegister &r, QWidget *owner) : TFrm_Base_Inner(owner), Register(r)
{
    Paging = false;
    if (PagePanel) {
        PagePanel->setEnabled(false);
        PagePanel->hide();
    }
    // applyRights runs this again after the base's rights step, so the three commands stay hidden
    // and disabled whatever that step sets.
    dropRowCommands(*this);
    setWindowTitle(r.caption);
    DBGridEh->setAlwaysShowEditor(true);
    DBGridEh->setMultiSelect(true);
    // The column list takes const char* titles, so the UTF-8 bytes are held in named locals. This
    // keeps the pointers valid at least until setColumns returns.
    const QByteArray id = r.idCaption.toUtf8(), money = r.moneyCaption.toUtf8();
    // Narrow enough that on 800x600 the partner and the balance typed into
    // show side by side.
    tovix::basekit::setColumns(*DBGridEh, {{.field = "KH_GYS_ID", .title = id.constData(), .width = 90, .notTyped = true},
                                           {.field = "KG_NAME", .title = "简称", .width = 120, .notTyped = true},
                                           {.field = "FULL_NAME", .title = "全称", .width = 150, .notTyped = true},
                                           {.field = "BEGIN_MONEY",
                                            .title = money.constData(),
                                            .width = 100,
                                            .fontColour = 0xFF0000,
                                            .bold = true}});
}

void OpeningBalances::InitForm(const tovix::basekit::Trecord &r)
{
    // The base InitForm runs first. The title is set again after it so that the register's caption
    // is the one that stays.
    TFrm_Base_Inner::InitForm(r);
    setWindowTitle(Register.caption);
    DBGridEh->view()->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Replaces the head query with this register's SELECT and makes BEGIN_MONEY the only amount
    // field. It also empties every other field list, so no other column gets quantity, price, date
    // or numeric handling.
    tovix::basekit::changeBodyParams(*this, [this](BodyParams &p) {
        p.headQuery = balanceQuery(Register);
        p.amountFields = QStringLiteral("BEGIN_MONEY");
        p.secondCondition.clear();
        p.quantityFields.clear();
        p.priceFields.clear();
        p.dateFields.clear();
        p.numericFields.clear();
        p.reserved15.clear();
        p.reserved16.clear();
        p.reserved17.clear();
    });
    // Rows are fetched only after the body parameters above are in place. The cursor is then moved
    // to column 3, BEGIN_MONEY.
    GetData();
    DBGridEh->setSelectedIndex(kBalanceColumn);
}

void OpeningBalances::DBGridEhColEnter()
{
    // Runs when the cursor enters a column. Any column other than kBalanceColumn sends it straight
    // back; for example, pressing Home reaches column 0 and ends in column 3. The check avoids
    // setting the index again when the cursor is already there.
    if (DBGridEh->SelectedIndex() != kBalanceColumn)
        DBGridEh->setSelectedIndex(kBalanceColumn);
}

void OpeningBalances::SaveData()
{
    // After the base save, ApplyUpdate writes AdoQry_Main's edits to the register's table,
    // matching rows by KH_GYS_ID.
    TFrm_Base_Inner::SaveData();
    ApplyUpdate(UserParam1, Register.table, QStringLiteral("KH_GYS_ID"), *AdoQry_Main);
}

void OpeningBalances::applyRights()
{
    TFrm_Base_Inner::applyRights();
    dropRowCommands(*this);
}

} // namespace tovix::finance
