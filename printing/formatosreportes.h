#pragma once

// Adds the program's own value formats to the report engine, for the
// default forms of reports/: "horas" shows a task's HORAS (minutes) as the
// voucher page shows them, in hours ("1,50" for 90). The program calls it
// once before its first window; calling it again changes nothing.
void InstalaFormatosReportes();
