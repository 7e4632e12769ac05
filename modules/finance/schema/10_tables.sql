-- Sales receipts (D631) and purchase payments (D641) with their lines.
-- JY_KM: 0 against receivables/payables, 1 in advance, 2 monthly settlement.

CREATE TABLE D631 (
    T           smallint      NOT NULL DEFAULT 1,
    NOID        varchar(12)   NOT NULL,
    KH_GYS_ID   varchar(10)   NULL,
    JY_KM       smallint      NOT NULL DEFAULT 0,
    KM_ID       varchar(18)   NULL,
    JY_ID       varchar(2)    NULL,
    MONEY       decimal(18,4) NULL DEFAULT 0,
    BDATE       datetime      NULL,
    EDATE       datetime      NULL,
    PH          varchar(200)  NULL,
    USER_ID     varchar(10)   NULL,
    CONSTRAINT PK_D631 PRIMARY KEY (NOID)
)
GO
CREATE TABLE D631A (
    NOID        varchar(12)   NOT NULL,
    D8102NOID   varchar(12)   NULL,
    KH_GYS_ID   varchar(10)   NULL,
    MONEY       decimal(18,4) NULL DEFAULT 0
)
GO
CREATE INDEX IX_D631A_NOID ON D631A (NOID)
GO
CREATE INDEX IX_D631A_D8102NOID ON D631A (D8102NOID)
GO
CREATE TABLE D641 (
    T           smallint      NOT NULL DEFAULT 1,
    NOID        varchar(12)   NOT NULL,
    KH_GYS_ID   varchar(10)   NULL,
    JY_KM       smallint      NOT NULL DEFAULT 0,
    KM_ID       varchar(18)   NULL,
    JY_ID       varchar(2)    NULL,
    MONEY       decimal(18,4) NULL DEFAULT 0,
    BDATE       datetime      NULL,
    EDATE       datetime      NULL,
    PH          varchar(200)  NULL,
    USER_ID     varchar(10)   NULL,
    CONSTRAINT PK_D641 PRIMARY KEY (NOID)
)
GO
CREATE TABLE D641A (
    NOID        varchar(12)   NOT NULL,
    D8202NOID   varchar(12)   NULL,
    KH_GYS_ID   varchar(10)   NULL,
    MONEY       decimal(18,4) NULL DEFAULT 0
)
GO
CREATE INDEX IX_D641A_NOID ON D641A (NOID)
GO
CREATE INDEX IX_D641A_D8202NOID ON D641A (D8202NOID)
GO
