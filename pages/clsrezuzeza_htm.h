#pragma once

#include "platform/text/variant.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The page head and the style sheet "Style_RezuZEZA.css" of the detail
// pages. The sheet is Windows-1252 with CR LF line ends; the head links it by
// its bare file name, so a page goes with the sheet beside it.
class clsRezuZeza_HTM
{
public:
    // Writes the sheet into the folder (with or without its trailing "/"),
    // replacing any earlier file of that name whole. False when the file
    // could not be written (the caller reports it).
    bool writeStyleCSS(const QString &strDirectorio) const;

    // The page head: one text without line ends, the current date in it,
    // "<BODY>" last unless `blnWithFrames`. `Titulo` goes in unescaped.
    QString getCabeceraHTML(const QString &Titulo, bool blnWithFrames = false) const;

    // Writes the list of the accounting entries of type "NCPE" not yet
    // reconciled at `strNombreArchivo`, `Titulo` in its title table
    // (`Subtitulo` is not used). Empty filter texts set no condition;
    // `Estados` from index `EstadosDesde` (an empty list: every state, a
    // first index other than 0: no state filter). A state code that is not
    // a whole number refuses the list (error 13); errors go to the page
    // writers' dialog ("Generar").
    void writeHTML(const Variant &strNombreArchivo, const Variant &Titulo, const Variant &Subtitulo,
                   const QString &Fecha_Desde, const QString &Fecha_Hasta, const QString &Cuenta_Desde,
                   const QString &Cuenta_Hasta, const QString &NombreLike, const QString &Tc_Origen,
                   const QString &Suc_Origen, const QString &Numero_Origen, const QString &Letra_Origen,
                   const QStringList &Estados, int EstadosDesde = 0) const;

    // The level of the account plan a code's length reaches, with the level
    // ends read from the settings on every call: its colour, the end of the
    // next level and the end of the level before. Overflowing level widths
    // throw std::overflow_error.
    QString ObtenerColorNivel(const QString &Cuenta) const;
    qint16 ObtenerProximaCuenta(const QString &Cuenta) const;
    qint16 ObtenerAnteriorCuenta(const QString &Cuenta) const;

    // The head as written on `fecha` (day-month-year, whatever the regional
    // settings).
    static QString cabecera(const QString &Titulo, bool blnWithFrames, const QDate &fecha);
    // The sheet's 29 lines, without line ends.
    static QStringList lineasHojaEstilo();
    // The file name of the sheet.
    static QString nombreHojaEstilo();
};
