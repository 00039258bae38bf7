-- Tables of a new database file (version 1). Declared types are INTEGER or TEXT only, so a
-- text such as "00123" keeps its leading zeros; dates and times are zero-padded text
-- ("yyyy/MM/dd HH:mm:ss", "yyyy/MM/dd HH:mm", "yyyy/MM/dd", "HH:mm").
-- The version steps add M_Eigyo_Type, T_Note_Main, T_Note_Sub, T_MAX_NOTE_KnrNo and the
-- authentication columns of M_MailSet.

CREATE TABLE T_CUST_MAIN (
    CustNo          INTEGER PRIMARY KEY,
    CustType        INTEGER,
    CustClass       INTEGER,
    CompName_Kana   TEXT,
    CompName_Kanji  TEXT,
    Post            TEXT,
    Tanto           TEXT,
    ZipCD           TEXT,
    Todo            TEXT,
    addr1           TEXT,
    addr2           TEXT,
    addr3           TEXT,
    tel1            TEXT,
    tel1_SR         TEXT,
    tel2            TEXT,
    tel2_SR         TEXT,
    email           TEXT,
    fax             TEXT,
    url             TEXT,
    GyoDai          TEXT,
    GyoSho          TEXT,
    biko            TEXT,
    MailNo_Flg      INTEGER,
    FAXNo_Flg       INTEGER,
    DMNo_Flg        INTEGER,
    ido             TEXT,
    keido           TEXT,
    CSV_Date        TEXT,
    CSV_FileName    TEXT,
    sex             INTEGER,
    birthday        TEXT,
    LastUpdate      TEXT,
    NewDate         TEXT,
    DelDate         TEXT,
    Last_Chag       INTEGER,
    Scoop_Date      TEXT,
    Lock_Date       TEXT,
    Lock_ChagCD     INTEGER
);
-- Incoming calls and the duplicate check look customers up by the digits of their numbers.
CREATE INDEX IX_CUST_tel1_SR ON T_CUST_MAIN (tel1_SR);
CREATE INDEX IX_CUST_tel2_SR ON T_CUST_MAIN (tel2_SR);

CREATE TABLE T_MEMO (
    MEMO_KnrNo      INTEGER PRIMARY KEY,
    CustNo          INTEGER,
    ST_MEMO         TEXT,
    Memo_Date       TEXT,
    LastUpdate      TEXT,
    NewDate         TEXT,
    DelDate         TEXT,
    Last_Chag       INTEGER
);
CREATE INDEX IX_MEMO_CustNo ON T_MEMO (CustNo);

CREATE TABLE M_Chag (
    ChagCD          INTEGER PRIMARY KEY,
    LoginPass       TEXT,
    ChagName_Kana   TEXT,
    ChagName_Kanji  TEXT,
    Sex             INTEGER,
    PostName        TEXT,
    ZipCD           TEXT,
    TodoName        TEXT,
    ShikuName       TEXT,
    Address         TEXT,
    TelNo           TEXT,
    MovNo           TEXT,
    EMAIL_PC        TEXT,
    EMAIL_Mov       TEXT,
    FAXNo           TEXT,
    BirthDay        TEXT,
    EmpType         TEXT,
    InDate          TEXT,
    OutDate         TEXT,
    Memo            TEXT,
    LastUpdate      TEXT,
    NewDate         TEXT,
    DelDate         TEXT
);

CREATE TABLE M_Comp (
    CompName        TEXT,
    CompNameKana    TEXT,
    Post            TEXT,
    ZipCD           TEXT,
    Todo            TEXT,
    Shiku           TEXT,
    Address         TEXT,
    Ido             TEXT,
    Keido           TEXT,
    TelNo_1         TEXT,
    TelNo_2         TEXT,
    Free_No         TEXT,
    Fax_No          TEXT,
    EMAIL_PC        TEXT,
    URL             TEXT,
    Other           TEXT,
    ChagName        TEXT,
    Memo            TEXT,
    initFlg         INTEGER,
    DBTitle         TEXT
);

CREATE TABLE V_DB_Ver (
    DB_Ver          INTEGER
);

CREATE TABLE V_Mst_Ver (
    Gyo_D_Ver       TEXT,
    Gyo_C_Ver       TEXT,
    Gyo_S_Ver       TEXT,
    Todo_Ver        TEXT,
    Shiku_Ver       TEXT
);

CREATE TABLE QRX_SUB_GDD (
    GyoDaiName      TEXT
);

CREATE TABLE QRX_SUB_GCD (
    GyoDaiName      TEXT,
    GyoChuName      TEXT,
    GyoCD           TEXT
);

CREATE TABLE QRX_SUB_GSD (
    GyoDaiName      TEXT,
    GyoChuName      TEXT,
    GyoShoName      TEXT,
    GyoCD           TEXT
);

