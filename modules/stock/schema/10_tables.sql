-- Stock documents, system settings and switches, the item import staging table.

-- Material issues: T 0 awaiting approval, 1 approved.
CREATE TABLE D8401 (
    NOID         varchar(12) NOT NULL,
    T            smallint NOT NULL DEFAULT 0,
    CK_ID        varchar(4) NULL,
    BDATE        datetime NULL,
    STRPARAM1    varchar(16) NULL,
    USER_ID      varchar(10) NULL,
    NOTE         varchar(100) NULL,
    EDATE        datetime NULL,
    SK           varchar(10) NULL,
    SDATE        datetime NULL,
    CONSTRAINT PK_D8401 PRIMARY KEY (NOID)
)
GO
CREATE INDEX IX_D8401_BDATE ON D8401 (BDATE)
GO
-- The approved documents of a date range (the stock movements).
CREATE INDEX IX_D8401_T ON D8401 (T, BDATE)
GO

CREATE TABLE D8401A (
    NOID         varchar(12) NOT NULL,
    CK_ID        varchar(4) NULL,
    WL_ID        varchar(20) NULL,
    ADW          int NULL,
    SL           decimal(18,4) NULL DEFAULT 0,
    DJ           decimal(18,4) NULL DEFAULT 0,
    MONEY        decimal(18,4) NULL DEFAULT 0,
    NOTE         varchar(50) NULL
)
GO
CREATE INDEX IX_D8401A_NOID ON D8401A (NOID)
GO
CREATE INDEX IX_D8401A_WL_ID ON D8401A (WL_ID)
GO

-- Returns of issued material: T 0 awaiting approval, 1 approved.
CREATE TABLE D8402 (
    NOID         varchar(12) NOT NULL,
    T            smallint NOT NULL DEFAULT 0,
    CK_ID        varchar(4) NULL,
    BDATE        datetime NULL,
    STRPARAM1    varchar(16) NULL,
    USER_ID      varchar(10) NULL,
    NOTE         varchar(100) NULL,
    EDATE        datetime NULL,
    SK           varchar(10) NULL,
    SDATE        datetime NULL,
    CONSTRAINT PK_D8402 PRIMARY KEY (NOID)
)
GO
CREATE INDEX IX_D8402_BDATE ON D8402 (BDATE)
GO
-- The approved documents of a date range (the stock movements).
CREATE INDEX IX_D8402_T ON D8402 (T, BDATE)
GO

CREATE TABLE D8402A (
    NOID         varchar(12) NOT NULL,
    CK_ID        varchar(4) NULL,
    WL_ID        varchar(20) NULL,
    ADW          int NULL,
    SL           decimal(18,4) NULL DEFAULT 0,
    DJ           decimal(18,4) NULL DEFAULT 0,
    MONEY        decimal(18,4) NULL DEFAULT 0,
    NOTE         varchar(50) NULL
)
GO
CREATE INDEX IX_D8402A_NOID ON D8402A (NOID)
GO
CREATE INDEX IX_D8402A_WL_ID ON D8402A (WL_ID)
GO

-- Goods into stock: T 0 awaiting approval, 1 approved.
CREATE TABLE D8403 (
    NOID         varchar(12) NOT NULL,
    T            smallint NOT NULL DEFAULT 0,
    CK_ID        varchar(4) NULL,
    BDATE        datetime NULL,
    STRPARAM1    varchar(16) NULL,
    USER_ID      varchar(10) NULL,
    NOTE         varchar(100) NULL,
    EDATE        datetime NULL,
    SK           varchar(10) NULL,
    SDATE        datetime NULL,
    CONSTRAINT PK_D8403 PRIMARY KEY (NOID)
)
GO
CREATE INDEX IX_D8403_BDATE ON D8403 (BDATE)
GO
-- The approved documents of a date range (the stock movements).
CREATE INDEX IX_D8403_T ON D8403 (T, BDATE)
GO

