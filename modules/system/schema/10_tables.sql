-- System administration: the module table, users, roles, rights, logs and the
-- backup history.

-- One row per module or menu entry. XH orders the siblings; 0 or less hides the
-- entry. AUID_FIRST/AUID_CLASS are the document numbering scheme. The eleven
-- right columns hold each right's default: ' ' = the right does not apply.
CREATE TABLE sys_MODUL (
    MOD_ID       int           NOT NULL,
    MAIN_ID      int           NOT NULL DEFAULT 0,
    XH           int           NOT NULL DEFAULT 0,
    CHS_NAME     varchar(30)   NULL,
    hint         varchar(50)   NULL,
    AUID_CLASS   smallint      NOT NULL DEFAULT 0,
    AUID_FIRST   char(3)       NULL,
    TABLENAME    varchar(30)   NULL,
    FIELDNAME    varchar(30)   NULL,
    param2       varchar(60)   NULL,
    param3       varchar(60)   NULL,
    param4       varchar(60)   NULL,
    param5       varchar(60)   NULL,
    PARAM6       varchar(60)   NULL,
    T            char(1)       NOT NULL DEFAULT '1',
    READER_ALL   char(1)       NULL,
    READER_BM    char(1)       NULL,
    READER_ME    char(1)       NULL,
    NEW          char(1)       NULL,
    MODIFY       char(1)       NULL,
    DELETED      char(1)       NULL,
    PRINTED      char(1)       NULL,
    EXCEL        char(1)       NULL,
    OT1          char(1)       NULL,
    OT2          char(1)       NULL,
    OT3          char(1)       NULL,
    CONSTRAINT PK_sys_MODUL PRIMARY KEY (MOD_ID)
)
GO
CREATE INDEX IX_sys_MODUL_MAIN_ID ON sys_MODUL (MAIN_ID, XH)
GO

-- Users. password is the MD5 hex digest; T 1 valid (a new user is valid).
-- POS_QS: the 18 cashier rights, POS 1 when its first place is '1'.
CREATE TABLE sys_user (
    USER_ID      varchar(10)   NOT NULL,
    USER_NAME    varchar(10)   NULL,
    PYM          varchar(10)   NULL,
    BM_ID        varchar(4)    NULL,
    POS_QS       varchar(18)   NULL DEFAULT '000000000000000000',
    POS          int           NOT NULL DEFAULT 0,
    T            bit           NOT NULL DEFAULT 1,
    password     varchar(50)   NULL,
    CONSTRAINT PK_sys_user PRIMARY KEY (USER_ID)
)
GO

-- Module rights of a user ('1' granted, '0' not, ' ' not applicable).
CREATE TABLE sys_USER_LIST (
    USER_ID      varchar(10)   NOT NULL,
    MOD_ID       int           NOT NULL,
    READER_ALL   char(1)       NULL,
    READER_BM    char(1)       NULL,
    READER_ME    char(1)       NULL,
    NEW          char(1)       NULL,
    MODIFY       char(1)       NULL,
    DELETED      char(1)       NULL,
    PRINTED      char(1)       NULL,
    EXCEL        char(1)       NULL,
    OT1          char(1)       NULL,
    OT2          char(1)       NULL,
    OT3          char(1)       NULL,
    CONSTRAINT PK_sys_USER_LIST PRIMARY KEY (USER_ID, MOD_ID)
)
GO

-- Roles, their module rights and their members. sys_USER_SPA is inserted
-- without a column list: SP_ID, USER_ID.
CREATE TABLE sys_USER_SP (
    SP_ID        varchar(10)   NOT NULL,
    SP_NAME      varchar(10)   NULL,
    SP_NOTE      varchar(100)  NULL,
    CONSTRAINT PK_sys_USER_SP PRIMARY KEY (SP_ID)
)
GO
CREATE TABLE sys_USER_SP_LIST (
    SP_ID        varchar(10)   NOT NULL,
    MOD_ID       int           NOT NULL,
    READER_ALL   char(1)       NULL,
    READER_BM    char(1)       NULL,
    READER_ME    char(1)       NULL,
    NEW          char(1)       NULL,
    MODIFY       char(1)       NULL,
    DELETED      char(1)       NULL,
    PRINTED      char(1)       NULL,
    EXCEL        char(1)       NULL,
    OT1          char(1)       NULL,
    OT2          char(1)       NULL,
    OT3          char(1)       NULL,
    CONSTRAINT PK_sys_USER_SP_LIST PRIMARY KEY (SP_ID, MOD_ID)
)
GO
CREATE TABLE sys_USER_SPA (
    SP_ID        varchar(10)   NOT NULL,
    USER_ID      varchar(10)   NOT NULL,
    CONSTRAINT PK_sys_USER_SPA PRIMARY KEY (SP_ID, USER_ID)
)
GO

-- Operation log: one row per statement that succeeded with an operation word.
CREATE TABLE sys_LOG_IUD (
    id           int           IDENTITY(1,1) NOT NULL,
    eid          char(4)       NULL,
    modid        int           NULL,
    noid         varchar(100)  NULL,
    user_id      varchar(10)   NULL,
    computerid   varchar(50)   NULL,
    wdatetime    datetime      NULL DEFAULT (getdate()),
    CONSTRAINT PK_sys_LOG_IUD PRIMARY KEY (id)
)
GO
CREATE INDEX IX_sys_LOG_IUD_wdatetime ON sys_LOG_IUD (wdatetime)
GO

-- Error log: one row per refused statement.
CREATE TABLE sys_LOG_ERR (
    id           int           IDENTITY(1,1) NOT NULL,
    errid        char(4)       NULL,
    modid        int           NULL,
    user_id      varchar(10)   NULL,
    computerid   varchar(50)   NULL,
    errdatetime  datetime      NULL DEFAULT (getdate()),
    sqltext      text          NULL,
    modparam     text          NULL,
    errormessage text          NULL,
    CONSTRAINT PK_sys_LOG_ERR PRIMARY KEY (id)
)
GO
CREATE INDEX IX_sys_LOG_ERR_errdatetime ON sys_LOG_ERR (errdatetime)
GO

-- Backup history.
CREATE TABLE sys_back (
    noid         int           IDENTITY(1,1) NOT NULL,
    bdate        datetime      NULL,
    path         varchar(200)  NULL,
    CONSTRAINT PK_sys_back PRIMARY KEY (noid)
)
GO
