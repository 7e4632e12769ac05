-- Rules on the POS bills, in the database's own (SQLite) trigger language.
-- The tills treat a refusal by a rule (SQL Server's number 50000), a lock
-- time-out (1222) or a key already taken (2627, 2601) as final. No rule of the
-- schema raises the lock time-out ("已超过了锁请求超时时段。"): the engine gives
-- it when a write waits too long for another connection; the till then keeps
-- the sale open instead of storing it offline.

-- Closed period: while the period check is on (system parameter 20 not '0'),
-- a bill dated before the open stock period (sys_co.CK_END_DATE) is refused
-- with a text holding 期间.
CREATE TRIGGER TR_D712_PERIOD AFTER INSERT ON D712
WHEN NEW.BDATE < (SELECT MIN(CK_END_DATE) FROM sys_co)
 AND (SELECT CASE WHEN json_valid(j) THEN COALESCE(json_extract(j, '$[20]'), '1') ELSE '1' END
      FROM (SELECT '["' || replace(param, ',', '","') || '"]' AS j FROM sys_co LIMIT 1)) <> '0'
BEGIN
    SELECT RAISE(ABORT, '单据日期不在当前进销存期间内,已月结期间的单据不能保存!');
END
GO

-- Stock at once (d1999 row 7190, t 1): a saved bill line with a unit takes
-- its quantity in base units from the stock of its warehouse (a missing stock
-- row starts at 0) and from the item, with its cost; a removed line gives it
-- back. The stock rule on D1802 refuses a shortage.
CREATE TRIGGER TR_D712A_STOCK_INS AFTER INSERT ON D712A
WHEN NEW.ADW IS NOT NULL AND NEW.CK_ID IS NOT NULL
 AND (SELECT t FROM d1999 WHERE mtype = 7190) = 1
BEGIN
    INSERT INTO D1802 (WL_ID, CK_ID, KC, BEGIN_SL, BEGIN_MONEY, CHECK_KC)
    SELECT NEW.WL_ID, NEW.CK_ID, 0, 0, 0, 0
    WHERE NOT EXISTS (SELECT 1 FROM D1802 WHERE WL_ID = NEW.WL_ID AND CK_ID = NEW.CK_ID);
    UPDATE D1802
    SET KC = round(KC - NEW.SL * COALESCE((SELECT ABASE FROM D1801DW WHERE ADW = NEW.ADW), 1), 4)
    WHERE WL_ID = NEW.WL_ID AND CK_ID = NEW.CK_ID;
    UPDATE D1801
    SET KC = round(KC - NEW.SL * COALESCE((SELECT ABASE FROM D1801DW WHERE ADW = NEW.ADW), 1), 4),
        MONEY = round(MONEY - NEW.SL * COALESCE((SELECT ABASE FROM D1801DW WHERE ADW = NEW.ADW), 1) * DJ, 4)
    WHERE WL_ID = NEW.WL_ID;
END
GO
CREATE TRIGGER TR_D712A_STOCK_DEL AFTER DELETE ON D712A
WHEN OLD.ADW IS NOT NULL AND OLD.CK_ID IS NOT NULL
 AND (SELECT t FROM d1999 WHERE mtype = 7190) = 1
BEGIN
    UPDATE D1802
    SET KC = round(KC + OLD.SL * COALESCE((SELECT ABASE FROM D1801DW WHERE ADW = OLD.ADW), 1), 4)
    WHERE WL_ID = OLD.WL_ID AND CK_ID = OLD.CK_ID;
    UPDATE D1801
    SET KC = round(KC + OLD.SL * COALESCE((SELECT ABASE FROM D1801DW WHERE ADW = OLD.ADW), 1), 4),
        MONEY = round(MONEY + OLD.SL * COALESCE((SELECT ABASE FROM D1801DW WHERE ADW = OLD.ADW), 1) * DJ, 4)
    WHERE WL_ID = OLD.WL_ID;
END
GO

-- A document's lines go with its head: the lists delete a document by its head
-- alone, and lines left behind would still count in the pickers and reports
-- that read lines without their head.
CREATE TRIGGER TR_D712_LINES AFTER DELETE ON D712
BEGIN
    DELETE FROM D712A WHERE NOID = OLD.NOID;
END
GO
