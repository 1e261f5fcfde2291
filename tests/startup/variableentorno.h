#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// An environment variable changed for one test and put back as it was (unset
// when it was unset) when the object goes.
class VariableEntorno
{
public:
    explicit VariableEntorno(const char *nombre)
        : m_nombre(nombre), m_habia(qEnvironmentVariableIsSet(nombre)), m_anterior(qgetenv(nombre))
    {
    }
    ~VariableEntorno()
    {
        if (m_habia)
            qputenv(m_nombre, m_anterior);
        else
            qunsetenv(m_nombre);
    }
    VariableEntorno(const VariableEntorno &) = delete;
    VariableEntorno &operator=(const VariableEntorno &) = delete;

    void pon(const QString &valor) { qputenv(m_nombre, valor.toLocal8Bit()); }

private:
    const char *m_nombre;
    bool m_habia;
    QByteArray m_anterior;
};
