-- The suite's tables, SQLite dialect.
--
-- Conventions of every table below:
-- - every text column is declared COLLATE CI_AS: letter case and trailing
--   blanks are ignored in comparisons, ORDER BY, GROUP BY, IN and LIKE, as
--   SQL Server's default collation does ('OC  ' = 'oc'). The collation is
--   registered on each handle by ado::sqlite::registerExtensions();
-- - money is NUMERIC(18,4), percentages NUMERIC(9,4);
-- - DATETIME columns hold ISO text 'yyyy-mm-dd hh:mm:ss', always with the
--   time part (midnight for plain dates), so that text order is date order;
-- - yes/no flags are BIT holding 0 or 1;
-- - numeric codes of record types, currencies, business units and
--   distributions are kept right-aligned in four characters ('   1'), as
--   the program fits them; letter codes (voucher types, letters, any code
--   that is not digits alone) are kept as typed, trimmed and without
--   padding ('FCC', 'A'); cost-centre codes are kept as typed; a voucher's
--   branch is four zero-filled digits, its number eight, its letter one
--   character.

-- Settings of the company, one row per key.
CREATE TABLE TA_CONFIGURACION (
    Grupo            VARCHAR(50)  COLLATE CI_AS,
    Clave            VARCHAR(100) COLLATE CI_AS NOT NULL,
    Valor            VARCHAR(255) COLLATE CI_AS,
    ValorAux         VARCHAR(255) COLLATE CI_AS,
    PoliticaNegocio  BIT DEFAULT 0,
    PRIMARY KEY (Clave)
);

-- Business units.
CREATE TABLE TA_UNIDADNEGOCIO (
    CODIGO       VARCHAR(4)  COLLATE CI_AS NOT NULL,
    DESCRIPCION  VARCHAR(60) COLLATE CI_AS,
    PRIMARY KEY (CODIGO)
);

-- Logins of the suite. Administrador is 1 for an administrator.
CREATE TABLE TA_USUARIOS (
    Nombre         VARCHAR(50) COLLATE CI_AS NOT NULL,
    Administrador  SMALLINT NOT NULL DEFAULT 0,
    UNegocio       VARCHAR(4)  COLLATE CI_AS,
    verproforma    BIT DEFAULT 0,
    PRIMARY KEY (Nombre)
);

-- Menu entries of the suite and the entries each user may run.
CREATE TABLE TA_MENU (
    Clave    VARCHAR(20)  COLLATE CI_AS NOT NULL,
    Proceso  VARCHAR(255) COLLATE CI_AS,
    Nombre   VARCHAR(100) COLLATE CI_AS,
    PRIMARY KEY (Clave)
);

CREATE TABLE TA_TAREAS (
    USUARIO  VARCHAR(50) COLLATE CI_AS NOT NULL,
    TAREA    VARCHAR(20) COLLATE CI_AS NOT NULL,
    PRIMARY KEY (USUARIO, TAREA)
);

-- One row per entry into a program of the suite.
CREATE TABLE Control_Acceso (
    ID             INTEGER PRIMARY KEY AUTOINCREMENT,
    Maquina        VARCHAR(50)  COLLATE CI_AS,
    Usuario        VARCHAR(50)  COLLATE CI_AS,
    Formulario     VARCHAR(50)  COLLATE CI_AS,
    Tarea          VARCHAR(100) COLLATE CI_AS,
    Ingreso        DATETIME,
    Egreso         DATETIME,
    NombreUsuario  VARCHAR(50)  COLLATE CI_AS
);

-- Script statements that failed.
CREATE TABLE AUX_ERR (
    ID           INTEGER PRIMARY KEY AUTOINCREMENT,
    Proceso      VARCHAR(100) COLLATE CI_AS,
    Fecha        DATETIME,
    Error        INTEGER,
    Descripcion  VARCHAR(250) COLLATE CI_AS,
    sql          TEXT         COLLATE CI_AS,
    PC           VARCHAR(50)  COLLATE CI_AS,
    Usuario      VARCHAR(50)  COLLATE CI_AS
);

