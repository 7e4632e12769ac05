-- Closed period: while the period check is on (system parameter 20 not '0'),
-- a stock document may not be saved with a date before the open stock period
-- (sys_co.CK_END_DATE). The refusal text holds 期间. Removing documents is not
-- refused (the initialisation tools clear whole tables).

CREATE TRIGGER TR_D8401_PERIOD_INS AFTER INSERT ON D8401
WHEN NEW.BDATE < (SELECT MIN(CK_END_DATE) FROM sys_co)
 AND (SELECT CASE WHEN json_valid(j) THEN COALESCE(json_extract(j, '$[20]'), '1') ELSE '1' END
      FROM (SELECT '["' || replace(param, ',', '","') || '"]' AS j FROM sys_co LIMIT 1)) <> '0'
BEGIN
    SELECT RAISE(ABORT, '单据日期不在当前进销存期间内,已月结期间的单据不能保存!');
END
GO

CREATE TRIGGER TR_D8401_PERIOD_UPD AFTER UPDATE OF BDATE ON D8401
WHEN NEW.BDATE < (SELECT MIN(CK_END_DATE) FROM sys_co)
 AND (SELECT CASE WHEN json_valid(j) THEN COALESCE(json_extract(j, '$[20]'), '1') ELSE '1' END
      FROM (SELECT '["' || replace(param, ',', '","') || '"]' AS j FROM sys_co LIMIT 1)) <> '0'
BEGIN
    SELECT RAISE(ABORT, '单据日期不在当前进销存期间内,已月结期间的单据不能保存!');
END
GO

CREATE TRIGGER TR_D8402_PERIOD_INS AFTER INSERT ON D8402
WHEN NEW.BDATE < (SELECT MIN(CK_END_DATE) FROM sys_co)
 AND (SELECT CASE WHEN json_valid(j) THEN COALESCE(json_extract(j, '$[20]'), '1') ELSE '1' END
      FROM (SELECT '["' || replace(param, ',', '","') || '"]' AS j FROM sys_co LIMIT 1)) <> '0'
BEGIN
    SELECT RAISE(ABORT, '单据日期不在当前进销存期间内,已月结期间的单据不能保存!');
END
GO

CREATE TRIGGER TR_D8402_PERIOD_UPD AFTER UPDATE OF BDATE ON D8402
WHEN NEW.BDATE < (SELECT MIN(CK_END_DATE) FROM sys_co)
 AND (SELECT CASE WHEN json_valid(j) THEN COALESCE(json_extract(j, '$[20]'), '1') ELSE '1' END
      FROM (SELECT '["' || replace(param, ',', '","') || '"]' AS j FROM sys_co LIMIT 1)) <> '0'
BEGIN
    SELECT RAISE(ABORT, '单据日期不在当前进销存期间内,已月结期间的单据不能保存!');
END
GO

CREATE TRIGGER TR_D8403_PERIOD_INS AFTER INSERT ON D8403
WHEN NEW.BDATE < (SELECT MIN(CK_END_DATE) FROM sys_co)
 AND (SELECT CASE WHEN json_valid(j) THEN COALESCE(json_extract(j, '$[20]'), '1') ELSE '1' END
      FROM (SELECT '["' || replace(param, ',', '","') || '"]' AS j FROM sys_co LIMIT 1)) <> '0'
BEGIN
    SELECT RAISE(ABORT, '单据日期不在当前进销存期间内,已月结期间的单据不能保存!');
END
GO

CREATE TRIGGER TR_D8403_PERIOD_UPD AFTER UPDATE OF BDATE ON D8403
WHEN NEW.BDATE < (SELECT MIN(CK_END_DATE) FROM sys_co)
 AND (SELECT CASE WHEN json_valid(j) THEN COALESCE(json_extract(j, '$[20]'), '1') ELSE '1' END
      FROM (SELECT '["' || replace(param, ',', '","') || '"]' AS j FROM sys_co LIMIT 1)) <> '0'
BEGIN
    SELECT RAISE(ABORT, '单据日期不在当前进销存期间内,已月结期间的单据不能保存!');
END
GO

CREATE TRIGGER TR_D8302_PERIOD_INS AFTER INSERT ON D8302
WHEN NEW.BDATE < (SELECT MIN(CK_END_DATE) FROM sys_co)
 AND (SELECT CASE WHEN json_valid(j) THEN COALESCE(json_extract(j, '$[20]'), '1') ELSE '1' END
      FROM (SELECT '["' || replace(param, ',', '","') || '"]' AS j FROM sys_co LIMIT 1)) <> '0'
