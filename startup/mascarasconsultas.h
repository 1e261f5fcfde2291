#pragma once

#include <QByteArray>
#include <QString>

// The lookup-definition file "consultas.qvn": fixed records of 1202 bytes in
// Windows-1252, one per table, that give a lookup its columns and filter.

// One record of the file.
struct MascaraConsulta {
    static constexpr int kLargoRegistro = 1202;
    static constexpr int kLargoTitulo = 100;
    static constexpr int kLargoTabla = 100;
    static constexpr int kLargoCampos = 500;
    static constexpr int kLargoFiltro = 500;

    QString Titulo;
    QString Tabla;
    QString Campos;
    QString Filtro;

    // The record's 1202 bytes: each field left-aligned, blank-filled and cut
    // at its width, then CR LF.
    QByteArray registro() const;
    // The fields of a record's bytes as stored (padding included); nothing
    // is cleaned here.
    static MascaraConsulta desdeRegistro(const QByteArray &bytes);
};

// Writes the eleven default records to the file named by gConsulta's
// gRutaMascaraConsultas, each appended after the last complete record of the
// file. Returns false when the file cannot be written.
bool GeneraMascarasConsultas();
bool GeneraMascarasConsultas(const QString &ruta);
