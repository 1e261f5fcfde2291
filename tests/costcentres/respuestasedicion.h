#pragma once

#include "costcentres/frmconfirmaccosto.h"
#include "costcentres/frmmodifautocc.h"
#include "costcentres/frmrepartecentros.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

// Answers the modal dialogs of the main task (the distribution editor and
// the distribution-code dialog) in the order the test queued them; a dialog
// that arrives without an answer fails the test and is left as it is.
class RespuestasEdicion
{
public:
    RespuestasEdicion()
    {
        m_anterior = FrmReparteCentros::setMuestraModal([this](QDialog &dialogo) {
            ++m_mostrados;
            if (m_cola.empty()) {
                ADD_FAILURE() << "unexpected dialog " << dialogo.windowTitle().toStdString();
                return;
            }
            auto respuesta = std::move(m_cola.front());
            m_cola.pop_front();
            respuesta(dialogo);
        });
    }
    ~RespuestasEdicion() { FrmReparteCentros::setMuestraModal(std::move(m_anterior)); }
    RespuestasEdicion(const RespuestasEdicion &) = delete;
    RespuestasEdicion &operator=(const RespuestasEdicion &) = delete;

    void editor(std::function<void(FrmConfirmaCCosto &)> respuesta)
    {
        m_cola.push_back([respuesta = std::move(respuesta)](QDialog &d) {
            auto *frm = dynamic_cast<FrmConfirmaCCosto *>(&d);
            ASSERT_NE(frm, nullptr) << d.windowTitle().toStdString();
            respuesta(*frm);
        });
    }
    void codigo(std::function<void(FrmModifAutoCC &)> respuesta)
    {
        m_cola.push_back([respuesta = std::move(respuesta)](QDialog &d) {
            auto *frm = dynamic_cast<FrmModifAutoCC *>(&d);
            ASSERT_NE(frm, nullptr) << d.windowTitle().toStdString();
            respuesta(*frm);
        });
    }

    int mostrados() const { return m_mostrados; }
    int pendientes() const { return static_cast<int>(m_cola.size()); }

    // --- answers ---------------------------------------------------------------
    static void acepta(FrmConfirmaCCosto &f) { f.CmdAceptar_Click(); }
    static void cancela(FrmConfirmaCCosto &f) { f.cmdCancelar_Click(); }
    // The close box of the window, shown for real.
    static void cierra(QDialog &d)
    {
        QTimer::singleShot(0, &d, [&d] { d.close(); });
        d.exec();
    }
    // Chooses a stored distribution code in the editor's list, then accepts.
    static std::function<void(FrmConfirmaCCosto &)> eligeYAcepta(const QString &codigo)
    {
        return [codigo](FrmConfirmaCCosto &f) {
            const int i = f.cboTablasDist->findText(codigo, Qt::MatchStartsWith);
            ASSERT_GE(i, 0) << codigo.toStdString();
            f.cboTablasDist->setCurrentIndex(i);
            emit f.cboTablasDist->activated(i);
            f.CmdAceptar_Click();
        };
    }
    // Types the code into the dialog, sets the check box and accepts.
    static std::function<void(FrmModifAutoCC &)> codigoAceptado(const QString &codigo, bool confirma = false)
    {
        return [codigo, confirma](FrmModifAutoCC &f) {
            f.txtDist->setText(codigo);
            f.chkPide->setChecked(confirma);
            f.cmdAceptar_Click();
        };
    }

private:
    std::deque<std::function<void(QDialog &)>> m_cola;
    FrmReparteCentros::MuestraModal m_anterior;
    int m_mostrados = 0;
};
