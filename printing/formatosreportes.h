#pragma once

// Adds the program's own value formats to the report engine, for the
// default forms of reports/: "horas" shows a task's HORAS (minutes) as the
// voucher page shows them, in hours ("1,50" for 90). The voucher print
// driver calls it before each job, so a caller that did not start as the
// program does finds them too; calling it again changes nothing.
void InstalaFormatosReportes();
