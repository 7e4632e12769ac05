#include "modules/base/common/item_card_logic.h"

#include "modules/base/common/item_amounts.h"
#include "modules/base/common/item_statements.h"

#include "platform/basekit/data/dataset_calls.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/sql_literal.h"
#include "platform/core/silent_abort.h"
#include "platform/data/client_dataset.h"

#include <cmath>

namespace tovix::base {

using namespace tovix::basekit;
using tovix::data::ClientDataSet;
using tovix::data::DataPacket;
using tovix::data::UpdateStatus;
using tovix::sqltext::insertStatement;

namespace {

// Unit rows keep four decimals, as stored: an unchanged price passed back to
// SYS_DW is not rounded to the price format.
QString unitNumber(double v) { return sqlFixed(v, 4); }

// A unit row key: digits only, else NULL (no row).
QString adwLiteral(const QString &adw)
{
    bool ok = false;
    const qint64 v = adw.trimmed().toLongLong(&ok);
    return ok ? sqlInt(v) : QStringLiteral("NULL");
}

// The values of one unit row as the walk carries them.
struct UnitValues {
    bool main = false;
    QString adw, unit, barcode;
    double abase = 1, sj = 0, vipsj = 0, pfj = 0, cgj = 0;
};

bool truthy(const QVariant &v)
{
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString s = v.toString().trimmed();
    return s == QLatin1String("1") || s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// Takes the values of the entry's fields; with onlyAssigned, only those the
// entry assigned (a Modified entry of a delta).
void take(UnitValues &u, const DataPacket &delta, const DataPacket::Row &row, bool onlyAssigned)
{
    auto at = [&](const char *name, auto &&apply) {
        const int i = delta.fieldIndex(QString::fromLatin1(name));
        if (i < 0 || size_t(i) >= row.values.size())
            return;
        if (onlyAssigned && !row.assigned(i))
            return;
        apply(row.values[size_t(i)]);
    };
    at("T", [&](const QVariant &v) { u.main = truthy(v); });
    at("adw", [&](const QVariant &v) { u.adw = v.isNull() ? QString() : v.toString(); });
    at("DW_ID", [&](const QVariant &v) { u.unit = v.isNull() ? QString() : v.toString(); });
    at("TM", [&](const QVariant &v) { u.barcode = v.isNull() ? QString() : v.toString(); });
    at("ABASE", [&](const QVariant &v) { u.abase = v.toDouble(); });
    at("SJ", [&](const QVariant &v) { u.sj = v.toDouble(); });
    at("VIPSJ", [&](const QVariant &v) { u.vipsj = v.toDouble(); });
    at("PFJ", [&](const QVariant &v) { u.pfj = v.toDouble(); });
    at("CGJ", [&](const QVariant &v) { u.cgj = v.toDouble(); });
}

} // namespace

QString storedBarcode(const QString &typed)
{
    const QString t = typed.trimmed();
    return t == QLatin1String("0") ? QString() : t;
}

QString unitChangeSql(const QString &number, const DataPacket &delta, bool costShown)
{
    QString sql;
    UnitValues last;
    for (const DataPacket::Row &row : delta.rows) {
        switch (row.status) {
        case UpdateStatus::Unmodified:
            take(last, delta, row, false);
            break;
        case UpdateStatus::Modified: {
            const double storedCgj = last.cgj;
            take(last, delta, row, true);
            if (!costShown)
                last.cgj = storedCgj;
            sql += "exec SYS_DW @t=" + QuotedStr(bitText(last.main)) + ",@adw=" + QuotedStr(last.adw) +
                   ",@tm=" + QuotedStr(storedBarcode(last.barcode)) + ",@dw_id=" + QuotedStr(last.unit) +
                   ",@abase=" + unitNumber(last.abase) + ",@cgj=" + unitNumber(last.cgj) +
                   ",@pfj=" + unitNumber(last.pfj) + ",@vipsj=" + unitNumber(last.vipsj) +
                   ",@sj=" + unitNumber(last.sj) + ";";
            break;
        }
        case UpdateStatus::Inserted: {
            UnitValues u;
            take(u, delta, row, false);
            sql += insertStatement("d1801dw", {{"t", bitText(u.main)},
                                               {"wl_id", QuotedStr(number)},
                                               {"dw_id", QuotedStr(u.unit)},
                                               {"tm", QuotedStr(storedBarcode(u.barcode))},
                                               {"abase", unitNumber(u.abase)},
                                               {"sj", unitNumber(u.sj)},
                                               {"vipsj", unitNumber(u.vipsj)},
                                               {"PFJ", unitNumber(u.pfj)},
                                               {"cgj", unitNumber(costShown ? u.cgj : 0.0)}}) +
                   u';';
            break;
        }
        case UpdateStatus::Deleted: {
            // The removed row's own values.
            UnitValues u;
            take(u, delta, row, false);
            sql += "exec SYS_DW @status=0,@t=0,@adw=" + QuotedStr(u.adw) + ",@tm=" +
                   QuotedStr(storedBarcode(u.barcode)) + ",@dw_id=" + QuotedStr(u.unit) +
                   ",@abase=1,@cgj=1,@vipsj=1,@pfj=1,@sj=1;";
            break;
        }
        }
    }
    return sql;
}

void defineUnitGrid(ClientDataSet &grid, ClientDataSet &units)
{
    using tovix::data::FieldType;
    grid.addField("T", FieldType::Boolean);
    grid.addField("WL_ID", FieldType::String, 20);
    grid.addField("DW_ID", FieldType::String, 2);
    grid.addField("ABASE", FieldType::Float);
    for (const char *price : {"SJ", "VIPSJ", "PFJ", "CGJ"})
        grid.addField(price, FieldType::Currency);
    grid.addField("TM", FieldType::String, 30);
    grid.addField("COLORVALUE", FieldType::Integer);
    grid.addField("Y", FieldType::Boolean);
    grid.addField("adw", FieldType::Integer);
    grid.addField("ADDFLAG", FieldType::Integer);
    grid.addLookupField("dw_name", FieldType::String, 20, &units, "DW_ID", "DW_ID", "DW_NAME");
    grid.createDataSet();
}

void loadUnitGrid(ClientDataSet &grid, const tovix::ResultSet &rows, bool asNewRows)
{
    if (!asNewRows) {
        grid.loadFromResultSet(rows);
        grid.first();
        return;
    }
    grid.emptyDataSet();
    ClientDataSet source;
    source.loadFromResultSet(rows);
    grid.disableControls();
    for (source.first(); !source.eof(); source.next()) {
        grid.append();
        for (const char *f : {"T", "DW_ID", "ABASE", "SJ", "VIPSJ", "PFJ", "CGJ", "TM", "Y"}) {
            const auto *from = source.findField(QString::fromLatin1(f));
            if (from && !from->isNull())
                grid.fieldByName(QString::fromLatin1(f))->setValue(from->value());
        }
        grid.fieldByName("ADDFLAG")->setAsInteger(1);
        grid.post();
    }
    grid.enableControls();
    grid.first();
}

void appendUnitRow(ClientDataSet &grid, const ClientDataSet &units)
{
    grid.checkBrowseMode();
    const bool first = grid.isEmpty();
    grid.append();
    grid.fieldByName("ADDFLAG")->setAsInteger(1);
    if (!units.isEmpty())
        grid.fieldByName("DW_ID")->setValue(units.fieldByName("DW_ID")->value());
    grid.fieldByName("ABASE")->setAsFloat(1);
    for (const char *f : {"SJ", "VIPSJ", "PFJ", "CGJ"})
        grid.fieldByName(QString::fromLatin1(f))->setAsFloat(0);
    grid.fieldByName("T")->setAsBoolean(first);
    grid.fieldByName("Y")->setAsBoolean(true);
    grid.post();
}

QString mainUnitGuardSql(const QString &number)
{
    return "if EXISTS( select c from ( SELECT COUNT(*) AS c FROM D1801DW WHERE (T = 1) AND (WL_ID = " +
           QuotedStr(number) +
           ")GROUP BY T) t where c>1) "
           "RAISERROR ('当您把一个已引用的主单位替换时会出现此错误!请把主单位还原回更改前的值', 16, 1,NULL ,NULL ); ";
}

QString itemCardSaveSql(const ItemCardValues &item, const ItemCardSaveContext &ctx, const QString &unitStatements)
{
    const QString number = itemNumberSql(item);
    const bool edit = ctx.mode == QLatin1String("Edit");
    const ItemColumns own{{"dwcount", QString::number(ctx.multiUnit ? ctx.unitCount : std::max(ctx.unitCount, 1))}};
    QString sql = edit ? itemUpdateSql(item, ctx.userId, own) : itemInsertSql(number, item, ctx.userId, own);
    if (!ctx.multiUnit) {
        ItemCardValues unit = item;
        unit.barcode = storedBarcode(item.barcode);
        sql += edit ? mainUnitUpdateSql(unit, ctx.costShown) : mainUnitInsertSql(number, unit, ctx.costShown);
    } else {
        sql += unitStatements;
    }
    return sql + mainUnitGuardSql(item.number.trimmed()) + stockRowsSql(number, item, ctx);
}

void checkUnitGrid(ClientDataSet &grid)
{
    auto refuse = [](const QString &message) {
        DISPINFO(message, MsgNotice);
        throw tovix::SilentAbort();
    };
    grid.checkBrowseMode();
    if (grid.isEmpty())
        refuse(QStringLiteral("请在表格最少输入一种单位,且至少要标志一个主单位!"));
    if (grid.changeCount() == 0)
        return;
    int mains = 0;
    double mainRate = 0;
    const tovix::data::Field *t = grid.fieldByName(QStringLiteral("T"));
    const tovix::data::Field *abase = grid.fieldByName(QStringLiteral("ABASE"));
    for (int row = 0; row < grid.recordCount(); ++row) {
        if (truthy(grid.valueAt(row, t->index()))) {
            ++mains;
            mainRate = grid.valueAt(row, abase->index()).toDouble();
        }
    }
    if (mains != 1)
        refuse(QStringLiteral("每一商品必须定义一个主单位!,不可定义多个,也不可没有"));
    for (const auto &[column, caption] : {std::pair{"ABASE", "转换率"}, std::pair{"SJ", "零售价"},
                                          std::pair{"VIPSJ", "会员价"}, std::pair{"PFJ", "批发价"},
                                          std::pair{"CGJ", "采购价"}}) {
        const tovix::data::Field *f = grid.fieldByName(QLatin1String(column));
        for (int row = 0; row < grid.recordCount(); ++row)
            if (const QString r = negativeAmountRefusal(QString::fromUtf8(caption), grid.valueAt(row, f->index()).toDouble());
                !r.isEmpty()) {
                grid.setRecNo(row + 1);
                refuse(r + u'!');
            }
    }
    if (std::llround(mainRate * 10000) != 10000)
        refuse(QStringLiteral("主单位的转换率应该是  1  ,请更正!"));
    grid.setTag(10032);
    checkDatamore(grid, QStringLiteral("abase"));
}

std::optional<QString> numberingGroup(bool perCategory, const QString &category)
{
    if (!perCategory)
        return QString();
    const QString c = category.trimmed();
    if (c.isEmpty())
        return std::nullopt;
    return c;
}

QString itemUnitsSql(const QString &number)
{
    return "select *,0 AS ADDFLAG from D1801dw where wl_id=" + QuotedStr(number) + " order by T DESC,dw_id";
}

QString itemPictureSql(const QString &number)
{
    return "select WL_ID,pict from D1801 where wl_id=" + QuotedStr(number);
}

QString itemHistorySql(const QString &number)
{
    return "select * from d1801b where wl_id=" + QuotedStr(number);
}

QString extraBarcodesSql(const QString &adw)
{
    return "select * from D1801DWTM where ADW=" + adwLiteral(adw);
}

QString warehousePricesSql(const QString &adw)
{
    return "SELECT D1007.CK_ID, D1007.CK_NAME, D1801DWSJ.SJ, D1801DWSJ.VIPSJ FROM D1007 LEFT OUTER JOIN D1801DWSJ ON "
           "D1801DWSJ.CK_ID = D1007.CK_ID AND D1801DWSJ.ADW =" + adwLiteral(adw);
}

std::optional<QString> extraBarcodesSaveSql(const QString &adw, const QStringList &lines)
{
    const QString key = adwLiteral(adw);
    QString sql = "delete from D1801DWTM where adw=" + key + ";";
    for (const QString &line : lines) {
        const QString barcode = line.trimmed();
        if (barcode.size() > 30)
            return std::nullopt;
        if (!barcode.isEmpty())
            sql += "insert into D1801DWTM values(" + key + "," + QuotedStr(barcode) + ");";
    }
    return sql;
}

QString warehousePricesSaveSql(const QString &adw, const std::vector<WarehousePrice> &prices)
{
    const QString key = adwLiteral(adw);
    QString sql = "delete from D1801DWsj where adw=" + key + ";";
    auto price = [](const QVariant &v) -> std::optional<double> {
        if (v.isNull())
            return std::nullopt;
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (!ok || d == 0)
            return std::nullopt;
        return d;
    };
    for (const WarehousePrice &p : prices) {
        const auto sj = price(p.sj), vipsj = price(p.vipsj);
        if (!sj || !vipsj)
            continue;
        sql += "insert into  D1801DWSJ (ADW,CK_ID,  SJ, VIPSJ) values(" + key + "," + QuotedStr(p.warehouse) + "," +
               sqlPrice(*sj) + "," + sqlPrice(*vipsj) + ");";
    }
    return sql;
}

} // namespace tovix::base
