/*
 * Seed rows for the stock analyses, run as one SQL script: two warehouses, two units, three
 * suppliers and one customer, then items A to D with their unit rows, per-warehouse stock and
 * documents in the D8202/D8202A and D8102/D8102A tables. A's D1801 stock of 40 is the sum of its
 * two D1802 rows, 30 and 10. Each of A's warehouse rows carries opening quantity and money. A has
 * two unit rows, the second with ABASE 10. C is sold in S1 for SMONEY 6 (2 at 3) against MONEY 10.
 * D is bought in R5 but has no D1802 row.
 */
#pragma once
// Items, stock and documents the analyses read: A in two units with opening
// stock, B bought once, C sold below cost, D without a stock row.
namespace tovix::stock::testing {

// One statement per line, each ending in ';'. Dates are text, and R3 carries a time (18:00 on the
// year's last day), so a date range must reach past midnight to include it. R2 has T 0, R4 falls
// in the following year, and S2 is dated before S1 though inserted after it. Line amounts match
// quantity times price: R1 10×10=100, R3 5×9=45 and 5×20=100, S1 5×15=75. The ADW values 1 to 5
// follow the order the D1801DW rows are inserted here.
inline const char *kAnalysisSeed = R"(
insert into D1007 (CK_ID, CK_NAME) values ('01', '总店');
insert into D1007 (CK_ID, CK_NAME) values ('02', '分店');
insert into D1003 (DW_ID, DW_NAME) values ('01', '个');
insert into D1003 (DW_ID, DW_NAME) values ('02', '箱');
insert into D1103 (KH_GYS_ID, KG_NAME) values ('G1', '供一');
insert into D1103 (KH_GYS_ID, KG_NAME) values ('G2', '供二');
insert into D1103 (KH_GYS_ID, KG_NAME) values ('G3', '供三');
insert into D1102 (KH_GYS_ID, KG_NAME) values ('K1', '客一');
insert into D1801 (WL_ID, WL_NAME, WL_GG, KC, MONEY) values ('A', '甲', '500g', 40, 300);
insert into D1801 (WL_ID, WL_NAME, KC, MONEY) values ('B', '乙', 5, 100);
insert into D1801 (WL_ID, WL_NAME, KC, MONEY) values ('C', '丙', 0, 0);
insert into D1801 (WL_ID, WL_NAME, KC, MONEY) values ('D', '丁', 0, 0);
insert into D1801DW (WL_ID, DW_ID, ABASE, T) values ('A', '01', 1, 1);
insert into D1801DW (WL_ID, DW_ID, ABASE, T) values ('A', '02', 10, 0);
insert into D1801DW (WL_ID, DW_ID, ABASE, T) values ('B', '01', 1, 1);
insert into D1801DW (WL_ID, DW_ID, ABASE, T) values ('C', '01', 1, 1);
insert into D1801DW (WL_ID, DW_ID, ABASE, T) values ('D', '01', 1, 1);
insert into D1802 (WL_ID, CK_ID, KC, BEGIN_SL, BEGIN_MONEY) values ('A', '01', 30, 10, 50);
insert into D1802 (WL_ID, CK_ID, KC, BEGIN_SL, BEGIN_MONEY) values ('A', '02', 10, 5, 25);
insert into D1802 (WL_ID, CK_ID, KC, BEGIN_SL, BEGIN_MONEY) values ('B', '01', 5, 0, 0);
insert into D1802 (WL_ID, CK_ID, KC, BEGIN_SL, BEGIN_MONEY) values ('C', '01', 0, 0, 0);
insert into D8202 (NOID, T, CK_ID, KH_GYS_ID, BDATE) values ('R1', 1, '01', 'G1', '2024-01-10');
insert into D8202A (NOID, WL_ID, ADW, SL, DJ, MONEY) values ('R1', 'A', 1, 10, 10, 100);
insert into D8202 (NOID, T, CK_ID, KH_GYS_ID, BDATE) values ('R2', 0, '01', 'G2', '2024-02-10');
insert into D8202A (NOID, WL_ID, ADW, SL, DJ, MONEY) values ('R2', 'A', 2, 1, 120, 120);
insert into D8202 (NOID, T, CK_ID, KH_GYS_ID, BDATE) values ('R3', 1, '01', 'G3', '2024-12-31 18:00');
insert into D8202A (NOID, WL_ID, ADW, SL, DJ, MONEY) values ('R3', 'A', 1, 5, 9, 45);
insert into D8202A (NOID, WL_ID, ADW, SL, DJ, MONEY) values ('R3', 'B', 3, 5, 20, 100);
insert into D8202 (NOID, T, CK_ID, KH_GYS_ID, BDATE) values ('R4', 1, '01', 'G1', '2025-01-02');
insert into D8202A (NOID, WL_ID, ADW, SL, DJ, MONEY) values ('R4', 'C', 4, 7, 1, 7);
insert into D8102 (NOID, T, CK_ID, KH_GYS_ID, BDATE) values ('S1', 1, '01', 'K1', '2024-03-05');
insert into D8102A (NOID, WL_ID, ADW, SL, SJ, SMONEY, MONEY) values ('S1', 'A', 1, 5, 15, 75, 50);
insert into D8102A (NOID, WL_ID, ADW, SL, SJ, SMONEY, MONEY) values ('S1', 'C', 4, 2, 3, 6, 10);
insert into D8202 (NOID, T, CK_ID, KH_GYS_ID, BDATE) values ('R5', 1, '01', 'G2', '2024-03-20');
insert into D8202A (NOID, WL_ID, ADW, SL, DJ, MONEY) values ('R5', 'D', 5, 1, 30, 30);
insert into D8102 (NOID, T, CK_ID, KH_GYS_ID, BDATE) values ('S2', 1, '01', 'K1', '2024-02-20');
insert into D8102A (NOID, WL_ID, ADW, SL, SJ, SMONEY, MONEY) values ('S2', 'A', 1, 1, 20, 20, 10);
)";

} // namespace tovix::stock::testing