CREATE TABLE QRX_SUB_TOD (
    TodoCD          TEXT,
    TodoName        TEXT
);

CREATE TABLE QRX_SUB_CID (
    TodoCD          TEXT,
    TodoName        TEXT,
    ShikuCD         TEXT,
    ShikuName       TEXT
);

CREATE TABLE M_ZipCode (
    PostNo          TEXT,
    Todofuken       TEXT,
    Shicho          TEXT,
    Choumei         TEXT
);
CREATE INDEX IX_ZipCode_PostNo ON M_ZipCode (PostNo);

CREATE TABLE T_MAX_CustNo (
    CustNo_MAX      INTEGER,
    LockFlg         INTEGER,
    LastDate        TEXT
);

CREATE TABLE T_MAX_MEMO_KnrNo (
    MEMO_KnrNo_MAX  INTEGER,
    LockFlg         INTEGER,
    LastDate        TEXT
);

CREATE TABLE T_MAX_DM_KnrNo (
    DM_KnrNo_MAX    INTEGER,
    LockFlg         INTEGER,
    LastDate        TEXT
);

CREATE TABLE T_MAX_FAX_KnrNo (
    FAX_KnrNo_MAX   INTEGER,
    LockFlg         INTEGER,
    LastDate        TEXT
);

CREATE TABLE T_MAX_MAIL_KnrNo (
    MAIL_KnrNo_MAX  INTEGER,
    LockFlg         INTEGER,
    LastDate        TEXT
);

CREATE TABLE T_MAX_Nomal_KnrNo (
    Nomal_KnrNo_MAX INTEGER,
    LockFlg         INTEGER,
    LastDate        TEXT
);

-- Sales activities; only E_MEMO is used (by the step from version 4 to 5).
CREATE TABLE T_Eigyo (
    EigyoNo         INTEGER PRIMARY KEY,
    CustNo          INTEGER,
    EigyoTypeNo     INTEGER,
    E_Date          TEXT,
    E_MEMO          TEXT,
    ChagCD          INTEGER,
    LastUpdate      TEXT,
    NewDate         TEXT,
    DelDate         TEXT
);

-- Mail sending settings: one row once saved. Columns 8 to 18 come with versions 3 and 4.
CREATE TABLE M_MailSet (
    Mail_SV         TEXT,
    Mail_Name       TEXT,
    Mail_Addr       TEXT,
    Mail_Port       INTEGER,
    Mail_Cnt        INTEGER,
    Mail_Sec        INTEGER,
    MAIL_R_No       INTEGER
);

CREATE TABLE M_MAIL_SEND_EDIT (
    MAIL_R_No       INTEGER PRIMARY KEY,
    MailTitle       TEXT,
    MailHonbun      TEXT,
    MailSendChag    INTEGER,
    LastUpdate      TEXT,
    NewDate         TEXT,
    DelDate         TEXT
);

CREATE TABLE T_MAIL_SEND_DATA (
    MAIL_Send_D_No  INTEGER PRIMARY KEY,
    MailTitle       TEXT,
    MailHonbun      TEXT,
    MailSendDate    TEXT,
    MailAddrFrom    TEXT,
    MailNameFrom    TEXT,
    MailSendChag    INTEGER,
    MailSendPort    TEXT,
    MailSendCnt     TEXT,
    MailSendSec     TEXT,
    ClickTrackID    TEXT,
    LastUpdate      TEXT,
    NewDate         TEXT,
    DelDate         TEXT
);

CREATE TABLE T_MAIL_R (
    MAIL_R_No       INTEGER PRIMARY KEY AUTOINCREMENT,
    CustNo          INTEGER,
    MAIL_Send_Title TEXT,
    MAIL_Send_D_No  INTEGER,
    MailSendDate    TEXT,
    MailAddrTo      TEXT,
    MailSendChag    INTEGER,
    LastUpdate      TEXT,
    NewDate         TEXT,
    DelDate         TEXT
);
CREATE INDEX IX_MAIL_R_CustNo ON T_MAIL_R (CustNo);
CREATE INDEX IX_MAIL_R_D_No ON T_MAIL_R (MAIL_Send_D_No);

CREATE TABLE T_DM_KANRI (
    DMNo            INTEGER PRIMARY KEY,
    DMPrtTitle      TEXT,
    DMPrtDate       TEXT,
    DMChagCD        INTEGER,
    DMSheetType     INTEGER,
    DMTanto         TEXT,
    LastUpdate      TEXT,
    NewDate         TEXT,
    DelDate         TEXT
);

CREATE TABLE T_DM_R (
    DM_R_No         INTEGER PRIMARY KEY AUTOINCREMENT,
    CustNo          INTEGER,
    DMPrtTitle      TEXT,
    DMPrtDate       TEXT,
    DMNo            INTEGER,
    DMChagCD        INTEGER,
    DMTanto         TEXT,
    LastUpdate      TEXT,
    NewDate         TEXT,
    DelDate         TEXT
);
CREATE INDEX IX_DM_R_CustNo ON T_DM_R (CustNo);
CREATE INDEX IX_DM_R_DMNo ON T_DM_R (DMNo);