BEGIN
    SELECT RAISE(ABORT, '单据日期不在当前进销存期间内,已月结期间的单据不能保存!');
END
GO

CREATE TRIGGER TR_D8302_PERIOD_UPD AFTER UPDATE OF BDATE ON D8302
WHEN NEW.BDATE < (SELECT MIN(CK_END_DATE) FROM sys_co)
 AND (SELECT CASE WHEN json_valid(j) THEN COALESCE(json_extract(j, '$[20]'), '1') ELSE '1' END
      FROM (SELECT '["' || replace(param, ',', '","') || '"]' AS j FROM sys_co LIMIT 1)) <> '0'
BEGIN
    SELECT RAISE(ABORT, '单据日期不在当前进销存期间内,已月结期间的单据不能保存!');
END
GO

CREATE TRIGGER TR_D8304_PERIOD_INS AFTER INSERT ON D8304
WHEN NEW.BDATE < (SELECT MIN(CK_END_DATE) FROM sys_co)
 AND (SELECT CASE WHEN json_valid(j) THEN COALESCE(json_extract(j, '$[20]'), '1') ELSE '1' END
      FROM (SELECT '["' || replace(param, ',', '","') || '"]' AS j FROM sys_co LIMIT 1)) <> '0'
BEGIN
    SELECT RAISE(ABORT, '单据日期不在当前进销存期间内,已月结期间的单据不能保存!');
END
GO

CREATE TRIGGER TR_D8304_PERIOD_UPD AFTER UPDATE OF BDATE ON D8304
WHEN NEW.BDATE < (SELECT MIN(CK_END_DATE) FROM sys_co)
 AND (SELECT CASE WHEN json_valid(j) THEN COALESCE(json_extract(j, '$[20]'), '1') ELSE '1' END
      FROM (SELECT '["' || replace(param, ',', '","') || '"]' AS j FROM sys_co LIMIT 1)) <> '0'
BEGIN
    SELECT RAISE(ABORT, '单据日期不在当前进销存期间内,已月结期间的单据不能保存!');
END
GO

CREATE TRIGGER TR_D8305_PERIOD_INS AFTER INSERT ON D8305
WHEN NEW.BDATE < (SELECT MIN(CK_END_DATE) FROM sys_co)
 AND (SELECT CASE WHEN json_valid(j) THEN COALESCE(json_extract(j, '$[20]'), '1') ELSE '1' END
      FROM (SELECT '["' || replace(param, ',', '","') || '"]' AS j FROM sys_co LIMIT 1)) <> '0'
BEGIN
    SELECT RAISE(ABORT, '单据日期不在当前进销存期间内,已月结期间的单据不能保存!');
END
GO

CREATE TRIGGER TR_D8305_PERIOD_UPD AFTER UPDATE OF BDATE ON D8305
WHEN NEW.BDATE < (SELECT MIN(CK_END_DATE) FROM sys_co)
 AND (SELECT CASE WHEN json_valid(j) THEN COALESCE(json_extract(j, '$[20]'), '1') ELSE '1' END
      FROM (SELECT '["' || replace(param, ',', '","') || '"]' AS j FROM sys_co LIMIT 1)) <> '0'
BEGIN
    SELECT RAISE(ABORT, '单据日期不在当前进销存期间内,已月结期间的单据不能保存!');
END
GO

CREATE TRIGGER TR_D8301_PERIOD_INS AFTER INSERT ON D8301
WHEN NEW.BDATE < (SELECT MIN(CK_END_DATE) FROM sys_co)
 AND (SELECT CASE WHEN json_valid(j) THEN COALESCE(json_extract(j, '$[20]'), '1') ELSE '1' END
      FROM (SELECT '["' || replace(param, ',', '","') || '"]' AS j FROM sys_co LIMIT 1)) <> '0'
BEGIN
    SELECT RAISE(ABORT, '单据日期不在当前进销存期间内,已月结期间的单据不能保存!');
END
GO

CREATE TRIGGER TR_D8301_PERIOD_UPD AFTER UPDATE OF BDATE ON D8301
WHEN NEW.BDATE < (SELECT MIN(CK_END_DATE) FROM sys_co)
 AND (SELECT CASE WHEN json_valid(j) THEN COALESCE(json_extract(j, '$[20]'), '1') ELSE '1' END
      FROM (SELECT '["' || replace(param, ',', '","') || '"]' AS j FROM sys_co LIMIT 1)) <> '0'
