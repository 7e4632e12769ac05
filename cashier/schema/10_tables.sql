-- Point-of-sale tables the tills write on the server: bills, shift hand-overs,
-- terminals, the login log and the promotion kinds.

-- POS bill heads. A bill stored online names none of T, F, TJ, M, CI, CU, RDATE:
-- the defaults make it an open (T 0), complete (F 1), online (TJ 0) bill.
CREATE TABLE D712 (
    NOID      varchar(20)   NOT NULL,
    CK_ID     varchar(4)    NULL,
    ZD_ID     varchar(6)    NULL,
    CLASSID   varchar(2)    NULL,
    VIPID     varchar(30)   NULL,
    VIPF      decimal(18,2) NULL DEFAULT 0,
    YW_ID     varchar(4)    NULL,
    BDATE     datetime      NULL,
    USER_ID   varchar(10)   NULL,
    S1        decimal(18,4) NULL DEFAULT 0,
    S2        decimal(18,4) NULL DEFAULT 0,
    S3        decimal(18,4) NULL DEFAULT 0,
    S4        decimal(18,4) NULL DEFAULT 0,
    S5        decimal(18,4) NULL DEFAULT 0,
    S6        decimal(18,4) NULL DEFAULT 0,
    S7        decimal(18,4) NULL DEFAULT 0,
    NOTE      varchar(100)  NULL,
    M         bit           NOT NULL DEFAULT 0,
    CI        bit           NOT NULL DEFAULT 0,
    CU        bit           NOT NULL DEFAULT 0,
    T         bit           NOT NULL DEFAULT 0,
    F         bit           NOT NULL DEFAULT 1,
    TJ        bit           NOT NULL DEFAULT 0,
    RDATE     datetime      NULL DEFAULT (getdate()),
    CONSTRAINT PK_D712 PRIMARY KEY (NOID)
)
GO
CREATE INDEX IX_D712_ZD_ID ON D712 (ZD_ID, NOID)
GO
CREATE INDEX IX_D712_BDATE ON D712 (BDATE)
GO
CREATE INDEX IX_D712_VIPID ON D712 (VIPID)
GO

-- POS bill lines. XH is 1 on every line written by the tills; ID keys a line.
CREATE TABLE D712A (
    NOID      varchar(20)   NOT NULL,
    XH        int           NULL DEFAULT 1,
    WL_ID     varchar(20)   NULL,
    ADW       int           NULL,
    CK_ID     varchar(4)    NULL,
    SL        decimal(18,4) NULL DEFAULT 0,
    ODJ       decimal(18,4) NULL DEFAULT 0,
    DJ        decimal(18,4) NULL DEFAULT 0,
    MONEY     decimal(18,4) NULL DEFAULT 0,
    ZK        decimal(18,4) NULL DEFAULT 1,
    NOTE      varchar(50)   NULL,
    VIPF      decimal(18,2) NULL DEFAULT 0,
    I         int           NULL DEFAULT 0,
    ID        int           IDENTITY(1,1) NOT NULL,
    CONSTRAINT PK_D712A PRIMARY KEY (ID)
)
GO
CREATE INDEX IX_D712A_NOID ON D712A (NOID)
GO
CREATE INDEX IX_D712A_WL_ID ON D712A (WL_ID)
GO

-- Shift hand-overs; NOID is the serial the database gives.
CREATE TABLE D703 (
    NOID      int           IDENTITY(1,1) NOT NULL,
    ZD_ID     varchar(6)    NULL,
    BNOID     varchar(20)   NULL,
    ENOID     varchar(20)   NULL,
    CLASSID   varchar(2)    NULL,
    USER_ID   varchar(10)   NULL,
    BDATE     datetime      NULL,
    EDATE     datetime      NULL,
    BMONEY    decimal(18,4) NULL DEFAULT 0,
    EMONEY    decimal(18,4) NULL DEFAULT 0,
    SL        decimal(18,4) NULL DEFAULT 0,
    NUM       int           NULL DEFAULT 0,
    S1        decimal(18,4) NULL DEFAULT 0,
    S2        decimal(18,4) NULL DEFAULT 0,
    S3        decimal(18,4) NULL DEFAULT 0,
    S4        decimal(18,4) NULL DEFAULT 0,
    S5        decimal(18,4) NULL DEFAULT 0,
    S6        decimal(18,4) NULL DEFAULT 0,
    S7        decimal(18,4) NULL DEFAULT 0,
    T         bit           NOT NULL DEFAULT 1,
    CONSTRAINT PK_D703 PRIMARY KEY (NOID)
)
GO
CREATE INDEX IX_D703_ZD_ID ON D703 (ZD_ID, BDATE)
GO

-- Terminals with their receipt templates.
CREATE TABLE D701 (
    ZD_ID     varchar(6)    NOT NULL,
    ZD_NAME   varchar(30)   NULL,
    CK_ID     varchar(4)    NULL,
    ZD_KEY    varchar(30)   NULL,
    DB        bit           NOT NULL DEFAULT 0,
    T         bit           NOT NULL DEFAULT 0,
    BDATE     datetime      NULL DEFAULT (getdate()),
    EDATE     datetime      NULL,
    POSTOP    text          NULL,
    POSDE     text          NULL,
    POSEND    text          NULL,
    POSSIZE   smallint      NULL,
    POSFont1  smallint      NULL,
    POSFont2  smallint      NULL,
    CONSTRAINT PK_D701 PRIMARY KEY (ZD_ID)
)
GO

-- Login log of the tills and the back office; a row is open while guid is set.
CREATE TABLE sys_log_login (
    noid      int           IDENTITY(1,1) NOT NULL,
    user_id   varchar(10)   NULL,
    begindate datetime      NULL,
    enddate   datetime      NULL,
    computer  varchar(20)   NULL,
    guid      varchar(50)   NULL,
    CONSTRAINT PK_sys_log_login PRIMARY KEY (noid)
)
GO
CREATE INDEX IX_sys_log_login_guid ON sys_log_login (guid)
GO

-- Promotion kinds: FINDEX is the kind a bill line and a price row carry in I
-- (0 none, 1 special price, 2 discount, 3 category discount).
CREATE TABLE D704C (
    FINDEX    int           NOT NULL,
    FNAME     varchar(10)   NULL,
    CONSTRAINT PK_D704C PRIMARY KEY (FINDEX)
)
GO
