-- V_D712: the till sales line by line for the POS summaries: the bill's time,
-- weekday (BWEEK) and hour (hh), terminal, cashier, salesman, warehouse, member,
-- closed flag T, and per line the item, its base unit, the quantity in base
-- units (SL), the amount (MONEY), the amount at list price (OMONEY) and the
-- cost at the item's average cost (CBMONEY). Stored-value top-ups and bills
-- still being uploaded (F 0) are left out.
-- The names are joined per bill, ahead of the lines. Every unit with its item
-- and the item's base unit is read once into U (a joined subquery on the
-- right of a left join stays a table of its own), so a line costs one look-up
-- by its unit. A line whose unit is gone or is another item's finds its item
-- (F1, FB, FD) and unit (FU) directly; those keys are NULL, and the look-ups
-- skipped, for every other line. A line of no item is left out.
CREATE VIEW V_D712 AS
SELECT D712.NOID, D712.BDATE,
       CASE DATEDIFF(d, 0, D712.BDATE) % 7 WHEN 0 THEN '星期一' WHEN 1 THEN '星期二' WHEN 2 THEN '星期三'
            WHEN 3 THEN '星期四' WHEN 4 THEN '星期五' WHEN 5 THEN '星期六' ELSE '星期日' END AS BWEEK,
       SUBSTRING(CONVERT(char(19), D712.BDATE, 120), 12, 2) AS hh,
       D712.ZD_ID, D701.ZD_NAME, D712.USER_ID, sys_user.USER_NAME, D712.YW_ID, D1101.YW_NAME,
       D712.CK_ID, D1007.CK_NAME, D712.VIPID, D702.VIPNAME, D712.T,
       D712A.WL_ID AS wl_id, ISNULL(U.WL_NAME, F1.WL_NAME) AS WL_NAME, ISNULL(U.WL_GG, F1.WL_GG) AS WL_GG,
       ISNULL(U.CLASS_ID, F1.CLASS_ID) AS CLASS_ID, ISNULL(U.DW_NAME, FD.DW_NAME) AS DW_NAME,
       D712A.SL * ISNULL(U.ABASE, ISNULL(FU.ABASE, 1)) AS SL,
       D712A.MONEY,
       D712A.SL * D712A.ODJ AS OMONEY,
       D712A.SL * ISNULL(U.ABASE, ISNULL(FU.ABASE, 1)) * ISNULL(U.DJ, F1.DJ) AS CBMONEY
FROM D712 LEFT OUTER JOIN D701 ON D701.ZD_ID = D712.ZD_ID
     LEFT OUTER JOIN sys_user ON sys_user.USER_ID = D712.USER_ID
     LEFT OUTER JOIN D1101 ON D1101.YW_ID = D712.YW_ID
     LEFT OUTER JOIN D1007 ON D1007.CK_ID = D712.CK_ID
     LEFT OUTER JOIN D702 ON D702.VIPID = D712.VIPID
     INNER JOIN D712A ON D712A.NOID = D712.NOID
     LEFT OUTER JOIN (SELECT L.ADW, L.WL_ID, L.ABASE, D1801.WL_NAME, D1801.WL_GG, D1801.CLASS_ID, D1801.DJ,
                             D1003.DW_NAME
                      FROM D1801DW L INNER JOIN D1801 ON D1801.WL_ID = L.WL_ID
                           LEFT OUTER JOIN D1801DW B ON B.WL_ID = D1801.WL_ID AND B.T = 1
                           LEFT OUTER JOIN D1003 ON D1003.DW_ID = B.DW_ID) U
          ON U.ADW = D712A.ADW AND U.WL_ID = D712A.WL_ID
     LEFT OUTER JOIN D1801 F1 ON F1.WL_ID = CASE WHEN U.ADW IS NULL THEN D712A.WL_ID END
     LEFT OUTER JOIN D1801DW FB ON FB.WL_ID = F1.WL_ID AND FB.T = 1
     LEFT OUTER JOIN D1003 FD ON FD.DW_ID = FB.DW_ID
     LEFT OUTER JOIN D1801DW FU ON FU.ADW = CASE WHEN U.ADW IS NULL THEN D712A.ADW END
WHERE D712.F = 1 AND D712.M = 0 AND (U.ADW IS NOT NULL OR F1.WL_ID IS NOT NULL)
GO
