-- Promotion kinds. Kind 0 prices a unit at its own (warehouse) price; every
-- price row of the tills joins this table, so row 0 must exist.
INSERT INTO D704C (FINDEX, FNAME) VALUES (0, '')
INSERT INTO D704C (FINDEX, FNAME) VALUES (1, '特价')
INSERT INTO D704C (FINDEX, FNAME) VALUES (2, '打折')
INSERT INTO D704C (FINDEX, FNAME) VALUES (3, '类别折扣')
GO