-- Accounting periods (fiscal years); the setting PERIODO names the current one.
CREATE TABLE MV_EJERCICIOS (
    PERIODO        SMALLINT NOT NULL,
    DESCRIPCION    VARCHAR(60) COLLATE CI_AS,
    [FECHA DESDE]  DATETIME NOT NULL,
    [FECHA HASTA]  DATETIME NOT NULL,
    CERRADO        BIT NOT NULL DEFAULT 0,
    PRIMARY KEY (PERIODO)
);

-- Cost centres. A title row groups the codes that begin with its code and
-- takes no distribution.
CREATE TABLE TA_CCOSTO (
    CODIGO       VARCHAR(4)  COLLATE CI_AS NOT NULL,
    DESCRIPCION  VARCHAR(60) COLLATE CI_AS,
    Titulo       BIT NOT NULL DEFAULT 0,
    PRIMARY KEY (CODIGO)
);
-- The program's one-row lookups compare trimmed codes
-- (LTRIM(RTRIM(CODIGO)) = '...'): an index on that very expression answers
-- them without reading the whole table.
CREATE INDEX IX_TA_CCOSTO_CODIGO_RECORTADO ON TA_CCOSTO (LTRIM(RTRIM(CODIGO)));

-- Chart of accounts. The code is the concatenation of its levels' digits
-- (settings Digitos_*). Imputable is 0 for the title accounts of the upper
-- levels; Confidencial keeps an account and its entry lines out of the
-- restricted views read by logins without administrator rights.
CREATE TABLE MA_CUENTAS (
    Codigo          VARCHAR(20)  COLLATE CI_AS NOT NULL,
    CodigoOpcional  VARCHAR(20)  COLLATE CI_AS,
    Descripcion     VARCHAR(100) COLLATE CI_AS,
    Imputable       BIT NOT NULL DEFAULT 1,
    MedioDePago     VARCHAR(2)   COLLATE CI_AS,
    TipoVista       VARCHAR(2)   COLLATE CI_AS,
    USACCOSTOS      BIT NOT NULL DEFAULT 0,
    CC_DIST         VARCHAR(4)   COLLATE CI_AS,
    Confidencial    BIT NOT NULL DEFAULT 0,
    PRIMARY KEY (Codigo)
);
CREATE INDEX IX_MA_CUENTAS_CodigoOpcional ON MA_CUENTAS (CodigoOpcional);
CREATE INDEX IX_MA_CUENTAS_Codigo_RECORTADO ON MA_CUENTAS (LTRIM(RTRIM(Codigo)));

-- Stored distribution codes: one row per code and cost centre; the code's
-- name, concept and confirmation flag repeat on each row.
CREATE TABLE MA_CUENTAS_CCDIST (
    CODIGO            VARCHAR(4)  COLLATE CI_AS NOT NULL,
    NOMBRE            VARCHAR(60) COLLATE CI_AS,
    CONCEPTO          VARCHAR(60) COLLATE CI_AS,
    CCOSTO            VARCHAR(4)  COLLATE CI_AS NOT NULL,
    PORCENTAJE        NUMERIC(9,4) NOT NULL,
    PIDECONFIRMACION  BIT,
    PRIMARY KEY (CODIGO, CCOSTO)
);

-- An account's own distribution, one row per cost centre. VARIABLEPORUD
-- (read from the first row) sends the account to its rows per business unit.
CREATE TABLE MA_CUENTASCCOSTO (
    CODIGO            VARCHAR(20) COLLATE CI_AS NOT NULL,
    CCOSTO            VARCHAR(4)  COLLATE CI_AS NOT NULL,
    PORCENTAJE        NUMERIC(9,4) NOT NULL,
    VARIABLEPORUD     BIT,
    PIDECONFIRMACION  BIT,
    PRIMARY KEY (CODIGO, CCOSTO)
);

CREATE TABLE MA_CUENTASCCOSTO_UNEG (
    CODIGO      VARCHAR(20) COLLATE CI_AS NOT NULL,
    UNEGOCIO    VARCHAR(4)  COLLATE CI_AS NOT NULL,
    CCOSTO      VARCHAR(4)  COLLATE CI_AS NOT NULL,
    PORCENTAJE  NUMERIC(9,4) NOT NULL,
    PRIMARY KEY (CODIGO, UNEGOCIO, CCOSTO)
);

