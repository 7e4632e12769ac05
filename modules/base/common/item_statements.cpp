#include "modules/base/common/item_statements.h"

#include "platform/basekit/sql_literal.h"

namespace tovix::base {

using namespace tovix::basekit;
using tovix::sqltext::insertSelectStatement;
using tovix::sqltext::insertStatement;
using tovix::sqltext::updateStatement;

QString bitText(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

namespace {

ItemColumns joined(ItemColumns row, const ItemColumns &more)
{
    row.insert(row.end(), more.begin(), more.end());
    return row;
}

// The item row's columns that insert and update write alike.
ItemColumns itemColumns(const ItemCardValues &item, const QString &userId)
{
    return {{"WL_NAME", QuotedStr(item.name)},    {"WL_GG", QuotedStr(item.spec)},
            {"WL_YS", bitText(item.valid)},           {"CHECK_KC", bitText(item.negativeAllowed)},
            {"CLASS_ID", QuotedStr(item.category)}, {"NOTE", QuotedStr(item.note)},
            {"cd", QuotedStr(item.origin)},        {"PYM", QuotedStr(item.pinyin)},
            {"USER_ID", QuotedStr(userId)}};
}

ItemColumns unitColumns(const ItemCardValues &item)
{
    return {{"dw_id", QuotedStr(item.unit)},
            {"tm", QuotedStr(item.barcode)},
            {"sj", sqlPrice(item.sj)},
            {"vipsj", sqlPrice(item.vipsj)},
            {"pfj", sqlPrice(item.pfj)}};
}

} // namespace

QString itemNumberSql(const ItemCardValues &item) { return QuotedStr(item.number.trimmed()); }

QString itemInsertSql(const QString &number, const ItemCardValues &item, const QString &userId, const ItemColumns &own)
{
    ItemColumns row{{"WL_ID", number}};
    row = joined(joined(row, itemColumns(item, userId)), {{"DJ", "0"},
                                                          {"MONEY", "0"},
                                                          {"KC", "0"},
                                                          {"BDATE", "GETDATE()"},
                                                          {"T", "1"}});
    return insertStatement("D1801", joined(row, own)) + u';';
}

QString itemUpdateSql(const ItemCardValues &item, const QString &userId, const ItemColumns &own)
{
    const QString number = itemNumberSql(item);
    const ItemColumns row = joined(joined(itemColumns(item, userId), own), {{"EDATE", "GETDATE()"}});
    return updateStatement("D1801", row, {"WL_ID", number}) + u';' +
           insertSelectStatement("d1801b",
                                 {{"WL_ID", "WL_ID"},
                                  {"WL_NAME", "WL_NAME"},
                                  {"WL_GG", "WL_GG"},
                                  {"WL_YS", "WL_YS"},
                                  {"CHECK_KC", "CHECK_KC"},
                                  {"CLASS_ID", "CLASS_ID"},
                                  {"KC", "KC"},
                                  {"DJ", "DJ"},
                                  {"money", "money"},
                                  {"USER_ID", "USER_ID"},
                                  {"BDATE", "getdate()"},
                                  {"EDATE", "EDATE"},
                                  {"T", "T"},
                                  {"NOTE", "NOTE"},
                                  {"CD", "CD"}},
                                 "from d1801 where wl_id=" + number) +
           u';';
}

QString mainUnitInsertSql(const QString &number, const ItemCardValues &item, bool costShown, const ItemColumns &own)
{
    ItemColumns row{{"t", "1"}, {"wl_id", number}, {"abase", "1"}};
    row = joined(joined(row, unitColumns(item)), own);
    row.push_back({"cgj", sqlPrice(costShown ? item.cgj : 0.0)});
    return insertStatement("d1801dw", row) + u';';
}

QString mainUnitUpdateSql(const ItemCardValues &item, bool costShown, const ItemColumns &own)
{
    ItemColumns row = joined(unitColumns(item), own);
    if (costShown)
        row.push_back({"cgj", sqlPrice(item.cgj)});
    return updateStatement("d1801dw", row, {{"t", "1"}, {"wl_id", itemNumberSql(item)}}) + u';';
}

QString stockRowsSql(const QString &number, const ItemCardValues &item, const ItemSaveContext &ctx)
{
    if (ctx.mode == QLatin1String("Edit"))
        return updateStatement("d1802", {{"CHECK_KC", bitText(item.negativeAllowed)}}, {"wl_id", number}) + u';';
    return insertSelectStatement("D1802", {{"WL_ID", number}, {"CHECK_KC", bitText(item.negativeAllowed)}, {"CK_ID", "ck_id"}},
                                 "from d1007") +
           u';';
}

} // namespace tovix::base
