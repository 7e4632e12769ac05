-- SYS_YS: the customers' receivable ledger; SYS_YF: the suppliers' payable
-- ledger. Both have one shape and differ only in their tables and kind names.
--   exec SYS_YS @PARAM=n,@BDATE='from',@EDATE='to'[,@KH_GYS_ID='id']
--   @EDATE counts whole (rows dated before the following day); a blank
--   @KH_GYS_ID means every partner (only those with a D1102/D1103 row).
--   Movements: approved deliveries (C 0) at their TOLMONEY; approved returns
--   booked to the set-off account '0' at the SMONEY of their lines that name a
--   delivery line; receipts at their MONEY. The balance is the opening
--   (BEGIN_MONEY) + receivable - set off - received.
--   @PARAM 1, the detail: per partner whose balance at @BDATE is not 0 or who
--   moved in the period (with @KH_GYS_ID that partner always), an opening
--   row ("期初", D the balance before @BDATE), then one row per movement of the
--   period by date, kind and number: A receivable, B set off, C received, D
--   the balance after the row.
--   Any other @PARAM, the summary: per partner with a non-zero amount (with
--   @KH_GYS_ID that partner always), A the balance at @BDATE, B the period's
--   receivables, C its set-offs and receipts, D = A + B - C.
CREATE PROCEDURE SYS_YS
    @PARAM int = 0,
    @BDATE datetime = NULL,
    @EDATE datetime = NULL,
    @KH_GYS_ID varchar(10) = NULL
