#include "platform/lib/motorreportes.h"

void MotorReportes::Formulas(const QStringList &formulas, int indice)
{
    Q_UNUSED(indice)
    m_formulas = formulas;
}

void MotorReportes::Opcion(const QString &nombre, const QString &valor)
{
    for (qsizetype i = 0; i + 1 < m_opciones.size(); i += 2) {
        if (m_opciones.at(i).compare(nombre, Qt::CaseInsensitive) == 0) {
            m_opciones[i + 1] = valor;
            return;
        }
    }
    m_opciones << nombre << valor;
}

QString MotorReportes::opcion(const QString &nombre) const
{
    for (qsizetype i = 0; i + 1 < m_opciones.size(); i += 2) {
        if (m_opciones.at(i).compare(nombre, Qt::CaseInsensitive) == 0)
            return m_opciones.at(i + 1);
    }
    return QString();
}

ErrInfo MotorReportes::ImprimeReporte(const QString &reporte, const QStringList &orden,
                                      const QString &formulaSeleccion, const QString &conexion,
                                      const QString &f1, const QString &f2, const QString &f3,
                                      const QString &f4, const QString &f5, const QString &s1,
                                      const QString &s2, const QString &s3)
{
    Q_UNUSED(orden)
    Q_UNUSED(formulaSeleccion)
    Q_UNUSED(conexion)
    Q_UNUSED(f1)
    Q_UNUSED(f2)
    Q_UNUSED(f3)
    Q_UNUSED(f4)
    Q_UNUSED(f5)
    Q_UNUSED(s1)
    Q_UNUSED(s2)
    Q_UNUSED(s3)
    return ErrInfo{kErrNoDisponible,
                   QStringLiteral("El motor de reportes no está disponible todavía (reporte %1).").arg(reporte),
                   QStringLiteral("MotorReportes")};
}

ErrInfo MotorReportes::ExportaArchivo(const QString &archivo, const QString &destino, int formato)
{
    Q_UNUSED(destino)
    Q_UNUSED(formato)
    return ErrInfo{kErrNoDisponible,
                   QStringLiteral("El motor de reportes no está disponible todavía (reporte %1).").arg(archivo),
                   QStringLiteral("MotorReportes")};
}

void MotorReportes::FinImpresion(int codigo)
{
    Q_UNUSED(codigo)
    m_formulas.clear();
    m_opciones.clear();
}
