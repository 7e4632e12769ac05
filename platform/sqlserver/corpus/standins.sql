-- Stand-ins for views the corpus reads that the schema files do not define yet.
-- Each is created only when the schema lacks the object.
-- object: V_D712
CREATE VIEW V_D712 AS
SELECT D712.BDATE, 0 AS BWEEK, 0 AS hh, D712.ZD_ID, D712.USER_ID, D712A.WL_ID AS wl_id, D712.YW_ID, D712.CK_ID, D712.T,
       D712A.SL, D712A.MONEY
FROM D712 INNER JOIN D712A ON D712.NOID = D712A.NOID
GO
