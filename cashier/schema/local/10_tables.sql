-- The till's local store (TOVIXZ): the bills, shift hand-overs and logins made
-- offline, the open shift, and the copies of the master data the till needs.
-- The copies keep the server's names; where the synchronisation inserts
-- without a column list (D711, D1801, SYS_CO) the column order is fixed.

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
    I         int           NULL DEFAULT 0
)
GO
CREATE INDEX IX_D712A_NOID ON D712A (NOID)
GO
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
CREATE TABLE SYS_LOG_LOGIN (
    noid      int           IDENTITY(1,1) NOT NULL,
    user_id   varchar(10)   NULL,
    begindate datetime      NULL,
    enddate   datetime      NULL,
    computer  varchar(20)   NULL,
    guid      varchar(50)   NULL,
    CONSTRAINT PK_SYS_LOG_LOGIN PRIMARY KEY (noid)
)
GO
-- The open shift (at most one row) and its running totals.
CREATE TABLE DB_INFO (
    ZD_ID     varchar(6)    NULL,
    BNOID     varchar(20)   NULL,
    CLASSID   varchar(2)    NULL,
    USER_ID   varchar(10)   NULL,
    BDATE     datetime      NULL,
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
    S7        decimal(18,4) NULL DEFAULT 0
)
GO
-- The text of the last hand-over voucher.
CREATE TABLE DB_PAO (
    t         text          NULL
)
GO
CREATE TABLE D1003 (
    DW_ID     varchar(2)    NOT NULL,
    DW_NAME   varchar(6)    NULL,
    PYM       varchar(20)   NULL,
    CONSTRAINT PK_D1003 PRIMARY KEY (DW_ID)
)
GO
CREATE TABLE D1007 (
    CK_ID     varchar(4)    NOT NULL,
    CK_NAME   varchar(16)   NULL,
    CK_GL     varchar(10)   NULL,
    CK_TEL    varchar(15)   NULL,
    CK_ADDR   varchar(40)   NULL,
    CK_NOTE   varchar(100)  NULL,
    OID       varchar(4)    NULL,
    PYM       varchar(16)   NULL,
    CONSTRAINT PK_D1007 PRIMARY KEY (CK_ID)
)
GO
CREATE TABLE D1101 (
    YW_ID     varchar(4)    NOT NULL,
    YW_NAME   varchar(20)   NULL,
    BM_ID     varchar(4)    NULL,
    TEL       varchar(40)   NULL,
    FAX       varchar(40)   NULL,
    EMAIL     varchar(40)   NULL,
    ADDR      varchar(60)   NULL,
    TC        decimal(18,4) NULL DEFAULT 0,
    BDATE     datetime      NULL,
    EDATE     datetime      NULL,
    T         bit           NOT NULL DEFAULT 0,
    NOTE      varchar(100)  NULL,
    PYM       varchar(20)   NULL,
    CONSTRAINT PK_D1101 PRIMARY KEY (YW_ID)
)
GO
CREATE TABLE D701 (
    CK_ID     varchar(4)    NULL,
    ZD_ID     varchar(6)    NOT NULL,
    ZD_NAME   varchar(30)   NULL,
    ZD_KEY    varchar(30)   NULL,
    BDATE     datetime      NULL,
    EDATE     datetime      NULL,
    DB        bit           NOT NULL DEFAULT 0,
    T         bit           NOT NULL DEFAULT 0,
    CONSTRAINT PK_D701 PRIMARY KEY (ZD_ID)
)
GO
-- Members in use. VIPC (count-card uses) and VIP_SJ (member prices) are read by
-- the offline member command.
CREATE TABLE D702 (
    VIPID     varchar(30)   NOT NULL,
    VIPNAME   varchar(20)   NULL,
    PYM       varchar(20)   NULL,
    VIPTEL    varchar(30)   NULL,
    VIPFAX    varchar(30)   NULL,
    VIPADD    varchar(100)  NULL,
    VIPEMAIL  varchar(30)   NULL,
    VIPNUM    varchar(30)   NULL,
    BDATE     datetime      NULL,
    EDATE     datetime      NULL,
    BIRDATE   varchar(5)    NULL,
    VIPGRARD  char(1)       NULL,
    VIPZK     decimal(18,2) NULL DEFAULT 1,
    VIPF      decimal(18,2) NOT NULL DEFAULT 0,
    VIPM      decimal(18,4) NOT NULL DEFAULT 0,
    VIPNOTE   varchar(100)  NULL,
    T         smallint      NOT NULL DEFAULT 0,
    VIPC      decimal(18,2) NOT NULL DEFAULT 0,
    VIP_SJ    bit           NOT NULL DEFAULT 1,
    CONSTRAINT PK_D702 PRIMARY KEY (VIPID)
)
GO
CREATE INDEX IX_D702_VIPTEL ON D702 (VIPTEL)
GO
-- Shift classes; inserted without a column list: CLASSID, CLASSNAME.
CREATE TABLE D711 (
    CLASSID   varchar(2)    NOT NULL,
    CLASSNAME varchar(10)   NULL,
    CONSTRAINT PK_D711 PRIMARY KEY (CLASSID)
)
GO
-- The active promotion slots of the till's warehouse and their price rows.
CREATE TABLE D704 (
    findex    int           NOT NULL DEFAULT 0,
    I         int           NOT NULL,
    fa        varchar(50)   NULL,
    cla       int           NULL DEFAULT 0,
    clazk     int           NULL DEFAULT 0,
    F1        decimal(18,4) NULL DEFAULT 0,
    F2        decimal(18,4) NULL DEFAULT 0,
    F3        decimal(18,4) NULL DEFAULT 0,
    BDATE     datetime      NULL,
    EDATE     datetime      NULL,
    CONSTRAINT PK_D704 PRIMARY KEY (I)
)
GO
CREATE TABLE D704A (
    ID        int           NOT NULL,
    I         int           NOT NULL,
    ADW       int           NOT NULL,
    SJT       decimal(18,4) NULL,
    VIPSJT    decimal(18,4) NULL,
    WL_ID     varchar(20)   NULL,
    bdate     datetime      NULL,
    edate     datetime      NULL,
    CONSTRAINT PK_D704A PRIMARY KEY (ID)
)
GO
CREATE INDEX IX_D704A_ADW ON D704A (ADW)
GO
CREATE TABLE D704B (
    CLASS_ID  varchar(4)    NOT NULL,
    SJT       decimal(18,4) NULL,
    VIPSJT    decimal(18,4) NULL,
    CONSTRAINT PK_D704B PRIMARY KEY (CLASS_ID)
)
GO
CREATE TABLE D704C (
    FINDEX    int           NOT NULL,
    FNAME     varchar(10)   NULL,
    CONSTRAINT PK_D704C PRIMARY KEY (FINDEX)
)
GO
-- Items of the warehouse plus 00 and 000; inserted without a column list.
CREATE TABLE D1801 (
    WL_ID     varchar(20)   NOT NULL,
    WL_NAME   varchar(80)   NULL,
    WL_GG     varchar(40)   NULL,
    PYM       varchar(80)   NULL,
    CLASS_ID  varchar(4)    NULL,
    CONSTRAINT PK_D1801 PRIMARY KEY (WL_ID)
)
GO
-- Units of the warehouse's items, once per barcode (main and extra barcodes),
-- so ADW is not unique here.
CREATE TABLE D1801DW (
    ADW       int           NOT NULL,
    T         bit           NOT NULL DEFAULT 0,
    WL_ID     varchar(20)   NULL,
    DW_ID     varchar(2)    NULL,
    ABASE     decimal(18,4) NULL DEFAULT 1,
    SJ        decimal(18,4) NULL DEFAULT 0,
    VIPSJ     decimal(18,4) NULL DEFAULT 0,
    CGJ       decimal(18,4) NULL DEFAULT 0,
    TM        varchar(30)   NULL
)
GO
CREATE INDEX IX_D1801DW_TM ON D1801DW (TM)
GO
CREATE INDEX IX_D1801DW_ADW ON D1801DW (ADW)
GO
-- Work table of the offline item look-up: the columns of D1801DW in its order.
CREATE TABLE d1801dwtmp (
    ADW       int           NOT NULL,
    T         bit           NOT NULL DEFAULT 0,
    WL_ID     varchar(20)   NULL,
    DW_ID     varchar(2)    NULL,
    ABASE     decimal(18,4) NULL DEFAULT 1,
    SJ        decimal(18,4) NULL DEFAULT 0,
    VIPSJ     decimal(18,4) NULL DEFAULT 0,
    CGJ       decimal(18,4) NULL DEFAULT 0,
    TM        varchar(30)   NULL
)
GO
CREATE TABLE SYS_USER (
    USER_ID   varchar(10)   NOT NULL,
    BM_ID     varchar(4)    NULL,
    USER_NAME varchar(10)   NULL,
    PASSWORD  varchar(50)   NULL,
    T         bit           NOT NULL DEFAULT 1,
    PYM       varchar(10)   NULL,
    pos_qs    varchar(18)   NULL,
    CONSTRAINT PK_SYS_USER PRIMARY KEY (USER_ID)
)
GO
-- The system parameters; inserted without a column list.
CREATE TABLE SYS_CO (
    PARAM     varchar(500)  NULL
)
GO
