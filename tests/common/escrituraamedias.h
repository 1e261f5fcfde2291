#pragma once

#include <QByteArray>
#include <QString>

// A write of a database file left half-done, made by hand as the engine
// leaves one when its program dies between writing the file and deleting
// the journal: the object keeps the file's pages as a transaction finds
// them; once the test has changed the file (the transaction's writes),
// escribeDiario() puts beside it the journal holding those pages, synced
// and whole, as the engine's own.
class EscrituraAMedias
{
public:
    explicit EscrituraAMedias(const QString &archivo);

    bool ok() const { return !m_antes.isEmpty(); }
    // The name the file's copy token gives its journal ("<file>-journal"
    // for a file never taken over).
    QString diario() const;
    // Writes the journal (under diario() when `nombre` is empty): the kept
    // pages that the file no longer holds as they were, page 1 always
    // among them unless `sinPagina1`.
    bool escribeDiario(const QString &nombre = QString(), bool sinPagina1 = false) const;

    // Puts the kept page 1 back into the file, as a transaction leaves it
    // when it was cut off before it wrote the header.
    bool devuelvePagina1() const;

private:
    QString m_archivo;
    QByteArray m_antes;
};
