-- A document's lines go with its head: the lists delete a document by its head
-- alone, and lines left behind would still count in the pickers and reports
-- that read lines without their head.
CREATE TRIGGER TR_D631_LINES AFTER DELETE ON D631
BEGIN
    DELETE FROM D631A WHERE NOID = OLD.NOID;
END
GO
CREATE TRIGGER TR_D641_LINES AFTER DELETE ON D641
BEGIN
    DELETE FROM D641A WHERE NOID = OLD.NOID;
END
GO
