#include "platform/report/reportdocument.h"

#include "platform/lib/buscaarchivo.h"
#include "platform/report/htmlexport.h"
#include "platform/report/pagepainter.h"
#include "platform/report/rtfexport.h"
#include "platform/report/sheetexport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPdfWriter>
#include <QSaveFile>

namespace report {

namespace {

const QString kSource = QStringLiteral("MotorReportes");

// A run that only walks (every query of the print runs).
class NullSink : public BandSink
{
public:
    void band(const PlacedBand &band) override { Q_UNUSED(band) }
};

std::optional<QByteArray> readWhole(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

} // namespace

std::optional<QString> findFile(const QString &folder, const QString &name)
{
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return std::nullopt;
    return BuscaArchivo(dir.filePath(name));
}

std::unique_ptr<ReportDocument> ReportDocument::open(const QString &path, const PrintRequest &request,
                                                     std::shared_ptr<DataSource> source, bool record)
{
    const QFileInfo info(path);
    const std::optional<QString> found = findFile(info.path(), info.fileName());
    const std::optional<QByteArray> bytes = found ? readWhole(*found) : std::nullopt;
    if (!bytes)
        throw ReportError(kErrReportNotFound, QStringLiteral("No se encontró el reporte %1").arg(path), kSource);

    std::unique_ptr<ReportDocument> doc(new ReportDocument);
    doc->m_path = *found;
    QString why;
    QByteArray definitionBytes = *bytes;
    QString fileName = QFileInfo(*found).fileName();
    FileReader files;
    if (SavedReport::isSaved(*bytes)) {
        doc->m_saved = SavedReport::fromXml(*bytes, &why);
        if (!doc->m_saved)
            throw ReportError(kErrReportInvalid, QStringLiteral("%1: %2").arg(fileName, why), kSource);
        doc->m_request = doc->m_saved->request;
        fileName = doc->m_saved->mainFile;
        definitionBytes = doc->m_saved->files.value(fileName);
        doc->m_source = std::make_shared<SavedDataSource>(doc->m_saved->queries);
        const QMap<QString, QByteArray> saved = doc->m_saved->files;
        files = [saved](const QString &name) -> std::optional<QByteArray> {
            for (auto it = saved.cbegin(); it != saved.cend(); ++it) {
                if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                    return it.value();
            }
            return std::nullopt;
        };
    } else {
        if (!source)
            throw ReportError(kErrNoData, QStringLiteral("No hay una conexión para leer los datos del reporte"), kSource);
        doc->m_request = request;
        if (record) {
            doc->m_recording = std::make_shared<RecordingDataSource>(source);
            doc->m_source = doc->m_recording;
        } else {
            doc->m_source = source;
        }
        doc->m_files.insert(fileName, *bytes);
        const QString folder = QFileInfo(*found).path();
        ReportDocument *self = doc.get();
        files = [folder, self](const QString &name) -> std::optional<QByteArray> {
            const std::optional<QString> file = findFile(folder, name);
            std::optional<QByteArray> content = file ? readWhole(*file) : std::nullopt;
            if (content)
                self->m_files.insert(name, *content);
            return content;
        };
    }
    const std::optional<ReportDefinition> def = parseReportDefinition(definitionBytes, &why);
    if (!def)
        throw ReportError(kErrReportInvalid, QStringLiteral("%1: %2").arg(fileName, why), kSource);
    doc->m_compiled = CompiledReport::compile(*def, fileName, doc->m_request, *doc->m_source, files);
    doc->m_run = std::make_unique<ReportRun>(*doc->m_compiled, *doc->m_source);
    return doc;
}

QString ReportDocument::name() const
{
    return QFileInfo(m_saved ? m_saved->mainFile : m_path).completeBaseName();
}

QPageLayout ReportDocument::pageLayout() const
{
    return PagePainter::pageLayout(definition());
}

bool ReportDocument::hasRows()
{
    return !m_run->rows().rows.empty();
}

bool ReportDocument::needsPageCount() const
{
    std::function<bool(const CompiledReport &)> scan = [&scan](const CompiledReport &r) {
        auto inBands = [](const QList<CompiledReport::CompiledBand> &bands) {
            for (const auto &b : bands) {
                for (const auto &e : b.elements) {
                    if (e.def->type == Element::Type::PageCount
                        || (e.def->type == Element::Type::PageNumber && e.def->text.contains(QLatin1String("%2"))))
                        return true;
                }
            }
            return false;
        };
        bool found = inBands(r.reportHeaders()) || inBands(r.pageHeaders()) || inBands(r.details())
            || inBands(r.pageFooters()) || inBands(r.reportFooters());
        for (const auto &g : r.groups())
            found = found || inBands(g.headers) || inBands(g.footers);
        for (const auto &s : r.subreports())
            found = found || (s.report && scan(*s.report));
        return found;
    };
    return scan(*m_compiled);
}

void ReportDocument::paint(QPagedPaintDevice &device)
{
    int pages = 0;
    if (needsPageCount()) {
        PagePainter counter(device, definition(), 0, true);
        m_run->run(counter);
        pages = counter.pages();
    }
    PagePainter painter(device, definition(), pages, false);
    m_run->run(painter);
    if (!painter.ok())
        throw ReportError(kErrOutput, QStringLiteral("No se pudo imprimir el reporte %1").arg(name()), kSource);
}

void ReportDocument::writeText(const QString &path, const QByteArray &bytes) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ReportError(kErrOutput, QStringLiteral("No se pudo escribir el archivo %1").arg(path), kSource);
}

void ReportDocument::writeFile(const QString &path, int type)
{
    switch (type) {
    case kFilePdf: {
        QPdfWriter writer(path);
        writer.setPageLayout(pageLayout());
        writer.setTitle(name());
        writer.setCreator(QStringLiteral("MotorReportes"));
        paint(writer);
        return;
    }
    case kFileHtml: {
        HtmlExport html(definition(), name());
        m_run->run(html);
        writeText(path, html.html().toUtf8());
        return;
    }
    case kFileRtf: {
        RtfExport rtf(definition());
        m_run->run(rtf);
        writeText(path, rtf.rtf());
        return;
    }
    case kFileSheet: {
        SheetExport sheet(*m_compiled);
        m_run->run(sheet);
        QString why;
        if (!sheet.write(path, &why))
            throw ReportError(kErrOutput, QStringLiteral("No se pudo escribir la planilla: %1").arg(why), kSource);
        return;
    }
    default:
        break;
    }
    // The saved report: the definition with the rows of this print.
    if (m_saved) {
        writeText(path, m_saved->toXml());
        return;
    }
    NullSink walk;
    m_run->run(walk);
    SavedReport saved;
    saved.mainFile = QFileInfo(m_path).fileName();
    saved.files = m_files;
    saved.request = m_request;
    if (m_recording)
        saved.queries = m_recording->queries();
    writeText(path, saved.toXml());
}

} // namespace report
