#include "tests/common/tdsresponder.h"

#include "platform/db/backend.h"

#include <QFile>
#include <QJsonDocument>

TdsResponder::TdsResponder(const QJsonArray &rules, const QJsonObject &logins, Modo modo, const QJsonObject &tablas)
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    QJsonObject script{{QStringLiteral("rules"), rules}};
    if (!logins.isEmpty())
        script.insert(QStringLiteral("logins"), logins);
    if (modo == Modo::Mudo)
        script.insert(QStringLiteral("silent"), true);
    if (!tablas.isEmpty())
        script.insert(QStringLiteral("tables"), tablas);
    QFile file(m_dir.filePath(QStringLiteral("script.json")));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(script).toJson()) < 0) {
        m_error = QStringLiteral("script not written");
        return;
    }
    file.close();

    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(RC_PYTHON3),
                    {QStringLiteral(RC_TDS_RESPONDER), QStringLiteral("--script"), file.fileName(),
                     QStringLiteral("--record"), m_dir.filePath(QStringLiteral("record.jsonl")),
                     QStringLiteral("--journal"), m_dir.filePath(QStringLiteral("durable.json"))});
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("responder not started: ") + m_process.errorString();
        return;
    }
    // It says its port once it listens.
    QByteArray line;
    while (!line.endsWith('\n') && m_process.waitForReadyRead(10000))
        line += m_process.readLine();
    if (line.startsWith("PORT "))
        m_port = line.mid(5).trimmed().toInt();
    if (m_port <= 0)
        m_error = QStringLiteral("responder gave no port: ") + QString::fromUtf8(line);
}

TdsResponder::~TdsResponder()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // It ends when its input closes.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString TdsResponder::servidor() const
{
    return QStringLiteral("127.0.0.1,") + QString::number(m_port);
}

QString TdsResponder::connectionString(const QString &user, const QString &password, const QString &database) const
{
    return QStringLiteral("PROVIDER=SQLOLEDB;Server=") + servidor() + QStringLiteral(";Database =")
           + ado::quoteConnectionValue(database) + QStringLiteral(";UId=") + ado::quoteConnectionValue(user)
           + QStringLiteral(";Pwd=") + ado::quoteConnectionValue(password) + QLatin1Char(';');
}

QList<QJsonObject> TdsResponder::record(const QString &kind) const
{
    QList<QJsonObject> out;
    QFile file(m_dir.filePath(QStringLiteral("record.jsonl")));
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        if (!entry.isEmpty() && (kind.isEmpty() || entry.value(QStringLiteral("kind")).toString() == kind))
            out << entry;
    }
    return out;
}

QStringList TdsResponder::batches() const
{
    QStringList out;
    for (const QJsonObject &entry : record(QStringLiteral("batch")))
        out << entry.value(QStringLiteral("sql")).toString();
    return out;
}

QString TdsResponder::fallos() const
{
    QString out;
    for (const QJsonObject &entry : record(QStringLiteral("failure")))
        out += entry.value(QStringLiteral("text")).toString();
    return out;
}

QStringList TdsResponder::durables(const QString &tabla) const
{
    QFile file(m_dir.filePath(QStringLiteral("durable.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no journal)")};
    const QJsonObject tablas = QJsonDocument::fromJson(file.readAll()).object();
    QStringList out;
    for (const QJsonValue &fila : tablas.value(tabla.toUpper()).toObject().value(QStringLiteral("rows")).toArray()) {
        QStringList valores;
        for (const QJsonValue &valor : fila.toArray()) {
            if (valor.isNull())
                valores << QStringLiteral("NULL");
            else if (valor.isDouble())
                valores << QString::number(valor.toDouble(), 'g', 17);
            else
                valores << valor.toString();
        }
        out << valores.join(QLatin1Char('|'));
    }
    return out;
}

namespace {

// Columns as the responder reads them: [name, type] pairs.
QJsonArray columnasJson(const QList<QPair<QString, QString>> &columnas)
{
    QJsonArray columns;
    for (const auto &[nombre, tipo] : columnas)
        columns.append(QJsonArray{nombre, tipo});
    return columns;
}

QJsonArray filasJson(const QList<QJsonArray> &datos)
{
    QJsonArray rows;
    for (const QJsonArray &fila : datos)
        rows.append(fila);
    return rows;
}

} // namespace

QJsonObject TdsResponder::tabla(const QList<QPair<QString, QString>> &columnas, const QStringList &clave,
                                const QList<QJsonArray> &datos, const QJsonObject &extra)
{
    QJsonObject out = extra;
    out.insert(QStringLiteral("columns"), columnasJson(columnas));
    out.insert(QStringLiteral("key"), QJsonArray::fromStringList(clave));
    out.insert(QStringLiteral("rows"), filasJson(datos));
    return out;
}

QJsonObject TdsResponder::filas(const QList<QPair<QString, QString>> &columnas, const QList<QJsonArray> &datos)
{
    return {{QStringLiteral("rows"),
             QJsonObject{{QStringLiteral("columns"), columnasJson(columnas)}, {QStringLiteral("data"), filasJson(datos)}}}};
}

QJsonObject TdsResponder::cuenta(int filas)
{
    return {{QStringLiteral("count"), filas}};
}

QJsonObject TdsResponder::error(int numero, int estado, int clase, const QString &mensaje, bool terminada)
{
    return {{QStringLiteral("error"), numero},
            {QStringLiteral("state"), estado},
            {QStringLiteral("class"), clase},
            {QStringLiteral("message"), mensaje},
            {QStringLiteral("terminated"), terminada}};
}

QJsonObject TdsResponder::interbloqueo()
{
    QJsonObject item = error(1205, 51, 13,
                             QStringLiteral("Transaction (Process ID 57) was deadlocked on lock resources with another "
                                            "process and has been chosen as the deadlock victim. Rerun the transaction."),
                             false);
    item.insert(QStringLiteral("rollback"), true);
    return item;
}

QJsonObject TdsResponder::espera(double segundos)
{
    return {{QStringLiteral("delay"), segundos}};
}

QJsonObject TdsResponder::regla(const QString &patron, const QJsonArray &respuesta, bool unaVez)
{
    return {{QStringLiteral("match"), patron}, {QStringLiteral("reply"), respuesta}, {QStringLiteral("once"), unaVez}};
}

QJsonObject TdsResponder::cierre(bool servidor)
{
    return {{QStringLiteral("close"), servidor ? QStringLiteral("server") : QStringLiteral("link")}};
}

QJsonObject TdsResponder::silencio()
{
    return {{QStringLiteral("close"), QStringLiteral("silent")}};
}
