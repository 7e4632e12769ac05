-- V_D712: the till sales line by line for the POS summaries: the bill's time,
-- weekday (BWEEK) and hour (hh), terminal, cashier, salesman, warehouse, member,
-- closed flag T, and per line the item, its base unit, the quantity in base
-- units (SL), the amount (MONEY), the amount at list price (OMONEY) and the
-- cost at the item's average cost (CBMONEY). Stored-value top-ups and bills
-- still being uploaded (F 0) are left out.
-- The items with their base unit's name are read once into I (DISTINCT keeps
-- it a table of its own, one row per item and base unit), so a line costs one
-- look-up for its item instead of three; the line's unit is its own row.
CREATE VIEW V_D712 AS
SELECT D712.NOID, D712.BDATE,
       CASE DATEDIFF(d, 0, D712.BDATE) % 7 WHEN 0 THEN '星期一' WHEN 1 THEN '星期二' WHEN 2 THEN '星期三'
            WHEN 3 THEN '星期四' WHEN 4 THEN '星期五' WHEN 5 THEN '星期六' ELSE '星期日' END AS BWEEK,
       SUBSTRING(CONVERT(char(19), D712.BDATE, 120), 12, 2) AS hh,
       D712.ZD_ID, D701.ZD_NAME, D712.USER_ID, sys_user.USER_NAME, D712.YW_ID, D1101.YW_NAME,
       D712.CK_ID, D1007.CK_NAME, D712.VIPID, D702.VIPNAME, D712.T,
       D712A.WL_ID AS wl_id, I.WL_NAME, I.WL_GG, I.CLASS_ID, I.DW_NAME,
       D712A.SL * ISNULL(D1801DW.ABASE, 1) AS SL,
       D712A.MONEY,
       D712A.SL * D712A.ODJ AS OMONEY,
       D712A.SL * ISNULL(D1801DW.ABASE, 1) * I.DJ AS CBMONEY
FROM D712 INNER JOIN D712A ON D712A.NOID = D712.NOID
     INNER JOIN (SELECT DISTINCT D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1801.CLASS_ID, D1801.DJ,
                        B.ADW AS BASE_ADW, D1003.DW_NAME
                 FROM D1801 LEFT OUTER JOIN D1801DW B ON B.WL_ID = D1801.WL_ID AND B.T = 1
                      LEFT OUTER JOIN D1003 ON D1003.DW_ID = B.DW_ID) I ON I.WL_ID = D712A.WL_ID
     LEFT OUTER JOIN D1801DW ON D1801DW.ADW = D712A.ADW
     LEFT OUTER JOIN D701 ON D701.ZD_ID = D712.ZD_ID
     LEFT OUTER JOIN sys_user ON sys_user.USER_ID = D712.USER_ID
     LEFT OUTER JOIN D1101 ON D1101.YW_ID = D712.YW_ID
     LEFT OUTER JOIN D1007 ON D1007.CK_ID = D712.CK_ID
     LEFT OUTER JOIN D702 ON D702.VIPID = D712.VIPID
WHERE D712.F = 1 AND D712.M = 0
GO
