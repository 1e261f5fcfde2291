#pragma once

#include "platform/report/compiledreport.h"
#include "platform/report/reportrun.h"
#include "platform/report/savedreport.h"

#include <QPageLayout>
#include <QString>

#include <memory>
#include <optional>

class QPagedPaintDevice;

namespace report {

// File types of a disk-file print and of an export.
constexpr int kFilePdf = 31;
constexpr int kFileSaved = 7;
constexpr int kFileHtml = 22;
constexpr int kFileRtf = 15;
constexpr int kFileSheet = 25;

// The file of `folder` named `name` without regard to letter case (an exact
// match first); nothing when there is none.
std::optional<QString> findFile(const QString &folder, const QString &name);

// One print of one report file: opened (a definition read against the
// database, or a saved report with its own rows), then painted or written
// as often as needed; the rows are read once. Every failure throws
// ReportError (source "MotorReportes").
class ReportDocument
{
public:
    // `record`: keep the rows read, so that writeFile can write a saved
    // report (file type 7).
    static std::unique_ptr<ReportDocument> open(const QString &path, const PrintRequest &request,
                                                std::shared_ptr<DataSource> source, bool record);

    // The report's name: its file name without folder and extension.
    QString name() const;
    const ReportDefinition &definition() const { return m_compiled->definition(); }
    // What the print asked: selection, sort, formula values, subreports.
    const PrintRequest &request() const { return m_request; }
    QPageLayout pageLayout() const;
    // True when the main report has rows to print (reads them once).
    bool hasRows();

    // Paints every page on a device whose page layout is pageLayout().
    void paint(QPagedPaintDevice &device);
    // Writes the report in one of the file types above; any other type
    // writes the saved report.
    void writeFile(const QString &path, int type);

private:
    ReportDocument() = default;
    bool needsPageCount() const;
    void writeText(const QString &path, const QByteArray &bytes) const;

    QString m_path;
    std::shared_ptr<DataSource> m_source;
    std::shared_ptr<RecordingDataSource> m_recording;
    std::optional<SavedReport> m_saved;
    QMap<QString, QByteArray> m_files; // read while opening (recorded)
    PrintRequest m_request;
    std::shared_ptr<CompiledReport> m_compiled;
    std::unique_ptr<ReportRun> m_run;
};

} // namespace report
