-- Counters of the document numbers handed out by GetNOID: one row per
-- numbering key (table of the documents and the number's fixed part).
CREATE TABLE sys_NOID (
    NKEY    varchar(120)  NOT NULL,
    LASTNO  int           NOT NULL DEFAULT (0),
    CONSTRAINT PK_sys_NOID PRIMARY KEY (NKEY)
)
GO
