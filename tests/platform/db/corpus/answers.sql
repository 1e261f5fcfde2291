-- Small tables of the answers' texts, in the embedded engine's own dialect,
-- beside the database built from schema/.

CREATE TABLE ZZ_A (A INT);
CREATE TABLE ZZ_B (B INT);
INSERT INTO ZZ_A VALUES (1), (2), (3);
INSERT INTO ZZ_B VALUES (10), (10), (20);

-- Dates: F is a date column here and a text in ZZ_OTRA, as the same name
-- can be in two tables of one database.
CREATE TABLE ZZ_F (ID INT PRIMARY KEY, F DATETIME, NOTA VARCHAR(30) COLLATE CI_AS, CORTA VARCHAR(10) COLLATE CI_AS);
CREATE TABLE ZZ_OTRA (ID INT, F VARCHAR(20) COLLATE CI_AS);
-- The other date types.
CREATE TABLE ZZ_T (ID INT, FS SMALLDATETIME, FD DATE, F2 DATETIME2);
INSERT INTO ZZ_F VALUES
    (1, '2025-04-18 00:00:00', '20/04/2025', '20/04/2025'),
    (2, '2025-04-19 10:30:00', 'abc', NULL),
    (3, '2025-04-20 00:00:00', NULL, NULL),
    (4, '2025-04-20 23:59:00', NULL, NULL),
    (5, '2025-04-21 08:00:00', NULL, NULL),
    (6, NULL, NULL, NULL);
INSERT INTO ZZ_OTRA VALUES (3, '20250420'), (4, '21/04/2025');
