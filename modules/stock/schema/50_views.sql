-- V_STOCK_DOC_<table>: what the documents move, one row per movement side,
-- the one definition of it, one view per table the rows come from (the line
-- table, or an assembly's or split's head for its head side); their union is
-- V_STOCK_DOC_MOVES. KIND is the report column it feeds, TYPE_NAME that
-- column's caption; CK_ID the warehouse it is in; SL the moved quantity in the
-- line's unit ADW, IN2/OU2 in base units and IN_MON/OU_MON the stored cost
-- amount; SRC the table of the row it comes from and LINE that row's rowid.
-- Approved documents only, except the assemblies, splits and daily closes,
-- which have no approval. A line whose unit row is gone is no movement. A
-- count line moves in (IN4) or out (OU4) by its sign. The till lines of
-- complete bills count only while d1999 row 7190 has t 1 (a bill takes its
-- stock when saved); a returned item's negative quantity is a negative out,
-- valued at the item's current average cost. Count entries, orders and
-- quotations move nothing; the opening stock of D1802 is no movement.
-- The ledger's triggers read a table's view for one document or line (each
-- statement on a table compiles only its own views) and keep STOCK_LEDGER
-- equal to the definition; the reports read the ledger (V_STOCK_MOVES).
-- The unit rows are read from their narrow index (ADW, ABASE), not the wide
-- table: a fifth less per line.
CREATE VIEW V_STOCK_DOC_D8402A AS
SELECT 'IN1' AS KIND, '退料' AS TYPE_NAME, h.NOID, h.BDATE, h.CK_ID, l.WL_ID, l.ADW, l.SL,
       l.SL * u.ABASE AS IN2, 0 AS OU2, l.MONEY AS IN_MON, 0 AS OU_MON, 'D8402A' AS SRC, l.rowid AS LINE
FROM D8402 h INNER JOIN D8402A l ON l.NOID = h.NOID INNER JOIN D1801DW u WITH (INDEX(IX_D1801DW_ADW_ABASE)) ON u.ADW = l.ADW
WHERE h.T = 1
GO
CREATE VIEW V_STOCK_DOC_D8403A AS
SELECT 'IN2' AS KIND, '完工入库' AS TYPE_NAME, h.NOID, h.BDATE, h.CK_ID, l.WL_ID, l.ADW, l.SL,
       l.SL * u.ABASE AS IN2, 0 AS OU2, l.MONEY AS IN_MON, 0 AS OU_MON, 'D8403A' AS SRC, l.rowid AS LINE
FROM D8403 h INNER JOIN D8403A l ON l.NOID = h.NOID INNER JOIN D1801DW u WITH (INDEX(IX_D1801DW_ADW_ABASE)) ON u.ADW = l.ADW
WHERE h.T = 1
GO
CREATE VIEW V_STOCK_DOC_D8103A AS
SELECT 'IN3' AS KIND, '销售退' AS TYPE_NAME, h.NOID, h.BDATE, h.CK_ID, l.WL_ID, l.ADW, l.SL,
       l.SL * u.ABASE AS IN2, 0 AS OU2, l.MONEY AS IN_MON, 0 AS OU_MON, 'D8103A' AS SRC, l.rowid AS LINE
FROM D8103 h INNER JOIN D8103A l ON l.NOID = h.NOID INNER JOIN D1801DW u WITH (INDEX(IX_D1801DW_ADW_ABASE)) ON u.ADW = l.ADW
WHERE h.T = 1
GO
CREATE VIEW V_STOCK_DOC_D8301A AS
SELECT 'IN4' AS KIND, '盘盈' AS TYPE_NAME, h.NOID, h.BDATE, h.CK_ID, l.WL_ID, l.ADW, l.SL,
       l.SL * u.ABASE AS IN2, 0 AS OU2, l.MONEY AS IN_MON, 0 AS OU_MON, 'D8301A' AS SRC, l.rowid AS LINE
