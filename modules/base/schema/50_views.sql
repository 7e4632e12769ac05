-- VIEW_CK: the warehouses each user may use, one row per sys_USER_CK grant.
-- w 1 = the user may also write (KH shows 写, else 读); pym for the lookup filter.
CREATE VIEW VIEW_CK AS
SELECT sys_USER_CK.USER_ID AS user_id, D1007.CK_ID, D1007.CK_NAME,
       CASE WHEN sys_USER_CK.W = 1 THEN '写' ELSE '读' END AS KH,
       sys_USER_CK.W AS w, D1007.PYM AS pym
FROM sys_USER_CK INNER JOIN D1007 ON sys_USER_CK.CK_ID = D1007.CK_ID
GO

-- V_CKSJ: the effective retail and member price of every item unit in every
-- warehouse: the warehouse price of D1801DWSJ when there is one, else the
-- unit's own. Every (unit, warehouse) pair has a row; the daily close drops a
-- line whose unit has none.
CREATE VIEW V_CKSJ AS
SELECT D1801DW.ADW, D1007.CK_ID, D1801DW.WL_ID, D1801DW.DW_ID, D1801DW.TM,
       D1801DW.T, D1801DW.ABASE,
       ISNULL(D1801DWSJ.SJ, D1801DW.SJ) AS SJ,
       ISNULL(D1801DWSJ.VIPSJ, D1801DW.VIPSJ) AS VIPSJ
FROM D1801DW CROSS JOIN D1007
     LEFT OUTER JOIN D1801DWSJ ON D1801DWSJ.ADW = D1801DW.ADW AND D1801DWSJ.CK_ID = D1007.CK_ID
GO
