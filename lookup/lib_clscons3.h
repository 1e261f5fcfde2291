#pragma once

#include "platform/lib/autoinstance.h"
#include "platform/text/variant.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The lookup engine behind every [F5]: builds the lookup query, shows the
// list or tree lookup window modally and hands back the chosen value(s).
class Lib_ClsCons3 {
public:
    // Makes CmpsDevueltos and Valores empty lists and reads the settings
    // MostrarStockenConsultas, Stk_Nivel1 to Stk_Nivel4 and UsaConsultaLike
    // (each read on its own; a failed read changes nothing).
    Lib_ClsCons3();

    // --- public variables, in interface order ---------------------------------
    // Colours of the article rows by stock level: the setting's text, or the
    // whole number 0 where the read gave an empty text.
    Variant StkNivel1;
    Variant StkNivel2;
    Variant StkNivel3;
    Variant StkNivel4;
    // The setting MostrarStockenConsultas as read ("SI" colours article rows).
    QString MuestraStock;
    // Made empty on creation; nothing reads it.
    std::optional<QList<Variant>> CmpsDevueltos;
    // Results of the last lookup; absent after a cancelled one.
    std::optional<QList<Variant>> Valores;
    std::optional<QList<Variant>> Cantidades;
    // Multiple choice with check boxes; back to false after every lookup.
    bool Checks = false;
    // The chosen row's value of CampoDevuelto; "" when cancelled.
    Variant ValorDevuelto;
    // The main connection's string (start-up sets it).
    QString gConnString;
    // Full path of the lookup-definition file (start-up sets it).
    QString gRutaMascaraConsultas;
    // Table-name lookups use the lookup-definition file (start-up sets it).
    bool gUsarMascarasConsultas = false;
    // The list window lets the operator enter quantities.
    bool UsaCantidades = false;
    // The column whose value the next lookup returns; "" after every lookup.
    QString CampoDevuelto;

    // The like-search flag: the setting UsaConsultaLike read "SI" (any case)
    // when the engine was made.
    bool usaConsultaLike() const { return m_usaConsultaLike; }

    // The lookup. Until the lookup windows exist it shows nothing: the
    // results stay as they were, Checks and CampoDevuelto are reset.
    void ConsultaSearch(const QString &sql, const QList<QString> &CmpsDevueltos = {}, const QString &Clave = QString(),
                        const QString &CampoBusqueda = QString(), const QString &Where = QString(),
                        const QString &SentenciaOpcional = QString(), bool TreeView = false,
                        const QString &ValoresDefault = QString());

    // Tests answer the lookup without a window: the handler gets the engine
    // (Checks and CampoDevuelto as the caller set them) and the statement,
    // and sets ValorDevuelto or Valores. An empty handler restores the
    // engine's own lookup. Returns the previous handler.
    using Respuesta = std::function<void(Lib_ClsCons3 &engine, const QString &sql)>;
    static Respuesta setRespuesta(Respuesta respuesta);

private:
    bool m_usaConsultaLike = false;
};

extern AutoInstance<Lib_ClsCons3> gConsulta;
