-- Base data: registers, items with their units, barcodes and prices, stock rows,
-- partners, ledger accounts, cash and bank accounts, warehouse rights.

CREATE TABLE D1101 (
    YW_ID     varchar(4)    NOT NULL,
    YW_NAME   varchar(20)   NULL,
    PYM       varchar(20)   NULL,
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
    CONSTRAINT PK_D1101 PRIMARY KEY (YW_ID)
)
GO
CREATE TABLE D1003 (
    DW_ID     varchar(2)    NOT NULL,
    DW_NAME   varchar(6)    NULL,
    PYM       varchar(20)   NULL,
    DW_NOTE   varchar(30)   NULL,
    CONSTRAINT PK_D1003 PRIMARY KEY (DW_ID)
)
GO
CREATE TABLE D1011 (
    SEND_ID   varchar(2)    NOT NULL,
    SEND_NAME varchar(10)   NULL,
    PYM       varchar(20)   NULL,
    CONSTRAINT PK_D1011 PRIMARY KEY (SEND_ID)
)
GO
CREATE TABLE D1012 (
    FF_ID     varchar(2)    NOT NULL,
    FF_NAME   varchar(30)   NULL,
    PYM       varchar(30)   NULL,
    CONSTRAINT PK_D1012 PRIMARY KEY (FF_ID)
)
GO
CREATE TABLE D1001 (
    HB_ID     varchar(2)    NOT NULL,
    HB_NAME   varchar(10)   NULL,
    PYM       varchar(20)   NULL,
    HB_NOTE   varchar(20)   NULL,
    HB_BW     bit           NOT NULL DEFAULT 0,
    HB_HL     decimal(18,6) NULL DEFAULT 1,
    CONSTRAINT PK_D1001 PRIMARY KEY (HB_ID)
)
GO
-- Item categories; inserted without a column list, so the order is fixed.
CREATE TABLE D1004 (
    CLASS_ID   varchar(4)   NOT NULL,
    CLASS_NAME varchar(30)  NULL,
    CLASS_NOTE varchar(50)  NULL,
    OID        varchar(4)   NULL,
    PYM        varchar(30)  NULL,
    CONSTRAINT PK_D1004 PRIMARY KEY (CLASS_ID)
)
GO
CREATE TABLE D1002 (
    ADDR_ID   varchar(4)    NOT NULL,
    ADDR_NAME varchar(10)   NULL,
    ADDR_GL   varchar(10)   NULL,
    ADDR_TEL  varchar(15)   NULL,
    ADDR_ADDR varchar(40)   NULL,
    ADDR_NOTE varchar(100)  NULL,
    OID       varchar(4)    NULL,
    PYM       varchar(20)   NULL,
    CONSTRAINT PK_D1002 PRIMARY KEY (ADDR_ID)
)
GO
CREATE TABLE D1007 (
    CK_ID     varchar(4)    NOT NULL,
    CK_NAME   varchar(16)   NULL,
    PYM       varchar(16)   NULL,
    CK_GL     varchar(10)   NULL,
    CK_TEL    varchar(15)   NULL,
    CK_ADDR   varchar(40)   NULL,
    CK_NOTE   varchar(100)  NULL,
    OID       varchar(4)    NULL,
    CS_DATE   datetime      NULL,
    CONSTRAINT PK_D1007 PRIMARY KEY (CK_ID)
)
GO
CREATE TABLE D1008 (
    BM_ID     varchar(4)    NOT NULL,
    BM_NAME   varchar(10)   NULL,
    PYM       varchar(10)   NULL,
    BM_ZG     varchar(8)    NULL,
    BM_NOTE   varchar(20)   NULL,
    OID       varchar(4)    NULL,
    CONSTRAINT PK_D1008 PRIMARY KEY (BM_ID)
)
GO
-- Warehouse rights; inserted without a column list: USER_ID, CK_ID, W.
-- A row lets the user read the warehouse, W '1' also write.
CREATE TABLE sys_USER_CK (
    USER_ID   varchar(10)   NOT NULL,
    CK_ID     varchar(4)    NOT NULL,
    W         bit           NOT NULL DEFAULT 0,
    CONSTRAINT PK_sys_USER_CK PRIMARY KEY (USER_ID, CK_ID)
)
GO

