#include "lookup/lib_clscons3.h"

#include "startup/configuracion.h"

#include <exception>
#include <functional>

AutoInstance<Lib_ClsCons3> gConsulta;

namespace {

// Runs one step of the engine's set-up; a failure leaves what the step
// would have set as it was.
void paso(const std::function<void()> &accion)
{
    try {
        accion();
    } catch (const std::exception &) {
    }
}

// A stock threshold: the setting's text, 0 for an empty read.
Variant umbralStock(const QString &clave)
{
    const QString texto = Cfg(clave);
    if (texto.isEmpty())
        return Variant(qint32(0));
    return Variant(texto);
}

Lib_ClsCons3::Respuesta &respuesta()
{
    static Lib_ClsCons3::Respuesta actual;
    return actual;
}

} // namespace

Lib_ClsCons3::Respuesta Lib_ClsCons3::setRespuesta(Respuesta r)
{
    Respuesta anterior = std::move(respuesta());
    respuesta() = std::move(r);
    return anterior;
}

Lib_ClsCons3::Lib_ClsCons3()
{
    CmpsDevueltos = QList<Variant>();
    Valores = QList<Variant>();
    paso([this] { MuestraStock = Cfg(QStringLiteral("MostrarStockenConsultas")); });
    paso([this] { StkNivel1 = umbralStock(QStringLiteral("Stk_Nivel1")); });
    paso([this] { StkNivel2 = umbralStock(QStringLiteral("Stk_Nivel2")); });
    paso([this] { StkNivel3 = umbralStock(QStringLiteral("Stk_Nivel3")); });
    paso([this] { StkNivel4 = umbralStock(QStringLiteral("Stk_Nivel4")); });
    paso([this] {
        const QString like = Cfg(QStringLiteral("UsaConsultaLike"));
        m_usaConsultaLike = like.compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
    });
}

void Lib_ClsCons3::ConsultaSearch(const QString &sql, const QList<QString> &cmpsDevueltos, const QString &Clave,
                                  const QString &CampoBusqueda, const QString &Where, const QString &SentenciaOpcional,
                                  bool TreeView, const QString &ValoresDefault)
{
    Q_UNUSED(cmpsDevueltos)
    Q_UNUSED(Clave)
    Q_UNUSED(CampoBusqueda)
    Q_UNUSED(Where)
    Q_UNUSED(SentenciaOpcional)
    Q_UNUSED(TreeView)
    Q_UNUSED(ValoresDefault)
    if (respuesta())
        respuesta()(*this, sql);
    Checks = false;
    CampoDevuelto.clear();
}