FROM D8301 h INNER JOIN D8301A l ON l.NOID = h.NOID INNER JOIN D1801DW u WITH (INDEX(IX_D1801DW_ADW_ABASE)) ON u.ADW = l.ADW
WHERE h.T = 1 AND l.SL > 0
UNION ALL
SELECT 'OU4', '盘亏', h.NOID, h.BDATE, h.CK_ID, l.WL_ID, l.ADW, -l.SL,
       0, -l.SL * u.ABASE, 0, -l.MONEY, 'D8301A', l.rowid
FROM D8301 h INNER JOIN D8301A l ON l.NOID = h.NOID INNER JOIN D1801DW u WITH (INDEX(IX_D1801DW_ADW_ABASE)) ON u.ADW = l.ADW
WHERE h.T = 1 AND l.SL < 0
GO
CREATE VIEW V_STOCK_DOC_D8303A AS
SELECT 'IN5' AS KIND, '调拔进' AS TYPE_NAME, h.NOID, h.BDATE, h.CK_ID_IN AS CK_ID, l.WL_ID, l.ADW, l.SL,
       l.SL * u.ABASE AS IN2, 0 AS OU2, l.MONEY AS IN_MON, 0 AS OU_MON, 'D8303A' AS SRC, l.rowid AS LINE
FROM D8303 h INNER JOIN D8303A l ON l.NOID = h.NOID INNER JOIN D1801DW u WITH (INDEX(IX_D1801DW_ADW_ABASE)) ON u.ADW = l.ADW
WHERE h.T = 1
UNION ALL
SELECT 'OU5', '调拔出', h.NOID, h.BDATE, h.CK_ID, l.WL_ID, l.ADW, l.SL,
       0, l.SL * u.ABASE, 0, l.MONEY, 'D8303A', l.rowid
FROM D8303 h INNER JOIN D8303A l ON l.NOID = h.NOID INNER JOIN D1801DW u WITH (INDEX(IX_D1801DW_ADW_ABASE)) ON u.ADW = l.ADW
WHERE h.T = 1
GO
CREATE VIEW V_STOCK_DOC_D8202A AS
SELECT 'IN6' AS KIND, '采购入' AS TYPE_NAME, h.NOID, h.BDATE, h.CK_ID, l.WL_ID, l.ADW, l.SL,
       l.SL * u.ABASE AS IN2, 0 AS OU2, l.MONEY AS IN_MON, 0 AS OU_MON, 'D8202A' AS SRC, l.rowid AS LINE
FROM D8202 h INNER JOIN D8202A l ON l.NOID = h.NOID INNER JOIN D1801DW u WITH (INDEX(IX_D1801DW_ADW_ABASE)) ON u.ADW = l.ADW
WHERE h.T = 1
GO
CREATE VIEW V_STOCK_DOC_D8304 AS
SELECT 'IN7' AS KIND, '组装增加' AS TYPE_NAME, h.NOID, h.BDATE, h.CK_ID, h.WL_ID, h.ADW, h.SL,
       h.SL * u.ABASE AS IN2, 0 AS OU2, h.MONEY AS IN_MON, 0 AS OU_MON, 'D8304' AS SRC, h.rowid AS LINE
FROM D8304 h INNER JOIN D1801DW u WITH (INDEX(IX_D1801DW_ADW_ABASE)) ON u.ADW = h.ADW
GO
CREATE VIEW V_STOCK_DOC_D8304A AS
SELECT 'OU7' AS KIND, '组装减少' AS TYPE_NAME, h.NOID, h.BDATE, h.CK_ID, l.WL_ID, l.ADW, l.SL,
       0 AS IN2, l.SL * u.ABASE AS OU2, 0 AS IN_MON, l.MONEY AS OU_MON, 'D8304A' AS SRC, l.rowid AS LINE
