// Fuzz driver for voucher printing, run by hand (ctest does not run it):
//
//   RC_FUZZ_SECONDS=600 RC_FUZZ_SEED=7 QT_QPA_PLATFORM=offscreen
//   build/tests/printing/fuzz_printing_comprobantes
//
// (RC_FUZZ_SECONDS defaults to 20, RC_FUZZ_SEED to the clock; the seed is
// printed, and so is every round that fails, with the voucher it made.
// RC_FUZZ_MUESTRA naming a folder keeps there the papers of the rounds
// that fail. Build it in a sanitizer build to have ASan and UBSan watch it.)
//
// On the demo database with the food distributor's company and customers
// (comprobantes_distribuidora.sql), each round makes a voucher of a random
// type (invoice, credit note, debit note), letter (A, B, C, M, E),
// electronic or not (its CAE dated before or after the start of the QR
// code, in pesos or dollars with or without a rate of its day), with random
// lines: quantities of up to three decimals, negative returns, prices of
// up to six decimals (stored at the four of their column), VAT rates 0,
// 10.5, 21 and 27 %, line discounts, large figures, and texts with &, <, >,
// quotes, apostrophes and ñ; the decimals setting 2 or 4. It prints it to
// PDF through the program's own print path, as the voucher mailing prints
// it, and every fourth round mails it through the real mailing to the SMTP
// sink. Each paper is read back from its word boxes. Checked:
// - an electronic voucher prints only on an electronic form of its type and
//   letter: titled by its type, the tax agency's code of its type and
//   letter, its CAE and the CAE's due date, and, from the QR code's start
//   date on, a QR code that decodes to the voucher's own figures (none
//   before it); with no such form, nothing prints, the operator is told it
//   would carry neither CAE nor QR code, and the mailing says the voucher
//   did not print and sends nothing;
// - a plain voucher prints with no CAE and no QR code;
// - every line once, its quantity and amount the stored ones, its price at
//   the decimals of the setting, and quantity by price (less the discount
//   shown) making its amount at the printed decimals; the lines make the
//   subtotal (the total on letter B, whose prices carry VAT); the subtotal
//   and every VAT rate make the total; the totals on the last page, every
//   later page headed;
// - no text cut: the customer's name and every description whole, no word
//   past the page or its column, none on another;
// - no dialog beyond the one above, and the sanitizers say nothing.
#include "data/db_dll.h"
#include "lookup/lib_clscons3.h"
#include "platform/mail/smtpmail.h"
#include "platform/text/currency.h"
#include "platform/text/regional.h"
#include "sending/frmenviar.h"
#include "sending/logicaenviar.h"
#include "sending/relojes.h"
#include "tests/common/servidorsmtp.h"
#include "tests/printing/impresionpdf.h"
#include "tests/printing/papel.h"
#include "tests/startup/variableentorno.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

using namespace papeles;

