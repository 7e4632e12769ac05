-- The one settings row. param: the thirty system parameters as the settings
-- dialog writes them for a new database; the stock period opens on the first
-- day of the current month.
INSERT INTO sys_co (co, fzr, tel, fax, addr, email, note, CI, CU, CM, BACKPATH, backday, param,
                    PriceLen, AmountLen, QtyLen, ck_date, ck_qs, CK_MENOY, CK_END_DATE)
VALUES ('', '', '', '', '', '', '', '', '', '', '', 0,
        '1,1,6,1,1,1,1,1,1,0,1,99,5,6,1,1,4,1,1,1,1,1,1,无码商品,1,1,1,1,1,0',
        2, 2, 2, 1, 1, 4, DATEADD(mm, DATEDIFF(mm, 0, GETDATE()), 0))
GO
-- The ledger's change count.
INSERT INTO STOCK_LEDGER_SEQ (N, QUIET) VALUES (0, 0)
GO
-- POS bills take their stock at the daily close (t 0) until the settings
-- dialog switches it.
INSERT INTO d1999 (mtype, t, note) VALUES (7190, 0, 'POS销售扣库存:1=保存即扣,0=日结扣')
GO
-- The month columns of the year reports: one row per month, SHOW_WIDTH the month.
INSERT INTO sys_GROUP (group_id, group_name, group_sql, group_class, group_show, SHOW_WIDTH, orderby) VALUES (263, '1', 'MONEY', 'S', 0, 1, 1)
INSERT INTO sys_GROUP (group_id, group_name, group_sql, group_class, group_show, SHOW_WIDTH, orderby) VALUES (263, '2', 'MONEY', 'S', 0, 2, 2)
INSERT INTO sys_GROUP (group_id, group_name, group_sql, group_class, group_show, SHOW_WIDTH, orderby) VALUES (263, '3', 'MONEY', 'S', 0, 3, 3)
INSERT INTO sys_GROUP (group_id, group_name, group_sql, group_class, group_show, SHOW_WIDTH, orderby) VALUES (263, '4', 'MONEY', 'S', 0, 4, 4)
INSERT INTO sys_GROUP (group_id, group_name, group_sql, group_class, group_show, SHOW_WIDTH, orderby) VALUES (263, '5', 'MONEY', 'S', 0, 5, 5)
INSERT INTO sys_GROUP (group_id, group_name, group_sql, group_class, group_show, SHOW_WIDTH, orderby) VALUES (263, '6', 'MONEY', 'S', 0, 6, 6)
INSERT INTO sys_GROUP (group_id, group_name, group_sql, group_class, group_show, SHOW_WIDTH, orderby) VALUES (263, '7', 'MONEY', 'S', 0, 7, 7)
INSERT INTO sys_GROUP (group_id, group_name, group_sql, group_class, group_show, SHOW_WIDTH, orderby) VALUES (263, '8', 'MONEY', 'S', 0, 8, 8)
INSERT INTO sys_GROUP (group_id, group_name, group_sql, group_class, group_show, SHOW_WIDTH, orderby) VALUES (263, '9', 'MONEY', 'S', 0, 9, 9)
INSERT INTO sys_GROUP (group_id, group_name, group_sql, group_class, group_show, SHOW_WIDTH, orderby) VALUES (263, '10', 'MONEY', 'S', 0, 10, 10)
INSERT INTO sys_GROUP (group_id, group_name, group_sql, group_class, group_show, SHOW_WIDTH, orderby) VALUES (263, '11', 'MONEY', 'S', 0, 11, 11)
INSERT INTO sys_GROUP (group_id, group_name, group_sql, group_class, group_show, SHOW_WIDTH, orderby) VALUES (263, '12', 'MONEY', 'S', 0, 12, 12)
GO