-- Items. DJ is the average cost per base unit, KC and MONEY stock over all
-- warehouses in base units and its cost value.
CREATE TABLE D1801 (
    WL_ID     varchar(20)   NOT NULL,
    WL_NAME   varchar(80)   NULL,
    WL_GG     varchar(40)   NULL,
    PYM       varchar(80)   NULL,
    CLASS_ID  varchar(4)    NULL,
    WL_YS     bit           NOT NULL DEFAULT 1,
    CHECK_KC  bit           NOT NULL DEFAULT 0,
    CD        varchar(50)   NULL,
    NOTE      varchar(100)  NULL,
    DJ        decimal(18,6) NULL DEFAULT 0,
    MONEY     decimal(18,4) NULL DEFAULT 0,
    KC        decimal(18,4) NULL DEFAULT 0,
    USER_ID   varchar(10)   NULL,
    BDATE     datetime      NULL DEFAULT (getdate()),
    EDATE     datetime      NULL,
    T         bit           NOT NULL DEFAULT 1,
    dwcount   int           NULL DEFAULT 1,
    DW_ZH     decimal(18,4) NULL,
    DW_J_NAME varchar(10)   NULL,
    PICT      image         NULL,
    CONSTRAINT PK_D1801 PRIMARY KEY (WL_ID)
)
GO
CREATE INDEX IX_D1801_CLASS_ID ON D1801 (CLASS_ID)
GO
CREATE INDEX IX_D1801_WL_NAME ON D1801 (WL_NAME)
GO

-- Units of an item with their main barcode and prices; T 1 marks the base unit.
CREATE TABLE D1801DW (
    ADW       int           IDENTITY(1,1) NOT NULL,
    WL_ID     varchar(20)   NOT NULL,
    DW_ID     varchar(2)    NULL,
    ABASE     decimal(18,4) NOT NULL DEFAULT 1,
    T         bit           NOT NULL DEFAULT 0,
    Y         bit           NOT NULL DEFAULT 1,
    TM        varchar(30)   NULL,
    SJ        decimal(18,4) NULL DEFAULT 0,
    VIPSJ     decimal(18,4) NULL DEFAULT 0,
    PFJ       decimal(18,4) NULL DEFAULT 0,
    PFJ1      decimal(18,4) NULL DEFAULT 0,
    PFJ2      decimal(18,4) NULL DEFAULT 0,
    PFJ3      decimal(18,4) NULL DEFAULT 0,
    PFJ4      decimal(18,4) NULL DEFAULT 0,
    CGJ       decimal(18,4) NULL DEFAULT 0,
    CONSTRAINT PK_D1801DW PRIMARY KEY (ADW)
)
GO
CREATE INDEX IX_D1801DW_TM ON D1801DW (TM)
GO
-- TM too: a search by barcode or item code over an item's units reads the
-- barcode from the index and the unit's row only where it matches.
CREATE INDEX IX_D1801DW_WL_ID ON D1801DW (WL_ID, T, TM)
GO
-- A unit's factor by its key, for readers that take nothing else of the unit
-- (the stock movements): far narrower than the table's rows.
CREATE INDEX IX_D1801DW_ADW_ABASE ON D1801DW (ADW, ABASE)
GO

-- Extra barcodes of a unit; inserted without a column list: ADW, TM.
CREATE TABLE D1801DWTM (
    ADW       int           NOT NULL,
    TM        varchar(30)   NOT NULL,
    CONSTRAINT PK_D1801DWTM PRIMARY KEY (ADW, TM)
)
GO
CREATE INDEX IX_D1801DWTM_TM ON D1801DWTM (TM)
GO

-- Per-warehouse retail and member prices of a unit.
CREATE TABLE D1801DWSJ (
    ADW       int           NOT NULL,
    CK_ID     varchar(4)    NOT NULL,
    SJ        decimal(18,4) NULL DEFAULT 0,
    VIPSJ     decimal(18,4) NULL DEFAULT 0,
    CONSTRAINT PK_D1801DWSJ PRIMARY KEY (ADW, CK_ID)
)
GO

-- Change history of items.
CREATE TABLE d1801b (
    noid      int           IDENTITY(1,1) NOT NULL,
    WL_ID     varchar(20)   NULL,
    WL_NAME   varchar(80)   NULL,
    WL_GG     varchar(40)   NULL,
    WL_YS     bit           NULL,
    CHECK_KC  bit           NULL,
    CLASS_ID  varchar(4)    NULL,
    KC        decimal(18,4) NULL,
    DJ        decimal(18,6) NULL,
    money     decimal(18,4) NULL,
    USER_ID   varchar(10)   NULL,
    BDATE     datetime      NULL DEFAULT (getdate()),
    EDATE     datetime      NULL,
    T         bit           NULL,
    NOTE      varchar(100)  NULL,
    CD        varchar(50)   NULL,
    CONSTRAINT PK_d1801b PRIMARY KEY (noid)
)
GO
CREATE INDEX IX_d1801b_WL_ID ON d1801b (WL_ID)
GO

