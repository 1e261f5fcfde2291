-- Small tables of the answers' texts, in the embedded engine's own dialect,
-- beside the database built from schema/.

CREATE TABLE ZZ_A (A INT);
CREATE TABLE ZZ_B (B INT);
INSERT INTO ZZ_A VALUES (1), (2), (3);
INSERT INTO ZZ_B VALUES (10), (10), (20);