-- Voucher types of the suite; SISTEMA names the module that issues them.
CREATE TABLE TA_COMPROBANTES (
    CODIGO       VARCHAR(4)  COLLATE CI_AS NOT NULL,
    DESCRIPCION  VARCHAR(60) COLLATE CI_AS,
    SISTEMA      VARCHAR(20) COLLATE CI_AS,
    PRIMARY KEY (CODIGO)
);

-- The entry type (TIPO_REG of the entry lines) each voucher type posts with.
CREATE TABLE MA_SUBDIARIOSCOMPROBANTES (
    TC         VARCHAR(4) COLLATE CI_AS NOT NULL,
    SUBDIARIO  VARCHAR(4) COLLATE CI_AS NOT NULL,
    PRIMARY KEY (TC)
);

-- Accounting-entry lines. CABCUENTA is the account of the voucher's header
-- (the supplier of a purchase), DETALLE the line's concept.
CREATE TABLE MV_ASIENTOS (
    PERIODO           SMALLINT    NOT NULL,
    MES_OPERATIVO     SMALLINT    NOT NULL,
    [NUMERO ASIENTO]  INTEGER     NOT NULL,
    TIPO_REG          VARCHAR(4)  COLLATE CI_AS NOT NULL,
    CUENTA            VARCHAR(20) COLLATE CI_AS NOT NULL,
    SECUENCIA         INTEGER     NOT NULL,
    FECHA             DATETIME    NOT NULL,
    [DEBE-HABER]      VARCHAR(1)  COLLATE CI_AS NOT NULL,
    IMPORTE           NUMERIC(18,4) NOT NULL,
    MONEDA            VARCHAR(4)  COLLATE CI_AS,
    TC                VARCHAR(4)  COLLATE CI_AS,
    SUCURSAL          VARCHAR(4)  COLLATE CI_AS,
    NUMERO            VARCHAR(8)  COLLATE CI_AS,
    LETRA             VARCHAR(1)  COLLATE CI_AS,
    DETALLE           VARCHAR(100) COLLATE CI_AS,
    CABCUENTA         VARCHAR(20) COLLATE CI_AS,
    USUARIO           VARCHAR(50) COLLATE CI_AS,
    UNEGOCIO          VARCHAR(4)  COLLATE CI_AS,
    PRIMARY KEY (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA)
);
-- The list of the review window filters by date and account and sorts by
-- date, account and voucher; the account index serves an account filter
-- without dates, the voucher index a voucher filter and the voucher pages.
CREATE INDEX IX_MV_ASIENTOS_FECHA ON MV_ASIENTOS (FECHA, CUENTA, TC, SUCURSAL, NUMERO, LETRA DESC);
CREATE INDEX IX_MV_ASIENTOS_CUENTA ON MV_ASIENTOS (CUENTA, FECHA);
CREATE INDEX IX_MV_ASIENTOS_COMPROBANTE ON MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA);

-- Cost-centre rows of an entry line, keyed by the line's key and the cost
-- centre; a row never outlives its line.
CREATE TABLE MV_ASIENTOSCCOSTO (
    PERIODO           SMALLINT    NOT NULL,
    MES_OPERATIVO     SMALLINT    NOT NULL,
    [NUMERO ASIENTO]  INTEGER     NOT NULL,
    TIPO_REG          VARCHAR(4)  COLLATE CI_AS NOT NULL,
    CUENTA            VARCHAR(20) COLLATE CI_AS NOT NULL,
    SECUENCIA         INTEGER     NOT NULL,
    [DEBE-HABER]      VARCHAR(1)  COLLATE CI_AS,
    MONEDA            VARCHAR(4)  COLLATE CI_AS,
    FECHA             DATETIME,
    CCOSTO            VARCHAR(4)  COLLATE CI_AS NOT NULL,
    PORCENTAJE        NUMERIC(9,4) NOT NULL,
    IMPORTE           NUMERIC(18,4) NOT NULL,
    PRIMARY KEY (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA, CCOSTO),
    FOREIGN KEY (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA)
        REFERENCES MV_ASIENTOS (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA)
);
