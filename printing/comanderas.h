#pragma once

#include <QByteArray>
#include <QString>

// The order-printer file "Comanderas.cfg" of the program folder: records of
// 910 bytes in Windows-1252, no header and no separators; a trailing piece
// shorter than a record is not one. Another program of the suite writes it;
// this one only reads it.
struct RegistroComandera
{
    static constexpr int kLargo = 910;

    QString Puesto;             //   0, 254: computer name "|" user
    QString Impresora;          // 254, 150: order printer; blank: never chosen
    QString Puerto;             // 404,   5: "COMn", as stored
    QString Reservado04;        // 409,   2
    QString ImprimeEncabezado1; // 411,   1: flag
    QString Encabezado1;        // 412, 150: blank: the setting NOMBRE
    QString ImprimeEncabezado2; // 562,   1: flag
    QString Encabezado2;        // 563, 150: blank: the company's address
    QString ImprimeNumero;      // 713,   1: flag
    QString ImprimeCliente;     // 714,   1: flag
    QString ImprimePie;         // 715,   1: flag
    QString Pie;                // 716, 150
    QString Reservado13;        // 866,   1
    QString Reservado14;        // 867,  20
    QString Reservado15;        // 887,  20
    QString DosLineas;          // 907,   1: flag
    QString Reservado17;        // 908,   2

    // The record whose 910 bytes these are (a shorter piece is padded with
    // NULs). Every field is kept as stored, padding included.
    static RegistroComandera desdeBytes(const QByteArray &bytes);

    // A flag field is on when it reads "S" in either case.
    static bool Activo(const QString &flag);
};

// The record that the last search read.
extern RegistroComandera gComandera;

// "Comanderas.cfg" in the program folder.
QString ArchivoComanderas();

// Looks for this workstation's record (computer name, "|", user, trimmed as
// a whole) whose printer name is not blank and, when `Impresora` is not
// empty, equals it; letter case is ignored. The first such record in file
// order sets `Encontrado` to True and stays in gComandera. `Encontrado` is
// never set to False: the caller clears it. A missing file is created empty;
// an existing one is only read. No error is reported.
void ExisteComanderaPuesto(bool &Encontrado, const QString &Impresora);
