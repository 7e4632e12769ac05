#include "modules/stock/yearly/year_report_logic.h"

#include "modules/documents/reports/report_statement.h"
#include "platform/basekit/sql_literal.h"

namespace tovix::stock {

using namespace tovix::basekit;

const YearReportDescriptor &purchaseYearReport()
{
    static const YearReportDescriptor d{
        263,
        "采购年报表(金额)",
        "采购年报表选项",
        {{"BSCHK1_1", "进货",
          " SELECT YEAR(BDATE) as YY, MONTH(BDATE) as MM, MONEY FROM D8202A INNER JOIN D8202 ON D8202A.NOID = "
          "D8202.NOID where D8202.t=1 "},
         {"BSCHK1_2", "退货",
          " SELECT YEAR(BDATE) as YY, MONTH(BDATE) as MM,0-SMONEY AS MONEY FROM D8203A INNER JOIN D8203 ON "
          "D8203A.NOID = D8203.NOID where D8203.t=1 "}}};
    return d;
}

const YearReportDescriptor &salesYearReport()
{
    static const YearReportDescriptor d{
        273,
        "销售年报表(金额)",
        "销售年报表选项",
        {{"BSCHK1_1", "销售",
          " SELECT YEAR(BDATE) as YY, MONTH(BDATE) as MM,SMONEY AS MONEY FROM D8102A INNER JOIN D8102 ON "
          "D8102A.NOID = D8102.NOID where D8102.t=1 "},
         {"BSCHK1_2", "退货",
          " SELECT YEAR(BDATE) as YY, MONTH(BDATE) as MM,0-SMONEY AS MONEY FROM D8103A INNER JOIN D8103 ON "
          "D8103A.NOID = D8103.NOID where D8103.t=1 "},
         {"BSCHK1_3", "POS销售(日结单)",
          " SELECT YEAR(BDATE) as YY, MONTH(BDATE) as MM,SMONEY AS MONEY FROM D713A INNER JOIN D713 ON D713A.NOID "
          "= D713.NOID where 1=1 "}}};
    return d;
}

QString yearMonthColumns() { return QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12"); }

QString yearCondition(const QDate &from, const QDate &to, const QString &item)
{
    QString c = QStringLiteral(" and ") + reports::reportDates(QStringLiteral("BDATE"), from, to).condition;
    if (!item.trimmed().isEmpty())
        c += QStringLiteral(" and wl_id=") + QuotedStr(item.trimmed());
    return c;
}

QString yearInnerSelect(const YearReportDescriptor &d, const std::vector<bool> &ticked, const QDate &from,
                        const QDate &to, const QString &item)
{
    const QString condition = yearCondition(from, to, item);
    QString s;
    for (size_t i = 0; i < d.sources.size(); ++i)
        if (i < ticked.size() && ticked[i])
            s += QString::fromUtf8(d.sources[i].branch) + condition + QStringLiteral(" UNION  ALL ");
    if (s.isEmpty())
        return {};
    return s + QStringLiteral(" SELECT 1920 as YY, SHOW_WIDTH, 0 as MONEY  FROM SYS_GROUP  where(GROUP_ID = 263) ");
}

QString yearCall(const QString &inner)
{
    return QStringLiteral("EXEC SYS_JX @param1=") + QuotedStr(inner) +
           QStringLiteral(",@param2='wl_id',@param3='ck_name',@param4='kc',@selectstr='',@innerstr='order by wl_id'");
}

QString yearCaption(const QDate &from, const QDate &to, const QString &days, const QString &item)
{
    QString t = QStringLiteral(" ●日期范围:") + from.toString(QStringLiteral("MM-dd")) + QStringLiteral(" 至 ") +
                to.toString(QStringLiteral("MM-dd")) + QLatin1Char(' ') + days;
    if (!item.trimmed().isEmpty())
        t += QStringLiteral(" ●商品编号=") + item.trimmed();
    return t;
}

} // namespace tovix::stock