AS
BEGIN
    DECLARE @NEXT datetime
    SET @NEXT = DATEADD(d, 1, @EDATE)
    IF LTRIM(RTRIM(ISNULL(@KH_GYS_ID, ''))) = ''
        SET @KH_GYS_ID = NULL

    CREATE TABLE #P (KH_GYS_ID varchar(10) PRIMARY KEY, KG_NAME varchar(40), O decimal(18,4))
    INSERT INTO #P (KH_GYS_ID, KG_NAME, O)
    SELECT KH_GYS_ID, KG_NAME, ISNULL(BEGIN_MONEY, 0) FROM D1102
    WHERE @KH_GYS_ID IS NULL OR KH_GYS_ID = @KH_GYS_ID

    CREATE TABLE #M (KH_GYS_ID varchar(10), BDATE datetime, K int, NOID varchar(12), MNAME varchar(20),
                     A decimal(18,4), B decimal(18,4), C decimal(18,4))
    INSERT INTO #M (KH_GYS_ID, BDATE, K, NOID, MNAME, A, B, C)
    SELECT D.KH_GYS_ID, D.BDATE, 1, D.NOID, '销售出货', ISNULL(D.TOLMONEY, 0), 0, 0
    FROM D8102 D INNER JOIN #P P ON P.KH_GYS_ID = D.KH_GYS_ID
    WHERE D.T = 1 AND D.C = 0 AND D.BDATE < @NEXT
    INSERT INTO #M (KH_GYS_ID, BDATE, K, NOID, MNAME, A, B, C)
    SELECT R.KH_GYS_ID, R.BDATE, 2, R.NOID, '销售退货', 0, SUM(ISNULL(RA.SMONEY, 0)), 0
    FROM D8103 R INNER JOIN #P P ON P.KH_GYS_ID = R.KH_GYS_ID
         INNER JOIN D8103A RA ON RA.NOID = R.NOID
         INNER JOIN D8102A DA ON DA.ID = RA.D8102AID
         INNER JOIN D8102 D ON D.NOID = DA.NOID
    WHERE R.T = 1 AND R.JY_ID = '0' AND D.C = 0 AND R.BDATE < @NEXT
    GROUP BY R.KH_GYS_ID, R.BDATE, R.NOID
    INSERT INTO #M (KH_GYS_ID, BDATE, K, NOID, MNAME, A, B, C)
    SELECT S.KH_GYS_ID, S.BDATE, 3, S.NOID,
           CASE S.JY_KM WHEN 0 THEN '应收帐款' WHEN 1 THEN '预收帐款' ELSE '月结收款' END, 0, 0, ISNULL(S.MONEY, 0)
    FROM D631 S INNER JOIN #P P ON P.KH_GYS_ID = S.KH_GYS_ID
    WHERE S.BDATE < @NEXT

    UPDATE #P SET O = #P.O + X.S
    FROM (SELECT KH_GYS_ID, SUM(A - B - C) AS S FROM #M WHERE BDATE < @BDATE GROUP BY KH_GYS_ID) X
    WHERE X.KH_GYS_ID = #P.KH_GYS_ID

    CREATE TABLE #N (KH_GYS_ID varchar(10) PRIMARY KEY, N int, A decimal(18,4), BC decimal(18,4))
    INSERT INTO #N (KH_GYS_ID, N, A, BC)
    SELECT KH_GYS_ID, COUNT(*), SUM(A), SUM(B + C) FROM #M WHERE BDATE >= @BDATE GROUP BY KH_GYS_ID

    IF @PARAM = 1
    BEGIN
        CREATE TABLE #R (ID int IDENTITY(1,1) PRIMARY KEY, F int, KH_GYS_ID varchar(10), KG_NAME varchar(40),
                         BDATE datetime, NOID varchar(12), MNAME varchar(20), A decimal(18,4), B decimal(18,4),
                         C decimal(18,4), E decimal(18,4), D decimal(18,4))
        INSERT INTO #R (KH_GYS_ID, KG_NAME, BDATE, NOID, MNAME, A, B, C, E)
        SELECT X.KH_GYS_ID, X.KG_NAME, X.BDATE, X.NOID, X.MNAME, X.A, X.B, X.C, X.E
        FROM (SELECT P.KH_GYS_ID, P.KG_NAME, @BDATE AS BDATE, 0 AS K, NULL AS NOID, '期初' AS MNAME,
                     0 AS A, 0 AS B, 0 AS C, P.O AS E
              FROM #P P LEFT JOIN #N N ON N.KH_GYS_ID = P.KH_GYS_ID
              WHERE @KH_GYS_ID IS NOT NULL OR P.O <> 0 OR N.N > 0
              UNION ALL
              SELECT M.KH_GYS_ID, P.KG_NAME, M.BDATE, M.K, M.NOID, M.MNAME, M.A, M.B, M.C, M.A - M.B - M.C
              FROM #M M INNER JOIN #P P ON P.KH_GYS_ID = M.KH_GYS_ID
              WHERE M.BDATE >= @BDATE) X
        ORDER BY X.KH_GYS_ID, X.BDATE, X.K, X.NOID
        UPDATE #R SET F = X.F
        FROM (SELECT KH_GYS_ID, MIN(ID) AS F FROM #R GROUP BY KH_GYS_ID) X
        WHERE X.KH_GYS_ID = #R.KH_GYS_ID
        UPDATE #R SET D = (SELECT SUM(R2.E) FROM #R R2 WHERE R2.ID >= #R.F AND R2.ID <= #R.ID)
        SELECT KH_GYS_ID, KG_NAME, BDATE, NOID, MNAME, A, B, C, D FROM #R ORDER BY ID
    END
    ELSE
        SELECT P.KH_GYS_ID, P.KG_NAME, P.O AS A, ISNULL(N.A, 0) AS B, ISNULL(N.BC, 0) AS C,
               P.O + ISNULL(N.A, 0) - ISNULL(N.BC, 0) AS D
        FROM #P P LEFT JOIN #N N ON N.KH_GYS_ID = P.KH_GYS_ID
        WHERE @KH_GYS_ID IS NOT NULL OR P.O <> 0 OR ISNULL(N.A, 0) <> 0 OR ISNULL(N.BC, 0) <> 0
        ORDER BY P.KH_GYS_ID
END
GO
CREATE PROCEDURE SYS_YF
    @PARAM int = 0,
    @BDATE datetime = NULL,
    @EDATE datetime = NULL,
    @KH_GYS_ID varchar(10) = NULL
AS
BEGIN
    DECLARE @NEXT datetime
    SET @NEXT = DATEADD(d, 1, @EDATE)
    IF LTRIM(RTRIM(ISNULL(@KH_GYS_ID, ''))) = ''
        SET @KH_GYS_ID = NULL

    CREATE TABLE #P (KH_GYS_ID varchar(10) PRIMARY KEY, KG_NAME varchar(40), O decimal(18,4))
    INSERT INTO #P (KH_GYS_ID, KG_NAME, O)
    SELECT KH_GYS_ID, KG_NAME, ISNULL(BEGIN_MONEY, 0) FROM D1103
    WHERE @KH_GYS_ID IS NULL OR KH_GYS_ID = @KH_GYS_ID

    CREATE TABLE #M (KH_GYS_ID varchar(10), BDATE datetime, K int, NOID varchar(12), MNAME varchar(20),
                     A decimal(18,4), B decimal(18,4), C decimal(18,4))
    INSERT INTO #M (KH_GYS_ID, BDATE, K, NOID, MNAME, A, B, C)
    SELECT D.KH_GYS_ID, D.BDATE, 1, D.NOID, '采购收货', ISNULL(D.TOLMONEY, 0), 0, 0
    FROM D8202 D INNER JOIN #P P ON P.KH_GYS_ID = D.KH_GYS_ID
    WHERE D.T = 1 AND D.C = 0 AND D.BDATE < @NEXT
    INSERT INTO #M (KH_GYS_ID, BDATE, K, NOID, MNAME, A, B, C)
    SELECT R.KH_GYS_ID, R.BDATE, 2, R.NOID, '采购退货', 0, SUM(ISNULL(RA.SMONEY, 0)), 0
    FROM D8203 R INNER JOIN #P P ON P.KH_GYS_ID = R.KH_GYS_ID
         INNER JOIN D8203A RA ON RA.NOID = R.NOID
         INNER JOIN D8202A DA ON DA.ID = RA.D8202AID
         INNER JOIN D8202 D ON D.NOID = DA.NOID
    WHERE R.T = 1 AND R.JY_ID = '0' AND D.C = 0 AND R.BDATE < @NEXT
    GROUP BY R.KH_GYS_ID, R.BDATE, R.NOID
    INSERT INTO #M (KH_GYS_ID, BDATE, K, NOID, MNAME, A, B, C)
    SELECT S.KH_GYS_ID, S.BDATE, 3, S.NOID,
           CASE S.JY_KM WHEN 0 THEN '应付帐款' WHEN 1 THEN '预付帐款' ELSE '月结付款' END, 0, 0, ISNULL(S.MONEY, 0)
    FROM D641 S INNER JOIN #P P ON P.KH_GYS_ID = S.KH_GYS_ID
    WHERE S.BDATE < @NEXT

    UPDATE #P SET O = #P.O + X.S
    FROM (SELECT KH_GYS_ID, SUM(A - B - C) AS S FROM #M WHERE BDATE < @BDATE GROUP BY KH_GYS_ID) X
    WHERE X.KH_GYS_ID = #P.KH_GYS_ID

    CREATE TABLE #N (KH_GYS_ID varchar(10) PRIMARY KEY, N int, A decimal(18,4), BC decimal(18,4))
    INSERT INTO #N (KH_GYS_ID, N, A, BC)
    SELECT KH_GYS_ID, COUNT(*), SUM(A), SUM(B + C) FROM #M WHERE BDATE >= @BDATE GROUP BY KH_GYS_ID

    IF @PARAM = 1
    BEGIN
        CREATE TABLE #R (ID int IDENTITY(1,1) PRIMARY KEY, F int, KH_GYS_ID varchar(10), KG_NAME varchar(40),
                         BDATE datetime, NOID varchar(12), MNAME varchar(20), A decimal(18,4), B decimal(18,4),
                         C decimal(18,4), E decimal(18,4), D decimal(18,4))
        INSERT INTO #R (KH_GYS_ID, KG_NAME, BDATE, NOID, MNAME, A, B, C, E)
        SELECT X.KH_GYS_ID, X.KG_NAME, X.BDATE, X.NOID, X.MNAME, X.A, X.B, X.C, X.E
        FROM (SELECT P.KH_GYS_ID, P.KG_NAME, @BDATE AS BDATE, 0 AS K, NULL AS NOID, '期初' AS MNAME,
                     0 AS A, 0 AS B, 0 AS C, P.O AS E
              FROM #P P LEFT JOIN #N N ON N.KH_GYS_ID = P.KH_GYS_ID
              WHERE @KH_GYS_ID IS NOT NULL OR P.O <> 0 OR N.N > 0
              UNION ALL
              SELECT M.KH_GYS_ID, P.KG_NAME, M.BDATE, M.K, M.NOID, M.MNAME, M.A, M.B, M.C, M.A - M.B - M.C
              FROM #M M INNER JOIN #P P ON P.KH_GYS_ID = M.KH_GYS_ID
              WHERE M.BDATE >= @BDATE) X
        ORDER BY X.KH_GYS_ID, X.BDATE, X.K, X.NOID
        UPDATE #R SET F = X.F
        FROM (SELECT KH_GYS_ID, MIN(ID) AS F FROM #R GROUP BY KH_GYS_ID) X
        WHERE X.KH_GYS_ID = #R.KH_GYS_ID
        UPDATE #R SET D = (SELECT SUM(R2.E) FROM #R R2 WHERE R2.ID >= #R.F AND R2.ID <= #R.ID)
        SELECT KH_GYS_ID, KG_NAME, BDATE, NOID, MNAME, A, B, C, D FROM #R ORDER BY ID
    END
    ELSE
        SELECT P.KH_GYS_ID, P.KG_NAME, P.O AS A, ISNULL(N.A, 0) AS B, ISNULL(N.BC, 0) AS C,
               P.O + ISNULL(N.A, 0) - ISNULL(N.BC, 0) AS D
        FROM #P P LEFT JOIN #N N ON N.KH_GYS_ID = P.KH_GYS_ID
        WHERE @KH_GYS_ID IS NOT NULL OR P.O <> 0 OR ISNULL(N.A, 0) <> 0 OR ISNULL(N.BC, 0) <> 0
        ORDER BY P.KH_GYS_ID
END
GO
