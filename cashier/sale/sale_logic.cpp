#include "cashier/sale/sale_logic.h"

#include "cashier/sale/sale_logic_parts.h"

namespace tovix::cashier {

using basekit::convertmon;
using basekit::U_glo;
using tovix::ResultSet;
using data::ClientDataSet;
using data::FieldType;
using namespace sale_parts;

void createBillDataSet(ClientDataSet &ds)
{
    ds.close();
    ds.clearFields();
    struct Def {
        const char *name;
        FieldType type;
        int size;
        const char *label;
    };
    const Def defs[] = {
        {"NOID", FieldType::String, 20, ""},          {"XH", FieldType::Word, 0, "序号"},
        {"WL_ID", FieldType::String, 20, "商品编码"},  {"TM", FieldType::String, 20, "条码"},
        {"WL_NAME", FieldType::String, 80, "品名"},    {"WL_GG", FieldType::String, 30, "规格"},
        {"ADW", FieldType::Integer, 0, ""},           {"DW_ID", FieldType::String, 2, ""},
        {"DW_NAME", FieldType::String, 6, "单位"},     {"SL", FieldType::Float, 0, "数量"},
        {"ODJ", FieldType::Float, 0, "原价"},          {"DJ", FieldType::Float, 0, "单价"},
        {"ZK", FieldType::Float, 0, "折扣"},           {"MONEY", FieldType::Float, 0, "小计"},
        {"NOTE", FieldType::String, 50, "备注"},       {"SJ", FieldType::Float, 0, "单价"},
        {"VIPSJ", FieldType::Float, 0, "单价"},        {"FNAME", FieldType::String, 10, "促销"},
        {"I", FieldType::Integer, 0, "促销的编号"},     {"VIPF", FieldType::Boolean, 0, ""},
    };
    for (const Def &d : defs)
        ds.addField(QString::fromLatin1(d.name), d.type, d.size)->setDisplayLabel(QString::fromUtf8(d.label));
    ds.addCalcField(QStringLiteral("AUTOID"), FieldType::Integer)->setDisplayLabel(QStringLiteral("序"));
    ds.setOnCalcFields([](ClientDataSet &d) { d.fieldByName(QStringLiteral("AUTOID"))->setAsInteger(d.recNo()); });
    ds.createDataSet();
}

SaleLogic::SaleLogic(TillState &till, ClientDataSet &bill, SaleHooks &hooks) : till_(till), bill_(bill), hooks_(hooks)
{
    if (!bill_.active() || !bill_.findField(QStringLiteral("AUTOID")))
        createBillDataSet(bill_);
}

void SaleLogic::hint(const QString &text)
{
    labels.Hint = text;
}

void SaleLogic::emitChanged()
{
    if (changed)
        changed();
}

void SaleLogic::setInput(const QString &text)
{
    if (text != input)
        InputChanged(text);
}

bool SaleLogic::KeyPress(QChar c) const
{
    if (till_.Busy)
        return false;
    return !(c == u' ' || c == u'\'' || c == u'\n');
}

void SaleLogic::InputChanged(const QString &text)
{
    input = text;
    till_.IdleSeconds = 0;
    labels.Hint.clear();
    if (BillViewMode) {
        BillViewMode = false;
        ResetBill(0, true);
    } else {
        labels.Hint = inputHint(text.trimmed(), till_, U_glo().FcountA, U_glo().FcountB);
    }
    emitChanged();
}

void SaleLogic::ResetBill(int mode, bool storeCounter)
{
    till_.MemberPrice = false;
    if (storeCounter) {
        hooks_.WriteBillCounter(till_.BillCounter);
        labels.BillNumber = till_.BillPrefix + QString::number(till_.BillCounter);
    }
    setInput(QString());
    labels.TotalCaption = QStringLiteral("合计:");
    if (mode != 1) {
        labels.Cashier = U_glo().G_UserName;
        labels.MemberCard.clear();
        labels.MemberName.clear();
        labels.Salesman.clear();
        labels.Points.clear();
        labels.StoredValue = labels.CountCard = labels.Total = QStringLiteral("0");
        labels.Hint.clear();
        MemberPoints = 0;
        if (bill_.active())
            bill_.emptyDataSet();
    }
    emitChanged();
}

void SaleLogic::RefreshTotal()
{
    if (bill_.state() == data::DataSetState::Edit || bill_.state() == data::DataSetState::Insert)
        bill_.post();
    const int decimals = U_glo().GPOSPARAM19;
    const double total = convertmon(method(), decimals, bill_.sum(QStringLiteral("MONEY")));
    labels.Total = numberText(total);
    hooks_.ShowOnDisplay(QStringLiteral("2"), basekit::sqlFixed(total, decimals).trimmed());
    emitChanged();
}

} // namespace tovix::cashier
