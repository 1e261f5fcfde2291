#include "printing/pasosimpresion.h"

#include "platform/db/adoconst.h"
#include "platform/lib/pasos.h"

namespace PasosImpresion {

namespace {

constexpr qint32 kErrLlamadaInvalida = 5; // a failure of the program's own code

ErrInfo traduce(const std::exception &e)
{
    if (const auto *abandono = dynamic_cast<const RutinaAbandonada *>(&e))
        return abandono->error();
    return Pasos::errorDe(e, kErrLlamadaInvalida, QStringLiteral("GeneraAuxiliarComprobantes"));
}

} // namespace

RutinaAbandonada::RutinaAbandonada(const ErrInfo &error)
    : std::runtime_error(error.Description.toStdString())
    , m_error(error)
{
}

bool Sentencia(const std::function<void()> &sentencia)
{
    ErrInfo fallo;
    const Pasos::Resultado resultado = Pasos::ejecutaPaso(sentencia, traduce, [&](const ErrInfo &error) {
        fallo = error;
        return error.Number == ado::kErrUnspecified ? Pasos::Accion::Salir : Pasos::Accion::Seguir;
    });
    if (resultado == Pasos::Resultado::Abandonado)
        throw RutinaAbandonada(fallo);
    return resultado == Pasos::Resultado::Hecho;
}

bool Rutina(const std::function<void()> &rutina)
{
    return Pasos::ejecutaPaso(rutina, traduce, [](const ErrInfo &) { return Pasos::Accion::Salir; })
        == Pasos::Resultado::Hecho;
}

void EjecutaPasos(const std::vector<std::function<void()>> &pasos)
{
    Pasos::ejecuta(Pasos::seguidos(pasos), traduce, [](const ErrInfo &) { return Pasos::Accion::Seguir; });
}

void Verifica(const ErrInfo &error)
{
    if (error.Number == 0)
        return;
    if (error.Number == ado::kErrUnspecified)
        throw RutinaAbandonada(error);
    throw ado::DbError(error.Number, error.Description, error.Source);
}

} // namespace PasosImpresion
