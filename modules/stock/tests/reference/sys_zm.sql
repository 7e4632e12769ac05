-- SYS_ZM as it stood before its statements were reshaped for speed, as
-- SYS_ZM_REF: the schema tests compare its rows with those of SYS_ZM.
-- SYS_ZM: the stock movements of a period, from V_STOCK_MOVES and the
-- opening stock of D1802.
--   @BDATE the first day, included; @EDATE the day after the last, excluded.
--   Scope: the warehouses from @ck_id1 to @ck_id2 (both included, compared as
--   text), with @CheckCk 1 only those @userid has a sys_USER_CK row for; the
--   items from @wl_id1 to @wl_id2 (absent: every item).
--   Opening at @BDATE: BEGIN_SL/BEGIN_MONEY plus every movement before it.
--   Items shown: with @param1 1 those with a movement in the period, else
--   also those with a stock row in scope.
--   @param absent: one row per item with the opening, the period's IN1..IN8
--   and OU1..OU8, OU10 in base units, the totals and the closing.
--   @param 1: per item the rows 0 (the opening), 1 (each movement of the
--   period by date and number, with the running balance), 2 (the period's
--   sums) and 100 (the closing); in1/ou1 equal in2/ou2 in base units,
--   yw_dw_name names the line's own unit.
--   @param2 0: every amount comes back 0.
CREATE PROCEDURE SYS_ZM_REF
    @param int = 0,
    @BDATE datetime,
    @EDATE datetime,
    @ck_id1 varchar(20) = '',
    @ck_id2 varchar(20) = 'ZZZZZZ',
    @wl_id1 varchar(20) = NULL,
    @wl_id2 varchar(20) = NULL,
    @param1 int = 0,
    @CheckCk int = 0,
    @userid varchar(10) = NULL,
    @param2 int = 1
AS
BEGIN
    -- per item and source: S 1 for a stock row in scope, P 1 for a movement
    -- in the period
    CREATE TABLE #z (WL_ID varchar(20), S int, P int,
        B decimal(18,4), BM decimal(18,4),
        IN1 decimal(18,4), IN2 decimal(18,4), IN3 decimal(18,4), IN4 decimal(18,4),
        IN5 decimal(18,4), IN6 decimal(18,4), IN7 decimal(18,4), IN8 decimal(18,4),
        OU1 decimal(18,4), OU2 decimal(18,4), OU3 decimal(18,4), OU4 decimal(18,4),
        OU5 decimal(18,4), OU6 decimal(18,4), OU7 decimal(18,4), OU8 decimal(18,4),
        OU10 decimal(18,4), TI decimal(18,4), TOU decimal(18,4), TIM decimal(18,4), TOM decimal(18,4))

    -- the scope as a condition on m; the items' range stands as a plain
    -- range, so that the line tables' item indexes serve one item
    DECLARE @scope nvarchar(1000), @sql nvarchar(max), @params nvarchar(1000)
    SET @scope = N'm.CK_ID >= @ck_id1 AND m.CK_ID <= @ck_id2'
        + CASE WHEN @wl_id1 IS NULL THEN N'' ELSE N' AND m.WL_ID >= @wl_id1' END
        + CASE WHEN @wl_id2 IS NULL THEN N'' ELSE N' AND m.WL_ID <= @wl_id2' END
        + CASE WHEN @CheckCk = 1
               THEN N' AND EXISTS (SELECT CK_ID FROM sys_USER_CK u WHERE u.USER_ID = @userid AND u.CK_ID = m.CK_ID)'
               ELSE N'' END
    SET @params = N'@BDATE datetime, @EDATE datetime, @ck_id1 varchar(20), @ck_id2 varchar(20), '
        + N'@wl_id1 varchar(20), @wl_id2 varchar(20), @userid varchar(10)'

    -- the opening rows and the movements before the period per item; in the
    -- summary also the period's per item and kind turned into its columns:
    -- each movement is summed once, by the key it is grouped on
    SET @sql = N'INSERT INTO #z
