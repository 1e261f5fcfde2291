#pragma once

#include "platform/text/currency.h"

#include <QString>

#include <optional>

// The two links of a row of the list page, read back from the address the
// browser reports (with its percent-encoding already undone):
//   edit link     "_EDIT_|*01|PERIODO|*02|MES_OPERATIVO| ... |*12|SECUENCIA|*13|"
//   voucher link  "_TCorigen_TC_CpteOrigen_IdComprobante_Cuenta_CUENTA"
// The markers are found anywhere in the address, without regard to case:
// the browser resolves the relative link against the list page's folder.
class EnlaceReparteCentros
{
public:
    enum class Tipo { Otro, Edicion, Comprobante };

    // The values of an edit link. TIPO_REG and MONEDA are fitted back to
    // their stored four characters, a "\" in the date is read as "/".
    struct Linea
    {
        QString PERIODO;
        QString MES_OPERATIVO;
        QString NUMERO_ASIENTO; // a whole number
        QString TIPO_REG;
        QString CUENTA;
        Currency Importe;
        QString TC;
        QString IdComprobante;
        QString FECHA; // the regional short date, as the list writes it
        QString MONEDA;
        QString DEBE_HABER;
        QString SECUENCIA; // a whole number
    };

    // The values of a voucher link: type, branch (4), number (8), letter
    // (1) and the line's account.
    struct Comprobante
    {
        QString TC;
        QString Sucursal;
        QString Numero;
        QString Letra;
        QString Cuenta;
    };

    // "_Edit_" makes an edit link (also when "_TCorigen_" is there too),
    // else "_TCorigen_" a voucher link; anything else is an ordinary address
    // that the browser loads.
    static Tipo TipoEnlace(const QString &direccion);

    // Decodes an edit link. A link without its thirteen markers in order, or
    // whose amount or date does not convert, or whose entry number or
    // sequence is not a whole number, gives nothing and the operator's
    // message in *mensaje.
    static std::optional<Linea> DecodificaEdicion(const QString &direccion, QString *mensaje = nullptr);

    // Decodes a voucher link; nothing (and the message) when one of its
    // three markers is missing.
    static std::optional<Comprobante> DecodificaComprobante(const QString &direccion, QString *mensaje = nullptr);

    // The message of a link that cannot be used.
    static QString MensajeEnlaceIncompleto();
};
