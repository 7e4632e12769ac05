-- SYS_DW: saves one unit row of an item card.
--   @status absent or 1: the unit @adw takes @t (main unit: '1'/'True'),
--     @tm, @dw_id, @abase, @cgj, @pfj, @vipsj and @sj.
--   @status 0: the unit is removed together with its extra barcodes, its
--     warehouse prices and its promotion prices; a unit that a document line
--     still uses is refused with RAISERROR and nothing is removed.
CREATE PROCEDURE SYS_DW
    @status int = 1,
    @t varchar(10) = NULL,
    @adw int = NULL,
    @tm varchar(30) = NULL,
    @dw_id varchar(2) = NULL,
    @abase decimal(18,4) = 1,
    @cgj decimal(18,4) = 0,
    @pfj decimal(18,4) = 0,
    @vipsj decimal(18,4) = 0,
    @sj decimal(18,4) = 0
AS
BEGIN
    IF @status = 0
    BEGIN
        IF EXISTS (SELECT ADW FROM D712A WHERE ADW = @adw)
           OR EXISTS (SELECT ADW FROM D713A WHERE ADW = @adw)
           OR EXISTS (SELECT ADW FROM D8100A WHERE ADW = @adw)
           OR EXISTS (SELECT ADW FROM D8101A WHERE ADW = @adw)
           OR EXISTS (SELECT ADW FROM D8102A WHERE ADW = @adw)
           OR EXISTS (SELECT ADW FROM D8103A WHERE ADW = @adw)
           OR EXISTS (SELECT ADW FROM D8201A WHERE ADW = @adw)
           OR EXISTS (SELECT ADW FROM D8202A WHERE ADW = @adw)
           OR EXISTS (SELECT ADW FROM D8203A WHERE ADW = @adw)
           OR EXISTS (SELECT ADW FROM D8401A WHERE ADW = @adw)
           OR EXISTS (SELECT ADW FROM D8402A WHERE ADW = @adw)
           OR EXISTS (SELECT ADW FROM D8403A WHERE ADW = @adw)
           OR EXISTS (SELECT ADW FROM D8302A WHERE ADW = @adw)
           OR EXISTS (SELECT ADW FROM D8304 WHERE ADW = @adw)
           OR EXISTS (SELECT ADW FROM D8304A WHERE ADW = @adw)
           OR EXISTS (SELECT ADW FROM D8305 WHERE ADW = @adw)
           OR EXISTS (SELECT ADW FROM D8305A WHERE ADW = @adw)
           OR EXISTS (SELECT ADW FROM D8300A WHERE ADW = @adw)
           OR EXISTS (SELECT ADW FROM D8301A WHERE ADW = @adw)
           OR EXISTS (SELECT ADW FROM D8303A WHERE ADW = @adw)
        BEGIN
            RAISERROR ('该计量单位已被业务单据使用,不能删除!', 16, 1)
        END
        ELSE
        BEGIN
            DELETE FROM D1801DWTM WHERE ADW = @adw
            DELETE FROM D1801DWSJ WHERE ADW = @adw
            DELETE FROM D704A WHERE ADW = @adw
            DELETE FROM D1801DW WHERE ADW = @adw
        END
    END
    ELSE
    BEGIN
        UPDATE D1801DW
        SET T = CASE WHEN @t = '1' OR @t = 'True' THEN 1 ELSE 0 END,
            TM = @tm, DW_ID = @dw_id, ABASE = @abase,
            CGJ = @cgj, PFJ = @pfj, VIPSJ = @vipsj, SJ = @sj
        WHERE ADW = @adw
    END
END
GO