SELECT m.WL_ID, 1, 0, m.BEGIN_SL, m.BEGIN_MONEY,
       0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
FROM D1802 m
WHERE ' + @scope + N'
UNION ALL
SELECT o.WL_ID, 0, 0, o.Q, o.M,
       0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
FROM (SELECT m.WL_ID, SUM(m.IN2 - m.OU2) AS Q, SUM(m.IN_MON - m.OU_MON) AS M
      FROM V_STOCK_MOVES m
      WHERE m.BDATE < @BDATE AND ' + @scope + N'
      GROUP BY m.WL_ID) o'
    IF ISNULL(@param, 0) <> 1
        SET @sql = @sql + N'
UNION ALL
SELECT p.WL_ID, 0, 1, 0, 0,
       SUM(CASE WHEN p.KIND = ''IN1'' THEN p.I ELSE 0 END),
       SUM(CASE WHEN p.KIND = ''IN2'' THEN p.I ELSE 0 END),
       SUM(CASE WHEN p.KIND = ''IN3'' THEN p.I ELSE 0 END),
       SUM(CASE WHEN p.KIND = ''IN4'' THEN p.I ELSE 0 END),
       SUM(CASE WHEN p.KIND = ''IN5'' THEN p.I ELSE 0 END),
       SUM(CASE WHEN p.KIND = ''IN6'' THEN p.I ELSE 0 END),
       SUM(CASE WHEN p.KIND = ''IN7'' THEN p.I ELSE 0 END),
       SUM(CASE WHEN p.KIND = ''IN8'' THEN p.I ELSE 0 END),
       SUM(CASE WHEN p.KIND = ''OU1'' THEN p.O ELSE 0 END),
       SUM(CASE WHEN p.KIND = ''OU2'' THEN p.O ELSE 0 END),
       SUM(CASE WHEN p.KIND = ''OU3'' THEN p.O ELSE 0 END),
       SUM(CASE WHEN p.KIND = ''OU4'' THEN p.O ELSE 0 END),
       SUM(CASE WHEN p.KIND = ''OU5'' THEN p.O ELSE 0 END),
       SUM(CASE WHEN p.KIND = ''OU6'' THEN p.O ELSE 0 END),
       SUM(CASE WHEN p.KIND = ''OU7'' THEN p.O ELSE 0 END),
       SUM(CASE WHEN p.KIND = ''OU8'' THEN p.O ELSE 0 END),
       SUM(CASE WHEN p.KIND = ''OU10'' THEN p.O ELSE 0 END),
       SUM(p.I), SUM(p.O), SUM(p.IM), SUM(p.OM)
FROM (SELECT m.WL_ID, m.KIND, SUM(m.IN2) AS I, SUM(m.OU2) AS O, SUM(m.IN_MON) AS IM, SUM(m.OU_MON) AS OM
      FROM V_STOCK_MOVES m
      WHERE m.BDATE >= @BDATE AND m.BDATE < @EDATE AND ' + @scope + N'
      GROUP BY m.WL_ID, m.KIND) p
GROUP BY p.WL_ID'
    EXEC sp_executesql @sql, @params, @BDATE, @EDATE, @ck_id1, @ck_id2, @wl_id1, @wl_id2, @userid

    IF @param = 1
    BEGIN
        -- the movements of the period, read once: the rows and the items
        -- that moved
        CREATE TABLE #v (KIND varchar(4), TYPE_NAME varchar(20), CK_ID varchar(4), BDATE datetime, NOID varchar(12),
            WL_ID varchar(20), ADW int, in2 decimal(18,4), in_mon decimal(18,4), ou2 decimal(18,4), ou_mon decimal(18,4))
        SET @sql = N'INSERT INTO #v (KIND, TYPE_NAME, CK_ID, BDATE, NOID, WL_ID, ADW, in2, in_mon, ou2, ou_mon)
