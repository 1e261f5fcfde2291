#pragma once

#include "pages/clsrezuzeza_htm.h"
#include "pages/ventanadetalle.h"
#include "platform/text/variant.h"

#include <QList>
#include <QString>

#include <functional>

// The account detail window: it writes no page of its own and shows
// whatever file stands at its page path; its caption stays the design's.
// Its "MAIL" button hands the page to the send form.
class FrmControlDiferenciasPopUp : public VentanaDetalle
{
    Q_OBJECT

public:
    FrmControlDiferenciasPopUp();

    // Keeps the arguments, writes the style sheet into the folder and
    // points the browser at the page path. False when the temporary folder
    // cannot be had or written: the caller tells the operator through
    // Muestra.
    bool Mostrar(const QString &NombreArchivo, const Variant &Titulo, const QString &Cuenta, const Variant &EsHoja,
                 const QString &FhInicio, const QString &FhTope, qint16 eTipoListado,
                 const QList<Variant> &eUnidadesNegocio, const QList<Variant> &eCentrosCostos, bool eNormal,
                 const Variant &eCantidadNiveles);

    // What the "MAIL" button calls with an empty account and the page path:
    // the send form's mailing of a page. Tests put their own in place;
    // returns the one there before.
    using EnviaMail = std::function<void(QString &Cuenta, QString &Arch)>;
    static EnviaMail setEnviaMail(EnviaMail envia);

protected:
    void botonMail() override;

private:
    QString ObtenerTextoVacio() const { return QString(); }

    // The arguments of the last Mostrar, kept as given.
    struct Argumentos
    {
        QString NombreArchivo;
        Variant Titulo;
        QString Cuenta;
        Variant EsHoja;
        QString FhInicio;
        QString FhTope;
        qint16 eTipoListado = 0;
        QList<Variant> eUnidadesNegocio;
        QList<Variant> eCentrosCostos;
        Variant eNormal;
        Variant eCantidadNiveles;
    };
    Argumentos m_argumentos;
    clsRezuZeza_HTM m_pagina;
};
