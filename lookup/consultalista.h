#pragma once

#include "platform/text/currency.h"
#include "platform/text/variant.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What the list lookup window works out from its statement, its columns and
// its rows, apart from the controls: the table a statement reads, the width
// and heading of each column, the stock colour and the pre-tick of a row,
// the search over a column, the quantity texts and the maintenance program
// of a table.
namespace ConsultaLista {

// --- statement ------------------------------------------------------------

// The table or view a statement reads: the word after its first "from" (any
// case), up to the next blank; "" when the statement holds no "from". The
// window appends a blank to its statement first, so that a table that ends
// the statement is found too.
QString TablaConsulta(const QString &sql);
// The statement names articles ("articulos" anywhere, any case): the list
// takes stock colours and reports shortages.
bool EsArticulos(const QString &sql);
// The statement reads the article views whose price columns take the
// settings' class names as headings: "V_MA_ARTICULOS" or "STK_MA_ARTICULOS"
// (any case).
bool EsListaPrecios(const QString &sql);

// --- columns --------------------------------------------------------------

// The width of a column in letters X: its defined size, 12 for a currency
// (6) or numeric (131) column; at most 60; in a list that is not a price
// list, 10 more when `valoresDefault` is exactly "@10". The X is measured
// in the list's own font, and the column adds the cell's margins.
int LetrasColumna(int tipo, qint32 tamanoDefinido, bool listaPrecios, const QString &valoresDefault);
// The column's name marks a password: it holds "password", "passwd",
// "pwd" or "contraseña" (also written "contrasena"), in any case. A lookup
// shows no such column; the table keeps it.
bool EsColumnaSecreta(const QString &columna);
// The price class of a column named "PRECIO1" to "PRECIO8" (any case); 0
// for any other name.
int ClasePrecio(const QString &columna);
// The setting that names a price class: "NOM_PCLASE" and the class.
QString ClaveNombrePrecio(int clase);

// --- rows -----------------------------------------------------------------

// A stock figure of an article row (the reorder point or the stock) as an
// amount: a number as it stands, a text read in the regional number format,
// a missing value or a blank text as 0; nothing for a text that is no
// number.
std::optional<Currency> CantidadStock(const Variant &valor);
// The stock level (1 to 4) of a row with reorder point `pp` and stock `st`:
// 1 no reorder point and stock on hand, 2 above the reorder point, 3 below
// it, 4 anything else (no stock without a reorder point, exactly at the
// point, a negative point).
int NivelStock(Currency pp, Currency st);
// The colour a stock colour setting stands for (a colour number, 0x00BBGGRR,
// or a text that reads as one, also in the "&H" hexadecimal form); nothing
// for a value that is blank or no number.
std::optional<QColor> ColorStock(const Variant &color);
// The row is ticked at its load: its returned value, trimmed, occurs in the
// default values (any case, a part of the text is enough). So "1,12" also
// ticks the value "2", and an empty value is ticked whenever the default
// values are not empty.
bool Premarcada(const QString &valor, const QString &valoresDefault);

// --- search ---------------------------------------------------------------

// The first of `filas` rows whose text, trimmed, begins with `valor`,
// trimmed, without regard to letter case; -1 when none does. An empty
// `valor` finds the first row.
int PrimeraQueEmpieza(int filas, const std::function<const QString &(int fila)> &texto, const QString &valor);
// The position (from 1) of the first heading that equals `columna`, both
// trimmed, without regard to letter case; 0 when none does.
int IndiceColumna(const QStringList &encabezados, const QString &columna);

// --- quantities -----------------------------------------------------------

// The number a text begins with: blanks skipped, an optional sign, digits
// with "." as decimal sign, as far as they go; 0 when it begins with none.
double NumeroInicial(const QString &texto);
// The quantity typed in the input box as the cell shows it ("3.00"):
// "0.00" for nothing, a cancelled box or a zero.
QString CantidadIngresada(const std::optional<QString> &respuesta);
// The cell's quantity plus one ("1.0").
QString CantidadMasUno(const QString &celda);
// The cell's quantity less one, and whether the row is to be unticked: a
// result of 0 or less becomes "0.00" and unticks it.
struct CantidadRestada
{
    QString texto;
    bool desmarca = false;
};
CantidadRestada CantidadMenosUno(const QString &celda);

// --- maintenance programs -------------------------------------------------

// The roles of the suite's maintenance programs, in the order in which the
// installation lists their names.
enum class RolMantenimiento { TablasGenerales, ClientesProveedores, Tecnicos, Vendedores, Articulos };
// The program role and its extra parameter for the window's table
// (trimmed, any case).
struct Mantenimiento
{
    RolMantenimiento rol = RolMantenimiento::TablasGenerales;
    QString parametro;
};
Mantenimiento MantenimientoDeTabla(const QString &tabla);

} // namespace ConsultaLista
