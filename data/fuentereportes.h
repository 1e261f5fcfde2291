#pragma once

// Makes the report engine read through the main connection of gDB: each
// report query after the data class's table-name rewrite (and, on an Oracle
// connection, its dialect rewrite), with its values bound. Start-up calls it
// once the connection is open.
void InstalaFuenteReportes();
