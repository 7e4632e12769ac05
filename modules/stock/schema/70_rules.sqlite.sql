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