-- Stock per item and warehouse, in base units. CHECK_KC 0: the stock may not
-- go below zero.
CREATE TABLE D1802 (
    WL_ID       varchar(20)   NOT NULL,
    CK_ID       varchar(4)    NOT NULL,
    KC          decimal(18,4) NOT NULL DEFAULT 0,
    BEGIN_SL    decimal(18,4) NOT NULL DEFAULT 0,
    BEGIN_MONEY decimal(18,4) NOT NULL DEFAULT 0,
    CHECK_KC    bit           NOT NULL DEFAULT 0,
    BDATE       datetime      NULL DEFAULT (getdate()),
    DJ          decimal(18,6) NOT NULL DEFAULT 0,
    CK_KW       varchar(20)   NULL,
    CK_ACCL     decimal(18,4) NOT NULL DEFAULT 0,
    CONSTRAINT PK_D1802 PRIMARY KEY (WL_ID, CK_ID)
)
GO
CREATE INDEX IX_D1802_CK_ID ON D1802 (CK_ID, WL_ID)
GO

-- Customers and suppliers.
CREATE TABLE D1102 (
    KH_GYS_ID   varchar(10)   NOT NULL,
    KG_NAME     varchar(40)   NULL,
    PYM         varchar(40)   NULL,
    FULL_NAME   varchar(40)   NULL,
    FZR         varchar(20)   NULL,
    TEL         varchar(50)   NULL,
    TEL1        varchar(50)   NULL,
    FAX         varchar(30)   NULL,
    ADDR        varchar(100)  NULL,
    EMAIL       varchar(100)  NULL,
    WEB         varchar(100)  NULL,
    NOTE        varchar(100)  NULL,
    GRADE       varchar(2)    NULL,
    ADDR_ID     varchar(4)    NULL,
    SEND_ID     varchar(2)    NULL,
    KM_IDA      varchar(18)   NULL,
    KM_IDB      varchar(18)   NULL,
    BDATE       datetime      NULL,
    EDATE       datetime      NULL,
    BEGIN_MONEY decimal(18,4) NOT NULL DEFAULT 0,
    CONSTRAINT PK_D1102 PRIMARY KEY (KH_GYS_ID)
)
GO
CREATE TABLE D1103 (
    KH_GYS_ID   varchar(10)   NOT NULL,
    KG_NAME     varchar(40)   NULL,
    PYM         varchar(40)   NULL,
    FULL_NAME   varchar(40)   NULL,
    FZR         varchar(20)   NULL,
    TEL         varchar(50)   NULL,
    TEL1        varchar(50)   NULL,
    FAX         varchar(30)   NULL,
    ADDR        varchar(100)  NULL,
    EMAIL       varchar(100)  NULL,
    WEB         varchar(100)  NULL,
    NOTE        varchar(100)  NULL,
    GRADE       varchar(2)    NULL,
    ADDR_ID     varchar(4)    NULL,
    SEND_ID     varchar(2)    NULL,
    KM_IDA      varchar(18)   NULL,
    KM_IDB      varchar(18)   NULL,
    BDATE       datetime      NULL,
    EDATE       datetime      NULL,
    BEGIN_MONEY decimal(18,4) NOT NULL DEFAULT 0,
    CONSTRAINT PK_D1103 PRIMARY KEY (KH_GYS_ID)
)
GO

-- Ledger accounts.
CREATE TABLE D601 (
    KM_ID     varchar(18)   NOT NULL,
    KM_NAME   varchar(50)   NULL,
    PYM       varchar(50)   NULL,
    CONSTRAINT PK_D601 PRIMARY KEY (KM_ID)
)
GO

-- Cash and bank accounts: CLASSID 0 cash, 1 bank, 2 reserved for the system.
CREATE TABLE D1010 (
    JY_ID     varchar(2)    NOT NULL,
    JY_NAME   varchar(50)   NULL,
    PYM       varchar(50)   NULL,
    CLASSID   smallint      NOT NULL DEFAULT 0,
    YH_NUM    varchar(25)   NULL,
    YH_NAME   varchar(50)   NULL,
    KM_ID     varchar(18)   NULL,
    CONSTRAINT PK_D1010 PRIMARY KEY (JY_ID)
)
GO
