-- Count cards: a use may not leave a member's count-card uses (VIPC) below
-- zero. The refusal text holds 消费次数, which the tills look for.
CREATE TRIGGER TR_D702_VIPC AFTER UPDATE OF VIPC ON D702
WHEN NEW.VIPC < 0 AND NEW.VIPC < OLD.VIPC
BEGIN
    SELECT RAISE(ABORT, '会员计次卡消费次数不足!');
END
GO
