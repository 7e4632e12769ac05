-- POS back office: shift classes, points rules, members, daily-close documents
-- and the promotion schemes of the warehouses.

-- Shift classes; inserted without a column list: CLASSID, CLASSNAME.
CREATE TABLE D711 (
    CLASSID     varchar(2)    NOT NULL,
    CLASSNAME   varchar(10)   NULL,
    CONSTRAINT PK_D711 PRIMARY KEY (CLASSID)
)
GO

-- Points-redemption rules: VIPF the points taken (negative), VIPFM the cash
-- value (0 a gift, negative an amount off the bill).
CREATE TABLE D705 (
    ID          varchar(50)   NOT NULL,
    VIPF        decimal(18,2) NULL DEFAULT 0,
    VIPFM       decimal(18,4) NULL DEFAULT 0,
    NOTE        varchar(50)   NULL,
    CONSTRAINT PK_D705 PRIMARY KEY (ID)
)
GO

-- Members. VIPF points, VIPM stored value, VIPC count-card uses left; the _B
-- columns keep the opening values. T 0 in use, 1 stopped, 2 reported lost.
CREATE TABLE D702 (
    VIPID       varchar(30)   NOT NULL,
    VIPNAME     varchar(20)   NULL,
    PYM         varchar(20)   NULL,
    VIPTEL      varchar(30)   NULL,
    VIPFAX      varchar(30)   NULL,
    VIPADD      varchar(100)  NULL,
    VIPEMAIL    varchar(30)   NULL,
    VIPNUM      varchar(30)   NULL,
    BDATE       datetime      NULL,
    EDATE       datetime      NULL,
    BIRDATE     varchar(5)    NULL,
    VIPGRARD    char(1)       NULL,
    VIPZK       decimal(18,2) NULL DEFAULT 1,
    VIPF        decimal(18,2) NOT NULL DEFAULT 0,
    VIPF_B      decimal(18,2) NOT NULL DEFAULT 0,
    VIPM        decimal(18,4) NOT NULL DEFAULT 0,
    VIPM_B      decimal(18,4) NOT NULL DEFAULT 0,
    VIPC        decimal(18,2) NOT NULL DEFAULT 0,
    VIPC_B      decimal(18,2) NOT NULL DEFAULT 0,
    VIPNOTE     varchar(100)  NULL,
    T           smallint      NOT NULL DEFAULT 0,
    VIP_SJ      bit           NOT NULL DEFAULT 1,
    CONSTRAINT PK_D702 PRIMARY KEY (VIPID)
)
GO
CREATE INDEX IX_D702_VIPTEL ON D702 (VIPTEL)
GO
CREATE INDEX IX_D702_VIPNAME ON D702 (VIPNAME)
GO

-- Daily-close heads; the close inserts without a column list:
-- NOID, CK_ID, BDATE, USER_ID, NOTE.
CREATE TABLE D713 (
    NOID        varchar(12)   NOT NULL,
    CK_ID       varchar(4)    NULL,
    BDATE       datetime      NULL,
    USER_ID     varchar(10)   NULL,
    NOTE        varchar(100)  NULL,
    CONSTRAINT PK_D713 PRIMARY KEY (NOID)
)
GO
-- The sales summary and the close list read the closes of a date range.
CREATE INDEX IX_D713_BDATE ON D713 (BDATE)
GO

-- Daily-close lines, one per item, in base units: SJ the average sale price,
-- ODJ the list price of the warehouse, MONEY the cost, SMONEY the sales.
CREATE TABLE D713A (
    NOID        varchar(12)   NOT NULL,
    WL_ID       varchar(20)   NULL,
    ADW         int           NULL,
    CK_ID       varchar(4)    NULL,
    SL          decimal(18,4) NULL DEFAULT 0,
    DJ          decimal(18,6) NULL DEFAULT 0,
    SJ          decimal(18,4) NULL DEFAULT 0,
    MONEY       decimal(18,4) NULL DEFAULT 0,
    SMONEY      decimal(18,4) NULL DEFAULT 0,
    ODJ         decimal(18,4) NULL DEFAULT 0
)
GO
-- The sales summary and the stock movements read close lines through their
-- heads: the columns they read are in the index, so no line is looked up in
-- the table.
CREATE INDEX IX_D713A_NOID ON D713A (NOID, WL_ID, SL, ODJ, SMONEY, MONEY, ADW, CK_ID)
GO
CREATE INDEX IX_D713A_WL_ID ON D713A (WL_ID)
GO
-- The daily close lists the open bills of each terminal and takes them by
-- terminal and number range (the bills' table is the till's).
CREATE INDEX IX_D712_T ON D712 (T, F, ZD_ID, NOID)
GO

-- Promotion slots of a warehouse (I 0..10); inserted without a column list.
-- FINDEX is the slot's priority: the larger wins at the till.
CREATE TABLE D704 (
    FINDEX      int           NOT NULL DEFAULT 0,
    CK_ID       varchar(4)    NOT NULL,
    I           int           NOT NULL,
    T           bit           NOT NULL DEFAULT 0,
    FA          varchar(50)   NULL,
    CLA         int           NULL DEFAULT 0,
    CLAZK       int           NULL DEFAULT 0,
    F1          decimal(18,4) NULL DEFAULT 0,
    F2          decimal(18,4) NULL DEFAULT 0,
    F3          decimal(18,4) NULL DEFAULT 0,
    BDATE       datetime      NULL,
    EDATE       datetime      NULL,
    CONSTRAINT PK_D704 PRIMARY KEY (CK_ID, I)
)
GO

-- Promotion prices per unit and warehouse: slot 1 a price, slot 2 a discount
-- factor, for walk-in customers (SJT) and members (VIPSJT).
CREATE TABLE D704A (
    ID          int           IDENTITY(1,1) NOT NULL,
    I           int           NOT NULL,
    ADW         int           NOT NULL,
    CK_ID       varchar(4)    NOT NULL,
    WL_ID       varchar(20)   NULL,
    SJT         decimal(18,4) NULL,
    VIPSJT      decimal(18,4) NULL,
    BDATE       datetime      NULL,
    EDATE       datetime      NULL,
    CONSTRAINT PK_D704A PRIMARY KEY (ID)
)
GO
CREATE INDEX IX_D704A_CK_ID ON D704A (CK_ID, ADW)
GO

-- Category discounts of slot 3 per warehouse.
CREATE TABLE D704B (
    CLASS_ID    varchar(4)    NOT NULL,
    CK_ID       varchar(4)    NOT NULL,
    SJT         decimal(18,4) NULL,
    VIPSJT      decimal(18,4) NULL,
    CONSTRAINT PK_D704B PRIMARY KEY (CK_ID, CLASS_ID)
)
GO
