#include "modules/pos/bills/bill_forms.h"

#include "modules/pos/bills/zero_cells.h"
#include "platform/basekit/forms/form_support.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"

namespace tovix::pos {

using tovix::basekit::BodyParams;
using tovix::basekit::DISPINFO;
using tovix::basekit::MsgNotice;
using tovix::basekit::rowBool;
using tovix::basekit::rowField;
using tovix::basekit::rowText;
using tovix::basekit::Trecord;
using tovix::basekit::U_glo;
using tovix::data::ClientDataSet;

TV718_1::TV718_1(QWidget *owner) : DocumentEditor(closeDocuments(), owner) {}
TV718F::TV718F(QWidget *owner) : DocumentFilter(closeDocuments(), owner) {}
TV718::TV718(QWidget *owner) : DocumentList(closeDocuments(), owner) {}

TV719_1::TV719_1(QWidget *owner) : DocumentEditor(posBills(), owner) {}
TV719F::TV719F(QWidget *owner) : DocumentFilter(posBills(), owner) {}

TV719::TV719(QWidget *owner) : DocumentList(posBills(), owner)
{
    drawZeroCells(*DBGridEh, ZeroFields::Float);
}

PosBill TV719::currentBill() const
{
    const ClientDataSet *row = AdoQry_Main;
    auto number = [row](const char *name) {
        const tovix::data::Field *f = rowField(row, QString::fromLatin1(name));
        return f && !f->isNull() ? f->asFloat() : 0.0;
    };
    return {.number = rowText(row, "NOID"),
            .member = rowText(row, "VIPID").trimmed(),
            .countTopUp = rowBool(row, "CI"),
            .countUse = rowBool(row, "CU"),
            .storedTopUp = rowBool(row, "M"),
            .closed = rowBool(row, "T"),
            .due = number("S1"),
            .storedPaid = number("S4"),
            .points = number("VIPF")};
}

void TV719::Act_DeleteExecute()
{
    if (!AdoQry_Main->active() || AdoQry_Main->isEmpty())
        return;
    const int at = AdoQry_Main->recNo();
    QString refusal;
    try {
        for (int r : targetRows()) {
            AdoQry_Main->setRecNo(r);
            const PosBill bill = currentBill();
            if (bill.closed) {
                refusal = closedBillText();
                break;
            }
            tovix::ResultSet found;
            if (const QString check = topUpCheckSql(bill); !check.isEmpty() && opensql(found, check) &&
                                                           !found.rows.empty()) {
                refusal = topUpRefusalText();
                break;
            }
        }
    } catch (...) {
        AdoQry_Main->setRecNo(at); // a check that failed showed its error
        throw;
    }
    AdoQry_Main->setRecNo(at);
    if (!refusal.isEmpty()) {
        DISPINFO(refusal, MsgNotice);
        return;
    }
    DocumentList::Act_DeleteExecute();
}

QString TV719::RowDeleteSql() const { return billDeleteSql(currentBill()); }

} // namespace tovix::pos
