-- Purchase and sales documents and the report layout rows.

-- Sales quotations.
CREATE TABLE D8100 (
    NOID         varchar(12) NOT NULL,
    KH_GYS_ID    varchar(10) NULL,
    YW_ID        varchar(4) NULL,
    FF_ID        varchar(2) NULL,
    SEND_ID      varchar(2) NULL,
    BDATE        datetime NULL,
    EDATE        datetime NULL,
    NOTE         varchar(100) NULL,
    USER_ID      varchar(10) NULL,
    CONSTRAINT PK_D8100 PRIMARY KEY (NOID)
)
GO
CREATE INDEX IX_D8100_BDATE ON D8100 (BDATE)
GO

CREATE TABLE D8100A (
    NOID         varchar(12) NOT NULL,
    WL_ID        varchar(20) NULL,
    ADW          int NULL,
    SL           decimal(18,4) NULL DEFAULT 0,
    DJ           decimal(18,4) NULL DEFAULT 0,
    MONEY        decimal(18,4) NULL DEFAULT 0,
    ZK           decimal(18,4) NULL DEFAULT 0,
    NOTE         varchar(50) NULL
)
GO
CREATE INDEX IX_D8100A_NOID ON D8100A (NOID)
GO

-- Sales orders: T 0 valid, 1 suspended.
CREATE TABLE D8101 (
    NOID         varchar(12) NOT NULL,
    KH_GYS_ID    varchar(10) NULL,
    YW_ID        varchar(4) NULL,
    FF_ID        varchar(2) NULL,
    SEND_ID      varchar(2) NULL,
    BDATE        datetime NULL,
    JDATE        datetime NULL,
    EDATE        datetime NULL,
    NOTE         varchar(100) NULL,
    USER_ID      varchar(10) NULL,
    T            int NOT NULL DEFAULT 0,
    CONSTRAINT PK_D8101 PRIMARY KEY (NOID)
)
GO
CREATE INDEX IX_D8101_BDATE ON D8101 (BDATE)
GO

CREATE TABLE D8101A (
    ID           int IDENTITY(1,1) NOT NULL,
    NOID         varchar(12) NOT NULL,
    WL_ID        varchar(20) NULL,
    ADW          int NULL,
    SL           decimal(18,4) NULL DEFAULT 0,
    DJ           decimal(18,4) NULL DEFAULT 0,
    MONEY        decimal(18,4) NULL DEFAULT 0,
    ZK           decimal(18,4) NULL DEFAULT 0,
    NOTE         varchar(50) NULL,
    CONSTRAINT PK_D8101A PRIMARY KEY (ID)
)
GO
CREATE INDEX IX_D8101A_NOID ON D8101A (NOID)
GO

-- Deliveries (C 0) and cash sales (C 1): T 0 awaiting approval, 1 approved.
-- SUMMONEY is what receipts collected against the document.
CREATE TABLE D8102 (
    NOID         varchar(12) NOT NULL,
    C            int NOT NULL DEFAULT 0,
    T            smallint NOT NULL DEFAULT 0,
    SK           varchar(10) NULL,
    SDATE        datetime NULL,
    KH_GYS_ID    varchar(10) NULL,
    CK_ID        varchar(4) NULL,
    YW_ID        varchar(4) NULL,
    JY_ID        varchar(2) NULL,
    SEND_ID      varchar(2) NULL,
    BDATE        datetime NULL,
    EDATE        datetime NULL,
    USER_ID      varchar(10) NULL,
    NOTE         varchar(100) NULL,
    TOLMONEY     decimal(18,4) NULL DEFAULT 0,
    SUMMONEY     decimal(18,4) NULL DEFAULT 0,
    CONSTRAINT PK_D8102 PRIMARY KEY (NOID)
)
GO
CREATE INDEX IX_D8102_KH_GYS_ID ON D8102 (KH_GYS_ID)
GO
CREATE INDEX IX_D8102_BDATE ON D8102 (BDATE)
GO
-- The approved documents of a date range (the stock movements).
CREATE INDEX IX_D8102_T ON D8102 (T, BDATE)
GO

CREATE TABLE D8102A (
    ID           int IDENTITY(1,1) NOT NULL,
    NOID         varchar(12) NOT NULL,
    D8101AID     int NULL,
    WL_ID        varchar(20) NULL,
    ADW          int NULL,
    CK_ID        varchar(4) NULL,
    SL           decimal(18,4) NULL DEFAULT 0,
    DJ           decimal(18,4) NULL DEFAULT 0,
    MONEY        decimal(18,4) NULL DEFAULT 0,
    SJ           decimal(18,4) NULL DEFAULT 0,
    SMONEY       decimal(18,4) NULL DEFAULT 0,
    SL_RETURN    decimal(18,4) NULL DEFAULT 0,
    sl_return_money decimal(18,4) NULL DEFAULT 0,
    DW_J         decimal(18,4) NULL,
    DW_L         decimal(18,4) NULL,
    DW_ZH        decimal(18,4) NULL,
    NOTE         varchar(50) NULL,
    CONSTRAINT PK_D8102A PRIMARY KEY (ID)
)
GO
CREATE INDEX IX_D8102A_NOID ON D8102A (NOID)
GO
CREATE INDEX IX_D8102A_WL_ID ON D8102A (WL_ID)
GO
CREATE INDEX IX_D8102A_D8101AID ON D8102A (D8101AID)
GO