SELECT m.KIND, m.TYPE_NAME, m.CK_ID, m.BDATE, m.NOID, m.WL_ID, m.ADW, m.IN2, m.IN_MON, m.OU2, m.OU_MON
FROM V_STOCK_MOVES m
WHERE m.BDATE >= @BDATE AND m.BDATE < @EDATE AND ' + @scope
        EXEC sp_executesql @sql, @params, @BDATE, @EDATE, @ck_id1, @ck_id2, @wl_id1, @wl_id2, @userid
        INSERT INTO #z (WL_ID, S, P, B, BM)
        SELECT DISTINCT WL_ID, 0, 1, 0, 0 FROM #v

        -- the items shown, with their opening
        CREATE TABLE #w (WL_ID varchar(20) PRIMARY KEY, B decimal(18,4), BM decimal(18,4))
        INSERT INTO #w (WL_ID, B, BM)
        SELECT WL_ID, SUM(B), SUM(BM) FROM #z
        GROUP BY WL_ID
        HAVING MAX(P) = 1 OR (@param1 <> 1 AND MAX(S) = 1)

        -- the rows in their order: per item the opening, the movements by
        -- date and number, the period's sums and the closing
        CREATE TABLE #t (ID int IDENTITY(1,1) PRIMARY KEY, mytype int, TYPE_NAME varchar(20), CK_ID varchar(4),
            BDATE datetime, NOID varchar(12), WL_ID varchar(20), ADW int,
            in2 decimal(18,4), in_mon decimal(18,4), ou2 decimal(18,4), ou_mon decimal(18,4),
            jc decimal(18,4), jc_mon decimal(18,4))
        INSERT INTO #t (mytype, TYPE_NAME, CK_ID, BDATE, NOID, WL_ID, ADW, in2, in_mon, ou2, ou_mon, jc, jc_mon)
        SELECT r.mytype, r.TYPE_NAME, r.CK_ID, r.BDATE, r.NOID, r.WL_ID, r.ADW, r.in2, r.in_mon, r.ou2, r.ou_mon, r.jc, r.jc_mon
        FROM (SELECT 0 AS mytype, '期初结存' AS TYPE_NAME, NULL AS CK_ID, @BDATE AS BDATE, NULL AS NOID, WL_ID, NULL AS ADW,
                     0 AS in2, 0 AS in_mon, 0 AS ou2, 0 AS ou_mon, B AS jc, BM AS jc_mon, '' AS KIND
              FROM #w
              UNION ALL
              SELECT 1, TYPE_NAME, CK_ID, BDATE, NOID, WL_ID, ADW, in2, in_mon, ou2, ou_mon, 0, 0, KIND
              FROM #v
              UNION ALL
              SELECT 2, '本期合计', NULL, DATEADD(day, -1, @EDATE), NULL, w.WL_ID, NULL,
                     ISNULL(s.in2, 0), ISNULL(s.in_mon, 0), ISNULL(s.ou2, 0), ISNULL(s.ou_mon, 0), 0, 0, ''
              FROM #w w LEFT OUTER JOIN (SELECT WL_ID, SUM(in2) AS in2, SUM(in_mon) AS in_mon, SUM(ou2) AS ou2, SUM(ou_mon) AS ou_mon
                                         FROM #v GROUP BY WL_ID) s ON s.WL_ID = w.WL_ID
              UNION ALL
              SELECT 100, '期末结存', NULL, DATEADD(day, -1, @EDATE), NULL, WL_ID, NULL, 0, 0, 0, 0, 0, 0, ''
              FROM #w) r
        ORDER BY r.WL_ID, r.mytype, r.BDATE, r.NOID, r.KIND, r.CK_ID

        -- the running balance, row after row in their order
        DECLARE @jc decimal(18,4), @jc_mon decimal(18,4)
        SET @jc = 0
        SET @jc_mon = 0
        UPDATE #t
        SET @jc = CASE WHEN mytype = 0 THEN jc WHEN mytype = 1 THEN @jc + in2 - ou2 ELSE @jc END,
            @jc_mon = CASE WHEN mytype = 0 THEN jc_mon WHEN mytype = 1 THEN @jc_mon + in_mon - ou_mon ELSE @jc_mon END,
            jc = @jc, jc_mon = @jc_mon

        SELECT t.mytype, t.TYPE_NAME, t.CK_ID, c.CK_NAME, t.BDATE, t.NOID, t.WL_ID AS wl_id,
               i.WL_NAME AS wl_name, i.WL_GG AS wl_gg, d.DW_NAME AS dw_name, ld.DW_NAME AS yw_dw_name,
               t.in2 AS in1, t.in2, CASE WHEN @param2 = 0 THEN 0 ELSE t.in_mon END AS in_mon,
               t.ou2 AS ou1, t.ou2, CASE WHEN @param2 = 0 THEN 0 ELSE t.ou_mon END AS ou_mon,
               t.jc, CASE WHEN @param2 = 0 THEN 0 ELSE t.jc_mon END AS jc_mon
        FROM #t t
             LEFT OUTER JOIN D1007 c ON c.CK_ID = t.CK_ID
             LEFT OUTER JOIN D1801 i ON i.WL_ID = t.WL_ID
             LEFT OUTER JOIN D1801DW b ON b.WL_ID = t.WL_ID AND b.T = 1
             LEFT OUTER JOIN D1003 d ON d.DW_ID = b.DW_ID
             LEFT OUTER JOIN D1801DW l ON l.ADW = t.ADW
             LEFT OUTER JOIN D1003 ld ON ld.DW_ID = l.DW_ID
        ORDER BY t.ID
    END
    ELSE
    BEGIN
        SELECT z.WL_ID AS wl_id, i.WL_NAME AS wl_name, i.WL_GG AS wl_gg, d.DW_NAME AS dw_name,
               z.BeginKc, z.IN1, z.IN2, z.IN3, z.IN4, z.IN5, z.IN6, z.IN7, z.IN8, z.TOL_IN,
               z.OU1, z.OU2, z.OU3, z.OU4, z.OU5, z.OU6, z.OU7, z.OU8, z.OU10, z.TOL_OUT,
               z.BeginKc + z.TOL_IN - z.TOL_OUT AS END_KC,
               CASE WHEN @param2 = 0 THEN 0 ELSE z.BeginKc_mon END AS BeginKc_mon,
               CASE WHEN @param2 = 0 THEN 0 ELSE z.TOL_IN_mon END AS TOL_IN_mon,
               CASE WHEN @param2 = 0 THEN 0 ELSE z.TOL_OUT_mon END AS TOL_OUT_mon,
               CASE WHEN @param2 = 0 THEN 0 ELSE z.BeginKc_mon + z.TOL_IN_mon - z.TOL_OUT_mon END AS END_KC_mon
        FROM (SELECT WL_ID, SUM(B) AS BeginKc, SUM(BM) AS BeginKc_mon,
                     SUM(IN1) AS IN1, SUM(IN2) AS IN2, SUM(IN3) AS IN3, SUM(IN4) AS IN4,
                     SUM(IN5) AS IN5, SUM(IN6) AS IN6, SUM(IN7) AS IN7, SUM(IN8) AS IN8,
                     SUM(OU1) AS OU1, SUM(OU2) AS OU2, SUM(OU3) AS OU3, SUM(OU4) AS OU4,
                     SUM(OU5) AS OU5, SUM(OU6) AS OU6, SUM(OU7) AS OU7, SUM(OU8) AS OU8, SUM(OU10) AS OU10,
                     SUM(TI) AS TOL_IN, SUM(TOU) AS TOL_OUT, SUM(TIM) AS TOL_IN_mon, SUM(TOM) AS TOL_OUT_mon
              FROM #z
              GROUP BY WL_ID
              HAVING MAX(P) = 1 OR (@param1 <> 1 AND MAX(S) = 1)) z
             LEFT OUTER JOIN D1801 i ON i.WL_ID = z.WL_ID
             LEFT OUTER JOIN D1801DW b ON b.WL_ID = z.WL_ID AND b.T = 1
             LEFT OUTER JOIN D1003 d ON d.DW_ID = b.DW_ID
        ORDER BY z.WL_ID
    END
END
GO