CREATE TABLE D8403A (
    NOID         varchar(12) NOT NULL,
    CK_ID        varchar(4) NULL,
    WL_ID        varchar(20) NULL,
    ADW          int NULL,
    SL           decimal(18,4) NULL DEFAULT 0,
    DJ           decimal(18,4) NULL DEFAULT 0,
    MONEY        decimal(18,4) NULL DEFAULT 0,
    NOTE         varchar(50) NULL
)
GO
CREATE INDEX IX_D8403A_NOID ON D8403A (NOID)
GO
CREATE INDEX IX_D8403A_WL_ID ON D8403A (WL_ID)
GO

-- Scrap: T 0 awaiting approval, 1 approved.
CREATE TABLE D8302 (
    NOID         varchar(12) NOT NULL,
    T            smallint NOT NULL DEFAULT 0,
    CK_ID        varchar(4) NULL,
    BDATE        datetime NULL,
    STRPARAM1    varchar(16) NULL,
    USER_ID      varchar(10) NULL,
    NOTE         varchar(100) NULL,
    EDATE        datetime NULL,
    SK           varchar(10) NULL,
    SDATE        datetime NULL,
    CONSTRAINT PK_D8302 PRIMARY KEY (NOID)
)
GO
CREATE INDEX IX_D8302_BDATE ON D8302 (BDATE)
GO
-- The approved documents of a date range (the stock movements).
CREATE INDEX IX_D8302_T ON D8302 (T, BDATE)
GO

CREATE TABLE D8302A (
    NOID         varchar(12) NOT NULL,
    CK_ID        varchar(4) NULL,
    WL_ID        varchar(20) NULL,
    ADW          int NULL,
    SL           decimal(18,4) NULL DEFAULT 0,
    DJ           decimal(18,4) NULL DEFAULT 0,
    MONEY        decimal(18,4) NULL DEFAULT 0,
    NOTE         varchar(50) NULL
)
GO
CREATE INDEX IX_D8302A_NOID ON D8302A (NOID)
GO
CREATE INDEX IX_D8302A_WL_ID ON D8302A (WL_ID)
GO

-- Assembly: the main item made from the lines.
CREATE TABLE D8304 (
    NOID         varchar(12) NOT NULL,
    CK_ID        varchar(4) NULL,
    WL_ID        varchar(20) NULL,
    ADW          int NULL,
    SL           decimal(18,4) NULL DEFAULT 0,
    DJ           decimal(18,4) NULL DEFAULT 0,
    MONEY        decimal(18,4) NULL DEFAULT 0,
    BDATE        datetime NULL,
    STRPARAM1    varchar(16) NULL,
    USER_ID      varchar(10) NULL,
    NOTE         varchar(100) NULL,
    EDATE        datetime NULL,
    CONSTRAINT PK_D8304 PRIMARY KEY (NOID)
)
GO
CREATE INDEX IX_D8304_BDATE ON D8304 (BDATE)
GO
CREATE INDEX IX_D8304_WL_ID ON D8304 (WL_ID)
GO

CREATE TABLE D8304A (
    NOID         varchar(12) NOT NULL,
    CK_ID        varchar(4) NULL,
    WL_ID        varchar(20) NULL,
    ADW          int NULL,
    SL           decimal(18,4) NULL DEFAULT 0,
    DJ           decimal(18,4) NULL DEFAULT 0,
    MONEY        decimal(18,4) NULL DEFAULT 0,
    NOTE         varchar(50) NULL
)
GO
CREATE INDEX IX_D8304A_NOID ON D8304A (NOID)
GO
CREATE INDEX IX_D8304A_WL_ID ON D8304A (WL_ID)
GO

