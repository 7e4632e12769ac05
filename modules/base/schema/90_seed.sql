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
