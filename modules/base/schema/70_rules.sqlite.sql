-- Stock rules, in the database's own (SQLite) trigger language.

-- A new stock row takes the item's negative-stock switch, so rows made by
-- opening stock, imports or sales follow the item card.
-- Stock shortage: no change may leave D1802.KC below zero (or lower it further
-- below zero) for a row whose CHECK_KC forbids negative stock. The refusal text
-- holds 库存不足; the tills take the refusal (number 50000) as final.
CREATE TRIGGER TR_D1802_INS AFTER INSERT ON D1802
BEGIN
    UPDATE D1802 SET CHECK_KC = (SELECT D1801.CHECK_KC FROM D1801 WHERE D1801.WL_ID = NEW.WL_ID)
    WHERE rowid = NEW.rowid AND EXISTS (SELECT 1 FROM D1801 WHERE D1801.WL_ID = NEW.WL_ID);
    SELECT RAISE(ABORT, '库存不足:商品库存不允许为负数!')
    WHERE EXISTS (SELECT 1 FROM D1802 WHERE rowid = NEW.rowid AND KC < 0 AND CHECK_KC = 0);
END
GO
CREATE TRIGGER TR_D1802_KC AFTER UPDATE OF KC ON D1802
WHEN NEW.KC < 0 AND NEW.KC < OLD.KC AND NEW.CHECK_KC = 0
BEGIN
    SELECT RAISE(ABORT, '库存不足:商品库存不允许为负数!');
END
GO