-- Split: the main item taken apart into the lines.
CREATE TABLE D8305 (
    NOID         varchar(12) NOT NULL,
    CK_ID        varchar(4) NULL,
    WL_ID        varchar(20) NULL,
    ADW          int NULL,
    SL           decimal(18,4) NULL DEFAULT 0,
    DJ           decimal(18,4) NULL DEFAULT 0,
    MONEY        decimal(18,4) NULL DEFAULT 0,
    BDATE        datetime NULL,
    STRPARAM1    varchar(16) NULL,
    USER_ID      varchar(10) NULL,
    NOTE         varchar(100) NULL,
    EDATE        datetime NULL,
    CONSTRAINT PK_D8305 PRIMARY KEY (NOID)
)
GO
CREATE INDEX IX_D8305_BDATE ON D8305 (BDATE)
GO
CREATE INDEX IX_D8305_WL_ID ON D8305 (WL_ID)
GO

CREATE TABLE D8305A (
    NOID         varchar(12) NOT NULL,
    CK_ID        varchar(4) NULL,
    WL_ID        varchar(20) NULL,
    ADW          int NULL,
    SL           decimal(18,4) NULL DEFAULT 0,
    DJ           decimal(18,4) NULL DEFAULT 0,
    MONEY        decimal(18,4) NULL DEFAULT 0,
    NOTE         varchar(50) NULL
)
GO
CREATE INDEX IX_D8305A_NOID ON D8305A (NOID)
GO
CREATE INDEX IX_D8305A_WL_ID ON D8305A (WL_ID)
GO

-- Stock counts: ca 0 partial, 1 full.
CREATE TABLE D8301 (
    NOID         varchar(12) NOT NULL,
    T            smallint NOT NULL DEFAULT 0,
    CK_ID        varchar(4) NULL,
    BDATE        datetime NULL,
    STRPARAM1    varchar(16) NULL,
    USER_ID      varchar(10) NULL,
    ca           int NOT NULL DEFAULT 0,
    NOTE         varchar(100) NULL,
    EDATE        datetime NULL,
    SK           varchar(10) NULL,
    SDATE        datetime NULL,
    CONSTRAINT PK_D8301 PRIMARY KEY (NOID)
)
GO
CREATE INDEX IX_D8301_BDATE ON D8301 (BDATE)
GO
-- The approved documents of a date range (the stock movements).
CREATE INDEX IX_D8301_T ON D8301 (T, BDATE)
GO

CREATE TABLE D8301A (
    NOID         varchar(12) NOT NULL,
    CK_ID        varchar(4) NULL,
    WL_ID        varchar(20) NULL,
    ADW          int NULL,
    KC           decimal(18,4) NULL DEFAULT 0,
    SL1          decimal(18,4) NULL DEFAULT 0,
    SL2          decimal(18,4) NULL DEFAULT 0,
    SL3          decimal(18,4) NULL DEFAULT 0,
    SL           decimal(18,4) NULL DEFAULT 0,
    DJ           decimal(18,4) NULL DEFAULT 0,
    MONEY        decimal(18,4) NULL DEFAULT 0,
    NOTE         varchar(50) NULL
)
GO
CREATE INDEX IX_D8301A_NOID ON D8301A (NOID)
GO
CREATE INDEX IX_D8301A_WL_ID ON D8301A (WL_ID)
GO

-- Count entries of a stock count.
CREATE TABLE D8300 (
    NOID         varchar(12) NOT NULL,
    D8301NOID    varchar(12) NULL,
    T            smallint NOT NULL DEFAULT 0,
    CK_ID        varchar(4) NULL,
    BDATE        datetime NULL,
    STRPARAM1    varchar(16) NULL,
    USER_ID      varchar(10) NULL,
    NOTE         varchar(100) NULL,
    EDATE        datetime NULL,
    SK           varchar(10) NULL,
    SDATE        datetime NULL,
    CONSTRAINT PK_D8300 PRIMARY KEY (NOID)
)
GO
CREATE INDEX IX_D8300_D8301NOID ON D8300 (D8301NOID)
GO