BEGIN
    SELECT RAISE(ABORT, '单据日期不在当前进销存期间内,已月结期间的单据不能保存!');
END
GO

CREATE TRIGGER TR_D8300_PERIOD_INS AFTER INSERT ON D8300
WHEN NEW.BDATE < (SELECT MIN(CK_END_DATE) FROM sys_co)
 AND (SELECT CASE WHEN json_valid(j) THEN COALESCE(json_extract(j, '$[20]'), '1') ELSE '1' END
      FROM (SELECT '["' || replace(param, ',', '","') || '"]' AS j FROM sys_co LIMIT 1)) <> '0'
BEGIN
    SELECT RAISE(ABORT, '单据日期不在当前进销存期间内,已月结期间的单据不能保存!');
END
GO

CREATE TRIGGER TR_D8300_PERIOD_UPD AFTER UPDATE OF BDATE ON D8300
WHEN NEW.BDATE < (SELECT MIN(CK_END_DATE) FROM sys_co)
 AND (SELECT CASE WHEN json_valid(j) THEN COALESCE(json_extract(j, '$[20]'), '1') ELSE '1' END
      FROM (SELECT '["' || replace(param, ',', '","') || '"]' AS j FROM sys_co LIMIT 1)) <> '0'
BEGIN
    SELECT RAISE(ABORT, '单据日期不在当前进销存期间内,已月结期间的单据不能保存!');
END
GO

CREATE TRIGGER TR_D8303_PERIOD_INS AFTER INSERT ON D8303
WHEN NEW.BDATE < (SELECT MIN(CK_END_DATE) FROM sys_co)
 AND (SELECT CASE WHEN json_valid(j) THEN COALESCE(json_extract(j, '$[20]'), '1') ELSE '1' END
      FROM (SELECT '["' || replace(param, ',', '","') || '"]' AS j FROM sys_co LIMIT 1)) <> '0'
BEGIN
    SELECT RAISE(ABORT, '单据日期不在当前进销存期间内,已月结期间的单据不能保存!');
END
GO

CREATE TRIGGER TR_D8303_PERIOD_UPD AFTER UPDATE OF BDATE ON D8303
WHEN NEW.BDATE < (SELECT MIN(CK_END_DATE) FROM sys_co)
 AND (SELECT CASE WHEN json_valid(j) THEN COALESCE(json_extract(j, '$[20]'), '1') ELSE '1' END
      FROM (SELECT '["' || replace(param, ',', '","') || '"]' AS j FROM sys_co LIMIT 1)) <> '0'
BEGIN
    SELECT RAISE(ABORT, '单据日期不在当前进销存期间内,已月结期间的单据不能保存!');
END
GO

-- A document's lines go with its head: the lists delete a document by its head
-- alone, and lines left behind would still count in the pickers and reports
-- that read lines without their head.
CREATE TRIGGER TR_D8401_LINES AFTER DELETE ON D8401
BEGIN
    DELETE FROM D8401A WHERE NOID = OLD.NOID;
END
GO
CREATE TRIGGER TR_D8402_LINES AFTER DELETE ON D8402
BEGIN
    DELETE FROM D8402A WHERE NOID = OLD.NOID;
END
GO
CREATE TRIGGER TR_D8403_LINES AFTER DELETE ON D8403
BEGIN
    DELETE FROM D8403A WHERE NOID = OLD.NOID;
END
GO
CREATE TRIGGER TR_D8302_LINES AFTER DELETE ON D8302
BEGIN
    DELETE FROM D8302A WHERE NOID = OLD.NOID;
END
GO
CREATE TRIGGER TR_D8304_LINES AFTER DELETE ON D8304
BEGIN
    DELETE FROM D8304A WHERE NOID = OLD.NOID;
END
GO
CREATE TRIGGER TR_D8305_LINES AFTER DELETE ON D8305
BEGIN
    DELETE FROM D8305A WHERE NOID = OLD.NOID;
END
GO
CREATE TRIGGER TR_D8300_LINES AFTER DELETE ON D8300
BEGIN
    DELETE FROM D8300A WHERE NOID = OLD.NOID;
END
GO
CREATE TRIGGER TR_D8301_LINES AFTER DELETE ON D8301
BEGIN
    DELETE FROM D8301A WHERE NOID = OLD.NOID;
END
GO
CREATE TRIGGER TR_D8303_LINES AFTER DELETE ON D8303
BEGIN
    DELETE FROM D8303A WHERE NOID = OLD.NOID;
END
GO
