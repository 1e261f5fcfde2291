#pragma once

#include "platform/lib/autoinstance.h"
#include "platform/text/variant.h"

#include <QList>
#include <QString>

#include <optional>

// The lookup engine behind every [F5]: builds the lookup query, shows the
// list or tree lookup window modally and hands back the chosen value(s).
class Lib_ClsCons3
{
public:
    Lib_ClsCons3();

    QString gConnString;
    bool gUsarMascarasConsultas = false;
    QString gRutaMascaraConsultas;
    QString CampoDevuelto;
    bool Checks = false;
    Variant ValorDevuelto;
    // Absent after a lookup the operator cancelled; positions from 1 in the
    // original are indexes from 0 here.
    std::optional<QList<Variant>> Valores;
    std::optional<QList<Variant>> CmpsDevueltos;

    // Settings read on creation.
    bool MostrarStockenConsultas = false;
    QString StkNivel[4];
    bool UsaConsultaLike = false;

    void ConsultaSearch(const QString &sql, const QList<QString> &CmpsDevueltos = {}, const QString &Clave = QString(),
                        const QString &CampoBusqueda = QString(), const QString &Where = QString(),
                        const QString &SentenciaOpcional = QString(), bool TreeView = false,
                        const QString &ValoresDefault = QString());
};

extern AutoInstance<Lib_ClsCons3> gConsulta;
