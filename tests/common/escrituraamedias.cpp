#include "tests/common/escrituraamedias.h"

#include <QFile>
#include <QtEndian>

namespace {

QByteArray lee(const QString &archivo)
{
    QFile f(archivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void agrega32(QByteArray &out, quint32 valor)
{
    char bytes[4];
    qToBigEndian(valor, bytes);
    out.append(bytes, 4);
}

quint32 lee32(const QByteArray &datos, int desde)
{
    return qFromBigEndian<quint32>(datos.constData() + desde);
}

// The page size a database header gives (0: no header).
int tamPagina(const QByteArray &archivo)
{
    if (archivo.size() < 100)
        return 0;
    const int pagina = (quint8(archivo[16]) << 8) | quint8(archivo[17]);
    return pagina == 1 ? 65536 : pagina;
}

} // namespace

EscrituraAMedias::EscrituraAMedias(const QString &archivo) : m_archivo(archivo), m_antes(lee(archivo)) {}

QString EscrituraAMedias::diario() const
{
    const QByteArray ahora = lee(m_archivo);
    const quint32 token = ahora.size() >= 72 ? lee32(ahora, 68) : 0;
    return m_archivo + QStringLiteral("-journal")
           + (token ? QString::number(token, 16).rightJustified(8, QLatin1Char('0')) : QString());
}

bool EscrituraAMedias::devuelvePagina1() const
{
    const int pagina = tamPagina(m_antes);
    QFile f(m_archivo);
    return pagina > 0 && f.open(QIODevice::ReadWrite) && f.write(m_antes.left(pagina)) == pagina && f.flush();
}

bool EscrituraAMedias::escribeDiario(const QString &nombre, bool sinPagina1) const
{
    const QByteArray ahora = lee(m_archivo);
    const int pagina = tamPagina(m_antes);
    if (pagina == 0 || ahora.isEmpty())
        return false;
    constexpr quint32 kNonce = 0x2468ace1;
    constexpr int kSector = 512;
    QByteArray registros;
    quint32 cuantos = 0;
    for (int n = 0; (n + 1) * pagina <= m_antes.size(); ++n) {
        const QByteArray antes = m_antes.mid(n * pagina, pagina);
        if (n == 0 ? sinPagina1 : ahora.mid(n * pagina, pagina) == antes)
            continue;
        agrega32(registros, quint32(n + 1));
        registros += antes;
        quint32 suma = kNonce;
        for (int k = pagina - 200; k > 0; k -= 200)
            suma += quint8(antes[k]);
        agrega32(registros, suma);
        ++cuantos;
    }
    QByteArray diario("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    agrega32(diario, cuantos);
    agrega32(diario, kNonce);
    agrega32(diario, quint32(m_antes.size() / pagina));
    agrega32(diario, kSector);
    agrega32(diario, quint32(pagina));
    diario.append(kSector - diario.size(), '\0');
    diario += registros;
    QFile f(nombre.isEmpty() ? this->diario() : nombre);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(diario) == diario.size() && f.flush();
}
