#include "platform/ui/impresionpdf.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPrinter>
#include <QProcess>

#include <algorithm>
#include <utility>

namespace ui {

namespace {

SistemaImpresion &sistemaInstalado()
{
    static SistemaImpresion sistema;
    return sistema;
}

bool ejecuta(const QString &programa, const QStringList &argumentos)
{
    if (sistemaInstalado())
        return sistemaInstalado()(programa, argumentos);
    QProcess lp;
    lp.start(programa, argumentos);
    return lp.waitForFinished(60000) && lp.exitStatus() == QProcess::NormalExit && lp.exitCode() == 0;
}

bool copia(const QString &pdf, const QString &destino, QString *error)
{
    if (QFileInfo(pdf).canonicalFilePath() == QFileInfo(destino).canonicalFilePath())
        return true;
    QFile::remove(destino);
    if (QFile::copy(pdf, destino))
        return true;
    *error = QStringLiteral("No se pudo escribir el archivo %1").arg(destino);
    return false;
}

// The pages as pictures, at most 300 dots an inch: enough for paper, small
// enough for memory.
bool dibuja(const QString &pdf, QPrinter &printer, QString *error)
{
    QPdfDocument documento;
    if (documento.load(pdf) != QPdfDocument::Error::None || documento.pageCount() == 0) {
        *error = QStringLiteral("No se pudo leer el documento a imprimir");
        return false;
    }
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer)) {
        *error = QStringLiteral("No se pudo imprimir en %1").arg(printer.printerName());
        return false;
    }
    const double dpi = std::min(printer.resolution(), 300);
    for (int i = 0; i < documento.pageCount(); ++i) {
        if (i > 0)
            printer.newPage();
        const QSizeF puntos = documento.pagePointSize(i);
        const QImage imagen = documento.render(i, (puntos * dpi / 72.0).toSize());
        painter.drawImage(QRectF(QPointF(0, 0), puntos * printer.resolution() / 72.0), imagen);
    }
    return painter.end();
}

} // namespace

SistemaImpresion setSistemaImpresion(SistemaImpresion sistema)
{
    return std::exchange(sistemaInstalado(), std::move(sistema));
}

bool imprimePdf(const QString &pdf, QPrinter &printer, QString *error)
{
    QString propio;
    if (!error)
        error = &propio;
    if (!printer.outputFileName().isEmpty())
        return copia(pdf, printer.outputFileName(), error);
    QStringList argumentos;
    if (!printer.printerName().isEmpty())
        argumentos << QStringLiteral("-d") << printer.printerName();
    argumentos << QStringLiteral("-n") << QString::number(std::max(1, printer.copyCount()));
    if (!printer.docName().isEmpty())
        argumentos << QStringLiteral("-t") << printer.docName();
    argumentos << QStringLiteral("--") << pdf;
    if (ejecuta(QStringLiteral("lp"), argumentos))
        return true;
    return dibuja(pdf, printer, error);
}

} // namespace ui
