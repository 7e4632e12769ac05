#include "modules/base/registers/flat_register.h"

#include "modules/base/register_guards.h"

#include "platform/basekit/messages.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/utils.h"
#include "platform/basekit/validators.h"
#include "platform/core/silent_abort.h"

#include <QDate>
#include <QStringList>

namespace tovix::base {

using namespace tovix::basekit;
using K = CardFieldKind;

const FlatRegister &staffRegister()
{
    static const FlatRegister r{
        112,
        "SELECT D1101.*, D1008.BM_NAME FROM D1101 INNER JOIN  D1008 ON D1101.BM_ID = D1008.BM_ID",
        "delete from D1101 Where yw_id=%S",
        "yw_id",
        "D1101",
        {
            {"YW_ID", "EDIT1", "代    号", 4, K::Upper},
            {"YW_NAME", "EDIT2", "名    称", 20, K::Text, true},
            {"BM_ID", "BM_ID", "部    门", 4, K::Department},
            {"TEL", "EDIT3", "电 话 一", 40},
            {"FAX", "EDIT4", "传    真", 40},
            {"ADDR", "EDIT5", "地    址", 60},
            {"EMAIL", "EDIT6", "EMAIL", 40},
            {"TC", "tc", "提 成 比", 0, K::Number, false, 4},
            {"BDATE", "BDATE", "合同日期", 0, K::Date},
            {"EDATE", "EDATE", "结束日期", 0, K::Date},
            {"T", "chk1", "离职否", 0, K::Check},
            {"NOTE", "EDIT7", "备    注", 100},
        },
        {
            {"YW_ID", "职员代号"},
            {"YW_NAME", "名称"},
            {"BM_ID", "部门代号", false},
            {"BM_NAME", "部门名称"},
            {"TEL", "电话"},
            {"FAX", "传真"},
            {"EMAIL", "EMAIL"},
            {"ADDR", "联系地址"},
            {"TC", "提成比", true, false, "0.00"},
            {"BDATE", "合同日期", true, false, "yyyy-mm-dd"},
            {"EDATE", "结束日期", true, false, "yyyy-mm-dd"},
            {"T", "离职否", true, true},
            {"NOTE", "备注"},
        },
        "职员代号",
        "select * from d1101 where yw_id=",
        "职员代号已登记!",
        false,
        {"YW_ID", "YW_NAME", "PYM", "BM_ID", "TEL", "FAX", "EMAIL", "ADDR", "TC", "BDATE", "EDATE", "T", "NOTE"},
        {"YW_NAME", "PYM", "TEL", "BM_ID", "FAX", "EMAIL", "ADDR", "NOTE", "TC", "BDATE", "EDATE", "T"},
        false,
        447,
        328,
        "公司职员",
        "职员",
        documentsUsing("YW_ID", {"D712", "D8100", "D8101", "D8102", "D8103", "D8201", "D8202", "D8203"}),
    };
    return r;
}

const FlatRegister &unitRegister()
{
    static const FlatRegister r{
        103,
        "select * From D1003",
        "delete from D1003 Where dw_id=%S",
        "DW_id",
        "D1003",
        {
            {"DW_ID", "EDIT1", "单位编号", 2, K::Upper},
            {"DW_NAME", "EDIT2", "单位名称", 6, K::Text, true},
            {"DW_NOTE", "EDIT3", "备    注", 20},
        },
        {{"DW_ID", "单位编号"}, {"DW_NAME", "单位"}, {"DW_NOTE", "备注"}},
        "单位编号",
        "select * from d1003 where dw_id=",
        "单位编号已登记!",
        false,
        {"DW_ID", "DW_NAME", "PYM", "DW_NOTE"},
        {"DW_NAME", "PYM", "DW_NOTE"},
        false,
        388,
        159,
        "计量单位资料",
        "单位",
        {usedBy("D1801DW", "DW_ID", QStringLiteral("商品"))},
    };
    return r;
}

const FlatRegister &deliveryRegister()
{
    static const FlatRegister r{
        123,
        "select * From d1011",
        "delete from d1011 Where send_id=%S",
        "send_id",
        "D1011",
        {
            {"SEND_ID", "EDIT1", "送货方式代号", 2, K::Upper},
            {"SEND_NAME", "EDIT2", "送货方式名称", 10, K::Text, true},
        },
        {{"SEND_ID", "送货方式代号"}, {"SEND_NAME", "送货方式"}},
        "送货方式编号",
        "select send_id from D1011 where send_id=",
        "送货方式已登记!",
        false,
        {"SEND_ID", "SEND_NAME", "PYM"},
        {"SEND_NAME", "PYM"},
        false,
        325,
        122,
        "送货方式资料",
        "送货方式",
        documentsUsing("SEND_ID", {"D8100", "D8101", "D8102", "D8201", "D8202"},
                       {usedBy("D1102", "SEND_ID", QStringLiteral("客户")),
                        usedBy("D1103", "SEND_ID", QStringLiteral("供应商"))}),
    };
    return r;
}

const FlatRegister &paymentRegister()
{
    static const FlatRegister r{
        124,
        "SELECT * FROM D1012 ",
        "delete from D1012 Where FF_id=%S",
        "FF_id",
        "D1012",
        {
            {"FF_ID", "EDIT1", "代    号", 2, K::Upper},
            {"FF_NAME", "EDIT2", "付款方式", 30, K::Text, true},
        },
        {{"FF_ID", "代号"}, {"FF_NAME", "付款方式"}},
        "代号",
        "select ff_id from D1012 where ff_id=",
        "付款方式代号已登记!",
        true,
        {"FF_ID", "PYM", "FF_NAME"},
        {"FF_NAME", "PYM"},
        true,
        326,
        146,
        "付款方式",
        "付款方式",
        documentsUsing("FF_ID", {"D8100", "D8101", "D8201"}),
    };
    return r;
}

const FlatRegister &currencyRegister()
{
    static const FlatRegister r{
        125,
        "select * From D1001",
        "delete from D1001 Where hb_id=%S",
        "hb_id",
        "D1001",
        {
            {"HB_ID", "EDIT1", "货币代号", 2, K::Upper},
            {"HB_NAME", "EDIT2", "货币名称", 6, K::Text, true},
            {"HB_BW", "hb_bw", "本 位 币", 0, K::Check},
            {"HB_HL", "HB_HL", "汇    率", 0, K::Number, false, 6, true},
            {"HB_NOTE", "EDIT3", "备    注", 20},
        },
        {
            {"HB_ID", "货币代号"},
            {"HB_NAME", "货币名称"},
            {"HB_BW", "本位币", true, true},
            {"HB_HL", "汇率", true, false, "0.000000"},
            {"HB_NOTE", "备注"},
        },
        "货币编号",
        "select hb_id from D1001 where hb_id=",
        "货币编号已登记!",
        false,
        {"HB_ID", "HB_NAME", "PYM", "HB_NOTE", "HB_BW", "HB_HL"},
        {"HB_ID", "PYM", "HB_NAME", "HB_NOTE", "HB_BW", "HB_HL"},
        false,
        378,
        166,
        "货币基本资料",
        "货币",
        {},
    };
    return r;
}

const std::vector<const FlatRegister *> &flatRegisters()
{
    static const std::vector<const FlatRegister *> all{&staffRegister(), &unitRegister(), &deliveryRegister(),
                                                       &paymentRegister(), &currencyRegister()};
    return all;
}

namespace {

QString valueOf(const CardValues &values, const QString &column)
{
    auto it = values.find(column.toUpper());
    return it == values.end() ? QString() : it->second;
}

const CardField *fieldOf(const FlatRegister &reg, const QString &column)
{
    for (const CardField &f : reg.fields)
        if (column.compare(QLatin1String(f.column), Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

} // namespace

QString columnLiteral(const FlatRegister &reg, const CardValues &values, const QString &column)
{
    if (column.compare(QLatin1String("PYM"), Qt::CaseInsensitive) == 0)
        return QuotedStr(GetPY(valueOf(values, QLatin1String(reg.fields[1].column)).trimmed()));
    const CardField *f = fieldOf(reg, column);
    const QString v = valueOf(values, column);
    switch (f ? f->kind : K::Text) {
    case K::Number:
        return sqlFixed(v.trimmed().isEmpty() ? 0.0 : v.trimmed().toDouble(), f->decimals);
    case K::Check:
        return v == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
    case K::Date:
        return sqlDate(QDate::fromString(v.trimmed().left(10), Qt::ISODate));
    default:
        return QuotedStr(v);
    }
}

QString insertSql(const FlatRegister &reg, const CardValues &values)
{
    QStringList cols, vals;
    for (const char *c : reg.insertColumns) {
        cols << QLatin1String(c);
        vals << columnLiteral(reg, values, QLatin1String(c));
    }
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(QLatin1String(reg.table), cols.join(u','), vals.join(u','));
}

QString updateSql(const FlatRegister &reg, const CardValues &values, const QString &listKey)
{
    QStringList sets;
    for (const char *c : reg.updateColumns)
        sets << QLatin1String(c) + u'=' + columnLiteral(reg, values, QLatin1String(c));
    const QString key = reg.updateKeyFromCode ? valueOf(values, QLatin1String(reg.fields[0].column)) : listKey;
    return QStringLiteral("update %1 set %2 where %3=%4")
        .arg(QLatin1String(reg.table), sets.join(u','), QLatin1String(reg.keyField), QuotedStr(key));
}

QString existsSql(const FlatRegister &reg, const QString &code)
{
    return QLatin1String(reg.existsSql) + QuotedStr(code);
}

QString deleteTemplate(const FlatRegister &reg)
{
    return guardedDeleteTemplate({QLatin1String(reg.table), QLatin1String(reg.keyField), QString::fromUtf8(reg.noun)},
                                 reg.guards, QString::fromUtf8(reg.deleteSql));
}

QString staffFilterCondition(const QString &text)
{
    if (text.trimmed().isEmpty())
        return {};
    const QString like = QStringLiteral(" like ") + likeContains(text);
    return QStringLiteral("((D1101.YW_ID%1) or (D1101.YW_NAME%1) or (D1101.TEL%1) or (D1101.PYM%1))").arg(like);
}

void checkCommission(const QString &text, const QString &caption)
{
    if (CheckFloat(text, caption) > 1.0) {
        DISPINFO(QStringLiteral("提成比不能大于1!应该在0.01~1.00之间"), MsgNotice);
        throw tovix::SilentAbort();
    }
}

} // namespace tovix::base
