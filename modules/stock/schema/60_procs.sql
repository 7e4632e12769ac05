-- SYS_CBKS: recomputes the cost of the stock movements (V_STOCK_MOVES) as a
-- moving average per item over all warehouses, day by day: every movement
-- when @BDATE is NULL, else those dated on or after @BDATE's day, starting
-- from the opening stock plus the earlier movements at their stored amounts.
--   Within a day: the receipts and cash purchases (IN6) at their own amounts;
--   then the assemblies and then the splits, each in number order, their
--   consumed side at the current averages and their produced side at that
--   value; then every other movement at the day's average. A receipt into an
--   item with nothing (or a shortage) in stock sets the average to its own
--   price. At the end of a day an item at or below 0 keeps V = Q * A.
--   A has six decimals, amounts four (half away from zero).
--   Writes DJ and MONEY of the counted lines (not the purchase nor the till
--   lines), of the assembly and split heads, and D1801.DJ / MONEY of the
--   items it costed; never a quantity, a sale price, an unapproved document
--   or anything dated before the start.
CREATE PROCEDURE SYS_CBKS
    @BDATE datetime = NULL
AS
BEGIN
    DECLARE @start datetime, @lo datetime, @day datetime, @first int
    DECLARE @i int, @n int, @k int, @noid varchar(20), @v decimal(18,4), @w decimal(38,4), @bq decimal(38,4), @r int

    SET @start = DATEADD(dd, DATEDIFF(dd, 0, @BDATE), 0)
    SET @lo = ISNULL(@start, '1753-01-01')

    -- The stream: one row per movement side. Q the signed base quantity, M the
    -- signed stored amount; A the average it was costed at and C its signed
    -- cost amount.
    CREATE TABLE #mv (R int IDENTITY(1,1) NOT NULL, D datetime NOT NULL, KIND varchar(4) NOT NULL,
                      NOID varchar(20) NULL, WL_ID varchar(20) NULL, ADW int NULL, SL decimal(18,4) NULL,
                      Q decimal(18,4) NOT NULL, M decimal(18,4) NOT NULL, A decimal(18,6) NULL, C decimal(18,4) NULL)
    IF @start IS NULL
        INSERT INTO #mv (D, KIND, NOID, WL_ID, ADW, SL, Q, M)
        SELECT DATEADD(dd, DATEDIFF(dd, 0, BDATE), 0), KIND, NOID, WL_ID, ADW, SL,
               ISNULL(IN2, 0) - ISNULL(OU2, 0), ISNULL(IN_MON, 0) - ISNULL(OU_MON, 0)
        FROM V_STOCK_MOVES WHERE BDATE IS NOT NULL AND WL_ID IS NOT NULL
    ELSE
        INSERT INTO #mv (D, KIND, NOID, WL_ID, ADW, SL, Q, M)
        SELECT DATEADD(dd, DATEDIFF(dd, 0, BDATE), 0), KIND, NOID, WL_ID, ADW, SL,
               ISNULL(IN2, 0) - ISNULL(OU2, 0), ISNULL(IN_MON, 0) - ISNULL(OU_MON, 0)
        FROM V_STOCK_MOVES WHERE BDATE >= @start AND WL_ID IS NOT NULL
    CREATE INDEX IX_mv_DAY ON #mv (D, KIND, WL_ID, NOID)

    -- The state per item: quantity, value, average; W 1 when D1801 gets it.
    CREATE TABLE #st (WL_ID varchar(20) NOT NULL PRIMARY KEY, Q decimal(18,4) NOT NULL, V decimal(18,4) NOT NULL,
                      A decimal(18,6) NULL, W int NOT NULL)
    IF @start IS NULL
        INSERT INTO #st (WL_ID, Q, V, W)
        SELECT s.WL_ID, SUM(s.Q), SUM(s.V), MAX(s.W)
        FROM (SELECT WL_ID, SUM(BEGIN_SL) AS Q, SUM(BEGIN_MONEY) AS V,
                     MAX(CASE WHEN BEGIN_SL <> 0 OR BEGIN_MONEY <> 0 THEN 1 ELSE 0 END) AS W
              FROM D1802 GROUP BY WL_ID
              UNION ALL
              SELECT DISTINCT WL_ID, 0, 0, 1 FROM #mv) s
        GROUP BY s.WL_ID
    ELSE
        INSERT INTO #st (WL_ID, Q, V, W)
        SELECT s.WL_ID, SUM(s.Q), SUM(s.V), MAX(s.W)
        FROM (SELECT WL_ID, SUM(BEGIN_SL) AS Q, SUM(BEGIN_MONEY) AS V, 0 AS W FROM D1802 GROUP BY WL_ID
              UNION ALL
              SELECT WL_ID, SUM(ISNULL(IN2, 0) - ISNULL(OU2, 0)), SUM(ISNULL(IN_MON, 0) - ISNULL(OU_MON, 0)), 0
              FROM V_STOCK_MOVES WHERE BDATE < @start AND WL_ID IS NOT NULL GROUP BY WL_ID
              UNION ALL
              SELECT DISTINCT WL_ID, 0, 0, 1 FROM #mv) s
        GROUP BY s.WL_ID

    -- The starting average: V / Q while there is stock, else the price of the
    -- item's first receipt in the stream, else its stored cost.
    UPDATE #st SET A = ROUND(CONVERT(float, V) / Q, 6) WHERE Q > 0
    CREATE TABLE #fr (WL_ID varchar(20) NOT NULL PRIMARY KEY, D datetime NOT NULL, NOID varchar(20) NULL)
    INSERT INTO #fr (WL_ID, D)
    SELECT WL_ID, MIN(D) FROM #mv WHERE KIND = 'IN6' AND Q > 0 GROUP BY WL_ID
    UPDATE #fr SET NOID = (SELECT MIN(m.NOID) FROM #mv m
                           WHERE m.D = #fr.D AND m.KIND = 'IN6' AND m.WL_ID = #fr.WL_ID AND m.Q > 0)
    UPDATE #st SET A = p.A
    FROM (SELECT m.WL_ID, ROUND(CONVERT(float, SUM(m.M)) / SUM(m.Q), 6) AS A
          FROM #fr INNER JOIN #mv m ON m.D = #fr.D AND m.KIND = 'IN6' AND m.NOID = #fr.NOID AND m.WL_ID = #fr.WL_ID
          GROUP BY m.WL_ID) p
    WHERE #st.WL_ID = p.WL_ID AND #st.A IS NULL
    UPDATE #st SET A = ISNULL(i.DJ, 0) FROM D1801 i WHERE i.WL_ID = #st.WL_ID AND #st.A IS NULL
    UPDATE #st SET A = 0 WHERE A IS NULL

    -- The assemblies (K 1) and splits (K 2) in the order they are costed.
    CREATE TABLE #doc (N int IDENTITY(1,1) NOT NULL PRIMARY KEY, D datetime NOT NULL, K int NOT NULL, NOID varchar(20) NULL)
    INSERT INTO #doc (D, K, NOID)
    SELECT D, K, NOID
    FROM (SELECT DISTINCT D, CASE WHEN KIND IN ('IN7', 'OU7') THEN 1 ELSE 2 END AS K, NOID
          FROM #mv WHERE KIND IN ('IN7', 'OU7', 'IN8', 'OU8')) x
    ORDER BY D, K, NOID

    SET @first = 1
    SELECT @day = MIN(D) FROM #mv
    WHILE @day IS NOT NULL
    BEGIN
        -- 1. Receipts and cash purchases at their own amounts.
        UPDATE #st
        SET Q = #st.Q + r.q,
            V = CASE WHEN #st.Q > 0 AND #st.Q + r.q > 0 THEN #st.V + r.v
                     WHEN #st.Q <= 0 AND r.q > 0 THEN ROUND((#st.Q + r.q) * (CONVERT(float, r.v) / r.q), 4)
                     ELSE #st.V + r.v END,
            A = CASE WHEN #st.Q > 0 AND #st.Q + r.q > 0 THEN ROUND(CONVERT(float, #st.V + r.v) / (#st.Q + r.q), 6)
                     WHEN #st.Q <= 0 AND r.q > 0 THEN ROUND(CONVERT(float, r.v) / r.q, 6)
                     ELSE #st.A END
        FROM (SELECT WL_ID, SUM(Q) AS q, SUM(M) AS v FROM #mv WHERE D = @day AND KIND = 'IN6' GROUP BY WL_ID) r
        WHERE #st.WL_ID = r.WL_ID

        -- 2. Assemblies, then splits, one document at a time.
        SELECT @i = MIN(N), @n = MAX(N) FROM #doc WHERE D = @day
        WHILE @i <= @n
        BEGIN
            SELECT @k = K, @noid = NOID FROM #doc WHERE N = @i
            IF @k = 1
            BEGIN
                UPDATE #mv SET A = s.A, C = ROUND(#mv.Q * s.A, 4)
                FROM #st s WHERE #mv.D = @day AND #mv.KIND = 'OU7' AND #mv.NOID = @noid AND s.WL_ID = #mv.WL_ID
                SELECT @v = -ISNULL(SUM(C), 0) FROM #mv WHERE D = @day AND KIND = 'OU7' AND NOID = @noid
                UPDATE #mv SET C = @v WHERE D = @day AND KIND = 'IN7' AND NOID = @noid
            END
            ELSE
            BEGIN
                UPDATE #mv SET A = s.A, C = ROUND(#mv.Q * s.A, 4)
                FROM #st s WHERE #mv.D = @day AND #mv.KIND = 'OU8' AND #mv.NOID = @noid AND s.WL_ID = #mv.WL_ID
                SELECT @v = -ISNULL(SUM(C), 0) FROM #mv WHERE D = @day AND KIND = 'OU8' AND NOID = @noid
                SELECT @w = SUM(M), @bq = SUM(Q) FROM #mv WHERE D = @day AND KIND = 'IN8' AND NOID = @noid
                UPDATE #mv
                SET C = CASE WHEN @w <> 0 THEN ROUND(@v * (CONVERT(float, M) / @w), 4)
                             WHEN @bq <> 0 THEN ROUND(@v * (CONVERT(float, Q) / @bq), 4)
                             ELSE 0 END
                WHERE D = @day AND KIND = 'IN8' AND NOID = @noid
                -- The last line by item code takes the remainder.
                SELECT @r = MAX(R) FROM #mv
                WHERE D = @day AND KIND = 'IN8' AND NOID = @noid
                  AND WL_ID = (SELECT MAX(WL_ID) FROM #mv WHERE D = @day AND KIND = 'IN8' AND NOID = @noid)
                UPDATE #mv
                SET C = @v - ISNULL((SELECT SUM(o.C) FROM #mv o
                                     WHERE o.D = @day AND o.KIND = 'IN8' AND o.NOID = @noid AND o.R <> @r), 0)
                WHERE R = @r
            END
            -- The consumed side out at its cost, the produced side in at that value.
            UPDATE #st SET Q = #st.Q + r.q, V = #st.V + r.c
            FROM (SELECT WL_ID, SUM(Q) AS q, SUM(C) AS c FROM #mv
                  WHERE D = @day AND KIND IN ('OU7', 'OU8') AND NOID = @noid GROUP BY WL_ID) r
            WHERE #st.WL_ID = r.WL_ID
            UPDATE #st
            SET Q = #st.Q + r.q,
                V = CASE WHEN #st.Q > 0 AND #st.Q + r.q > 0 THEN #st.V + r.v
                         WHEN #st.Q <= 0 AND r.q > 0 THEN ROUND((#st.Q + r.q) * (CONVERT(float, r.v) / r.q), 4)
                         ELSE #st.V + r.v END,
                A = CASE WHEN #st.Q > 0 AND #st.Q + r.q > 0 THEN ROUND(CONVERT(float, #st.V + r.v) / (#st.Q + r.q), 6)
                         WHEN #st.Q <= 0 AND r.q > 0 THEN ROUND(CONVERT(float, r.v) / r.q, 6)
                         ELSE #st.A END
            FROM (SELECT WL_ID, SUM(Q) AS q, SUM(C) AS v FROM #mv
                  WHERE D = @day AND KIND IN ('IN7', 'IN8') AND NOID = @noid GROUP BY WL_ID) r
            WHERE #st.WL_ID = r.WL_ID
            SET @i = @i + 1
        END

        -- 3. Every other movement at the day's average.
        UPDATE #mv SET A = s.A, C = ROUND(#mv.Q * s.A, 4)
        FROM #st s
        WHERE #mv.D = @day AND #mv.KIND NOT IN ('IN6', 'IN7', 'OU7', 'IN8', 'OU8') AND s.WL_ID = #mv.WL_ID
        UPDATE #st SET Q = #st.Q + r.q, V = #st.V + r.c
        FROM (SELECT WL_ID, SUM(Q) AS q, SUM(C) AS c FROM #mv
              WHERE D = @day AND KIND NOT IN ('IN6', 'IN7', 'OU7', 'IN8', 'OU8') GROUP BY WL_ID) r
        WHERE #st.WL_ID = r.WL_ID

        -- The day's end: no remainder where nothing is left, a shortage at the average.
        IF @first = 1
            UPDATE #st SET V = ROUND(Q * A, 4) WHERE Q <= 0
        ELSE
            UPDATE #st SET V = ROUND(#st.Q * #st.A, 4)
            FROM (SELECT DISTINCT WL_ID FROM #mv WHERE D = @day) t
            WHERE #st.WL_ID = t.WL_ID AND #st.Q <= 0
        SET @first = 0

        SELECT @day = MIN(D) FROM #mv WHERE D > @day
    END

    -- The averages each day's other movements took.
    CREATE TABLE #da (WL_ID varchar(20) NOT NULL, D datetime NOT NULL, A decimal(18,6) NOT NULL,
                      PRIMARY KEY (WL_ID, D))
    INSERT INTO #da (WL_ID, D, A)
    SELECT WL_ID, D, MAX(A) FROM #mv
    WHERE A IS NOT NULL AND KIND NOT IN ('IN6', 'IN7', 'OU7', 'IN8', 'OU8')
    GROUP BY WL_ID, D

    -- The lines of the counted heads dated from the start, found by number.

    UPDATE l SET DJ = ROUND(a.A * u.ABASE, 4), MONEY = ROUND(l.SL * u.ABASE * a.A, 4)
    FROM D8401A l INNER JOIN D8401 h ON h.NOID = l.NOID INNER JOIN D1801DW u ON u.ADW = l.ADW
         INNER JOIN #da a ON a.WL_ID = l.WL_ID AND a.D = DATEADD(dd, DATEDIFF(dd, 0, h.BDATE), 0)
    WHERE h.T = 1 AND l.NOID IN (SELECT NOID FROM D8401 WHERE T = 1 AND BDATE >= @lo)
    UPDATE l SET DJ = ROUND(a.A * u.ABASE, 4), MONEY = ROUND(l.SL * u.ABASE * a.A, 4)
    FROM D8402A l INNER JOIN D8402 h ON h.NOID = l.NOID INNER JOIN D1801DW u ON u.ADW = l.ADW
         INNER JOIN #da a ON a.WL_ID = l.WL_ID AND a.D = DATEADD(dd, DATEDIFF(dd, 0, h.BDATE), 0)
    WHERE h.T = 1 AND l.NOID IN (SELECT NOID FROM D8402 WHERE T = 1 AND BDATE >= @lo)
    UPDATE l SET DJ = ROUND(a.A * u.ABASE, 4), MONEY = ROUND(l.SL * u.ABASE * a.A, 4)
    FROM D8403A l INNER JOIN D8403 h ON h.NOID = l.NOID INNER JOIN D1801DW u ON u.ADW = l.ADW
         INNER JOIN #da a ON a.WL_ID = l.WL_ID AND a.D = DATEADD(dd, DATEDIFF(dd, 0, h.BDATE), 0)
    WHERE h.T = 1 AND l.NOID IN (SELECT NOID FROM D8403 WHERE T = 1 AND BDATE >= @lo)
    UPDATE l SET DJ = ROUND(a.A * u.ABASE, 4), MONEY = ROUND(l.SL * u.ABASE * a.A, 4)
    FROM D8302A l INNER JOIN D8302 h ON h.NOID = l.NOID INNER JOIN D1801DW u ON u.ADW = l.ADW
         INNER JOIN #da a ON a.WL_ID = l.WL_ID AND a.D = DATEADD(dd, DATEDIFF(dd, 0, h.BDATE), 0)
    WHERE h.T = 1 AND l.NOID IN (SELECT NOID FROM D8302 WHERE T = 1 AND BDATE >= @lo)
    UPDATE l SET DJ = ROUND(a.A * u.ABASE, 4), MONEY = ROUND(l.SL * u.ABASE * a.A, 4)
    FROM D8301A l INNER JOIN D8301 h ON h.NOID = l.NOID INNER JOIN D1801DW u ON u.ADW = l.ADW
         INNER JOIN #da a ON a.WL_ID = l.WL_ID AND a.D = DATEADD(dd, DATEDIFF(dd, 0, h.BDATE), 0)
    WHERE h.T = 1 AND l.SL <> 0 AND l.NOID IN (SELECT NOID FROM D8301 WHERE T = 1 AND BDATE >= @lo)
    UPDATE l SET DJ = ROUND(a.A * u.ABASE, 4), MONEY = ROUND(l.SL * u.ABASE * a.A, 4)
    FROM D8303A l INNER JOIN D8303 h ON h.NOID = l.NOID INNER JOIN D1801DW u ON u.ADW = l.ADW
         INNER JOIN #da a ON a.WL_ID = l.WL_ID AND a.D = DATEADD(dd, DATEDIFF(dd, 0, h.BDATE), 0)
    WHERE h.T = 1 AND l.NOID IN (SELECT NOID FROM D8303 WHERE T = 1 AND BDATE >= @lo)
    UPDATE l SET DJ = ROUND(a.A * u.ABASE, 4), MONEY = ROUND(l.SL * u.ABASE * a.A, 4)
    FROM D8102A l INNER JOIN D8102 h ON h.NOID = l.NOID INNER JOIN D1801DW u ON u.ADW = l.ADW
         INNER JOIN #da a ON a.WL_ID = l.WL_ID AND a.D = DATEADD(dd, DATEDIFF(dd, 0, h.BDATE), 0)
    WHERE h.T = 1 AND l.NOID IN (SELECT NOID FROM D8102 WHERE T = 1 AND BDATE >= @lo)
    UPDATE l SET DJ = ROUND(a.A * u.ABASE, 4), MONEY = ROUND(l.SL * u.ABASE * a.A, 4)
    FROM D8103A l INNER JOIN D8103 h ON h.NOID = l.NOID INNER JOIN D1801DW u ON u.ADW = l.ADW
         INNER JOIN #da a ON a.WL_ID = l.WL_ID AND a.D = DATEADD(dd, DATEDIFF(dd, 0, h.BDATE), 0)
    WHERE h.T = 1 AND l.NOID IN (SELECT NOID FROM D8103 WHERE T = 1 AND BDATE >= @lo)
    UPDATE l SET DJ = ROUND(a.A * u.ABASE, 4), MONEY = ROUND(l.SL * u.ABASE * a.A, 4)
    FROM D8203A l INNER JOIN D8203 h ON h.NOID = l.NOID INNER JOIN D1801DW u ON u.ADW = l.ADW
         INNER JOIN #da a ON a.WL_ID = l.WL_ID AND a.D = DATEADD(dd, DATEDIFF(dd, 0, h.BDATE), 0)
    WHERE h.T = 1 AND l.NOID IN (SELECT NOID FROM D8203 WHERE T = 1 AND BDATE >= @lo)
    -- Daily-close lines are priced per base unit.
    UPDATE l SET DJ = a.A, MONEY = ROUND(l.SL * a.A, 4)
    FROM D713A l INNER JOIN D713 h ON h.NOID = l.NOID INNER JOIN D1801DW u ON u.ADW = l.ADW
         INNER JOIN #da a ON a.WL_ID = l.WL_ID AND a.D = DATEADD(dd, DATEDIFF(dd, 0, h.BDATE), 0)
    WHERE l.NOID IN (SELECT NOID FROM D713 WHERE BDATE >= @lo)

    -- Assemblies: the lines at their document's averages, the head their sum.
    UPDATE l SET DJ = ROUND(a.A * u.ABASE, 4), MONEY = ROUND(l.SL * u.ABASE * a.A, 4)
    FROM D8304A l INNER JOIN D1801DW u ON u.ADW = l.ADW
         INNER JOIN (SELECT NOID, WL_ID, MAX(A) AS A FROM #mv WHERE KIND = 'OU7' GROUP BY NOID, WL_ID) a
         ON a.NOID = l.NOID AND a.WL_ID = l.WL_ID
    UPDATE h SET MONEY = m.C, DJ = CASE WHEN h.SL <> 0 THEN ROUND(CONVERT(float, m.C) / h.SL, 4) ELSE 0 END
    FROM D8304 h INNER JOIN #mv m ON m.NOID = h.NOID AND m.KIND = 'IN7'
    -- Splits: the head at its average, the lines their shares.
    UPDATE h SET MONEY = -m.C, DJ = CASE WHEN h.SL <> 0 THEN ROUND(CONVERT(float, -m.C) / h.SL, 4) ELSE 0 END
    FROM D8305 h INNER JOIN #mv m ON m.NOID = h.NOID AND m.KIND = 'OU8'
    UPDATE l SET MONEY = m.C, DJ = CASE WHEN l.SL <> 0 THEN ROUND(CONVERT(float, m.C) / l.SL, 4) ELSE 0 END
    FROM D8305A l
         INNER JOIN #mv m ON m.NOID = l.NOID AND m.KIND = 'IN8' AND m.WL_ID = l.WL_ID AND m.ADW = l.ADW
                          AND m.SL = l.SL AND m.M = l.MONEY

    -- The items: the final average and the value of their stock.
    UPDATE i SET DJ = s.A, MONEY = ROUND(i.KC * s.A, 4)
    FROM D1801 i INNER JOIN #st s ON s.WL_ID = i.WL_ID
    WHERE s.W = 1

    DROP TABLE #da
    DROP TABLE #doc
    DROP TABLE #fr
    DROP TABLE #st
    DROP TABLE #mv
END
GO
