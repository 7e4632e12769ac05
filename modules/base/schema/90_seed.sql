-- Account '1' is the cash account new receipts, payments and returns default
-- to; account '0' is the set-off account of returns set against a document.
INSERT INTO D1010 (JY_ID, JY_NAME, PYM, CLASSID, YH_NUM, YH_NAME, KM_ID) VALUES ('1', '现金', 'XJ', 0, NULL, NULL, '1001')
INSERT INTO D1010 (JY_ID, JY_NAME, PYM, CLASSID, YH_NUM, YH_NAME, KM_ID) VALUES ('0', '退货冲抵', 'THCD', 2, NULL, NULL, NULL)
GO
-- Item 00 is sold at the till by price without a barcode, item 000 is the line
-- of a stored-value top-up. Neither has units or stock.
INSERT INTO D1801 (WL_ID, WL_NAME, WL_GG, PYM, CLASS_ID, WL_YS, CHECK_KC, DJ, MONEY, KC, USER_ID, BDATE, T, dwcount)
VALUES ('00', '无码商品', NULL, 'WMSP', NULL, 1, 1, 0, 0, 0, NULL, getdate(), 1, 0)
INSERT INTO D1801 (WL_ID, WL_NAME, WL_GG, PYM, CLASS_ID, WL_YS, CHECK_KC, DJ, MONEY, KC, USER_ID, BDATE, T, dwcount)
VALUES ('000', '储值卡充值', NULL, 'CZKCZ', NULL, 1, 1, 0, 0, 0, NULL, getdate(), 1, 0)
GO
-- The class accounts the partners' and the cash and bank accounts' own ledger
-- accounts are drawn under.
INSERT INTO D601 (KM_ID, KM_NAME, PYM) VALUES ('1001', '现金', 'XJ')
INSERT INTO D601 (KM_ID, KM_NAME, PYM) VALUES ('1002', '银行存款', 'YHCK')
INSERT INTO D601 (KM_ID, KM_NAME, PYM) VALUES ('1131', '应收账款', 'YSZK')
INSERT INTO D601 (KM_ID, KM_NAME, PYM) VALUES ('1151', '预付账款', 'YFZK')
INSERT INTO D601 (KM_ID, KM_NAME, PYM) VALUES ('2121', '应付账款', 'YFZK')
INSERT INTO D601 (KM_ID, KM_NAME, PYM) VALUES ('2131', '预收账款', 'YSZK')
GO