CREATE TABLE M_FAXSet (
    FAX_No          INTEGER,
    FAX_R_No        INTEGER
);

CREATE TABLE M_FAX_SEND_EDIT (
    FAX_R_No        INTEGER PRIMARY KEY,
    FAXTitle        TEXT,
    FAXHonbun1      TEXT,
    FAXHonbun2      TEXT,
    FAXSendChag     INTEGER,
    LastUpdate      TEXT,
    NewDate         TEXT,
    DelDate         TEXT
);

CREATE TABLE T_FAX_SEND_DATA (
    FAX_Send_D_No   INTEGER PRIMARY KEY,
    FAXName         TEXT,
    FAXTitle        TEXT,
    FAXHonbun1      TEXT,
    FAXHonbun2      TEXT,
    FAXSendType     INTEGER,
    FAXSendDate     TEXT,
    FAXSendChagID   INTEGER,
    LastUpdate      TEXT,
    NewDate         TEXT,
    DelDate         TEXT
);

CREATE TABLE T_FAX_R (
    FAX_R_No        INTEGER PRIMARY KEY AUTOINCREMENT,
    CustNo          INTEGER,
    FAXName         TEXT,
    FAXDate         TEXT,
    FAX_Send_D_No   INTEGER,
    FAXChagCD       INTEGER,
    LastUpdate      TEXT,
    NewDate         TEXT,
    DelDate         TEXT
);
CREATE INDEX IX_FAX_R_CustNo ON T_FAX_R (CustNo);
CREATE INDEX IX_FAX_R_D_No ON T_FAX_R (FAX_Send_D_No);

CREATE TABLE T_Normal (
    No_KnrNo        INTEGER PRIMARY KEY,
    No_Date         TEXT,
    ChagID          INTEGER,
    No_MEMO         TEXT,
    No_Flg          INTEGER,
    No_Time         TEXT,
    Set_Date        TEXT,
    Set_ChagID      INTEGER,
    LastUpdate      TEXT,
    NewDate         TEXT,
    DelDate         TEXT
);
CREATE INDEX IX_Normal_Chag_Date ON T_Normal (ChagID, No_Date);

-- Print templates: every print run copies one into a work table of its own.
CREATE TABLE PRT_CustList (
    "顧客番号"       TEXT,
    "区分"          TEXT,
    "種別"          TEXT,
    "会社名"         TEXT,
    "部署"          TEXT,
    "担当者"         TEXT,
    "電話番号1"      TEXT,
    "電話番号2"      TEXT,
    "メールアドレス"   TEXT,
    "ＦＡＸ番号"      TEXT,
    "郵便番号"       TEXT,
    "住所"          TEXT,
    "備考"          TEXT
);

CREATE TABLE PRT_DM_Y (
    Prt_No          INTEGER,
    "顧客番号"       TEXT,
    "郵便番号"       TEXT,
    "都道府県"       TEXT,
    "市区町村"       TEXT,
    "ビル名他"       TEXT,
    "会社名"         TEXT,
    "部署"          TEXT,
    "担当者"         TEXT
);

CREATE TABLE PRT_FAX_SEND (
    Prt_No          TEXT,
    FAXTitle        TEXT,
    FAXHonbun1      TEXT,
    FAXHonbun2      TEXT,
    FAXNo           TEXT,
    FAXSendComp     TEXT,
    FAXSendPost     TEXT,
    FAXSendChag     TEXT,
    FAXMyComp       TEXT,
    FAXMyPost       TEXT,
    FAXMyChag       TEXT,
    FAXMyZipCD      TEXT,
    FAXMyAddr       TEXT,
    FAXMyTel        TEXT,
    FAXMyFax        TEXT
);

CREATE TABLE PRT_CHAG (
    Prt_No          INTEGER,
    "社員番号"       TEXT,
    "氏名_kana"      TEXT,
    "氏名_kanji"     TEXT,
    "性別"          TEXT,
    "部署"          TEXT,
    "郵便番号"       TEXT,
    "都道府県"       TEXT,
    "住所"          TEXT,
    "電話番号"       TEXT,
    "携帯番号"       TEXT,
    Mail            TEXT,
    "携帯Mail"       TEXT,
    "ＦＡＸ番号"      TEXT,
    "誕生日"         TEXT,
    "雇用"          TEXT,
    "入社日"         TEXT,
    "退社日"         TEXT,
    "備考"          TEXT
);

CREATE TABLE W_ClickTrack (
    ClickTrackID    TEXT,
    Click_CustID    INTEGER,
    Click_Date      TEXT,
    WebTitle        TEXT,
    URL             TEXT
);
