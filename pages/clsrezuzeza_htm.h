#pragma once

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

    // The head as written on `fecha` (day-month-year, whatever the regional
    // settings).
    static QString cabecera(const QString &Titulo, bool blnWithFrames, const QDate &fecha);
    // The sheet's 29 lines, without line ends.
    static QStringList lineasHojaEstilo();
    // The file name of the sheet.
    static QString nombreHojaEstilo();
};