-- Sales returns; JY_ID '0' sets the return off against the delivery.
CREATE TABLE D8103 (
    NOID         varchar(12) NOT NULL,
    T            smallint NOT NULL DEFAULT 0,
    SK           varchar(10) NULL,
    SDATE        datetime NULL,
    KH_GYS_ID    varchar(10) NULL,
    CK_ID        varchar(4) NULL,
    YW_ID        varchar(4) NULL,
    JY_ID        varchar(2) NULL,
    BDATE        datetime NULL,
    EDATE        datetime NULL,
    USER_ID      varchar(10) NULL,
    NOTE         varchar(100) NULL,
    CONSTRAINT PK_D8103 PRIMARY KEY (NOID)
)
GO
CREATE INDEX IX_D8103_KH_GYS_ID ON D8103 (KH_GYS_ID)
GO
CREATE INDEX IX_D8103_BDATE ON D8103 (BDATE)
GO
-- The approved documents of a date range (the stock movements).
CREATE INDEX IX_D8103_T ON D8103 (T, BDATE)
GO

CREATE TABLE D8103A (
    NOID         varchar(12) NOT NULL,
    D8102AID     int NULL,
    WL_ID        varchar(20) NULL,
    ADW          int NULL,
    CK_ID        varchar(4) NULL,
    SL           decimal(18,4) NULL DEFAULT 0,
    SJ           decimal(18,4) NULL DEFAULT 0,
    SMONEY       decimal(18,4) NULL DEFAULT 0,
    DJ           decimal(18,4) NULL DEFAULT 0,
    MONEY        decimal(18,4) NULL DEFAULT 0,
    NOTE         varchar(50) NULL
)
GO
CREATE INDEX IX_D8103A_NOID ON D8103A (NOID)
GO
CREATE INDEX IX_D8103A_WL_ID ON D8103A (WL_ID)
GO
CREATE INDEX IX_D8103A_D8102AID ON D8103A (D8102AID)
GO

-- Purchase orders: T 0 valid, 1 suspended.
CREATE TABLE D8201 (
    NOID         varchar(12) NOT NULL,
    KH_GYS_ID    varchar(10) NULL,
    YW_ID        varchar(4) NULL,
    FF_ID        varchar(2) NULL,
    SEND_ID      varchar(2) NULL,
    BDATE        datetime NULL,
    JDATE        datetime NULL,
    EDATE        datetime NULL,
    NOTE         varchar(100) NULL,
    USER_ID      varchar(10) NULL,
    T            int NOT NULL DEFAULT 0,
    CONSTRAINT PK_D8201 PRIMARY KEY (NOID)
)
GO
CREATE INDEX IX_D8201_BDATE ON D8201 (BDATE)
GO

CREATE TABLE D8201A (
    ID           int IDENTITY(1,1) NOT NULL,
    NOID         varchar(12) NOT NULL,
    WL_ID        varchar(20) NULL,
    ADW          int NULL,
    SL           decimal(18,4) NULL DEFAULT 0,
    DJ           decimal(18,4) NULL DEFAULT 0,
    MONEY        decimal(18,4) NULL DEFAULT 0,
    ZK           decimal(18,4) NULL DEFAULT 0,
    NOTE         varchar(50) NULL,
    CONSTRAINT PK_D8201A PRIMARY KEY (ID)
)
GO
CREATE INDEX IX_D8201A_NOID ON D8201A (NOID)
GO

-- Goods receipts (C 0) and cash purchases (C 1).
CREATE TABLE D8202 (
    NOID         varchar(12) NOT NULL,
    C            int NOT NULL DEFAULT 0,
    T            smallint NOT NULL DEFAULT 0,
    SK           varchar(10) NULL,
    SDATE        datetime NULL,
    KH_GYS_ID    varchar(10) NULL,
    GYS_NOID     varchar(20) NULL,
    CK_ID        varchar(4) NULL,
    YW_ID        varchar(4) NULL,
    JY_ID        varchar(2) NULL,
    SEND_ID      varchar(2) NULL,
    BDATE        datetime NULL,
    EDATE        datetime NULL,
    USER_ID      varchar(10) NULL,
    NOTE         varchar(100) NULL,
    TOLMONEY     decimal(18,4) NULL DEFAULT 0,
    SUMMONEY     decimal(18,4) NULL DEFAULT 0,
    CONSTRAINT PK_D8202 PRIMARY KEY (NOID)
)
GO
CREATE INDEX IX_D8202_KH_GYS_ID ON D8202 (KH_GYS_ID)
GO
CREATE INDEX IX_D8202_BDATE ON D8202 (BDATE)
GO
-- The approved documents of a date range (the stock movements).
CREATE INDEX IX_D8202_T ON D8202 (T, BDATE)
GO

