/*
 * Checks how the links reported by the list page are recognised and decoded. TipoEnlace sorts an
 * address into Edicion, Comprobante or Otro. DecodificaEdicion reads the twelve values that sit
 * between numbered markers of an edit link, and DecodificaComprobante reads the type, voucher and
 * account of a voucher link. Either one returns an empty result with a message when the link
 * cannot be used. The refusal cases compare exact message texts, so any change to a wording in the
 * decoder must be made here too.
 */
#include "costcentres/enlacerepartecentros.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using Tipo = EnlaceReparteCentros::Tipo;

// An edit link as the browser reports it: resolved against the list page's
// folder.
QString enlaceEdicion(const QStringList &valores)
{
    QString s = QStringLiteral("file:///tmp/rc/_EDIT_");
    // Each value follows a marker with its two-digit position. For example, k = 0 appends
    // "|*01|2025" and k = 11 appends "|*12|7".
    for (int k = 0; k < valores.size(); ++k)
        s += QStringLiteral("|*%1|").arg(k + 1, 2, 10, QLatin1Char('0')) + valores.at(k);
    // The closing "|*13|" ends the list; the refusal tests show that a link without it is
    // incomplete.
    return s + QStringLiteral("|*13|");
}

// Twelve valid values in link order. The tests below change them by index: 2 is the entry number,
// 5 the amount with a decimal comma, 8 the date with backslashes, 9 the currency and 11 the
// sequence.
QStringList valoresBuenos()
{
    return {QStringLiteral("2025"),  QStringLiteral("1"),          QStringLiteral("10"),
            QStringLiteral("2"),     QStringLiteral("5.1.01"),     QStringLiteral("1234,5"),
            QStringLiteral("FC"),    QStringLiteral("000100000010A"), QStringLiteral("15\\01\\2025"),
            QStringLiteral("1"),     QStringLiteral("D"),          QStringLiteral("7")};
}

} // namespace

// Markers match in any case. An "_Edit_" link that also carries voucher markers still counts as an
// edit link, and a voucher marker alone is enough for Comprobante.
TEST(EnlaceReparteCentros, TellsEditAndVoucherLinksFromOtherAddresses)
{
    const struct
    {
        const char *direccion;
        Tipo tipo;
    } casos[] = {
        {"file:///tmp/rc/_EDIT_|*01|2025|*13|", Tipo::Edicion},
        {"file:///tmp/rc/_edit_|*01|2025|*13|", Tipo::Edicion},
        {"file:///tmp/rc/_Edit__TCorigen_FC", Tipo::Edicion},
        {"file:///tmp/rc/_TCorigen_FC_CpteOrigen_000100000010A_Cuenta_5.1.01", Tipo::Comprobante},
        {"file:///tmp/rc/_tcorigen_FC", Tipo::Comprobante},
        {"file:///tmp/rc/RezuZEZA.htm", Tipo::Otro},
        {"about:blank", Tipo::Otro},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.direccion);
        EXPECT_EQ(EnlaceReparteCentros::TipoEnlace(QString::fromUtf8(c.direccion)), c.tipo);
    }
}

TEST(EnlaceReparteCentros, DecodesTheTwelveValuesOfAnEditLink)
{
    QString mensaje;
    // Decoding normalises some values besides checking them, as the expectations below show.
    const auto l = EnlaceReparteCentros::DecodificaEdicion(enlaceEdicion(valoresBuenos()), &mensaje);
    ASSERT_TRUE(l.has_value()) << mensaje.toStdString();
    EXPECT_EQ(l->PERIODO, QStringLiteral("2025"));
    EXPECT_EQ(l->MES_OPERATIVO, QStringLiteral("1"));
    EXPECT_EQ(l->NUMERO_ASIENTO, QStringLiteral("10"));
    // Record type and currency come back left-padded with spaces to four characters: "2" becomes "
    // 2".
    EXPECT_EQ(l->TIPO_REG, QStringLiteral("   2"));
    EXPECT_EQ(l->CUENTA, QStringLiteral("5.1.01"));
    // "1234,5" is read with a decimal comma and stored as raw 12345000, which is the amount times
    // ten thousand.
    EXPECT_EQ(l->Importe, Currency::fromRaw(12345000));
    EXPECT_EQ(l->TC, QStringLiteral("FC"));
    EXPECT_EQ(l->IdComprobante, QStringLiteral("000100000010A"));
    // The link's backslashes in the date become slashes.
    EXPECT_EQ(l->FECHA, QStringLiteral("15/01/2025"));
    EXPECT_EQ(l->MONEDA, QStringLiteral("   1"));
    EXPECT_EQ(l->DEBE_HABER, QStringLiteral("D"));
    EXPECT_EQ(l->SECUENCIA, QStringLiteral("7"));
    // On success the message is left untouched.
    EXPECT_TRUE(mensaje.isEmpty());

    // Empty values and a date with its time pass.
    QStringList v = valoresBuenos();
    // An empty currency stays empty rather than being padded, and a date with a time is accepted
    // as written.
    v[9].clear();
    v[8] = QStringLiteral("15/01/2025 10:30:00");
    const auto m = EnlaceReparteCentros::DecodificaEdicion(enlaceEdicion(v));
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->MONEDA, QString());
    EXPECT_EQ(m->FECHA, QStringLiteral("15/01/2025 10:30:00"));
}

