-- Count cards: a use may not leave a member's count-card uses (VIPC) below
-- zero. The tills take the refusal (number 50000) as final.
CREATE TRIGGER TR_D702_VIPC AFTER UPDATE OF VIPC ON D702
WHEN NEW.VIPC < 0 AND NEW.VIPC < OLD.VIPC
BEGIN
    SELECT RAISE(ABORT, '会员计次卡消费次数不足!');
END
GO

-- A document's lines go with its head: the lists delete a document by its head
-- alone, and lines left behind would still count in the pickers and reports
-- that read lines without their head.
CREATE TRIGGER TR_D713_LINES AFTER DELETE ON D713
BEGIN
    DELETE FROM D713A WHERE NOID = OLD.NOID;
END
GO