CREATE TABLE D8202A (
    ID           int IDENTITY(1,1) NOT NULL,
    NOID         varchar(12) NOT NULL,
    D8201AID     int NULL,
    WL_ID        varchar(20) NULL,
    ADW          int NULL,
    CK_ID        varchar(4) NULL,
    SL           decimal(18,4) NULL DEFAULT 0,
    DJ           decimal(18,4) NULL DEFAULT 0,
    MONEY        decimal(18,4) NULL DEFAULT 0,
    NOTE         varchar(50) NULL,
    JDATE        datetime NULL,
    DW_J         decimal(18,4) NULL,
    DW_L         decimal(18,4) NULL,
    DW_ZH        decimal(18,4) NULL,
    SL_RETURN    decimal(18,4) NULL DEFAULT 0,
    sl_return_money decimal(18,4) NULL DEFAULT 0,
    CONSTRAINT PK_D8202A PRIMARY KEY (ID)
)
GO
CREATE INDEX IX_D8202A_NOID ON D8202A (NOID)
GO
CREATE INDEX IX_D8202A_WL_ID ON D8202A (WL_ID)
GO
CREATE INDEX IX_D8202A_D8201AID ON D8202A (D8201AID)
GO

-- Purchase returns.
CREATE TABLE D8203 (
    NOID         varchar(12) NOT NULL,
    T            smallint NOT NULL DEFAULT 0,
    SK           varchar(10) NULL,
    SDATE        datetime NULL,
    KH_GYS_ID    varchar(10) NULL,
    CK_ID        varchar(4) NULL,
    YW_ID        varchar(4) NULL,
    JY_ID        varchar(2) NULL,
    BDATE        datetime NULL,
    EDATE        datetime NULL,
    USER_ID      varchar(10) NULL,
    NOTE         varchar(100) NULL,
    CONSTRAINT PK_D8203 PRIMARY KEY (NOID)
)
GO
CREATE INDEX IX_D8203_KH_GYS_ID ON D8203 (KH_GYS_ID)
GO
CREATE INDEX IX_D8203_BDATE ON D8203 (BDATE)
GO
-- The approved documents of a date range (the stock movements).
CREATE INDEX IX_D8203_T ON D8203 (T, BDATE)
GO

CREATE TABLE D8203A (
    NOID         varchar(12) NOT NULL,
    D8202AID     int NULL,
    WL_ID        varchar(20) NULL,
    ADW          int NULL,
    CK_ID        varchar(4) NULL,
    SL           decimal(18,4) NULL DEFAULT 0,
    DJ           decimal(18,4) NULL DEFAULT 0,
    MONEY        decimal(18,4) NULL DEFAULT 0,
    SJ           decimal(18,4) NULL DEFAULT 0,
    SMONEY       decimal(18,4) NULL DEFAULT 0,
    NOTE         varchar(50) NULL
)
GO
CREATE INDEX IX_D8203A_NOID ON D8203A (NOID)
GO
CREATE INDEX IX_D8203A_WL_ID ON D8203A (WL_ID)
GO
CREATE INDEX IX_D8203A_D8202AID ON D8203A (D8202AID)
GO

-- Report layout rows: one row per column a configurable summary may show.
-- group_class 'S' sums group_sql; any other value groups by it.
CREATE TABLE sys_GROUP (
    group_id     int NOT NULL,
    group_name   varchar(20) NOT NULL,
    group_sql    varchar(200) NULL,
    group_class  char(1) NULL,
    group_show   bit NOT NULL DEFAULT 0,
    SHOW_WIDTH   int NULL DEFAULT 80,
    A            bit NOT NULL DEFAULT 0,
    B            bit NOT NULL DEFAULT 0,
    C            bit NOT NULL DEFAULT 0,
    D            bit NOT NULL DEFAULT 0,
    E            bit NOT NULL DEFAULT 0,
    F            bit NOT NULL DEFAULT 0,
    G            bit NOT NULL DEFAULT 0,
    H            bit NOT NULL DEFAULT 0,
    I            bit NOT NULL DEFAULT 0,
    J            bit NOT NULL DEFAULT 0,
    K            bit NOT NULL DEFAULT 0,
    L            bit NOT NULL DEFAULT 0,
    M            bit NOT NULL DEFAULT 0,
    N            bit NOT NULL DEFAULT 0,
    O            bit NOT NULL DEFAULT 0,
    P            bit NOT NULL DEFAULT 0,
    orderby      int NOT NULL DEFAULT 0,
    CONSTRAINT PK_sys_GROUP PRIMARY KEY (group_id, group_name)
)
GO