// Each case must return no value and set the message. A broken marker structure gives the shared
// incomplete-link text. A bad value gives a message that names the field and quotes the raw value
// exactly, trailing line end included.
TEST(EnlaceReparteCentros, RefusesAnEditLinkThatCannotBeUsed)
{
    const QString incompleto = EnlaceReparteCentros::MensajeEnlaceIncompleto();
    const auto cambiado = [](int indice, const char *valor) {
        QStringList v = valoresBuenos();
        v[indice] = QString::fromUtf8(valor);
        return enlaceEdicion(v);
    };
    QString sinMarca = enlaceEdicion(valoresBuenos());
    sinMarca.remove(QStringLiteral("|*13|"));
    // "|*03|" is moved to the front and its place is taken by "|*XX|", so the markers no longer
    // run from 01 to 13 in order.
    QString desordenado = enlaceEdicion(valoresBuenos());
    desordenado.replace(QStringLiteral("|*03|"), QStringLiteral("|*XX|"));
    desordenado.prepend(QStringLiteral("|*03|"));

    const struct
    {
        const char *caso;
        QString direccion;
        QString mensaje;
    } casos[] = {
        {"end marker missing", sinMarca, incompleto},
        {"marker out of order", desordenado, incompleto},
        {"bare marker", QStringLiteral("file:///tmp/rc/_EDIT_"), incompleto},
        {"amount", cambiado(5, "12a"), QStringLiteral("El importe del enlace no es válido: 12a")},
        {"empty amount", cambiado(5, ""), QStringLiteral("El importe del enlace no es válido: ")},
        {"date", cambiado(8, "32/13/2025"), QStringLiteral("La fecha del enlace no es válida: 32/13/2025")},
        {"entry number", cambiado(2, "10 OR 1=1"),
         QStringLiteral("El número de asiento del enlace no es válido: 10 OR 1=1")},
        {"sequence", cambiado(11, "1;DELETE MV_ASIENTOS"),
         QStringLiteral("La secuencia del enlace no es válida: 1;DELETE MV_ASIENTOS")},
        {"decimal sequence", cambiado(11, "1,5"), QStringLiteral("La secuencia del enlace no es válida: 1,5")},
        // "%0A" in the link: the line end is not part of a whole number.
        {"sequence and a line end", cambiado(11, "2\n"), QStringLiteral("La secuencia del enlace no es válida: 2\n")},
        {"entry number and a line end", cambiado(2, "10\n"),
         QStringLiteral("El número de asiento del enlace no es válido: 10\n")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        QString mensaje;
        EXPECT_FALSE(EnlaceReparteCentros::DecodificaEdicion(c.direccion, &mensaje).has_value());
        EXPECT_EQ(mensaje, c.mensaje);
    }
}

// The type lies between "_TCorigen_" and "_CpteOrigen_". The 13 characters after the voucher
// marker split into a four-character branch, an eight-character number and a one-character letter.
// The account is everything after "_Cuenta_".
TEST(EnlaceReparteCentros, DecodesAVoucherLink)
{
    const struct
    {
        const char *direccion;
        const char *tc, *sucursal, *numero, *letra, *cuenta;
    } casos[] = {
        {"file:///tmp/rc/_TCorigen_FC_CpteOrigen_000100000010A_Cuenta_21010101", "FC", "0001", "00000010", "A",
         "21010101"},
        {"file:///tmp/rc/_tcorigen_NCC_cpteorigen_000200000011B_CUENTA_", "NCC", "0002", "00000011", "B", ""},
        // The voucher is the 13 characters after its marker, whatever they are.
        {"file:///tmp/rc/_TCorigen_FC_CpteOrigen_0001_Cuenta_5", "FC", "0001", "_Cuenta_", "5", "5"},
        {"file:///tmp/rc/_Cuenta_5_TCorigen_FC_CpteOrigen_12", "FC", "12", "", "2", "5_TCorigen_FC_CpteOrigen_12"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.direccion);
        const auto v = EnlaceReparteCentros::DecodificaComprobante(QString::fromUtf8(c.direccion));
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(v->TC, QString::fromUtf8(c.tc));
        EXPECT_EQ(v->Sucursal, QString::fromUtf8(c.sucursal));
        EXPECT_EQ(v->Numero, QString::fromUtf8(c.numero));
        EXPECT_EQ(v->Letra, QString::fromUtf8(c.letra));
        EXPECT_EQ(v->Cuenta, QString::fromUtf8(c.cuenta));
    }
    QString mensaje;
    // A link with no "_CpteOrigen_" marker is refused with the incomplete-link message.
    EXPECT_FALSE(EnlaceReparteCentros::DecodificaComprobante(QStringLiteral("file:///tmp/rc/_TCorigen_FC_Cuenta_5"),
                                                             &mensaje)
                     .has_value());
    EXPECT_EQ(mensaje, EnlaceReparteCentros::MensajeEnlaceIncompleto());
}
