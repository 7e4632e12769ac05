#pragma once
// A summary described as a test descriptor over the till's sales view
// V_D712 and the sys_GROUP set the database comes with for it (722), one
// source and no partner, and a few till bills to read.
#include "modules/documents/reports/report_descriptors.h"
#include "tests/support/form_testing/test_database.h"

namespace tovix::reports::testing {

inline const SummaryDescriptor &tillSummary()
{
    static const SummaryDescriptor d{
        .caption = "POS销售汇总",
        .heading = "POS销售汇总查询",
        .sources = {{.groupSet = 0,
                     .statement =
                         [](const SummaryOptions &o, const std::vector<GroupRow> &, const QString &) {
                             SourceStatement s;
                             s.from = "\r\nFROM V_D712 where (1>0) " +
                                      filterTerms(tillSummary().filter, tillSummary().sources.at(0).filterColumns, o) +
                                      " and " + reportDates(QStringLiteral("V_D712.BDATE"), o.from, o.to).condition;
                             return s;
                         },
                     .filterColumns = {{"wl_id", "V_D712.wl_id"}, {"YW_ID", "V_D712.YW_ID"}, {"CK_ID", "V_D712.CK_ID"}}}},
        .sections = {.source = "",
                     .dates = "1、日期/报表类型",
                     .filters = "2、筛选条件",
                     .presets = "3、按系统定义常用方式汇总",
                     .custom = "4、按自定义方式汇总"},
        .filter = {.entries = {itemFilter(), warehouseFilter(), salesmanFilter("营 业 员")}},
        .presets = {{"BTN1", 1, "按 【终端】  ", "A", "按 【终端】  "},
                    {"BTN3", 3, "按 【仓库】  ", "C", "按 【仓库】  "},
                    {"BTN7", 7, "按 【商品】 ", "G", "按 【商品】 "}},
        .formatted = {"金额", "本金", "盈利"},
        .hiddenDuplicates = {"商品编码", "商品名称", "规格", "单位", "仓库", "开单日期"},
        .dateColumn = "V_D712.BDATE",
    };
    return d;
}

// Two terminals of one warehouse, two items, three uploaded bills of March
// 2024, one of February and one still being uploaded (the period open since
// January, the lines without a unit row: no stock moves).
inline void seedTillSales(tovix::testing::TestDatabase &db)
{
    db.run("UPDATE sys_co SET CK_END_DATE = '2024-01-01';"
           "INSERT INTO D1007 (CK_ID, CK_NAME) VALUES ('01','总店');"
           "INSERT INTO D701 (ZD_ID, ZD_NAME, CK_ID) VALUES ('01','一号机','01'), ('02','二号机','01');"
           "INSERT INTO D1003 (DW_ID, DW_NAME) VALUES ('P','瓶');"
           "INSERT INTO D1801 (WL_ID, WL_NAME, WL_GG, CLASS_ID, WL_YS, DJ) VALUES ('A1','可乐','330ml','11',1,2),"
           " ('A2','雪碧',NULL,'11',1,1.5);"
           "SET IDENTITY_INSERT D1801DW ON;"
           "INSERT INTO D1801DW (ADW, WL_ID, DW_ID, ABASE, T, TM) VALUES (1,'A1','P',1,1,'691'), (2,'A2','P',1,1,'693');"
           "SET IDENTITY_INSERT D1801DW OFF;"
           "INSERT INTO D712 (NOID, CK_ID, ZD_ID, BDATE, USER_ID, F, M, T) VALUES"
           " ('B1','01','01','2024-03-05 09:00',NULL,1,0,1), ('B2','01','02','2024-03-06 10:00',NULL,1,0,1),"
           " ('B3','01','01','2024-03-06 11:00',NULL,1,0,1), ('B4','01','01','2024-02-28 12:00',NULL,1,0,1),"
           " ('B5','01','02','2024-03-07 13:00',NULL,0,0,0);"
           "INSERT INTO D712A (NOID, WL_ID, CK_ID, SL, ODJ, DJ, MONEY) VALUES"
           " ('B1','A1','01',2,3,2.75,5.5), ('B2','A1','01',1,3,3,3), ('B3','A2','01',4,2.5,2,8),"
           " ('B4','A1','01',10,3,3,30), ('B5','A2','01',1,2.5,2.5,2.5);");
}

} // namespace tovix::reports::testing