FROM D8304 h INNER JOIN D8304A l ON l.NOID = h.NOID INNER JOIN D1801DW u WITH (INDEX(IX_D1801DW_ADW_ABASE)) ON u.ADW = l.ADW
GO
CREATE VIEW V_STOCK_DOC_D8305A AS
SELECT 'IN8' AS KIND, '拆分增加' AS TYPE_NAME, h.NOID, h.BDATE, h.CK_ID, l.WL_ID, l.ADW, l.SL,
       l.SL * u.ABASE AS IN2, 0 AS OU2, l.MONEY AS IN_MON, 0 AS OU_MON, 'D8305A' AS SRC, l.rowid AS LINE
FROM D8305 h INNER JOIN D8305A l ON l.NOID = h.NOID INNER JOIN D1801DW u WITH (INDEX(IX_D1801DW_ADW_ABASE)) ON u.ADW = l.ADW
GO
CREATE VIEW V_STOCK_DOC_D8305 AS
SELECT 'OU8' AS KIND, '拆分减少' AS TYPE_NAME, h.NOID, h.BDATE, h.CK_ID, h.WL_ID, h.ADW, h.SL,
       0 AS IN2, h.SL * u.ABASE AS OU2, 0 AS IN_MON, h.MONEY AS OU_MON, 'D8305' AS SRC, h.rowid AS LINE
FROM D8305 h INNER JOIN D1801DW u WITH (INDEX(IX_D1801DW_ADW_ABASE)) ON u.ADW = h.ADW
GO
CREATE VIEW V_STOCK_DOC_D8401A AS
SELECT 'OU1' AS KIND, '领料' AS TYPE_NAME, h.NOID, h.BDATE, h.CK_ID, l.WL_ID, l.ADW, l.SL,
       0 AS IN2, l.SL * u.ABASE AS OU2, 0 AS IN_MON, l.MONEY AS OU_MON, 'D8401A' AS SRC, l.rowid AS LINE
FROM D8401 h INNER JOIN D8401A l ON l.NOID = h.NOID INNER JOIN D1801DW u WITH (INDEX(IX_D1801DW_ADW_ABASE)) ON u.ADW = l.ADW
WHERE h.T = 1
GO
CREATE VIEW V_STOCK_DOC_D8102A AS
SELECT 'OU2' AS KIND, '销售出' AS TYPE_NAME, h.NOID, h.BDATE, h.CK_ID, l.WL_ID, l.ADW, l.SL,
       0 AS IN2, l.SL * u.ABASE AS OU2, 0 AS IN_MON, l.MONEY AS OU_MON, 'D8102A' AS SRC, l.rowid AS LINE
FROM D8102 h INNER JOIN D8102A l ON l.NOID = h.NOID INNER JOIN D1801DW u WITH (INDEX(IX_D1801DW_ADW_ABASE)) ON u.ADW = l.ADW
WHERE h.T = 1
GO
CREATE VIEW V_STOCK_DOC_D8302A AS
SELECT 'OU3' AS KIND, '报废' AS TYPE_NAME, h.NOID, h.BDATE, h.CK_ID, l.WL_ID, l.ADW, l.SL,
       0 AS IN2, l.SL * u.ABASE AS OU2, 0 AS IN_MON, l.MONEY AS OU_MON, 'D8302A' AS SRC, l.rowid AS LINE
FROM D8302 h INNER JOIN D8302A l ON l.NOID = h.NOID INNER JOIN D1801DW u WITH (INDEX(IX_D1801DW_ADW_ABASE)) ON u.ADW = l.ADW
WHERE h.T = 1
GO
CREATE VIEW V_STOCK_DOC_D8203A AS
SELECT 'OU6' AS KIND, '采购退' AS TYPE_NAME, h.NOID, h.BDATE, h.CK_ID, l.WL_ID, l.ADW, l.SL,
       0 AS IN2, l.SL * u.ABASE AS OU2, 0 AS IN_MON, l.MONEY AS OU_MON, 'D8203A' AS SRC, l.rowid AS LINE
