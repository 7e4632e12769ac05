#include "lookup/dialogs/lookup_sql.h"

#include "platform/basekit/forms/lookup_kinds.h"
#include "platform/basekit/sql_literal.h"

namespace tovix::lookup {

using tovix::basekit::likeContains;
using tovix::basekit::QuotedStr;
namespace records = tovix::basekit::records;

namespace {

// The partners' table of a KH lookup: customers for the customers' own kind
// and the customers-only kind, suppliers for every other.
QString partnerTable(int checkParam1)
{
    const bool customers =
        checkParam1 == records::customers().lookupKind || checkParam1 == tovix::basekit::kCustomersOnly;
    return QString::fromLatin1(customers ? records::customers().table : records::suppliers().table);
}

// The code and name columns of a table that has a record description are
// that description's.
const std::vector<PatternLookupDesc> &descriptors()
{
    static const std::vector<PatternLookupDesc> table = {
        {"TFrm_Sys_LINK_US", "SELECT USER_ID, USER_NAME FROM SYS_USER where (1>0) ", " and (",
         {"user_id", "user_name"}, records::users().key, records::users().name,
         {{.field = "USER_ID", .title = "代号", .width = 64},
          {.field = "USER_NAME", .title = "收银员", .width = 64}}, 216, 235},
        {"TFrm_Sys_LINK_KH", "SELECT KH_GYS_ID, KG_NAME FROM %1 where (1>0) ", " and (",
         {"KH_GYS_ID", "KG_NAME", "pym"}, records::customers().key, records::customers().name,
         {{.field = "KH_GYS_ID", .title = "代号", .width = 64},
          {.field = "KG_NAME", .title = "简称", .width = 64}}, 350, 263},
        {"TFrm_Sys_LINK_YW", "SELECT YW_ID,YW_NAME FROM D1101 where (T=0) ", "  AND (",
         {"yw_id", "yw_name", "pym"}, records::staff().key, records::staff().name,
         {{.field = "YW_ID", .title = "职员代号", .width = 64},
          {.field = "YW_NAME", .title = "名称", .width = 64}}, 214, 225},
        {"TFrm_sys_LINK_BM", "SELECT BM_ID,BM_NAME FROM D1008 where (1>0) ", " and (",
         {"bm_id", "bm_name", "pym"}, records::departments().key, records::departments().name,
         {{.field = "BM_ID", .title = "代号", .width = 64},
          {.field = "BM_NAME", .title = "部门", .width = 64}}, 214, 225},
        {"TFrm_Sys_LINK_CL", "SELECT CLASS_ID,CLASS_NAME FROM D1004 where (1>0) ", " and (",
         {"CLASS_ID", "CLASS_NAME", "pym"}, records::categories().key, records::categories().name,
         {{.field = "CLASS_ID", .title = "代号", .width = 64},
          {.field = "CLASS_NAME", .title = "类别", .width = 64}}, 214, 225},
        {"TFrm_Sys_LINK_FS", "SELECT * FROM D1012  where (1>0) ", " AND (",
         {"FF_id", "FF_name", "pym"}, records::paymentMethods().key, records::paymentMethods().name,
         {{.field = "FF_ID", .title = "代号", .width = 64},
          {.field = "FF_NAME", .title = "付款方式", .width = 64}}, 216, 235},
        {"TFrm_Sys_LINK_ZD", "select ZD_ID,ZD_NAME From d701 where (1>0) ", " and (",
         {"ZD_id", "ZD_name"}, "ZD_ID", "ZD_NAME",
         {{.field = "ZD_ID", .title = "代号", .width = 64},
          {.field = "ZD_NAME", .title = "终端", .width = 64}}, 216, 235},
        {"TFrm_Sys_LINK_SE", "select * From d1011 where (1>0) ", " and (",
         {"SEND_id", "SEND_name", "pym"}, records::deliveryMethods().key, records::deliveryMethods().name,
         {{.field = "SEND_ID", .title = "代号", .width = 64},
          {.field = "SEND_NAME", .title = "送货方式", .width = 64}}, 216, 235},
        {"TFrm_Sys_LINK_JY", "select * From D1010 where (1>0) ", " and (",
         {"JY_id", "JY_name", "pym"}, records::accounts().key, records::accounts().name,
         {{.field = "JY_ID", .title = "代号", .width = 64},
          {.field = "JY_NAME", .title = "现金银行", .width = 64}}, 216, 235},
    };
    return table;
}

} // namespace

const PatternLookupDesc &patternLookup(PatternKind kind) { return descriptors()[size_t(kind)]; }

const std::vector<PatternKind> &allPatternKinds()
{
    static const std::vector<PatternKind> kinds = {PatternKind::US, PatternKind::KH, PatternKind::YW,
                                                   PatternKind::BM, PatternKind::CL, PatternKind::FS,
                                                   PatternKind::ZD, PatternKind::SE, PatternKind::JY};
    return kinds;
}

QString likeGroup(const QString &lead, const std::vector<const char *> &columns, const QString &typed,
                  const QString &closing)
{
    const QString pattern = likeContains(typed);
    QStringList terms;
    for (const char *c : columns)
        terms << QStringLiteral("(%1 like %2)").arg(QLatin1String(c), pattern);
    return lead + terms.join(QStringLiteral(" or")) + closing;
}

QString patternBaseQuery(PatternKind kind, int checkParam1, const QString &where)
{
    QString q = QString::fromUtf8(patternLookup(kind).baseQuery);
    if (kind == PatternKind::KH)
        q = q.arg(partnerTable(checkParam1));
    if (!where.isEmpty())
        q += QStringLiteral(" and ") + where;
    return q;
}

QString patternCondition(PatternKind kind, int checkParam1, bool filter, const QString &typed)
{
    QString cond;
    if (kind == PatternKind::JY && checkParam1 == tovix::basekit::kAccountsButTheSystems)
        cond = QStringLiteral(" and (jy_id<>'0')");
    if (filter && !typed.trimmed().isEmpty()) {
        const PatternLookupDesc &d = patternLookup(kind);
        cond += likeGroup(QString::fromUtf8(d.lead), d.likeColumns, typed);
    }
    return cond;
}

QString wlBaseQuery(bool withWarehouse)
{
    if (withWarehouse)
        return QStringLiteral(
            "SELECT top 20  D1801.wl_id, D1801.WL_NAME, D1801.WL_GG, D1801DW.ADW,D1801DW.TM, D1003.DW_ID, "
            "D1003.DW_NAME FROM D1801 INNER JOIN D1802 on D1801.wl_id = D1802.wl_id INNER JOIN D1801DW on "
            "D1801.wl_id = D1801DW.wl_id INNER JOIN D1003 on D1801DW.DW_ID = D1003.DW_ID Where(D1801.WL_YS = 1) "
            "and (D1801DW.T=1) ");
    return QStringLiteral(
        "SELECT top 20 D1801.wl_id, D1801.WL_NAME, D1801.WL_GG, D1801DW.ADW,D1801DW.TM, D1003.DW_ID,D1003.DW_NAME "
        "FROM D1801 INNER JOIN D1801DW on D1801.wl_id = D1801DW.wl_id INNER JOIN D1003 on D1801DW.DW_ID = "
        "D1003.DW_ID WHERE (D1801.WL_YS = 1) and (D1801DW.T=1)");
}

QString wlCondition(bool withWarehouse, const QString &warehouse, const QString &typed, bool codeIsItemId,
                    bool codeColumnOnly)
{
    const char *code = codeIsItemId ? "d1801.wl_id" : "D1801DW.TM";
    QString cond;
    if (withWarehouse)
        cond = QStringLiteral(" and (D1802.ck_id=%1)").arg(QuotedStr(warehouse));
    if (!typed.trimmed().isEmpty()) {
        if (codeColumnOnly)
            cond += likeGroup(QStringLiteral(" and "), {code}, typed, QStringLiteral(" "));
        else
            cond += likeGroup(QStringLiteral(" and ("), {code, "d1801.wl_name", "d1801.PYM"}, typed);
    }
    return cond;
}

QString dwBaseQuery(bool withLabel, const QString &itemCode, const QString &warehouse)
{
    if (!withLabel)
        return QStringLiteral("SELECT 0 as adw,D1003.DW_ID, D1003.DW_NAME FROM D1003");
    return QStringLiteral("SELECT D1801DW.ADW, D1003.DW_ID, D1003.DW_NAME FROM D1801DW INNER JOIN  D1802 ON "
                          "D1801DW.WL_ID = D1802.WL_ID INNER JOIN D1003 ON D1801DW.DW_ID = D1003.DW_ID AND "
                          "D1802.WL_ID=%1 AND D1802.CK_ID=%2")
        .arg(QuotedStr(itemCode), QuotedStr(warehouse));
}

QString dwCondition(bool filter, const QString &typed)
{
    if (!filter || typed.trimmed().isEmpty())
        return {};
    return likeGroup(QStringLiteral(" WHERE ("), {"D1003.dw_id", "D1003.dw_name", "D1003.pym"}, typed);
}

CkVariant ckVariant(bool rightsOn, int checkParam1)
{
    if (rightsOn && checkParam1 == tovix::basekit::kWritableWarehouses)
        return CkVariant::UserWrite;
    if (rightsOn && checkParam1 == tovix::basekit::kReadableWarehouses)
        return CkVariant::UserRead;
    return CkVariant::All;
}

QString ckBaseQuery(CkVariant variant, const QString &userId)
{
    if (variant == CkVariant::All)
        return QStringLiteral("SELECT  CK_ID, CK_NAME, CK_GL, CK_TEL, CK_ADDR, CK_NOTE, OID,CONVERT(VARCHAR(20),NULL) "
                              "AS KH FROM D1007 T  where (1>0) ");
    QString q = QStringLiteral("SELECT  CK_ID, CK_NAME,KH FROM VIEW_CK T  where (user_id=%1) ").arg(QuotedStr(userId));
    if (variant == CkVariant::UserWrite)
        q += QStringLiteral(" and (w=1)");
    return q;
}

QString ckCondition(bool filter, const QString &typed)
{
    if (!filter || typed.trimmed().isEmpty())
        return {};
    return likeGroup(QStringLiteral(" and ("), {"T.CK_id", "T.CK_name", "T.pym"}, typed, QStringLiteral(")"));
}

QString bjQuery(const QString &customer, const QString &item)
{
    const QString kh = QuotedStr(customer);
    const QString wl = QuotedStr(item);
    // PX keeps the parts in their order: sales, quotations, standard, reference levels.
    QString q = QStringLiteral(
                    "SELECT *,case c when 0 then '往来' when 1 then '现款' when 2 then '报价' when 3 then '标准' "
                    "when 4 then '参考' END AS CL  FROM (select * from (SELECT top 3 0 AS PX, D8102.C, D8102.BDATE, "
                    "D8102.NOID, D8102A.wl_id, D1003.DW_NAME,D8102A.SJ ,D8102A.SL,D8102.KH_GYS_ID FROM D8102A INNER "
                    "JOIN D1801DW on D8102A.ADW = D1801DW.ADW INNER JOIN D1003 on D1801DW.DW_ID = D1003.DW_ID INNER "
                    "JOIN D8102 on D8102A.NOID = D8102.NOID  Where (KH_GYS_ID=%1) and (D8102A.wl_id =%2) order by "
                    "bdate desc) k UNION ALL select * from (SELECT top 3 1 AS PX, 2 as C, D8100.BDATE, D8100.NOID, "
                    "D8100A.wl_id, D1003.DW_NAME,D8100A.DJ,NULL AS D, D8100.KH_GYS_ID FROM D8100 INNER JOIN D8100A "
                    "on D8100.NOID = D8100A.NOID INNER JOIN D1801DW on D8100A.ADW = D1801DW.ADW INNER JOIN D1003 on "
                    "D1801DW.DW_ID = D1003.DW_ID Where (KH_GYS_ID=%1) and (D8100A.wl_id =%2) order by bdate desc) ZZ "
                    "UNION ALL SELECT 2, 3, NULL, NULL, NULL, NULL, PFJ, NULL, NULL FROM D1801DW WHERE (T = 1) and "
                    "pfj>0 AND (WL_ID =%2) ")
                    .arg(kh, wl);
    for (int level = 1; level <= 4; ++level)
        q += QStringLiteral("UNION ALL SELECT %1, 4, NULL, NULL, NULL, NULL, PFJ%2, NULL, NULL FROM D1801DW WHERE "
                            "(T = 1) and pfj%2>0  AND (WL_ID =%3) ")
                 .arg(QString::number(level + 2), QString::number(level), wl);
    q += QStringLiteral(")A ORDER BY PX, BDATE DESC");
    return q;
}

} // namespace tovix::lookup
