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
--   Other sessions write while it computes; it writes its result in one short
--   transaction if none of that changed what it read, else computes again,
--   five times at most before it gives up with an error.
CREATE PROCEDURE SYS_CBKS
    @BDATE datetime = NULL
AS
BEGIN
    -- Computed from one snapshot of the documents while other sessions go on
    -- writing; written in one short transaction when nothing it read has
    -- changed since (STOCK_LEDGER_SEQ.N still the same), else computed again.
    SET TRANSACTION ISOLATION LEVEL SNAPSHOT
    DECLARE @start datetime, @lo datetime, @day datetime, @first int
    DECLARE @i int, @n int, @k int, @noid varchar(20), @v decimal(18,4), @w decimal(38,4), @bq decimal(38,4), @r int
    DECLARE @seq bigint, @round int, @done int

    SET @start = DATEADD(dd, DATEDIFF(dd, 0, @BDATE), 0)
    SET @lo = ISNULL(@start, '1753-01-01')
    SET @round = 0
    SET @done = 0
    WHILE @done = 0
    BEGIN
        IF @round = 5
            RAISERROR ('成本重算未完成: 重算期间库存单据一直在变动,请稍后再试!', 16, 1)
        SET @round = @round + 1
        -- The change count first: the snapshot the rest reads.
        SET @seq = NULL
        SELECT @seq = N FROM STOCK_LEDGER_SEQ
        IF @seq IS NULL
            RAISERROR ('成本重算未完成: 缺少库存账本的变动计数,请先用 tovix-sql --rebuild-ledger 重建账本!', 16, 1)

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
        -- The movements before the start are summed per warehouse and item, in
        -- the order of the ledger's index, then per item.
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
                  FROM V_STOCK_MOVES WHERE BDATE < @start AND WL_ID IS NOT NULL GROUP BY CK_ID, WL_ID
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

        -- The new cost of the lines and heads it re-costs, found by rowid, with
        -- the amounts stored now (O*): only those that differ are written.
        CREATE TABLE #ln (SRC varchar(8) NOT NULL, LINE bigint NOT NULL, NOID varchar(20) NULL,
                          DJ decimal(18,4) NULL, MONEY decimal(18,4) NULL, ODJ decimal(18,4) NULL, OMONEY decimal(18,4) NULL)
        -- The lines of the counted heads dated from the start, found by number.
        INSERT INTO #ln (SRC, LINE, NOID, DJ, MONEY, ODJ, OMONEY)
        SELECT 'D8401A', l.rowid, l.NOID, ROUND(a.A * u.ABASE, 4), ROUND(l.SL * u.ABASE * a.A, 4), l.DJ, l.MONEY
        FROM D8401A l INNER JOIN D8401 h ON h.NOID = l.NOID INNER JOIN D1801DW u ON u.ADW = l.ADW
             INNER JOIN #da a ON a.WL_ID = l.WL_ID AND a.D = DATEADD(dd, DATEDIFF(dd, 0, h.BDATE), 0)
        WHERE h.T = 1 AND l.NOID IN (SELECT NOID FROM D8401 WHERE T = 1 AND BDATE >= @lo)
        INSERT INTO #ln (SRC, LINE, NOID, DJ, MONEY, ODJ, OMONEY)
        SELECT 'D8402A', l.rowid, l.NOID, ROUND(a.A * u.ABASE, 4), ROUND(l.SL * u.ABASE * a.A, 4), l.DJ, l.MONEY
        FROM D8402A l INNER JOIN D8402 h ON h.NOID = l.NOID INNER JOIN D1801DW u ON u.ADW = l.ADW
             INNER JOIN #da a ON a.WL_ID = l.WL_ID AND a.D = DATEADD(dd, DATEDIFF(dd, 0, h.BDATE), 0)
        WHERE h.T = 1 AND l.NOID IN (SELECT NOID FROM D8402 WHERE T = 1 AND BDATE >= @lo)
        INSERT INTO #ln (SRC, LINE, NOID, DJ, MONEY, ODJ, OMONEY)
        SELECT 'D8403A', l.rowid, l.NOID, ROUND(a.A * u.ABASE, 4), ROUND(l.SL * u.ABASE * a.A, 4), l.DJ, l.MONEY
        FROM D8403A l INNER JOIN D8403 h ON h.NOID = l.NOID INNER JOIN D1801DW u ON u.ADW = l.ADW
             INNER JOIN #da a ON a.WL_ID = l.WL_ID AND a.D = DATEADD(dd, DATEDIFF(dd, 0, h.BDATE), 0)
        WHERE h.T = 1 AND l.NOID IN (SELECT NOID FROM D8403 WHERE T = 1 AND BDATE >= @lo)
        INSERT INTO #ln (SRC, LINE, NOID, DJ, MONEY, ODJ, OMONEY)
        SELECT 'D8302A', l.rowid, l.NOID, ROUND(a.A * u.ABASE, 4), ROUND(l.SL * u.ABASE * a.A, 4), l.DJ, l.MONEY
        FROM D8302A l INNER JOIN D8302 h ON h.NOID = l.NOID INNER JOIN D1801DW u ON u.ADW = l.ADW
             INNER JOIN #da a ON a.WL_ID = l.WL_ID AND a.D = DATEADD(dd, DATEDIFF(dd, 0, h.BDATE), 0)
        WHERE h.T = 1 AND l.NOID IN (SELECT NOID FROM D8302 WHERE T = 1 AND BDATE >= @lo)
        INSERT INTO #ln (SRC, LINE, NOID, DJ, MONEY, ODJ, OMONEY)
        SELECT 'D8301A', l.rowid, l.NOID, ROUND(a.A * u.ABASE, 4), ROUND(l.SL * u.ABASE * a.A, 4), l.DJ, l.MONEY
        FROM D8301A l INNER JOIN D8301 h ON h.NOID = l.NOID INNER JOIN D1801DW u ON u.ADW = l.ADW
             INNER JOIN #da a ON a.WL_ID = l.WL_ID AND a.D = DATEADD(dd, DATEDIFF(dd, 0, h.BDATE), 0)
        WHERE h.T = 1 AND l.SL <> 0 AND l.NOID IN (SELECT NOID FROM D8301 WHERE T = 1 AND BDATE >= @lo)
        INSERT INTO #ln (SRC, LINE, NOID, DJ, MONEY, ODJ, OMONEY)
        SELECT 'D8303A', l.rowid, l.NOID, ROUND(a.A * u.ABASE, 4), ROUND(l.SL * u.ABASE * a.A, 4), l.DJ, l.MONEY
        FROM D8303A l INNER JOIN D8303 h ON h.NOID = l.NOID INNER JOIN D1801DW u ON u.ADW = l.ADW
             INNER JOIN #da a ON a.WL_ID = l.WL_ID AND a.D = DATEADD(dd, DATEDIFF(dd, 0, h.BDATE), 0)
        WHERE h.T = 1 AND l.NOID IN (SELECT NOID FROM D8303 WHERE T = 1 AND BDATE >= @lo)
        INSERT INTO #ln (SRC, LINE, NOID, DJ, MONEY, ODJ, OMONEY)
        SELECT 'D8102A', l.rowid, l.NOID, ROUND(a.A * u.ABASE, 4), ROUND(l.SL * u.ABASE * a.A, 4), l.DJ, l.MONEY
        FROM D8102A l INNER JOIN D8102 h ON h.NOID = l.NOID INNER JOIN D1801DW u ON u.ADW = l.ADW
             INNER JOIN #da a ON a.WL_ID = l.WL_ID AND a.D = DATEADD(dd, DATEDIFF(dd, 0, h.BDATE), 0)
        WHERE h.T = 1 AND l.NOID IN (SELECT NOID FROM D8102 WHERE T = 1 AND BDATE >= @lo)
        INSERT INTO #ln (SRC, LINE, NOID, DJ, MONEY, ODJ, OMONEY)
        SELECT 'D8103A', l.rowid, l.NOID, ROUND(a.A * u.ABASE, 4), ROUND(l.SL * u.ABASE * a.A, 4), l.DJ, l.MONEY
        FROM D8103A l INNER JOIN D8103 h ON h.NOID = l.NOID INNER JOIN D1801DW u ON u.ADW = l.ADW
             INNER JOIN #da a ON a.WL_ID = l.WL_ID AND a.D = DATEADD(dd, DATEDIFF(dd, 0, h.BDATE), 0)
        WHERE h.T = 1 AND l.NOID IN (SELECT NOID FROM D8103 WHERE T = 1 AND BDATE >= @lo)
        INSERT INTO #ln (SRC, LINE, NOID, DJ, MONEY, ODJ, OMONEY)
        SELECT 'D8203A', l.rowid, l.NOID, ROUND(a.A * u.ABASE, 4), ROUND(l.SL * u.ABASE * a.A, 4), l.DJ, l.MONEY
        FROM D8203A l INNER JOIN D8203 h ON h.NOID = l.NOID INNER JOIN D1801DW u ON u.ADW = l.ADW
             INNER JOIN #da a ON a.WL_ID = l.WL_ID AND a.D = DATEADD(dd, DATEDIFF(dd, 0, h.BDATE), 0)
        WHERE h.T = 1 AND l.NOID IN (SELECT NOID FROM D8203 WHERE T = 1 AND BDATE >= @lo)
        -- Daily-close lines are priced per base unit.
        INSERT INTO #ln (SRC, LINE, NOID, DJ, MONEY, ODJ, OMONEY)
        SELECT 'D713A', l.rowid, l.NOID, a.A, ROUND(l.SL * a.A, 4), l.DJ, l.MONEY
        FROM D713A l INNER JOIN D713 h ON h.NOID = l.NOID INNER JOIN D1801DW u ON u.ADW = l.ADW
             INNER JOIN #da a ON a.WL_ID = l.WL_ID AND a.D = DATEADD(dd, DATEDIFF(dd, 0, h.BDATE), 0)
        WHERE l.NOID IN (SELECT NOID FROM D713 WHERE BDATE >= @lo)

        -- Assemblies: the lines at their document's averages, the head their sum.
        INSERT INTO #ln (SRC, LINE, NOID, DJ, MONEY, ODJ, OMONEY)
        SELECT 'D8304A', l.rowid, l.NOID, ROUND(a.A * u.ABASE, 4), ROUND(l.SL * u.ABASE * a.A, 4), l.DJ, l.MONEY
        FROM D8304A l INNER JOIN D1801DW u ON u.ADW = l.ADW
             INNER JOIN (SELECT NOID, WL_ID, MAX(A) AS A FROM #mv WHERE KIND = 'OU7' GROUP BY NOID, WL_ID) a
             ON a.NOID = l.NOID AND a.WL_ID = l.WL_ID
        INSERT INTO #ln (SRC, LINE, NOID, DJ, MONEY, ODJ, OMONEY)
        SELECT 'D8304', h.rowid, h.NOID, CASE WHEN h.SL <> 0 THEN ROUND(CONVERT(float, m.C) / h.SL, 4) ELSE 0 END, m.C,
               h.DJ, h.MONEY
        FROM D8304 h INNER JOIN #mv m ON m.NOID = h.NOID AND m.KIND = 'IN7'
        -- Splits: the head at its average, the lines their shares.
        INSERT INTO #ln (SRC, LINE, NOID, DJ, MONEY, ODJ, OMONEY)
        SELECT 'D8305', h.rowid, h.NOID, CASE WHEN h.SL <> 0 THEN ROUND(CONVERT(float, -m.C) / h.SL, 4) ELSE 0 END, -m.C,
               h.DJ, h.MONEY
        FROM D8305 h INNER JOIN #mv m ON m.NOID = h.NOID AND m.KIND = 'OU8'
        INSERT INTO #ln (SRC, LINE, NOID, DJ, MONEY, ODJ, OMONEY)
        SELECT 'D8305A', x.LINE, x.NOID, CASE WHEN x.SL <> 0 THEN ROUND(CONVERT(float, x.C) / x.SL, 4) ELSE 0 END, x.C,
               x.DJ, x.MONEY
        FROM (SELECT l.rowid AS LINE, l.NOID, l.SL, l.DJ, l.MONEY, MAX(m.C) AS C
              FROM D8305A l
                   INNER JOIN #mv m ON m.NOID = l.NOID AND m.KIND = 'IN8' AND m.WL_ID = l.WL_ID AND m.ADW = l.ADW
                                    AND m.SL = l.SL AND m.M = l.MONEY
              GROUP BY l.rowid, l.NOID, l.SL, l.DJ, l.MONEY) x
        DELETE FROM #ln WHERE DJ = ODJ AND MONEY = OMONEY
        CREATE INDEX IX_ln ON #ln (SRC, LINE)

        -- What the write does not read goes first (the rest is dropped with
        -- the turn held).
        DROP TABLE #da
        DROP TABLE #doc
        DROP TABLE #fr
        DROP TABLE #mv

        -- The write, when nothing it read has changed, driven by #ln: the
        -- lines, their ledger rows in one statement (the lines' ledger triggers
        -- quiet meanwhile; an amount is the row's MONEY on its kind's side, a
        -- count's loss negated, as V_STOCK_DOC_<table> has it) and the items
        -- whose average or value differs.
        BEGIN TRAN
        IF (SELECT N FROM STOCK_LEDGER_SEQ) = @seq
        BEGIN
            UPDATE STOCK_LEDGER_SEQ SET N = N + 1, QUIET = 1
            UPDATE D8401A SET DJ = (SELECT c.DJ FROM #ln c WHERE c.SRC = 'D8401A' AND c.LINE = D8401A.rowid),
                MONEY = (SELECT c.MONEY FROM #ln c WHERE c.SRC = 'D8401A' AND c.LINE = D8401A.rowid)
            WHERE rowid IN (SELECT LINE FROM #ln WHERE SRC = 'D8401A')
            UPDATE D8402A SET DJ = (SELECT c.DJ FROM #ln c WHERE c.SRC = 'D8402A' AND c.LINE = D8402A.rowid),
                MONEY = (SELECT c.MONEY FROM #ln c WHERE c.SRC = 'D8402A' AND c.LINE = D8402A.rowid)
            WHERE rowid IN (SELECT LINE FROM #ln WHERE SRC = 'D8402A')
            UPDATE D8403A SET DJ = (SELECT c.DJ FROM #ln c WHERE c.SRC = 'D8403A' AND c.LINE = D8403A.rowid),
                MONEY = (SELECT c.MONEY FROM #ln c WHERE c.SRC = 'D8403A' AND c.LINE = D8403A.rowid)
            WHERE rowid IN (SELECT LINE FROM #ln WHERE SRC = 'D8403A')
            UPDATE D8302A SET DJ = (SELECT c.DJ FROM #ln c WHERE c.SRC = 'D8302A' AND c.LINE = D8302A.rowid),
                MONEY = (SELECT c.MONEY FROM #ln c WHERE c.SRC = 'D8302A' AND c.LINE = D8302A.rowid)
            WHERE rowid IN (SELECT LINE FROM #ln WHERE SRC = 'D8302A')
            UPDATE D8301A SET DJ = (SELECT c.DJ FROM #ln c WHERE c.SRC = 'D8301A' AND c.LINE = D8301A.rowid),
                MONEY = (SELECT c.MONEY FROM #ln c WHERE c.SRC = 'D8301A' AND c.LINE = D8301A.rowid)
            WHERE rowid IN (SELECT LINE FROM #ln WHERE SRC = 'D8301A')
            UPDATE D8303A SET DJ = (SELECT c.DJ FROM #ln c WHERE c.SRC = 'D8303A' AND c.LINE = D8303A.rowid),
                MONEY = (SELECT c.MONEY FROM #ln c WHERE c.SRC = 'D8303A' AND c.LINE = D8303A.rowid)
            WHERE rowid IN (SELECT LINE FROM #ln WHERE SRC = 'D8303A')
            UPDATE D8102A SET DJ = (SELECT c.DJ FROM #ln c WHERE c.SRC = 'D8102A' AND c.LINE = D8102A.rowid),
                MONEY = (SELECT c.MONEY FROM #ln c WHERE c.SRC = 'D8102A' AND c.LINE = D8102A.rowid)
            WHERE rowid IN (SELECT LINE FROM #ln WHERE SRC = 'D8102A')
            UPDATE D8103A SET DJ = (SELECT c.DJ FROM #ln c WHERE c.SRC = 'D8103A' AND c.LINE = D8103A.rowid),
                MONEY = (SELECT c.MONEY FROM #ln c WHERE c.SRC = 'D8103A' AND c.LINE = D8103A.rowid)
            WHERE rowid IN (SELECT LINE FROM #ln WHERE SRC = 'D8103A')
            UPDATE D8203A SET DJ = (SELECT c.DJ FROM #ln c WHERE c.SRC = 'D8203A' AND c.LINE = D8203A.rowid),
                MONEY = (SELECT c.MONEY FROM #ln c WHERE c.SRC = 'D8203A' AND c.LINE = D8203A.rowid)
            WHERE rowid IN (SELECT LINE FROM #ln WHERE SRC = 'D8203A')
            UPDATE D713A SET DJ = (SELECT c.DJ FROM #ln c WHERE c.SRC = 'D713A' AND c.LINE = D713A.rowid),
                MONEY = (SELECT c.MONEY FROM #ln c WHERE c.SRC = 'D713A' AND c.LINE = D713A.rowid)
            WHERE rowid IN (SELECT LINE FROM #ln WHERE SRC = 'D713A')
            UPDATE D8304A SET DJ = (SELECT c.DJ FROM #ln c WHERE c.SRC = 'D8304A' AND c.LINE = D8304A.rowid),
                MONEY = (SELECT c.MONEY FROM #ln c WHERE c.SRC = 'D8304A' AND c.LINE = D8304A.rowid)
            WHERE rowid IN (SELECT LINE FROM #ln WHERE SRC = 'D8304A')
            UPDATE D8304 SET DJ = (SELECT c.DJ FROM #ln c WHERE c.SRC = 'D8304' AND c.LINE = D8304.rowid),
                MONEY = (SELECT c.MONEY FROM #ln c WHERE c.SRC = 'D8304' AND c.LINE = D8304.rowid)
            WHERE rowid IN (SELECT LINE FROM #ln WHERE SRC = 'D8304')
            UPDATE D8305 SET DJ = (SELECT c.DJ FROM #ln c WHERE c.SRC = 'D8305' AND c.LINE = D8305.rowid),
                MONEY = (SELECT c.MONEY FROM #ln c WHERE c.SRC = 'D8305' AND c.LINE = D8305.rowid)
            WHERE rowid IN (SELECT LINE FROM #ln WHERE SRC = 'D8305')
            UPDATE D8305A SET DJ = (SELECT c.DJ FROM #ln c WHERE c.SRC = 'D8305A' AND c.LINE = D8305A.rowid),
                MONEY = (SELECT c.MONEY FROM #ln c WHERE c.SRC = 'D8305A' AND c.LINE = D8305A.rowid)
            WHERE rowid IN (SELECT LINE FROM #ln WHERE SRC = 'D8305A')
            UPDATE STOCK_LEDGER
            SET IN_MON = CASE WHEN KIND LIKE 'IN%'
                              THEN (SELECT c.MONEY FROM #ln c WHERE c.SRC = STOCK_LEDGER.SRC AND c.LINE = STOCK_LEDGER.LINE)
                              ELSE 0 END,
                OU_MON = CASE WHEN KIND = 'OU4'
                              THEN -(SELECT c.MONEY FROM #ln c WHERE c.SRC = STOCK_LEDGER.SRC AND c.LINE = STOCK_LEDGER.LINE)
                              WHEN KIND LIKE 'OU%'
                              THEN (SELECT c.MONEY FROM #ln c WHERE c.SRC = STOCK_LEDGER.SRC AND c.LINE = STOCK_LEDGER.LINE)
                              ELSE 0 END
            WHERE rowid IN (SELECT k.rowid FROM #ln c
                            INNER JOIN STOCK_LEDGER k ON k.SRC = c.SRC AND k.NOID = c.NOID AND k.LINE = c.LINE)
            UPDATE STOCK_LEDGER_SEQ SET QUIET = 0

            -- The items: the final average and the value of their stock.
            UPDATE i SET DJ = s.A, MONEY = ROUND(i.KC * s.A, 4)
            FROM D1801 i INNER JOIN #st s ON s.WL_ID = i.WL_ID
            WHERE s.W = 1 AND (i.DJ IS NULL OR i.DJ <> s.A OR i.MONEY IS NULL OR i.MONEY <> ROUND(i.KC * s.A, 4))
            SET @done = 1
        END
        COMMIT TRAN

        DROP TABLE #ln
        DROP TABLE #st
    END
END
GO

-- SYS_ZM: the stock movements of a period, from the movements of
-- V_STOCK_MOVES (the ledger's item index read for the sums) and the opening
-- stock of D1802.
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
CREATE PROCEDURE SYS_ZM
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

    -- #z: per item its opening at @BDATE (the stock rows in scope and the
    -- movements before it) and, in the summary, a second row with the
    -- period's sums per kind. The movements are read from the ledger in the
    -- order of its item index, each item summed as it passes (nothing
    -- sorted), the opening and the period in a pass each (so that no row
    -- tests its date once per sum). A till bill's out amount is valued as
    -- V_STOCK_MOVES values it.
    DECLARE @outMon nvarchar(300)
    SET @outMon = N'CASE WHEN m.SRC = ''D712A'' THEN ROUND(m.OU2 * ISNULL((SELECT i.DJ FROM D1801 i WHERE i.WL_ID = m.WL_ID), 0), 4) ELSE m.OU_MON END'
    SET @sql = N'INSERT INTO #z
SELECT g.WL_ID, MAX(g.S), 0, SUM(g.B), SUM(g.BM),
       0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
FROM (SELECT m.WL_ID, 1 AS S, m.BEGIN_SL AS B, m.BEGIN_MONEY AS BM
      FROM D1802 m
      WHERE ' + @scope + N'
      UNION ALL
      SELECT m.WL_ID, 0, SUM(m.IN2 - m.OU2), SUM(m.IN_MON - ' + @outMon + N')
      FROM STOCK_LEDGER m WITH (INDEX(IX_STOCK_LEDGER_WL))
      WHERE m.BDATE < @BDATE AND ' + @scope + N'
      GROUP BY m.WL_ID) g
GROUP BY g.WL_ID'
    EXEC sp_executesql @sql, @params, @BDATE, @EDATE, @ck_id1, @ck_id2, @wl_id1, @wl_id2, @userid
    IF ISNULL(@param, 0) <> 1
    BEGIN
        SET @sql = N'INSERT INTO #z
SELECT m.WL_ID, 0, 1, 0, 0,
       SUM(CASE WHEN m.KIND = ''IN1'' THEN m.IN2 ELSE 0 END),
       SUM(CASE WHEN m.KIND = ''IN2'' THEN m.IN2 ELSE 0 END),
       SUM(CASE WHEN m.KIND = ''IN3'' THEN m.IN2 ELSE 0 END),
       SUM(CASE WHEN m.KIND = ''IN4'' THEN m.IN2 ELSE 0 END),
       SUM(CASE WHEN m.KIND = ''IN5'' THEN m.IN2 ELSE 0 END),
       SUM(CASE WHEN m.KIND = ''IN6'' THEN m.IN2 ELSE 0 END),
       SUM(CASE WHEN m.KIND = ''IN7'' THEN m.IN2 ELSE 0 END),
       SUM(CASE WHEN m.KIND = ''IN8'' THEN m.IN2 ELSE 0 END),
       SUM(CASE WHEN m.KIND = ''OU1'' THEN m.OU2 ELSE 0 END),
       SUM(CASE WHEN m.KIND = ''OU2'' THEN m.OU2 ELSE 0 END),
       SUM(CASE WHEN m.KIND = ''OU3'' THEN m.OU2 ELSE 0 END),
       SUM(CASE WHEN m.KIND = ''OU4'' THEN m.OU2 ELSE 0 END),
       SUM(CASE WHEN m.KIND = ''OU5'' THEN m.OU2 ELSE 0 END),
       SUM(CASE WHEN m.KIND = ''OU6'' THEN m.OU2 ELSE 0 END),
       SUM(CASE WHEN m.KIND = ''OU7'' THEN m.OU2 ELSE 0 END),
       SUM(CASE WHEN m.KIND = ''OU8'' THEN m.OU2 ELSE 0 END),
       SUM(CASE WHEN m.KIND = ''OU10'' THEN m.OU2 ELSE 0 END),
       SUM(m.IN2), SUM(m.OU2), SUM(m.IN_MON), SUM(' + @outMon + N')
FROM STOCK_LEDGER m WITH (INDEX(IX_STOCK_LEDGER_WL))
WHERE m.BDATE >= @BDATE AND m.BDATE < @EDATE AND ' + @scope + N'
GROUP BY m.WL_ID'
        EXEC sp_executesql @sql, @params, @BDATE, @EDATE, @ck_id1, @ck_id2, @wl_id1, @wl_id2, @userid
    END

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
        -- date and number, the period's sums and the closing; the sums and
        -- the closing hold the balance at the period's end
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
              SELECT k.mytype, k.TYPE_NAME, NULL, DATEADD(day, -1, @EDATE), NULL, w.WL_ID, NULL,
                     CASE WHEN k.mytype = 2 THEN ISNULL(s.in2, 0) ELSE 0 END,
                     CASE WHEN k.mytype = 2 THEN ISNULL(s.in_mon, 0) ELSE 0 END,
                     CASE WHEN k.mytype = 2 THEN ISNULL(s.ou2, 0) ELSE 0 END,
                     CASE WHEN k.mytype = 2 THEN ISNULL(s.ou_mon, 0) ELSE 0 END,
                     w.B + ISNULL(s.in2, 0) - ISNULL(s.ou2, 0), w.BM + ISNULL(s.in_mon, 0) - ISNULL(s.ou_mon, 0), ''
              FROM #w w LEFT OUTER JOIN (SELECT WL_ID, SUM(in2) AS in2, SUM(in_mon) AS in_mon, SUM(ou2) AS ou2, SUM(ou_mon) AS ou_mon
                                         FROM #v GROUP BY WL_ID) s ON s.WL_ID = w.WL_ID
                   CROSS JOIN (SELECT 2 AS mytype, '本期合计' AS TYPE_NAME UNION ALL SELECT 100, '期末结存') k) r
        ORDER BY r.WL_ID, r.mytype, r.BDATE, r.NOID, r.KIND, r.CK_ID

        -- the running balance in one statement: per item its opening, then
        -- its movements in their order
        UPDATE t
        SET jc = r.jc, jc_mon = r.jc_mon
        FROM #t t
             INNER JOIN (SELECT ID,
                                SUM(CASE WHEN mytype = 0 THEN jc ELSE in2 - ou2 END)
                                    OVER (PARTITION BY WL_ID ORDER BY ID ROWS UNBOUNDED PRECEDING) AS jc,
                                SUM(CASE WHEN mytype = 0 THEN jc_mon ELSE in_mon - ou_mon END)
                                    OVER (PARTITION BY WL_ID ORDER BY ID ROWS UNBOUNDED PRECEDING) AS jc_mon
                         FROM #t
                         WHERE mytype < 2) r ON r.ID = t.ID

        -- the names of the items shown, looked up once per item (per base
        -- unit row, as the rows join them)
        CREATE TABLE #n (WL_ID varchar(20), WL_NAME varchar(80), WL_GG varchar(40), DW_NAME varchar(6))
        INSERT INTO #n (WL_ID, WL_NAME, WL_GG, DW_NAME)
        SELECT w.WL_ID, i.WL_NAME, i.WL_GG, d.DW_NAME
        FROM #w w
             LEFT OUTER JOIN D1801 i ON i.WL_ID = w.WL_ID
             LEFT OUTER JOIN D1801DW b ON b.WL_ID = w.WL_ID AND b.T = 1
             LEFT OUTER JOIN D1003 d ON d.DW_ID = b.DW_ID
        CREATE INDEX IX_n_WL_ID ON #n (WL_ID)

        SELECT t.mytype, t.TYPE_NAME, t.CK_ID, c.CK_NAME, t.BDATE, t.NOID, t.WL_ID AS wl_id,
               n.WL_NAME AS wl_name, n.WL_GG AS wl_gg, n.DW_NAME AS dw_name, ld.DW_NAME AS yw_dw_name,
               t.in2 AS in1, t.in2, CASE WHEN @param2 = 0 THEN 0 ELSE t.in_mon END AS in_mon,
               t.ou2 AS ou1, t.ou2, CASE WHEN @param2 = 0 THEN 0 ELSE t.ou_mon END AS ou_mon,
               t.jc, CASE WHEN @param2 = 0 THEN 0 ELSE t.jc_mon END AS jc_mon
        FROM #t t
             LEFT OUTER JOIN D1007 c ON c.CK_ID = t.CK_ID
             LEFT OUTER JOIN #n n ON n.WL_ID = t.WL_ID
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

-- SYS_JX: a pivot. @param1 is a SELECT whose three columns, by position, are
-- the row key, the column key and the value (@param3 and @param4 name the
-- last two; the result names neither). The result: the row key named @param2,
-- the @selectstr columns, one column per distinct column key, named by the
-- key's text and ordered by the key (numbers by value, texts by collation),
-- holding the sum of the values of that row and key or 0, and total, the
-- row's sum. The pivoted rows are the derived table d, so @innerstr joins on
-- d.<@param2> and its ORDER BY orders the result. Rows whose column key is
-- NULL count in no column.
CREATE PROCEDURE SYS_JX
    @param1 varchar(max),
    @param2 varchar(128) = 'wl_id',
    @param3 varchar(128) = NULL,
    @param4 varchar(128) = NULL,
    @selectstr varchar(max) = '',
    @innerstr varchar(max) = ''
AS
BEGIN
    DECLARE @sql nvarchar(max)
    -- #s keeps the columns' own types, so the keys order as their type does;
    -- it lives only in this text, which therefore also makes the pivot. The
    -- rows are summed per row and column key first: a year of lines becomes
    -- a few sums before anything else reads them. The pivot reads those sums
    -- with their column's number beside them, kept in no third table.
    SET @sql = N'SELECT rk, ck, SUM(v) AS v INTO #s FROM (' + @param1 + N') d (rk, ck, v) GROUP BY rk, ck
SELECT x.ck, (SELECT COUNT(*) FROM (SELECT DISTINCT ck FROM #s) y WHERE y.ck < x.ck) + 1 AS n
INTO #k FROM (SELECT DISTINCT ck FROM #s WHERE ck IS NOT NULL) x
DECLARE @cols nvarchar(max), @names nvarchar(max), @name nvarchar(258), @i int, @count int, @q nvarchar(max)
SET @cols = N''''
SET @names = N''''
SET @i = 1
SELECT @count = COUNT(*) FROM #k
WHILE @i <= @count
BEGIN
    SELECT @name = QUOTENAME(CONVERT(nvarchar(4000), ck)) FROM #k WHERE n = @i
    IF @name IS NULL
        RAISERROR (N''SYS_JX: 列名不能超过 128 个字符'', 16, 1)
    SET @cols = @cols + N'', ISNULL(SUM(CASE WHEN n = '' + CONVERT(nvarchar(10), @i) + N'' THEN v END), 0) AS '' + @name
    SET @names = @names + N'', d.'' + @name
    SET @i = @i + 1
END
SET @q = N''SELECT d.'' + QUOTENAME(@rowkey) + @selectstr + @names + N'', d.total FROM (SELECT rk AS '' + QUOTENAME(@rowkey)
    + @cols + N'', ISNULL(SUM(CASE WHEN n IS NOT NULL THEN v END), 0) AS total FROM #s s LEFT OUTER JOIN #k k ON k.ck = s.ck GROUP BY s.rk) d '' + @innerstr
EXEC (@q)'
    EXEC sp_executesql @sql, N'@rowkey nvarchar(128), @selectstr nvarchar(max), @innerstr nvarchar(max)',
        @param2, @selectstr, @innerstr
END
GO

-- SYS_BZC: the purchase batches near the end of their shelf life: the lines
-- of approved goods receipts and cash purchases whose expiry date JDATE is at
-- most @eday whole days after today (expired ones included), of items whose
-- stock D1801.KC is above 0. SL is the line's quantity in base units, D the
-- days from today to the expiry (negative once expired).
CREATE PROCEDURE SYS_BZC
    @eday int = 60
AS
BEGIN
    SELECT l.WL_ID, b.TM, i.WL_NAME, i.WL_GG, d.DW_NAME, i.KC, l.SL * u.ABASE AS SL,
           h.NOID, h.BDATE, l.JDATE AS EDATE, DATEDIFF(day, GETDATE(), l.JDATE) AS D
    FROM D8202A l
         INNER JOIN D8202 h ON h.NOID = l.NOID
         INNER JOIN D1801 i ON i.WL_ID = l.WL_ID
         INNER JOIN D1801DW u ON u.ADW = l.ADW
         LEFT OUTER JOIN D1801DW b ON b.WL_ID = l.WL_ID AND b.T = 1
         LEFT OUTER JOIN D1003 d ON d.DW_ID = b.DW_ID
    WHERE h.T = 1 AND l.JDATE IS NOT NULL AND i.KC > 0
      AND DATEDIFF(day, GETDATE(), l.JDATE) <= @eday
    ORDER BY l.WL_ID, l.JDATE, h.NOID, l.ID
END
GO

-- SYS_STOCK_POST: posts one document's stock movements into the stored stock.
-- What moves is read from the ledger STOCK_LEDGER for the document's number
-- and its line table (@TABLE's lines), through the ledger's writers' index:
-- the rows of the one definition the reports, the balance check and the cost
-- recompute read. @SIGN 1 posts, -1 reverses; the ledger holds approved
-- documents only, so a reversal runs while the document is still approved
-- (before its lines, head or state change) and either does nothing for a
-- document awaiting approval.
--   D1802.KC per warehouse and item (a missing stock row is made; the stock
--   rule refuses a shortage where the item forbids one); D1801.KC, MONEY and
--   DJ by the rule of SYS_CBKS: a receipt or cash purchase (IN6) at its own
--   amount, setting the average to its price when it comes into nothing or a
--   shortage; every other movement at the item's current average; an item
--   left at or below 0 keeps MONEY = KC * DJ.
--   Refused for a document dated before the open stock period while the
--   period check is on (system parameter 20 not '0').
CREATE PROCEDURE SYS_STOCK_POST
    @TABLE varchar(10), @NOID varchar(20), @SIGN int
AS
BEGIN
    DECLARE @k1 varchar(4), @src varchar(10), @bdate datetime, @end datetime, @p varchar(1000), @i int, @at int

    SET @TABLE = UPPER(@TABLE)
    IF @TABLE = 'D8402' SET @k1 = 'IN1'
    ELSE IF @TABLE = 'D8403' SET @k1 = 'IN2'
    ELSE IF @TABLE = 'D8103' SET @k1 = 'IN3'
    ELSE IF @TABLE = 'D8301' SET @k1 = 'IN4'
    ELSE IF @TABLE = 'D8303' SET @k1 = 'IN5'
    ELSE IF @TABLE = 'D8202' SET @k1 = 'IN6'
    ELSE IF @TABLE = 'D8401' SET @k1 = 'OU1'
    ELSE IF @TABLE = 'D8102' SET @k1 = 'OU2'
    ELSE IF @TABLE = 'D8302' SET @k1 = 'OU3'
    ELSE IF @TABLE = 'D8203' SET @k1 = 'OU6'
    ELSE
    BEGIN
        RAISERROR('单据类型不能过账!', 16, 1)
        RETURN
    END
    IF @SIGN <> 1 SET @SIGN = -1
    SET @src = @TABLE + 'A'

    CREATE TABLE #pm (WL_ID varchar(20) NOT NULL, CK_ID varchar(4) NOT NULL, Q decimal(18,4) NOT NULL,
                      M decimal(18,4) NOT NULL, BDATE datetime NULL)
    INSERT INTO #pm (WL_ID, CK_ID, Q, M, BDATE)
    SELECT WL_ID, CK_ID, @SIGN * (ISNULL(IN2, 0) - ISNULL(OU2, 0)), @SIGN * (ISNULL(IN_MON, 0) - ISNULL(OU_MON, 0)), BDATE
    FROM STOCK_LEDGER
    WHERE SRC = @src AND NOID = @NOID AND WL_ID IS NOT NULL AND CK_ID IS NOT NULL

    -- The closed period: parameter 20 of sys_co.param, '0' turns the check off.
    SELECT @bdate = MIN(BDATE) FROM #pm
    SELECT @end = MIN(CK_END_DATE) FROM sys_co
    IF @bdate IS NOT NULL AND @bdate < @end
    BEGIN
        SELECT TOP 1 @p = param FROM sys_co
        SET @i = 0
        WHILE @i < 20 AND @p IS NOT NULL
        BEGIN
            SET @at = CHARINDEX(',', @p)
            IF @at = 0 SET @p = NULL ELSE SET @p = SUBSTRING(@p, @at + 1, 1000)
            SET @i = @i + 1
        END
        IF @p IS NOT NULL AND CHARINDEX(',', @p) > 0 SET @p = LEFT(@p, CHARINDEX(',', @p) - 1)
        IF ISNULL(@p, '1') <> '0'
        BEGIN
            RAISERROR('单据日期不在当前进销存期间内,已月结期间的单据不能保存!', 16, 1)
            RETURN
        END
    END

    -- The warehouses' stock.
    INSERT INTO D1802 (WL_ID, CK_ID, KC, BEGIN_SL, BEGIN_MONEY, CHECK_KC)
    SELECT DISTINCT p.WL_ID, p.CK_ID, 0, 0, 0, 0 FROM #pm p
    WHERE NOT EXISTS (SELECT 1 FROM D1802 s WHERE s.WL_ID = p.WL_ID AND s.CK_ID = p.CK_ID)
    UPDATE D1802 SET KC = D1802.KC + r.q
    FROM (SELECT WL_ID, CK_ID, SUM(Q) AS q FROM #pm GROUP BY WL_ID, CK_ID) r
    WHERE D1802.WL_ID = r.WL_ID AND D1802.CK_ID = r.CK_ID AND r.q <> 0

    -- The items' quantity, value and average.
    IF @k1 = 'IN6'
        UPDATE D1801
        SET KC = ISNULL(D1801.KC, 0) + r.q,
            MONEY = CASE WHEN ISNULL(D1801.KC, 0) > 0 AND ISNULL(D1801.KC, 0) + r.q > 0 THEN ISNULL(D1801.MONEY, 0) + r.v
                         WHEN ISNULL(D1801.KC, 0) <= 0 AND r.q > 0
                             THEN ROUND((ISNULL(D1801.KC, 0) + r.q) * (CONVERT(float, r.v) / r.q), 4)
                         ELSE ISNULL(D1801.MONEY, 0) + r.v END,
            DJ = CASE WHEN ISNULL(D1801.KC, 0) > 0 AND ISNULL(D1801.KC, 0) + r.q > 0
                          THEN ROUND(CONVERT(float, ISNULL(D1801.MONEY, 0) + r.v) / (ISNULL(D1801.KC, 0) + r.q), 6)
                      WHEN ISNULL(D1801.KC, 0) <= 0 AND r.q > 0 THEN ROUND(CONVERT(float, r.v) / r.q, 6)
                      ELSE D1801.DJ END
        FROM (SELECT WL_ID, SUM(Q) AS q, SUM(M) AS v FROM #pm GROUP BY WL_ID) r
        WHERE D1801.WL_ID = r.WL_ID
    ELSE
        UPDATE D1801
        SET KC = ISNULL(D1801.KC, 0) + r.q,
            MONEY = ISNULL(D1801.MONEY, 0) + ROUND(r.q * ISNULL(D1801.DJ, 0), 4)
        FROM (SELECT WL_ID, SUM(Q) AS q FROM #pm GROUP BY WL_ID) r
        WHERE D1801.WL_ID = r.WL_ID AND r.q <> 0
    UPDATE D1801 SET MONEY = ROUND(ISNULL(KC, 0) * ISNULL(DJ, 0), 4)
    WHERE ISNULL(KC, 0) <= 0 AND WL_ID IN (SELECT WL_ID FROM #pm)

    DROP TABLE #pm
END
GO

-- SYS_APPROVE: the approval step of one document: @ON 1 approves it (T 1,
-- SK the user, SDATE the server's time) and posts its stock; @ON 0 takes the
-- approval back (stock reversed, T 0, SK and SDATE cleared). A return's
-- approval raises its source lines' returned quantity and amount, refused
-- where a source line would give back more than it holds; taking it back
-- lowers them. The state is read inside the call, so of two clerks doing the
-- same at once the second is refused and nothing is posted twice.
CREATE PROCEDURE SYS_APPROVE
    @TABLE varchar(10), @NOID varchar(20), @USER varchar(10), @ON int
AS
BEGIN
    DECLARE @t int, @sql nvarchar(400), @src varchar(10), @amount varchar(10), @item varchar(20)

    SET @TABLE = UPPER(@TABLE)
    IF @TABLE NOT IN ('D8102', 'D8103', 'D8202', 'D8203', 'D8401', 'D8402', 'D8403', 'D8302', 'D8303', 'D8301')
    BEGIN
        RAISERROR('单据类型不能审批!', 16, 1)
        RETURN
    END
    SET @sql = N'SELECT @t = T FROM ' + @TABLE + N' WHERE NOID = @n'
    EXEC sp_executesql @sql, N'@t int OUTPUT, @n varchar(20)', @t OUTPUT, @NOID
    IF @t IS NULL
    BEGIN
        RAISERROR('该单据已被其他用户删除!', 16, 1)
        RETURN
    END
    IF @ON = 1 AND @t = 1
    BEGIN
        RAISERROR('该单据已审批!', 16, 1)
        RETURN
    END
    IF @ON <> 1 AND @t <> 1
    BEGIN
        RAISERROR('该单据未审批!', 16, 1)
        RETURN
    END

    IF @TABLE = 'D8103' BEGIN SET @src = 'D8102A' SET @amount = 'SMONEY' END
    IF @TABLE = 'D8203' BEGIN SET @src = 'D8202A' SET @amount = 'MONEY' END

    IF @ON = 1
    BEGIN
        SET @sql = N'UPDATE ' + @TABLE + N' SET T = 1, SK = @u, SDATE = GETDATE() WHERE NOID = @n'
        EXEC sp_executesql @sql, N'@u varchar(10), @n varchar(20)', @USER, @NOID
        EXEC SYS_STOCK_POST @TABLE, @NOID, 1
        IF @src IS NOT NULL
        BEGIN
            SET @sql = N'UPDATE ' + @src + N' SET SL_RETURN = ISNULL(SL_RETURN, 0) + t.SL, sl_return_money = '
                     + N'ISNULL(sl_return_money, 0) + t.' + @amount + N' FROM ' + @TABLE + N'A t WHERE t.NOID = @n AND '
                     + @src + N'.ID = t.' + @src + N'ID'
            EXEC sp_executesql @sql, N'@n varchar(20)', @NOID
            SET @sql = N'SELECT TOP 1 @i = s.WL_ID FROM ' + @src + N' s INNER JOIN ' + @TABLE + N'A t ON t.' + @src
                     + N'ID = s.ID WHERE t.NOID = @n AND ISNULL(s.SL_RETURN, 0) - s.SL > 0.000000001'
            EXEC sp_executesql @sql, N'@i varchar(20) OUTPUT, @n varchar(20)', @item OUTPUT, @NOID
            IF @item IS NOT NULL
            BEGIN
                SET @sql = N'商品【' + @item + N'】的退货数量不能大于可退数量!'
                RAISERROR('%s', 16, 1, @sql)
                RETURN
            END
        END
    END
    ELSE
    BEGIN
        IF @src IS NOT NULL
        BEGIN
            SET @sql = N'UPDATE ' + @src + N' SET SL_RETURN = ISNULL(SL_RETURN, 0) - t.SL, sl_return_money = '
                     + N'ISNULL(sl_return_money, 0) - t.' + @amount + N' FROM ' + @TABLE + N'A t WHERE t.NOID = @n AND '
                     + @src + N'.ID = t.' + @src + N'ID'
            EXEC sp_executesql @sql, N'@n varchar(20)', @NOID
        END
        EXEC SYS_STOCK_POST @TABLE, @NOID, -1
        SET @sql = N'UPDATE ' + @TABLE + N' SET T = 0, SK = NULL, SDATE = NULL WHERE NOID = @n'
        EXEC sp_executesql @sql, N'@n varchar(20)', @NOID
    END
END
GO