FROM D8203 h INNER JOIN D8203A l ON l.NOID = h.NOID INNER JOIN D1801DW u WITH (INDEX(IX_D1801DW_ADW_ABASE)) ON u.ADW = l.ADW
WHERE h.T = 1
GO
CREATE VIEW V_STOCK_DOC_D713A AS
SELECT 'OU10' AS KIND, 'POS销售' AS TYPE_NAME, h.NOID, h.BDATE, l.CK_ID, l.WL_ID, l.ADW, l.SL,
       0 AS IN2, l.SL * u.ABASE AS OU2, 0 AS IN_MON, l.MONEY AS OU_MON, 'D713A' AS SRC, l.rowid AS LINE
FROM D713 h INNER JOIN D713A l ON l.NOID = h.NOID INNER JOIN D1801DW u WITH (INDEX(IX_D1801DW_ADW_ABASE)) ON u.ADW = l.ADW
GO
CREATE VIEW V_STOCK_DOC_D712A AS
SELECT 'OU10' AS KIND, 'POS销售' AS TYPE_NAME, h.NOID, h.BDATE, l.CK_ID, l.WL_ID, l.ADW, l.SL,
       0 AS IN2, l.SL * u.ABASE AS OU2, 0 AS IN_MON, ROUND(l.SL * u.ABASE * ISNULL(i.DJ, 0), 4) AS OU_MON, 'D712A' AS SRC, l.rowid AS LINE
FROM D712 h INNER JOIN D712A l ON l.NOID = h.NOID INNER JOIN D1801DW u WITH (INDEX(IX_D1801DW_ADW_ABASE)) ON u.ADW = l.ADW
     LEFT OUTER JOIN D1801 i ON i.WL_ID = l.WL_ID
WHERE h.F = 1 AND EXISTS (SELECT 1 FROM d1999 WHERE mtype = 7190 AND t = 1)
GO

-- All of them, the whole definition: tovix-sql --check and --rebuild-ledger
-- read it.
CREATE VIEW V_STOCK_DOC_MOVES AS
SELECT * FROM V_STOCK_DOC_D8402A
UNION ALL
SELECT * FROM V_STOCK_DOC_D8403A
UNION ALL
SELECT * FROM V_STOCK_DOC_D8103A
UNION ALL
SELECT * FROM V_STOCK_DOC_D8301A
UNION ALL
SELECT * FROM V_STOCK_DOC_D8303A
UNION ALL
SELECT * FROM V_STOCK_DOC_D8202A
UNION ALL
SELECT * FROM V_STOCK_DOC_D8304
UNION ALL
SELECT * FROM V_STOCK_DOC_D8304A
UNION ALL
SELECT * FROM V_STOCK_DOC_D8305A
UNION ALL
SELECT * FROM V_STOCK_DOC_D8305
UNION ALL
SELECT * FROM V_STOCK_DOC_D8401A
UNION ALL
SELECT * FROM V_STOCK_DOC_D8102A
UNION ALL
SELECT * FROM V_STOCK_DOC_D8302A
UNION ALL
SELECT * FROM V_STOCK_DOC_D8203A
UNION ALL
SELECT * FROM V_STOCK_DOC_D713A
UNION ALL
SELECT * FROM V_STOCK_DOC_D712A
GO