CREATE TABLE D8300A (
    NOID         varchar(12) NOT NULL,
    CK_ID        varchar(4) NULL,
    WL_ID        varchar(20) NULL,
    ADW          int NULL,
    SL           decimal(18,4) NULL DEFAULT 0,
    DJ           decimal(18,4) NULL DEFAULT 0,
    MONEY        decimal(18,4) NULL DEFAULT 0,
    NOTE         varchar(50) NULL
)
GO
CREATE INDEX IX_D8300A_NOID ON D8300A (NOID)
GO

-- Transfers between warehouses; y 1 once the arrival is confirmed.
CREATE TABLE D8303 (
    NOID         varchar(12) NOT NULL,
    T            smallint NOT NULL DEFAULT 0,
    CK_ID        varchar(4) NULL,
    CK_ID_IN     varchar(4) NULL,
    BDATE        datetime NULL,
    STRPARAM1    varchar(16) NULL,
    USER_ID      varchar(10) NULL,
    NOTE         varchar(100) NULL,
    EDATE        datetime NULL,
    SK           varchar(10) NULL,
    SDATE        datetime NULL,
    y            bit NOT NULL DEFAULT 0,
    YDATE        datetime NULL,
    YNAME        varchar(10) NULL,
    y_note       varchar(100) NULL,
    y_wc         decimal(18,4) NULL DEFAULT 0,
    CONSTRAINT PK_D8303 PRIMARY KEY (NOID)
)
GO
CREATE INDEX IX_D8303_BDATE ON D8303 (BDATE)
GO
-- The approved documents of a date range (the stock movements).
CREATE INDEX IX_D8303_T ON D8303 (T, BDATE)
GO

CREATE TABLE D8303A (
    NOID         varchar(12) NOT NULL,
    CK_ID        varchar(4) NULL,
    WL_ID        varchar(20) NULL,
    ADW          int NULL,
    SL           decimal(18,4) NULL DEFAULT 0,
    DJ           decimal(18,4) NULL DEFAULT 0,
    MONEY        decimal(18,4) NULL DEFAULT 0,
    NOTE         varchar(50) NULL,
    BDATE        datetime NULL,
    SL_Y         decimal(18,4) NULL DEFAULT 0
)
GO
CREATE INDEX IX_D8303A_NOID ON D8303A (NOID)
GO
CREATE INDEX IX_D8303A_WL_ID ON D8303A (WL_ID)
GO

-- The one row of system settings. param holds the thirty system parameters
-- joined by ','; CK_END_DATE is the first day of the open stock period.
CREATE TABLE sys_co (
    co           varchar(40)   NULL,
    fzr          varchar(20)   NULL,
    tel          varchar(50)   NULL,
    fax          varchar(30)   NULL,
    addr         varchar(80)   NULL,
    email        varchar(50)   NULL,
    note         varchar(50)   NULL,
    CI           varchar(40)   NULL,
    CU           varchar(40)   NULL,
    CM           varchar(500)  NULL,
    BACKPATH     varchar(200)  NULL,
    backday      int           NOT NULL DEFAULT 0,
    param        varchar(500)  NULL,
    PriceLen     int           NOT NULL DEFAULT 2,
    AmountLen    int           NOT NULL DEFAULT 2,
    QtyLen       int           NOT NULL DEFAULT 2,
    ck_date      int           NOT NULL DEFAULT 1,
    ck_qs        bit           NOT NULL DEFAULT 0,
    CK_MENOY     int           NULL DEFAULT 4,
    CK_END_DATE  datetime      NULL,
    mod_pict     image         NULL,
    id           int           IDENTITY(1,1) NOT NULL,
    CONSTRAINT PK_sys_co PRIMARY KEY (id)
)
GO

-- Switches keyed by mtype. Row 7190: t 1 = a POS bill line takes its stock
-- when it is saved, 0 = at the daily close.
CREATE TABLE d1999 (
    mtype        int           NOT NULL,
    t            int           NOT NULL DEFAULT 0,
    note         varchar(100)  NULL,
    CONSTRAINT PK_d1999 PRIMARY KEY (mtype)
)
GO