namespace {

qint64 entorno(const char *nombre, qint64 porDefecto)
{
    bool ok = false;
    const qint64 v = qEnvironmentVariable(nombre).toLongLong(&ok);
    return ok ? v : porDefecto;
}

// Exact decimals as whole numbers of 10^-scale.
using Entero = __int128;

Entero potencia(int n)
{
    Entero p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// v (of 10^-de) rounded half away from zero to 10^-a (a <= de).
Entero redondea(Entero v, int de, int a)
{
    const Entero d = potencia(de - a);
    const Entero q = v / d, r = v % d;
    if (2 * (r < 0 ? -r : r) >= d)
        return q + (v < 0 ? -1 : 1);
    return q;
}

// A number of 10^-escala as SQL writes it ("-12.345").
QString literal(Entero v, int escala)
{
    const bool negativo = v < 0;
    if (negativo)
        v = -v;
    const Entero p = potencia(escala);
    QString entero = QString::number(static_cast<qulonglong>(v / p));
    QString fraccion = QString::number(static_cast<qulonglong>(v % p)).rightJustified(escala, QLatin1Char('0'));
    return (negativo ? QStringLiteral("-") : QString()) + entero
        + (escala ? QLatin1Char('.') + fraccion : QString());
}

// v of 10^-escala as an amount (four decimals).
Currency cifra(Entero v, int escala)
{
    return Currency::fromRaw(static_cast<qint64>(escala <= 4 ? v * potencia(4 - escala) : redondea(v, escala, 4)));
}

QString sql(QString t)
{
    return QLatin1Char('\'') + t.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// Words of the business's texts, with the characters a report, a PDF or a
// statement treat apart.
const QStringList kPalabras = {
    QStringLiteral("Harina"),     QStringLiteral("000"),       QStringLiteral("&"),         QStringLiteral("Müller"),
    QStringLiteral("<caja>"),     QStringLiteral("x12"),       QStringLiteral("\"extra\""), QStringLiteral("O'Brien"),
    QStringLiteral("Ñandú"),      QStringLiteral("año"),       QStringLiteral("5<6"),       QStringLiteral("a>b"),
    QStringLiteral("azúcar"),     QStringLiteral("(kg)"),      QStringLiteral("1/2"),       QStringLiteral("#3"),
    QStringLiteral("50%"),        QStringLiteral("yerba"),     QStringLiteral("mate"),      QStringLiteral("Cía."),
    QStringLiteral("pequeño"),    QStringLiteral("'comillas'"), QStringLiteral("&amp;"),    QStringLiteral("devolución"),
    QStringLiteral("refrigerado"), QStringLiteral("Paraná"),   QStringLiteral("-"),         QStringLiteral("S.R.L."),
};

// One line of a voucher as the driver stored it.
struct Linea
{
    QString codigo, descripcion;
    Entero cantidad = 0; // 10^-3
    Entero precio = 0;   // 10^-4, as the column keeps it
    Entero total = 0;    // 10^-2
    Entero neto = 0;     // 10^-2, without VAT
    Entero porcDto = 0;  // 10^-2 %
    int alicuota = 0;    // 10^-1 %
};

struct Voucher
{
    QString tc, letra, id, cuenta, nombre, documentoTipo, documentoNumero, moneda = QStringLiteral("   1");
    QDate fecha;
    bool electronico = false;
    QString cae;
    QDate vencimientoCae;
    std::optional<Entero> cotizacion; // 10^-6, a rate of the dollar recorded on its day
    QList<Linea> lineas;
    Entero neto = 0, total = 0; // 10^-2
    QList<std::pair<int, Entero>> iva; // rate (10^-1 %) and amount (10^-2), by slot
    int decimales = 2;
    bool correo = false;

    QString legible() const { return tc + QLatin1Char(' ') + id.left(4) + QLatin1Char('-') + id.mid(4, 8) + QLatin1Char(' ') + letra; }
};

// The program's output: with a folder, one file per print of a file
// destination (the engine writes every print of a job to the one
// PrintFileName); without, where the caller (the mailing) asked.
class SalidaFuzz : public SalidaComprobante
{
public:
    explicit SalidaFuzz(QString base) : m_base(std::move(base)) {}
    void propia(bool si) { m_propia = si; }

    ErrInfo ImprimeReporte(const QString &reporte, const QStringList &orden, const QString &seleccion,
                           const QString &conexion, const QString &f1, const QString &f2, const QString &f3,
                           const QString &f4, const QString &f5, const QString &s1, const QString &s2,
                           const QString &s3) override
    {
        if (m_propia && gReporte->Destino == gReporte->DestinoArchivo())
            gReporte->Opcion(QStringLiteral("PrintFileName"), m_base + QStringLiteral("-%1.pdf").arg(++m_n));
        return SalidaComprobante::ImprimeReporte(reporte, orden, seleccion, conexion, f1, f2, f3, f4, f5, s1, s2, s3);
    }

private:
    QString m_base;
    bool m_propia = true;
    int m_n = 0;
};

class ComprobantesFuzz : public ImpresionPdfPrueba
{
protected:
    void SetUp() override
    {
        ImpresionPdfPrueba::SetUp();
        if (HasFatalFailure())
            return;
        QFile fixture(QStringLiteral(RC_PRINTING_FIXTURES "/comprobantes_distribuidora.sql"));
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
        ejecuta(QString::fromUtf8(fixture.readAll()));
        // Every voucher goes at once; debit notes too.
        ejecuta(QStringLiteral(
            "UPDATE MA_EMAIL SET SinConfirmacion = 1 WHERE codigoactivador = 'FC,NC';"
            "INSERT INTO MA_EMAIL (codigoactivador, baja, SinConfirmacion, De, Para, Asunto, mensaje) VALUES "
            "('ND', 0, 1, 'cobranzas@lapampeana.example', '', 'Nota de débito ', NULL);"
            "INSERT INTO TA_USUARIOS (Nombre, eMail_Server, email_usuario, email_Password, email_ServerOtro, "
            "email_De) VALUES ('ana', 'Otro', 'ana@x.example', 'clave-ana', 'smtp.otro.example', 'ana@x.example')"));
        m_decimales = gCantidadDecimales;
        auto salida = std::make_unique<SalidaFuzz>(m_salida + QStringLiteral("/cpte"));
        m_salidaFuzz = salida.get();
        setSalidaComprobante(std::move(salida));
        m_variableTemp.pon(m_temp.path());
        gTablaConfiguracion.clear();
        gEnviar.release();
        gConsulta.release();
        gUsuarioLogeado = QStringLiteral("ana");
        gDB->gUsuario = QStringLiteral("ana");
        ASSERT_FALSE(ServidorSmtp::archivoCA().isEmpty());
        mail::SmtpMail::setCaFile(ServidorSmtp::archivoCA());
        ASSERT_TRUE(m_sumidero.inicia());
        mail::SmtpMail::setConnectTo({QStringLiteral("::127.0.0.1:%1").arg(m_sumidero.puerto())});
        gEnviar->IdEvento = QStringLiteral("1");
        // Each mailing in a second of its own, so each has its own folder.
        m_reloj = Relojes::setEquipo([this] { return QDateTime(QDate(2025, 3, 14), QTime(9, 0)).addSecs(m_segundo); });
        m_cuit = Cfg(QStringLiteral("CUIT")).remove(QRegularExpression(QStringLiteral("[^0-9]")));
    }

    void TearDown() override
    {
        if (FrmEnviar::cargado())
            delete &FrmEnviar::instancia();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mail::SmtpMail::setConnectTo({});
        mail::SmtpMail::setCaFile(QString());
        Relojes::setEquipo(std::move(m_reloj));
        gCantidadDecimales = m_decimales;
        gEnviar.release();
        gConsulta.release();
        gUsuarioLogeado.clear();
        ImpresionPdfPrueba::TearDown();
    }

    SalidaFuzz &salida() { return *m_salidaFuzz; }

    int azar(int desde, int hasta) { return std::uniform_int_distribution<int>(desde, hasta)(m_azar); }
    bool suerte(int enCien) { return azar(1, 100) <= enCien; }
    template <typename T> const T &uno(const QList<T> &v) { return v.at(azar(0, int(v.size()) - 1)); }

    QString texto(int maxPalabras, int maxLargo)
    {
        QStringList t;
        const int n = azar(1, maxPalabras);
        for (int i = 0; i < n; ++i) {
            const QString p = uno(kPalabras);
            if (t.join(QLatin1Char(' ')).size() + 1 + p.size() > maxLargo)
                break;
            t << p;
        }
        return t.isEmpty() ? QStringLiteral("Mercadería") : t.join(QLatin1Char(' '));
    }

    // A figure of up to `cifras` whole digits and `decimales` decimals, of
    // 10^-escala.
    Entero figura(int cifras, int decimales, int escala)
    {
        const int enteras = azar(0, cifras);
        Entero v = 0;
        for (int i = 0; i < enteras; ++i)
            v = v * 10 + azar(i == 0 ? 1 : 0, 9);
        Entero f = 0;
        for (int i = 0; i < decimales; ++i)
            f = f * 10 + azar(0, 9);
        return v * potencia(escala) + f * potencia(escala - decimales);
    }

    Voucher genera()
    {
        Voucher v;
        ++m_numero;
        v.tc = uno(QList<QString>{QStringLiteral("FC"), QStringLiteral("NC"), QStringLiteral("ND")});
        v.letra = suerte(70) ? uno(QList<QString>{QStringLiteral("A"), QStringLiteral("B")})
                             : uno(QList<QString>{QStringLiteral("C"), QStringLiteral("M"), QStringLiteral("E")});
        v.id = QStringLiteral("%1%2%3").arg(azar(50, 99), 4, 10, QLatin1Char('0')).arg(m_numero, 8, 10, QLatin1Char('0')).arg(v.letra);
        v.cuenta = uno(QList<QString>{QStringLiteral("D0001"), QStringLiteral("D0002"), QStringLiteral("D0003"),
                                      QStringLiteral("D0004")});
        v.nombre = texto(6, 50);
        v.documentoTipo = v.letra == QLatin1String("B") ? QStringLiteral("96") : QStringLiteral("80");
        v.documentoNumero = v.letra == QLatin1String("B") ? QString::number(azar(10000000, 45000000))
                                                           : QStringLiteral("30-%1-%2").arg(azar(50000000, 79999999)).arg(azar(0, 9));
        v.fecha = QDate(2020, 6, 1).addDays(azar(0, 2000));
        v.electronico = suerte(65);
        if (v.electronico) {
            v.cae = QString::number(azar(70000, 79999)) + QString::number(azar(100000000, 999999999));
            v.vencimientoCae = v.fecha.addDays(10);
        }
        if (suerte(20)) {
            v.moneda = QStringLiteral("   2");
            if (suerte(70))
                v.cotizacion = figura(3, azar(0, 6), 6) + potencia(6);
        }
        v.decimales = suerte(50) ? 2 : 4;
        v.correo = suerte(25);

        const bool conIva = v.letra != QLatin1String("C");
        const bool iguales = v.letra == QLatin1String("B");
        const int lineas = suerte(8) ? azar(30, 90) : azar(1, 12);
        const bool grandes = suerte(10);
        QMap<int, std::pair<Entero, Entero>> porAlicuota; // gross and net, 10^-2
        for (int i = 0; i < lineas; ++i) {
            Linea l;
            l.codigo = QStringLiteral("FZ-%1").arg(i + 1, 4, 10, QLatin1Char('0'));
            l.descripcion = texto(suerte(10) ? 40 : 6, 255);
            l.cantidad = figura(grandes ? 4 : 3, azar(0, 3), 3);
            if (l.cantidad == 0)
                l.cantidad = 1000;
            if (suerte(15))
                l.cantidad = -l.cantidad;
            // A price of up to six decimals; the column keeps four.
            l.precio = redondea(figura(grandes ? 7 : 5, azar(0, 6), 6), 6, 4);
            if (suerte(8))
                l.porcDto = figura(1, 2, 2);
            l.alicuota = conIva ? uno(QList<int>{0, 105, 210, 210, 270}) : 0;
            const Entero bruto = l.cantidad * l.precio; // 10^-7
            const Entero conDto = bruto * (10000 - l.porcDto); // 10^-11
            l.total = redondea(conDto, 11, 2);
            // On letter B the price carries VAT: its net rounded to cents.
            l.neto = iguales ? redondea(l.total * 100000 / (1000 + l.alicuota), 4, 2) : l.total;
            auto &suma = porAlicuota[l.alicuota];
            suma.first += l.total;
            suma.second += l.neto;
            v.lineas << l;
        }
        for (auto it = porAlicuota.cbegin(); it != porAlicuota.cend(); ++it) {
            v.neto += it->second;
            if (it.key() == 0)
                continue;
            const Entero iva = iguales ? it->first - it->second : redondea(it->second * it.key(), 5, 2);
            v.iva.append({it.key(), iva});
        }
        v.total = v.neto;
        for (const auto &[alicuota, iva] : v.iva)
            v.total += iva;
        return v;
    }

    void guarda(const Voucher &v)
    {
        QStringList s;
        const auto slot = [&](int i, int que) {
            return i < v.iva.size() ? (que == 0 ? literal(v.iva.at(i).first, 1) : literal(v.iva.at(i).second, 2))
                                    : QStringLiteral("0");
        };
        s << QStringLiteral(
                 "INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHA, CUENTA, NOMBRE, DOMICILIO, LOCALIDAD, "
                 "CondicionIva, documentotipo, documentonumero, UNEGOCIO, MONEDA, cotizacion, IMPORTE, IMPORTE_S_IVA, "
                 "AlicIva, ImporteIva, AlicIva2, ImporteIva2, AlicIva3, ImpIVA3, FechaHora_Grabacion) VALUES "
                 "(%1, %2, 0, %3, %4, %5, 'Bv. Gálvez 1800', 'Santa Fe', %6, %7, %8, '   1', %9, 1, %10, %11, %12, "
                 "%13, %14, %15, %16, %17, %3)")
                 .arg(sql(v.tc), sql(v.id), sql(v.fecha.toString(QStringLiteral("yyyy-MM-dd 00:00:00"))), sql(v.cuenta),
                      sql(v.nombre), sql(v.letra == QLatin1String("B") ? QStringLiteral("CF") : QStringLiteral("RI")),
                      v.documentoTipo, sql(v.documentoNumero), sql(v.moneda))
                 .arg(literal(v.total, 2), literal(v.neto, 2), v.iva.isEmpty() ? QStringLiteral("0") : slot(0, 0),
                      slot(0, 1), slot(1, 0), slot(1, 1), slot(2, 0), slot(2, 1));
        if (v.electronico)
            s << QStringLiteral("INSERT INTO MV_CPTE_ELECTRONICOS (TC, IDCOMPROBANTE, CAE, FECHA_VTO_CAE, FECHA_CPTE) "
                                "VALUES (%1, %2, %3, %4, %5)")
                     .arg(sql(v.tc), sql(v.id), sql(v.cae),
                          sql(v.vencimientoCae.toString(QStringLiteral("yyyy-MM-dd 00:00:00"))),
                          sql(v.fecha.toString(QStringLiteral("yyyy-MM-dd 00:00:00"))));
        if (v.cotizacion) {
            s << QStringLiteral("INSERT INTO TA_COTIZACION (FECHA_HORA, MONEDA2) VALUES (%1, %2)")
                     .arg(sql(v.fecha.toString(QStringLiteral("yyyy-MM-dd 10:00:00"))), literal(*v.cotizacion, 6));
            m_cotizaciones.insert(v.fecha, *v.cotizacion);
        }
        for (const Linea &l : v.lineas) {
            const Entero sinIva = v.letra == QLatin1String("B") ? redondea(l.precio * 10000 / (1000 + l.alicuota), 5, 4)
                                                                  : l.precio;
            s << QStringLiteral(
                     "INSERT INTO MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDARTICULO, DESCRIPCION, IDUNIDAD, "
                     "CANTIDAD, IMPORTE, PorcDto, IMPORTEDTO, TOTAL, IMPORTE_S_IVA, AlicIVA, Impuestos, CantidadUd, "
                     "IdUnidadBase, Equiv_UDBase, CANTIDAD_ORIGEN) VALUES (%1, %2, 0, %3, %4, 'KG', %5, %6, %7, 0, %8, "
                     "%9, %10, 0, %5, 'KG', 1, 0)")
                     .arg(sql(v.tc), sql(v.id), sql(l.codigo), sql(l.descripcion), literal(l.cantidad, 3),
                          literal(l.precio, 4), literal(l.porcDto, 2), literal(l.total, 2), literal(sinIva, 4))
                     .arg(literal(l.alicuota, 1));
        }
        ejecuta(s.join(QStringLiteral(";\n")));
    }

    // What the round found wrong, with the voucher it made.
    void falla(const Voucher &v, const QString &que)
    {
        m_fallas << v.legible() + QStringLiteral(": ") + que;
    }

    // Whether the voucher has an electronic form of its type and letter.
    static bool tieneFormulario(const Voucher &v)
    {
        return v.letra == QLatin1String("A") || v.letra == QLatin1String("B");
    }

    static int codigoAfip(const Voucher &v)
    {
        const int familia = v.tc == QLatin1String("FC") ? 0 : v.tc == QLatin1String("ND") ? 1 : 2;
        return (v.letra == QLatin1String("A") ? 1 : 6) + familia;
    }

    static bool conQr(const Voucher &v) { return v.fecha >= QDate(2021, 3, 1); }

    static QString dinero(Entero v) { return cifra(v, 2).toString(Regional::current(), 2, true); }

    // Everything a paper must show.
    void revisaPapel(const Voucher &v, const QString &pdf, bool entero)
    {
        const Papel p(pdf);
        const QString todo = p.todo();
        const auto mal = [&](const QString &que) { falla(v, que + QStringLiteral("\n") + p.volcado()); };
        for (const QString &f : p.fallas())
            mal(f);
        if (!p.contieneEnOrden(v.nombre))
            mal(QStringLiteral("el nombre «%1» no se lee entero").arg(v.nombre));

        if (v.electronico) {
            const QString titulo = v.tc == QLatin1String("FC")   ? QStringLiteral("FACTURA")
                                   : v.tc == QLatin1String("NC") ? QStringLiteral("NOTA DE CRÉDITO")
                                                                 : QStringLiteral("NOTA DE DÉBITO");
            if (!todo.contains(titulo))
                mal(QStringLiteral("sin el título ") + titulo);
            if (!QRegularExpression(QStringLiteral("COD\\. %1 %2 ").arg(v.letra).arg(codigoAfip(v), 2, 10, QLatin1Char('0')))
                     .match(todo)
                     .hasMatch())
                mal(QStringLiteral("sin el código %1 de la letra").arg(codigoAfip(v)));
            if (!todo.contains(QStringLiteral("CAE N° ") + v.cae))
                mal(QStringLiteral("sin su CAE"));
            if (!todo.contains(QStringLiteral("Fecha de Vto. de CAE ") + v.vencimientoCae.toString(QStringLiteral("dd/MM/yyyy"))))
                mal(QStringLiteral("sin el vencimiento del CAE"));
            revisaQr(v, pdf, conQr(v));
        } else {
            if (todo.contains(QStringLiteral("CAE")))
                mal(QStringLiteral("un comprobante sin CAE lo menciona"));
            if (!pdftools::taxQrData(pdf).isEmpty())
                mal(QStringLiteral("un comprobante no electrónico lleva código QR"));
        }
        if (!entero)
            return;

        // Every line once: its quantity, price and amount, and quantity by
        // price making its amount.
        QHash<QString, int> vistas;
        Entero lineas = 0;
        for (const Papel::Linea &l : p.lineas()) {
            if (l.codigo.isEmpty()) {
                mal(QStringLiteral("una línea sin código: ") + l.texto);
                continue;
            }
            ++vistas[l.codigo];
            const qsizetype i = l.codigo.mid(3).toInt() - 1;
            if (!l.codigo.startsWith(QLatin1String("FZ-")) || i < 0 || i >= v.lineas.size()) {
                mal(QStringLiteral("una línea que no es del comprobante: ") + l.texto);
                continue;
            }
            const Linea &g = v.lineas.at(i);
            lineas += g.total;
            if (l.importe != cifra(g.total, 2))
                mal(QStringLiteral("el importe de %1 no es %2: %3").arg(g.codigo, dinero(g.total), l.texto));
            if (!l.cantidad || *l.cantidad != cifra(g.cantidad, 3))
                mal(QStringLiteral("la cantidad de %1 no es %2: %3").arg(g.codigo, literal(g.cantidad, 3), l.texto));
            const Currency guardado = cifra(g.precio, 4);
            const QString precio = guardado.rounded(v.decimales).toString(Regional::current(), v.decimales, true);
            if (l.textoPrecio != precio)
                mal(QStringLiteral("el precio de %1 no es %2: %3").arg(g.codigo, precio, l.texto));
            if (!l.cantidad || !l.precio)
                continue;
            // Quantity by the printed price, exactly (10^-7).
            const Entero bruto = Entero(l.cantidad->raw()) / 10 * Entero(l.precio->raw());
            const Entero dto = l.descuento ? Entero(l.descuento->raw()) : 0; // 10^-4
            const Entero importe = l.importe.raw();                            // 10^-4
            if (g.porcDto != 0 && !l.descuento)
                mal(QStringLiteral("la línea %1 no muestra su descuento: %2").arg(g.codigo, l.texto));
            if (v.decimales >= 4 || g.precio % potencia(4 - v.decimales) == 0 || l.descuento) {
                if (redondea(bruto, 7, 2) * 100 - dto != importe)
                    mal(QStringLiteral("cantidad por precio no da el importe de %1: %2").arg(g.codigo, l.texto));
            } else {
                // A price rounded to the setting's decimals: the amount
                // within what that rounding and the cents move it.
                const Entero q = l.cantidad->raw() < 0 ? -Entero(l.cantidad->raw()) : Entero(l.cantidad->raw());
                const Entero margen = q / 10 * 5 * potencia(3 - v.decimales) + 50000;
                const Entero diferencia = bruto - importe * 1000;
                if ((diferencia < 0 ? -diferencia : diferencia) > margen)
                    mal(QStringLiteral("cantidad por precio se aleja del importe de %1: %2").arg(g.codigo, l.texto));
            }
        }
        for (const Linea &g : v.lineas) {
            if (vistas.value(g.codigo) != 1)
                mal(QStringLiteral("la línea %1 aparece %2 veces").arg(g.codigo).arg(vistas.value(g.codigo)));
            QString descripcion = g.descripcion;
            if (!p.contieneEnOrden(descripcion.remove(QLatin1Char('\''))))
                mal(QStringLiteral("la descripción de %1 no se lee entera: «%2»").arg(g.codigo, g.descripcion));
        }

        // The lines make the subtotal (the total on letter B); the subtotal
        // and every VAT rate make the total.
        if (!p.subtotal() || !p.total()) {
            mal(QStringLiteral("sin subtotal o total"));
            return;
        }
        if (*p.subtotal() != cifra(v.neto, 2))
            mal(QStringLiteral("el subtotal no es ") + dinero(v.neto));
        if (*p.total() != cifra(v.total, 2))
            mal(QStringLiteral("el total no es ") + dinero(v.total));
        if (lineas != (v.letra == QLatin1String("B") ? v.total : v.neto))
            mal(QStringLiteral("las líneas no hacen el subtotal"));
        QStringList impuestos, esperados;
        Currency suma;
        for (const auto &[rotulo, monto] : p.impuestos()) {
            suma += monto;
            if (monto != Currency())
                impuestos << rotulo + QLatin1Char(' ') + monto.toString(Regional::current(), 2, true);
        }
        for (const auto &[alicuota, iva] : v.iva) {
            if (iva != 0)
                esperados << QStringLiteral("IVA %1 % %2")
                                 .arg(cifra(alicuota, 1).toString(Regional::current(), alicuota % 10 ? 1 : 0, false),
                                      dinero(iva));
        }
        if (impuestos != esperados)
            mal(QStringLiteral("los impuestos son «%1», no «%2»").arg(impuestos.join(QStringLiteral("; ")),
                                                                       esperados.join(QStringLiteral("; "))));
        if (*p.subtotal() + suma != *p.total())
            mal(QStringLiteral("el subtotal y los impuestos no hacen el total"));
        for (const auto &[que, pagina] : p.paginasDelPie()) {
            if (pagina != p.paginas())
                mal(QStringLiteral("«%1» en la página %2 de %3").arg(que).arg(pagina).arg(p.paginas()));
        }
        for (int pagina = 2; pagina <= p.paginas(); ++pagina) {
            if (p.encabezado(pagina) < 0)
                mal(QStringLiteral("la página %1 sin encabezado").arg(pagina));
        }
    }

    void revisaQr(const Voucher &v, const QString &pdf, bool debe)
    {
        const QJsonObject qr = pdftools::taxQrData(pdf);
        if (!debe) {
            if (!qr.isEmpty())
                falla(v, QStringLiteral("un código QR antes de su fecha de inicio"));
            return;
        }
        if (qr.isEmpty()) {
            falla(v, QStringLiteral("ningún dibujo se lee como su código QR"));
            return;
        }
        const auto campo = [&](const char *nombre) { return qr.value(QLatin1String(nombre)); };
        const auto numero = [&](const char *nombre) { return QString::number(qint64(campo(nombre).toDouble())); };
        QStringList mal;
        if (campo("ver").toInt() != 1)
            mal << QStringLiteral("ver");
        if (campo("fecha").toString() != v.fecha.toString(QStringLiteral("yyyy-MM-dd")))
            mal << QStringLiteral("fecha ") + campo("fecha").toString();
        if (numero("cuit") != m_cuit)
            mal << QStringLiteral("cuit ") + numero("cuit");
        if (campo("ptoVta").toInt() != v.id.left(4).toInt())
            mal << QStringLiteral("ptoVta");
        if (campo("tipoCmp").toInt() != codigoAfip(v))
            mal << QStringLiteral("tipoCmp %1").arg(campo("tipoCmp").toInt());
        if (campo("nroCmp").toInt() != v.id.mid(4, 8).toInt())
            mal << QStringLiteral("nroCmp");
        if (Currency::fromDouble(campo("importe").toDouble()) != cifra(v.total, 2))
            mal << QStringLiteral("importe %1").arg(campo("importe").toDouble(), 0, 'f', 2);
        const bool dolar = v.moneda.trimmed() != QLatin1String("1");
        if (campo("moneda").toString() != (dolar ? QLatin1String("DOL") : QLatin1String("PES")))
            mal << QStringLiteral("moneda ") + campo("moneda").toString();
        // The last rate recorded on its day, by this voucher or another.
        const double ctz = dolar && m_cotizaciones.contains(v.fecha) ? double(m_cotizaciones.value(v.fecha)) / 1e6 : 1.0;
        if (std::abs(campo("ctz").toDouble() - ctz) > 1e-9)
            mal << QStringLiteral("ctz %1, no %2").arg(campo("ctz").toDouble(), 0, 'f', 6).arg(ctz, 0, 'f', 6);
        if (campo("tipoDocRec").toInt() != v.documentoTipo.toInt())
            mal << QStringLiteral("tipoDocRec");
        if (numero("nroDocRec") != QString(v.documentoNumero).remove(QLatin1Char('-')))
            mal << QStringLiteral("nroDocRec ") + numero("nroDocRec");
        if (campo("tipoCodAut").toString() != QLatin1String("A"))
            mal << QStringLiteral("tipoCodAut");
        if (numero("codAut") != v.cae)
            mal << QStringLiteral("codAut ") + numero("codAut");
        if (!mal.isEmpty())
            falla(v, QStringLiteral("el código QR no es el del comprobante: ") + mal.join(QStringLiteral(", ")));
    }

    void limpiaSalidas()
    {
        for (const QString &pdf : salidas())
            QFile::remove(QDir(m_salida).filePath(pdf));
    }

    void guardaMuestras(const Voucher &v, const QStringList &pdfs)
    {
        const QString carpeta = qEnvironmentVariable("RC_FUZZ_MUESTRA");
        if (carpeta.isEmpty())
            return;
        QDir().mkpath(carpeta);
        for (int i = 0; i < pdfs.size(); ++i)
            QFile::copy(pdfs.at(i), QDir(carpeta).filePath(QStringLiteral("%1-%2-%3.pdf").arg(v.tc, v.id).arg(i + 1)));
    }

    QString avisoSinFormulario(const Voucher &v) const
    {
        return QStringLiteral("El comprobante electrónico ") + v.legible() + QStringLiteral(" no se imprime");
    }

public:
    void ronda()
    {
        const Voucher v = genera();
        guarda(v);
        if (HasFatalFailure())
            return;
        gCantidadDecimales = QString::number(v.decimales);
        const qsizetype antes = m_fallas.size();
        const bool imprime = !v.electronico || tieneFormulario(v);

        // The print, as the voucher mailing prints it.
        limpiaSalidas();
        m_dialogs->clear();
        salida().propia(true);
        gReporte->Opcion(QStringLiteral("PrintFileType"), QStringLiteral("31"));
        ImpresionPdfPrueba::imprime(v.tc, v.id, gReporte->DestinoArchivo());
        QStringList pdfs;
        for (const QString &pdf : salidas())
            pdfs << QDir(m_salida).filePath(pdf);
        if (imprime) {
            for (const ui::ScriptedDialogs::Shown &d : m_dialogs->shown())
                falla(v, QStringLiteral("un aviso: ") + d.title + QStringLiteral(": ") + d.prompt);
            if (pdfs.isEmpty())
                falla(v, QStringLiteral("no se imprimió"));
            for (const QString &pdf : std::as_const(pdfs))
                revisaPapel(v, pdf, true);
            ++m_impresos;
        } else {
            if (!pdfs.isEmpty())
                falla(v, QStringLiteral("se imprimió sin formulario electrónico"));
            if (m_dialogs->count() != 1 || !m_dialogs->last().prompt.startsWith(avisoSinFormulario(v))
                || !m_dialogs->last().prompt.contains(QStringLiteral("no llevaría su CAE ni su código QR")))
                falla(v, QStringLiteral("el operador no lee por qué no se imprime: ")
                             + (m_dialogs->count() ? m_dialogs->last().prompt : QStringLiteral("ningún aviso")));
            ++m_rechazados;
        }

        // The mailing.
        if (v.correo) {
            m_dialogs->clear();
            salida().propia(false);
            ++m_segundo;
            const qsizetype recibidos = m_sumidero.mensajes().size();
            QString cuenta = v.cuenta, tc = v.tc, id = v.id;
            FrmEnviar::VerificaeMail(cuenta, tc, id);
            salida().propia(true);
            const auto mensajes = m_sumidero.mensajes();
            if (FrmEnviar::cargado()) {
                falla(v, QStringLiteral("el correo quedó en su ventana"));
                delete &FrmEnviar::instancia();
            }
            if (imprime) {
                for (const ui::ScriptedDialogs::Shown &d : m_dialogs->shown())
                    falla(v, QStringLiteral("un aviso del correo: ") + d.title + QStringLiteral(": ") + d.prompt);
                if (mensajes.size() != recibidos + 1 || mensajes.last().adjuntos.size() != 1) {
                    falla(v, QStringLiteral("no llegó su correo con su PDF"));
                } else {
                    const QString pdf = QDir(m_salida).filePath(QStringLiteral("correo.pdf"));
                    QFile archivo(pdf);
                    if (archivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
                        archivo.write(mensajes.last().adjuntos.first().datos);
                    archivo.close();
                    pdfs << pdf;
                    // The mail's PDF may hold every copy of the job: its
                    // marks are checked, the figures on the printed papers.
                    revisaPapel(v, pdf, false);
                    if (!pdftools::text(pdf).contains(dinero(v.total)))
                        falla(v, QStringLiteral("el PDF del correo no lleva su total"));
                }
                ++m_correos;
            } else {
                if (mensajes.size() != recibidos)
                    falla(v, QStringLiteral("se envió por correo sin formulario electrónico"));
                const QString palabra = QStringLiteral("El comprobante ") + v.legible()
                    + QStringLiteral(" no se imprimió: no se envía por correo.");
                if (m_dialogs->count() != 2 || m_dialogs->last().prompt != palabra)
                    falla(v, QStringLiteral("el correo no dice que no se imprimió: ")
                                 + (m_dialogs->count() ? m_dialogs->last().prompt : QStringLiteral("ningún aviso")));
                ++m_noEnviados;
            }
        }
        ++m_rondas;
        if (m_fallas.size() > antes) {
            guardaMuestras(v, pdfs);
            for (qsizetype i = antes; i < m_fallas.size(); ++i)
                ADD_FAILURE() << "round " << m_rondas << " (decimals " << v.decimales << "): "
                              << m_fallas.at(i).toStdString();
        }
    }

    QStringList m_fallas;
    int m_rondas = 0, m_impresos = 0, m_rechazados = 0, m_correos = 0, m_noEnviados = 0;
    std::mt19937 m_azar;

private:
    SalidaFuzz *m_salidaFuzz = nullptr;
    QHash<QDate, Entero> m_cotizaciones; // 10^-6
    int m_numero = 0;
    qint64 m_segundo = 0;
    QString m_cuit;
    QString m_decimales;
    QTemporaryDir m_temp;
    VariableEntorno m_variableTemp{"TEMP"};
    static ServidorSmtp::Opciones opciones()
    {
        ServidorSmtp::Opciones o;
        o.tls = ServidorSmtp::Tls::StartTls;
        o.usuario = QStringLiteral("ana@x.example");
        o.password = QStringLiteral("clave-ana");
        return o;
    }
    ServidorSmtp m_sumidero{opciones()};
    Relojes::Fuente m_reloj;
};

TEST_F(ComprobantesFuzz, RandomVouchersPrintWholeOrNotAtAll)
{
    const qint64 segundos = entorno("RC_FUZZ_SECONDS", 20);
    const auto semilla = static_cast<quint32>(entorno("RC_FUZZ_SEED", QDateTime::currentMSecsSinceEpoch()));
    std::printf("seed %u, %lld s\n", semilla, static_cast<long long>(segundos));
    std::fflush(stdout);
    m_azar.seed(semilla);
    QElapsedTimer reloj;
    reloj.start();
    while (!reloj.hasExpired(segundos * 1000) && !HasFatalFailure() && m_fallas.size() < 50)
        ronda();
    std::printf("%d rounds: %d printed, %d refused for want of their electronic form, %d mailed, %d not mailed; "
                "%lld faults\n",
                m_rondas, m_impresos, m_rechazados, m_correos, m_noEnviados, static_cast<long long>(m_fallas.size()));
}

} // namespace