-- V_STOCK_MOVES: the movements as V_STOCK_DOC_MOVES defines them, read from
-- the ledger: the same columns and rows. A till bill's out amount is valued
-- at the item's current average cost as it is read.
CREATE VIEW V_STOCK_MOVES AS
SELECT m.KIND,
       CASE m.KIND WHEN 'IN1' THEN '退料' WHEN 'IN2' THEN '完工入库' WHEN 'IN3' THEN '销售退'
                   WHEN 'IN4' THEN '盘盈' WHEN 'OU4' THEN '盘亏' WHEN 'IN5' THEN '调拔进'
                   WHEN 'OU5' THEN '调拔出' WHEN 'IN6' THEN '采购入' WHEN 'IN7' THEN '组装增加'
                   WHEN 'OU7' THEN '组装减少' WHEN 'IN8' THEN '拆分增加' WHEN 'OU8' THEN '拆分减少'
                   WHEN 'OU1' THEN '领料' WHEN 'OU2' THEN '销售出' WHEN 'OU3' THEN '报废'
                   WHEN 'OU6' THEN '采购退' WHEN 'OU10' THEN 'POS销售' END AS TYPE_NAME,
       m.NOID, m.BDATE, m.CK_ID, m.WL_ID, m.ADW, m.SL, m.IN2, m.OU2, m.IN_MON,
       CASE WHEN m.SRC = 'D712A' THEN ROUND(m.OU2 * ISNULL((SELECT i.DJ FROM D1801 i WHERE i.WL_ID = m.WL_ID), 0), 4)
            ELSE m.OU_MON END AS OU_MON
FROM STOCK_LEDGER m
GO

-- V_CHECKKC: the warehouses and items whose stock does not balance: TOTKC the
-- opening stock plus the movements in less the movements out, KC the stored
-- stock (0 when the pair has movements but no stock row). Empty when the
-- stock balances. The stock rows are read as they lie, each summing its own
-- movements through the ledger's warehouse and item index; the pairs of that
-- index without a stock row are found by walking its keys and summed alone,
-- and movements without a warehouse or item are summed apart: nothing is
-- sorted or grouped by hash, and no stock row is looked up by key. The names
-- are looked up only for the rows that differ.
CREATE VIEW V_CHECKKC AS
SELECT p.ck_id, p.wl_id, D1007.CK_NAME, D1801.WL_NAME, D1801.WL_GG, D1003.DW_NAME, p.TOTKC, p.KC
FROM (SELECT s.CK_ID AS ck_id, s.WL_ID AS wl_id,
             s.BEGIN_SL + ISNULL((SELECT SUM(m.IN2 - m.OU2) FROM STOCK_LEDGER m
                                  WHERE m.CK_ID = s.CK_ID AND m.WL_ID = s.WL_ID), 0) AS TOTKC,
             s.KC
      FROM D1802 s
      UNION ALL
      SELECT g.CK_ID, g.WL_ID,
             (SELECT SUM(m.IN2 - m.OU2) FROM STOCK_LEDGER m WHERE m.CK_ID = g.CK_ID AND m.WL_ID = g.WL_ID), 0
      FROM (SELECT DISTINCT CK_ID, WL_ID FROM STOCK_LEDGER) g
      WHERE NOT EXISTS (SELECT 1 FROM D1802 s WHERE s.WL_ID = g.WL_ID AND s.CK_ID = g.CK_ID)
      UNION ALL
      SELECT CK_ID, WL_ID, SUM(IN2 - OU2), 0
      FROM STOCK_LEDGER WHERE CK_ID IS NULL OR WL_ID IS NULL
      GROUP BY CK_ID, WL_ID) p
     LEFT OUTER JOIN D1007 ON D1007.CK_ID = p.ck_id
     LEFT OUTER JOIN D1801 ON D1801.WL_ID = p.wl_id
     LEFT OUTER JOIN D1801DW b ON b.WL_ID = p.wl_id AND b.T = 1
     LEFT OUTER JOIN D1003 ON D1003.DW_ID = b.DW_ID
WHERE ROUND(p.TOTKC - p.KC, 4) <> 0
GO

-- VIEW_BQ: the stock movements of V_STOCK_MOVES as the analyses read them:
-- quantities in base units, stored cost amounts. The opening stock is not in
-- it; its readers add D1802.BEGIN_SL/BEGIN_MONEY.
CREATE VIEW VIEW_BQ AS
SELECT WL_ID, BDATE, IN2, OU2, IN_MON, OU_MON, CK_ID, NOID, KIND
FROM V_STOCK_MOVES
GO