-- Staging rows of the item import, each value uploaded as a quoted text or NULL;
-- the unit factors (N, S), the cost price (W) and the opening quantities (X, Y,
-- Z) are numbers, converted on insert. The insertion order is the sheet's row order.
CREATE TABLE D1801IMP (
    A            varchar(40) NULL,
    B            varchar(40) NULL,
    C            varchar(80) NULL,
    pym          varchar(40) NULL,
    D            varchar(40) NULL,
    E            varchar(80) NULL,
    check_kc     varchar(40) NULL,
    F            varchar(40) NULL,
    G            varchar(40) NULL,
    H            varchar(40) NULL,
    I            varchar(40) NULL,
    J            varchar(40) NULL,
    K            varchar(40) NULL,
    L            varchar(40) NULL,
    M            varchar(40) NULL,
    N            decimal(18,4) NULL,
    O            varchar(40) NULL,
    P            varchar(40) NULL,
    Q            varchar(40) NULL,
    R            varchar(40) NULL,
    S            decimal(18,4) NULL,
    T            varchar(40) NULL,
    U            varchar(40) NULL,
    V            varchar(40) NULL,
    W            decimal(18,4) NULL,
    X            decimal(18,4) NULL,
    Y            decimal(18,4) NULL,
    Z            decimal(18,4) NULL
)
GO

-- The movement ledger: the rows of V_STOCK_DOC_MOVES (what the documents
-- move), kept by the triggers of the stock rules in the batch that changes a
-- document, and read by V_STOCK_MOVES and the stock reports. SRC and LINE
-- name the row it comes from (the line table, or the head of an assembly or
-- split for its head side, and that row's rowid). A till bill's OU_MON is
-- NULL here: it is valued at the item's current cost when read.
CREATE TABLE STOCK_LEDGER (
    SRC     varchar(8)    NOT NULL,
    LINE    bigint        NOT NULL,
    KIND    varchar(4)    NOT NULL,
    NOID    varchar(20)   NULL,
    BDATE   datetime      NULL,
    CK_ID   varchar(4)    NULL,
    WL_ID   varchar(20)   NULL,
    ADW     int           NULL,
    SL      decimal(18,4) NULL,
    IN2     decimal(38,8) NULL,
    OU2     decimal(38,8) NULL,
    IN_MON  decimal(18,4) NULL,
    OU_MON  decimal(18,4) NULL
)
GO
-- One row: N counts the changes the cost recompute reads (ledger rows, opening
-- stock, item averages), so it can tell whether what it computed from is
-- still there; QUIET is 1 only while the recompute writes its amounts, which
-- it writes to the ledger itself.
CREATE TABLE STOCK_LEDGER_SEQ (
    N       bigint        NOT NULL,
    QUIET   int           NOT NULL
)
GO
-- The writers find a document's or a line's rows.
CREATE INDEX IX_STOCK_LEDGER_SRC ON STOCK_LEDGER (SRC, NOID, LINE)
GO
-- Per warehouse and item, the kinds and dates with their sums: the balance
-- check per stock row and the year's sums per item read only this index.
CREATE INDEX IX_STOCK_LEDGER_CK ON STOCK_LEDGER (CK_ID, WL_ID, KIND, BDATE, IN2, OU2, IN_MON, OU_MON, SRC)
GO
-- A period's movements by date.
CREATE INDEX IX_STOCK_LEDGER_BDATE ON STOCK_LEDGER (BDATE, CK_ID, WL_ID, KIND, IN2, OU2, IN_MON, OU_MON, SRC)
GO
-- One item's movements by date (an item's reports and detail).
CREATE INDEX IX_STOCK_LEDGER_WL ON STOCK_LEDGER (WL_ID, BDATE, CK_ID, KIND, IN2, OU2, IN_MON, OU_MON, SRC)
GO
