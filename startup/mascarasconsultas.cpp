/*
 * Writes the built-in lookup definitions into the fixed-record file and converts between a
 * MascaraConsulta and its record bytes. kDefectos holds the eleven defaults: title, table,
 * '|'-separated columns, and an empty filter. GeneraMascarasConsultas turns each into bytes with
 * registro, which pads every field through campoFijo, and appends them. desdeRegistro reads the
 * same layout back field by field.
 */
#include "startup/mascarasconsultas.h"

#include "lookup/lib_clscons3.h"
#include "platform/text/win1252.h"

#include <QFile>

namespace {

struct Defecto {
    const char *titulo;
    const char *tabla;
    const char *campos;
};

const Defecto kDefectos[] = {
    {"ARTICULOS", "V_MA_ARTICULOS", "|DESCRIPCION|IDARTICULO|"},
    {"CLIENTES", "VT_CLIENTES", "|RAZON_SOCIAL|CODIGO|CONTACTO|"},
    {"PROVEEDORES", "VT_PROVEEDORES", "|RAZON_SOCIAL|CODIGO|"},
    {"CONTACTOS", "MA_CONTACTOS", "|Nombre_y_Apellido|Domicilio|Localidad|Telefono|"},
    {"VENDEDORES", "V_TA_VENDEDORES", "|NOMBRE|IDVENDEDOR|"},
    {"TECNICOS", "V_TA_TECNICOS", "|NOMBRE|IDTECNICO|"},
    {"MANTENIMIENTOS", "V_MA_MANTENIMIENTOS", "|DESCRIPCION|CODIGO|"},
    {"CUENTAS", "MA_CUENTAS", "|DESCRIPCION|CODIGO|"},
    {"TAREAS", "V_TA_Tareas", "|Descripcion|IdTarea|"},
    {"UnidadNegocio", "V_TA_UnidadNegocio", "|Descripcion|Codigo|"},
    {"DEPOSITO", "V_TA_DEPOSITO", "|Descripcion|IdDeposito|"},
};

QByteArray campoFijo(const QString &texto, int largo)
{
    // The cut comes after encoding, so widths count Windows-1252 bytes. "CUENTAS" fills 7 of the
    // title's 100 bytes and 93 blanks follow.
    QByteArray bytes = Win1252::encode(texto).left(largo);
    bytes.append(QByteArray(largo - bytes.size(), ' '));
    return bytes;
}

} // namespace

QByteArray MascaraConsulta::registro() const
{
    QByteArray bytes;
    bytes.reserve(kLargoRegistro);
    bytes += campoFijo(Titulo, kLargoTitulo);
    bytes += campoFijo(Tabla, kLargoTabla);
    bytes += campoFijo(Campos, kLargoCampos);
    bytes += campoFijo(Filtro, kLargoFiltro);
    // 100 + 100 + 500 + 500 + 2 gives the 1202 of kLargoRegistro.
    bytes += "\r\n";
    return bytes;
}

MascaraConsulta MascaraConsulta::desdeRegistro(const QByteArray &bytes)
{
    MascaraConsulta m;
    qsizetype pos = 0;
    // Fields are read in write order at offsets 0, 100, 200 and 700; the CR LF at 1200 is not
    // read, and shorter input gives shorter or empty fields.
    auto campo = [&](int largo) {
        const QString texto = Win1252::decode(bytes.mid(pos, largo));
        pos += largo;
        return texto;
    };
    m.Titulo = campo(kLargoTitulo);
    m.Tabla = campo(kLargoTabla);
    m.Campos = campo(kLargoCampos);
    m.Filtro = campo(kLargoFiltro);
    return m;
}

bool GeneraMascarasConsultas()
{
    return GeneraMascarasConsultas(gConsulta->gRutaMascaraConsultas);
}

bool GeneraMascarasConsultas(const QString &ruta)
{
    QFile archivo(ruta);
    // ReadWrite creates a missing file and keeps the records already there.
    if (!archivo.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return false;
    for (const Defecto &d : kDefectos) {
        MascaraConsulta m;
        m.Titulo = QString::fromUtf8(d.titulo).trimmed();
        m.Tabla = QString::fromUtf8(d.tabla);
        m.Campos = QString::fromUtf8(d.campos).trimmed();
        // Only whole records count: a 2500-byte file holds 2, so the write starts at 2404 and
        // covers the 96 trailing bytes.
        const qint64 numero = archivo.size() / MascaraConsulta::kLargoRegistro;
        // A failed seek or short write stops at once; records already written stay in the file.
        if (!archivo.seek(numero * MascaraConsulta::kLargoRegistro)
            || archivo.write(m.registro()) != MascaraConsulta::kLargoRegistro)
            return false;
    }
    return archivo.flush();
}
