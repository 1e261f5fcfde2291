#pragma once

#include <QByteArray>
#include <QString>

// The bytes of one record of "Comanderas.cfg" as the suite's configuration
// tool writes it: each field left-aligned and padded with blanks to its
// width (the fixed layout, written out here on its own; the texts of the
// tests are the same in Latin-1 and Windows-1252).
struct FilaComandera
{
    // A record with every flag off.
    static FilaComandera de(const QString &puesto, const QString &impresora, const QString &puerto)
    {
        FilaComandera f;
        f.puesto = puesto;
        f.impresora = impresora;
        f.puerto = puerto;
        return f;
    }

    QString puesto;
    QString impresora;
    QString puerto = QStringLiteral("COM3");
    QString encabezado1Si = QStringLiteral("N");
    QString encabezado1;
    QString encabezado2Si = QStringLiteral("N");
    QString encabezado2;
    QString numeroSi = QStringLiteral("N");
    QString clienteSi = QStringLiteral("N");
    QString pieSi = QStringLiteral("N");
    QString pie;
    QString dosLineas = QStringLiteral("N");
    char relleno = ' ';

    QByteArray bytes() const
    {
        QByteArray r;
        const auto campo = [&](const QString &texto, int ancho) {
            QByteArray b = texto.toLatin1().left(ancho);
            r += b + QByteArray(ancho - b.size(), relleno);
        };
        campo(puesto, 254);
        campo(impresora, 150);
        campo(puerto, 5);
        campo(QString(), 2);
        campo(encabezado1Si, 1);
        campo(encabezado1, 150);
        campo(encabezado2Si, 1);
        campo(encabezado2, 150);
        campo(numeroSi, 1);
        campo(clienteSi, 1);
        campo(pieSi, 1);
        campo(pie, 150);
        campo(QString(), 1);
        campo(QString(), 20);
        campo(QString(), 20);
        campo(dosLineas, 1);
        campo(QString(), 2);
        return r;
    }
};
