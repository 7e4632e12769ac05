-- Rights go with their user or role: the lists delete a user or a role by its
-- own row alone, and rows left behind would come back with the next user or
-- role made under the same code (and keep its key taken).
CREATE TRIGGER TR_SYS_USER_RIGHTS AFTER DELETE ON sys_user
BEGIN
    DELETE FROM sys_USER_LIST WHERE USER_ID = OLD.USER_ID;
    DELETE FROM sys_USER_SPA WHERE USER_ID = OLD.USER_ID;
    DELETE FROM sys_USER_CK WHERE USER_ID = OLD.USER_ID;
END
GO
CREATE TRIGGER TR_SYS_USER_SP_RIGHTS AFTER DELETE ON sys_USER_SP
BEGIN
    DELETE FROM sys_USER_SP_LIST WHERE SP_ID = OLD.SP_ID;
    DELETE FROM sys_USER_SPA WHERE SP_ID = OLD.SP_ID;
END
GO
