#pragma once
// A dataset shaped like the cashier's bill lines, with a few typed rows.
#include "platform/data/client_dataset.h"

#include <gtest/gtest.h>

namespace tovix::data::test {

struct Line {
    const char *wlId;
    const char *name;
    double sl;
    double dj;
};

inline void defineBill(ClientDataSet &ds)
{
    ds.addCalcField("AUTOID", FieldType::Integer)->setDisplayLabel("序");
    ds.addField("WL_ID", FieldType::String, 20)->setDisplayLabel("商品编码");
    ds.addField("WL_NAME", FieldType::String, 80)->setDisplayLabel("品名");
    ds.addField("XH", FieldType::Word);
    ds.addField("SL", FieldType::Float)->setDisplayLabel("数量");
    ds.addField("DJ", FieldType::Currency)->setDisplayFormat("0.00");
    ds.addField("MONEY", FieldType::Float)->setDisplayFormat("0.00");
    ds.addField("VIPF", FieldType::Boolean);
    ds.addField("BDATE", FieldType::DateTime);
    ds.addField("PICT", FieldType::Blob);
    ds.setOnCalcFields([](ClientDataSet &d) { d.fieldByName("AUTOID")->setAsInteger(d.recNo()); });
    ds.createDataSet();
}

inline void appendLine(ClientDataSet &ds, const Line &l)
{
    ds.append();
    ds.fieldByName("WL_ID")->setAsString(QString::fromUtf8(l.wlId));
    ds.fieldByName("WL_NAME")->setAsString(QString::fromUtf8(l.name));
    ds.fieldByName("SL")->setAsFloat(l.sl);
    ds.fieldByName("DJ")->setAsFloat(l.dj);
    ds.fieldByName("MONEY")->setAsFloat(l.sl * l.dj);
    ds.post();
}

// Values of one field over all rows in the current order.
inline QStringList column(ClientDataSet &ds, const char *field)
{
    QStringList out;
    const int idx = ds.fieldByName(field)->index();
    for (int r = 0; r < ds.recordCount(); ++r)
        out << ds.textAt(r, idx);
    return out;
}

} // namespace tovix::data::test
