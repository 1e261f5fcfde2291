#include "costcentres/clsccosto.h"

#include "costcentres/confirmaccosto.h"
#include "costcentres/frmconfirmaccosto.h"
#include "tests/costcentres/datoseditor.h"
#include "tests/platform/db/qtprinters.h"

#include "platform/db/adoconst.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QList>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

const QString kCabecera = QStringLiteral(
    "INSERT INTO MV_ASIENTOSCCOSTO (PERIODO,[NUMERO ASIENTO],[DEBE-HABER],Tipo_Reg,Moneda,Fecha,"
    "MES_OPERATIVO,CUENTA,SECUENCIA,CCosto,Porcentaje,Importe) VALUES (");
const QString kCrLf = QStringLiteral("\r\n");

// A record as one list of texts, so that a failed comparison shows it whole:
// Cuenta, CCosto, Porcentaje, Importe, Periodo, NumeroAsiento, DebeHaber,
// TipoReg, Moneda, Fecha, TC, Sucursal, Numero, Letra, Secuencia.
QStringList campos(const LineaCCosto &l)
{
    return {l.Cuenta, l.CCosto, QString::number(l.Porcentaje), l.Importe.toSql(), l.Periodo, l.NumeroAsiento,
            l.DebeHaber, l.TipoReg, l.Moneda, l.Fecha, l.TC, l.Sucursal, l.Numero, l.Letra, l.Secuencia};
}

QList<QStringList> campos(const QList<LineaCCosto> &lineas)
{
    QList<QStringList> resultado;
    for (const LineaCCosto &l : lineas)
        resultado.append(campos(l));
    return resultado;
}

// An entry program's INSERT of one line of entry 77 in period 2024.
QString lineaAsiento(const QString &cuenta, int secuencia, const QString &importe = QStringLiteral("1000"))
{
    return QStringLiteral("INSERT INTO MV_ASIENTOS (PERIODO,MES_OPERATIVO,[NUMERO ASIENTO],TIPO_REG,CUENTA,SECUENCIA,"
                          "FECHA,[DEBE-HABER],MONEDA,TC,SUCURSAL,NUMERO,LETRA,IMPORTE) VALUES (2024,3,77,'   3','")
           + cuenta + QStringLiteral("',") + QString::number(secuencia)
           + QStringLiteral(",'15/03/2024','D','   1','FC','0001','00001234','A',") + importe + QLatin1Char(')');
}

} // namespace

namespace prueba {

// The editor's database plus what the entry-program interface reads:
//
//   5.1.12  default code blank ("    "), no rows of its own
//   5.1.13  code "  30" (confirmation flag set): A 50 / Z 50, Z unknown
//   6'01    code "  10"
//   voucher type FC posts with entry type "   3"
//   entry 2024/3/77, line 5.1.02 sequence 1: stored rows A 10 / B 0 / C 90
class ClsCCosto : public BaseEditor
{
protected:
    void SetUp() override
    {
        BaseEditor::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(db.exec(QStringLiteral(R"(
INSERT INTO MA_CUENTAS (Codigo, Descripcion, USACCOSTOS, CC_DIST) VALUES
  ('5.1.12', 'Código en blanco', 1, '    '), ('5.1.13', 'Reparto dudoso', 1, '  30'),
  ('6''01', 'Con apóstrofo', 1, '  10');
INSERT INTO MA_CUENTAS_CCDIST (CODIGO, NOMBRE, CONCEPTO, CCOSTO, PORCENTAJE, PIDECONFIRMACION) VALUES
  ('  30', 'Dudoso', 'Varios', 'A', 50, 1), ('  30', 'Dudoso', 'Varios', 'Z', 50, 1);
INSERT INTO MA_SUBDIARIOSCOMPROBANTES (TC, SUBDIARIO) VALUES ('FC', '   3');
INSERT INTO MV_ASIENTOS (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA, FECHA,
                         [DEBE-HABER], IMPORTE, MONEDA)
  VALUES (2024, 3, 77, '   3', '5.1.02', 1, '2024-03-15 00:00:00', 'D', 1000, '   1');
INSERT INTO MV_ASIENTOSCCOSTO (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA,
                               [DEBE-HABER], MONEDA, FECHA, CCOSTO, PORCENTAJE, IMPORTE) VALUES
  (2024, 3, 77, '   3', '5.1.02', 1, 'D', '   1', '2024-03-15 00:00:00', 'A', 10, 100),
  (2024, 3, 77, '   3', '5.1.02', 1, 'D', '   1', '2024-03-15 00:00:00', 'B', 0, 0),
  (2024, 3, 77, '   3', '5.1.02', 1, 'D', '   1', '2024-03-15 00:00:00', 'C', 90, 900);
)")))
            << db.error().toStdString();
        m_periodo = gPeriodo;
        gPeriodo = 2024;
        gSecuenciaCCosto = 0;
        // The editor "shown": each show takes the next answer (true accepts,
        // false cancels) and notes the counter and the title it saw.
        m_mostrarAnterior = ::ClsCCosto::setMostrarEditor([this](FrmConfirmaCCosto &editor) {
            contadores.append(gSecuenciaCCosto);
            titulos.append(editor.LblTitulo->text());
            const bool acepta = !respuestas.isEmpty() && respuestas.takeFirst();
            if (acepta)
                editor.CmdAceptar_Click();
            else
                editor.cmdCancelar_Click();
        });
    }

    void TearDown() override
    {
        ::ClsCCosto::setMostrarEditor(std::move(m_mostrarAnterior));
        gSecuenciaCCosto = 0;
        gPeriodo = m_periodo;
        BaseEditor::TearDown();
    }

    // Runs a script the way an entry program does: in one transaction,
    // committed only when no statement failed.
    void ejecutaEnTransaccion(QString script)
    {
        QString inicio = QStringLiteral("BEGIN TRANSACTION");
        gDB->EjecutaConsultaSQL(inicio);
        gDB->EjecutaConsultaSQL(script);
        QString errores;
        for (int i = 0; i < gDB->gCnn.errors().Count(); ++i)
            errores += gDB->gCnn.errors().Item(i).description + QLatin1Char('\n');
        QString fin = errores.isEmpty() ? QStringLiteral("COMMIT TRANSACTION") : QStringLiteral("ROLLBACK TRANSACTION");
        gDB->EjecutaConsultaSQL(fin);
        EXPECT_EQ(errores, QString());
    }

    // The cost-centre rows of an entry: CCOSTO, SECUENCIA, MES_OPERATIVO,
    // PORCENTAJE, IMPORTE.
    QList<QStringList> filasAsiento(int asiento)
    {
        QString sql = QStringLiteral("SELECT CCOSTO, SECUENCIA, MES_OPERATIVO, PORCENTAJE, IMPORTE FROM MV_ASIENTOSCCOSTO "
                                     "WHERE [NUMERO ASIENTO] = ")
                      + QString::number(asiento) + QStringLiteral(" ORDER BY CCOSTO");
        ado::Recordset rs;
        gDB->AbrirRecordset(sql, rs);
        QList<QStringList> filas;
        for (; rs.State() == ado::adStateOpen && !rs.Eof(); rs.MoveNext()) {
            QStringList fila;
            for (int c = 0; c < rs.fieldCount(); ++c)
                fila.append(rs.field(c).Value().toString());
            filas.append(fila);
        }
        return filas;
    }

    QList<bool> respuestas;
    QList<qint16> contadores;
    QStringList titulos;

private:
    ::ClsCCosto::MostrarEditor m_mostrarAnterior;
    qint16 m_periodo = 0;
};

TEST_F(ClsCCosto, HayCuentasCCLeeLasLineasDeCuentasConCentros)
{
    const QStringList sentencias = {
        // IMPORTE last; a detail with a comma, an apostrophe and parentheses.
        QStringLiteral("INSERT INTO MV_ASIENTOS (PERIODO,MES_OPERATIVO,[NUMERO ASIENTO],TIPO_REG,CUENTA,SECUENCIA,FECHA,"
                       "[DEBE-HABER],MONEDA,TC,SUCURSAL,NUMERO,LETRA,DETALLE,IMPORTE) VALUES (2024,3,@@@@9999,'   3',"
                       "'5.1.02',1,'15/03/2024','D','   1','FC','0001','00001234','A','Flete, de O''Brien (marzo)',"
                       "1234.5)"),
        // Lower case, another order, an account with an apostrophe that has
        // a default distribution code, the amount as regional text.
        QStringLiteral("insert into mv_asientos (importe, cuenta, [debe-haber], secuencia, fecha, tc, sucursal, numero,"
                       " letra, periodo, [numero asiento], tipo_reg, moneda) values ('500,25', '6''01', 'H', 2,"
                       " '15/03/2024', 'FC', '0001', '00001234', 'A', '2024', 77, '   3', '   2')"),
        lineaAsiento(QStringLiteral("5.1.06"), 3), // takes no cost centres
        lineaAsiento(QStringLiteral("5.1.12"), 4), // a blank default code is no code
        lineaAsiento(QStringLiteral("5.1.05"), 5), // neither rows nor code
        // Own rows and a default code: one record.
        lineaAsiento(QStringLiteral("5.1.08"), 6, QStringLiteral("-12.5")),
        QStringLiteral("UPDATE MV_ASIENTOS SET CUENTA = '5.1.02' WHERE SECUENCIA = 1"),
        QStringLiteral("INSERT INTO MV_ASIENTOS (PERIODO, TC) VALUES (2024, 'FC')"),
    };
    ::ClsCCosto cls;
    EXPECT_TRUE(cls.HayCuentasCC(sentencias));
    const QList<QStringList> esperadas = {
        {"5.1.02", "", "0", "1234.5", "2024", "@@@@9999", "D", "   3", "   1", "15/03/2024", "FC", "0001", "00001234",
         "A", "1"},
        {"6'01", "", "0", "500.25", "2024", "77", "H", "   3", "   2", "15/03/2024", "FC", "0001", "00001234", "A",
         "2"},
        {"5.1.08", "", "0", "-12.5", "2024", "77", "D", "   3", "   1", "15/03/2024", "FC", "0001", "00001234", "A",
         "6"},
    };
    EXPECT_EQ(campos(cls.Lineas()), esperadas);
    EXPECT_EQ(dialogos->count(), 0);

    // A new collection starts a new list.
    EXPECT_FALSE(cls.HayCuentasCC({lineaAsiento(QStringLiteral("5.1.06"), 1)}));
    EXPECT_TRUE(cls.Lineas().isEmpty());
    EXPECT_FALSE(cls.HayCuentasCC({}));
    EXPECT_EQ(cls.SCriptCCosto2(), QString());
    EXPECT_EQ(cls.SCriptCCosto(), QString());
    EXPECT_TRUE(contadores.isEmpty());
}

TEST_F(ClsCCosto, HayCuentasCC2LeeUnaLineaDeCampos)
{
    struct Caso
    {
        const char *nombre;
        QString linea;
        QString anterior; // CCostoActual
        bool resultado;
        QString resto;    // LineaVariables afterwards
        QStringList registro;
    };
    const QString previo = QStringLiteral("\r\n") + kCabecera
                           + QStringLiteral("'2024',77,'D','   3','   1','15/03/2024',3,'5.1.02',1,'B',40,400)\r\n")
                           + kCabecera
                           + QStringLiteral("'2024',88,'D','   3','   1','15/03/2024',3,'5.1.02',1,'A',60,600)\r\n");
    const QList<Caso> casos = {
        {"blanks only", QStringLiteral("   "), QString(), false, QStringLiteral("   "), {}},
        {"an account without cost centres loses its field",
         QStringLiteral("5.1.06|100|D|1|15/03/2024|FC|0001|00001234|A|sigue|"), QString(), false,
         QStringLiteral("100|D|1|15/03/2024|FC|0001|00001234|A|sigue|"), {}},
        {"a taken line keeps what follows its ninth field",
         QStringLiteral("5.1.02 |1.234,50|D||15/03/2024|FC|0001|00001234|A|extra|mas"), QString(), true,
         QStringLiteral("extra|mas"),
         {"5.1.02", "", "0", "1234.5", "2024", "@@@@9999", "D", "   3", "   1", "15/03/2024", "FC", "0001",
          "00001234", "A", "@@@@8888"}},
        {"a voucher type without entry type, a currency fitted",
         QStringLiteral("5.1.01|100|H|2|15/03/2024|ND|0002|00000009|B|"), QString(), true, QString(),
         {"5.1.01", "", "0", "100", "2024", "@@@@9999", "H", "    ", "   2", "15/03/2024", "ND", "0002", "00000009",
          "B", "@@@@8888"}},
        {"an earlier script gives the entry number of its first line",
         QStringLiteral("5.1.02|1000|D|1|15/03/2024|FC|0001|00001234|A|"), previo, true, QString(),
         {"5.1.02", "", "0", "1000", "2024", "77", "D", "   3", "   1", "15/03/2024", "FC", "0001", "00001234", "A",
          "@@@@8888"}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        ::ClsCCosto cls;
        QString linea = caso.linea;
        EXPECT_EQ(cls.HayCuentasCC2(linea, nullptr, caso.anterior), caso.resultado);
        EXPECT_EQ(linea, caso.resto);
        const QList<QStringList> esperado =
            caso.registro.isEmpty() ? QList<QStringList>() : QList<QStringList>{caso.registro};
        EXPECT_EQ(campos(cls.Lineas()), esperado);
    }
    EXPECT_EQ(dialogos->count(), 0);

    // A taken line with fewer than nine fields is an error; the caller's
    // text is left whole.
    ::ClsCCosto cls;
    QString corta = QStringLiteral("5.1.02|100|D|1|");
    EXPECT_THROW(cls.HayCuentasCC2(corta, nullptr), ErrorEditorCCosto);
    EXPECT_EQ(corta, QStringLiteral("5.1.02|100|D|1|"));
}

TEST_F(ClsCCosto, ActualizaHayCuentasCC2ReemplazaLasMarcas)
{
    const QString texto = QStringLiteral("VALUES ('2024',@@@@9999,@@@@8888)\r\nVALUES ('2024',@@@@9999,@@@@8888)\r\n");
    struct Caso
    {
        qint16 contador;
        QString asiento;
        QString resultado;
    };
    const QList<Caso> casos = {
        {0, QStringLiteral("77"), QStringLiteral("VALUES ('2024',77, 0)\r\nVALUES ('2024',77, 0)\r\n")},
        {12, QStringLiteral("77"), QStringLiteral("VALUES ('2024',77, 12)\r\nVALUES ('2024',77, 12)\r\n")},
        {-1, QStringLiteral("5"), QStringLiteral("VALUES ('2024',5,-1)\r\nVALUES ('2024',5,-1)\r\n")},
    };
    ::ClsCCosto cls;
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.contador);
        gSecuenciaCCosto = caso.contador;
        QString sTmp = texto;
        EXPECT_EQ(cls.ActualizaHayCuentasCC2(sTmp, caso.asiento), caso.resultado);
        EXPECT_EQ(sTmp, caso.resultado);
    }

    // An entry number goes into the statements bare: only a whole number
    // may stand there.
    gSecuenciaCCosto = 0;
    QString sTmp = texto;
    EXPECT_THROW(cls.ActualizaHayCuentasCC2(sTmp, QStringLiteral("77); DELETE FROM MV_ASIENTOS; --")),
                 ErrorEditorCCosto);
    EXPECT_EQ(sTmp, texto);
    QString sinAsiento = QStringLiteral("SECUENCIA = @@@@8888");
    EXPECT_EQ(cls.ActualizaHayCuentasCC2(sinAsiento, QString()), QStringLiteral("SECUENCIA =  0"));
}

TEST_F(ClsCCosto, SCriptCCostoCorreElEditorPorLineaYCancelaTodo)
{
    struct Caso
    {
        const char *nombre;
        QList<bool> respuestas;
        int mostrados;
        bool cancelado;
    };
    const QList<Caso> casos = {
        {"accept, accept, cancel", {true, true, false}, 3, true},
        {"a cancel leaves the later lines unloaded", {true, false, true}, 2, true},
        {"all accepted", {true, true, true}, 3, false},
    };
    const QStringList sentencias = {lineaAsiento(QStringLiteral("5.1.09"), 1),
                                    lineaAsiento(QStringLiteral("5.1.09"), 2),
                                    lineaAsiento(QStringLiteral("5.1.09"), 3)};
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        ::ClsCCosto cls;
        ASSERT_TRUE(cls.HayCuentasCC(sentencias));
        respuestas = caso.respuestas;
        contadores.clear();
        titulos.clear();
        gSecuenciaCCosto = 5;

        const QString script = cls.SCriptCCosto();

        EXPECT_EQ(contadores.size(), caso.mostrados);
        EXPECT_EQ(gSecuenciaCCosto, 0);
        EXPECT_EQ(cls.Lineas().size(), 3);
        if (caso.cancelado) {
            EXPECT_EQ(script, QStringLiteral("CANCELADO"));
            continue;
        }
        // Three rows per line, numbered across the run.
        EXPECT_EQ(contadores, (QList<qint16>{0, 3, 6}));
        EXPECT_EQ(titulos, QStringList(3, QStringLiteral("FC 0001-00001234 A")));
        QString esperado;
        for (int secuencia = 1; secuencia <= 3; ++secuencia) {
            const QString s = QString::number(secuencia);
            const QString cabeza = kCabecera + QStringLiteral("'2024',77,'D','   3','   1','15/03/2024',3,'5.1.09',");
            esperado += kCrLf + cabeza + s + QStringLiteral(",'C',33.34,333.4)") + kCrLf + cabeza + s
                        + QStringLiteral(",'B',33.33,333.3)") + kCrLf + cabeza + s + QStringLiteral(",'A',33.33,333.3)")
                        + kCrLf;
        }
        EXPECT_EQ(script, esperado);
    }
    EXPECT_EQ(dialogos->count(), 0);

    // Without numbering, the counter stays -1 while the editor runs.
    ::ClsCCosto cls;
    ASSERT_TRUE(cls.HayCuentasCC(sentencias));
    respuestas = {true, true, true};
    contadores.clear();
    EXPECT_NE(cls.SCriptCCosto(false), QString());
    EXPECT_EQ(contadores, (QList<qint16>{-1, -1, -1}));
    EXPECT_EQ(gSecuenciaCCosto, 0);
}

TEST_F(ClsCCosto, SCriptCCostoTomaSinMostrarSoloUnaPropuestaValida)
{
    // 5.1.08's code has no rows: that line adds nothing. 5.1.01's code asks
    // for no confirmation: its proposal is taken unseen.
    ::ClsCCosto cls;
    ASSERT_TRUE(cls.HayCuentasCC(
        {lineaAsiento(QStringLiteral("5.1.08"), 1), lineaAsiento(QStringLiteral("5.1.01"), 2)}));
    const QString cabeza = kCabecera + QStringLiteral("'2024',77,'D','   3','   1','15/03/2024',3,'5.1.01',2,");
    EXPECT_EQ(cls.SCriptCCosto(),
              kCrLf + cabeza + QStringLiteral("'B',50,500)") + kCrLf + cabeza + QStringLiteral("'A',50,500)") + kCrLf);
    EXPECT_TRUE(contadores.isEmpty());
    EXPECT_EQ(dialogos->count(), 0);

    // 5.1.13's code asks for no confirmation either, but its proposal names
    // an unknown cost centre: the check's message, then the editor.
    ASSERT_TRUE(cls.HayCuentasCC({lineaAsiento(QStringLiteral("5.1.13"), 1)}));
    respuestas = {false};
    EXPECT_EQ(cls.SCriptCCosto(), QStringLiteral("CANCELADO"));
    EXPECT_EQ(contadores.size(), 1);
    ASSERT_EQ(dialogos->count(), 1);
    EXPECT_EQ(dialogos->last().prompt, QStringLiteral("El Centro de Costo ingresado es inexistente."));
}

TEST_F(ClsCCosto, SCriptCCostoRechazaElAsientoQueNoEsNumeroAntesDeMostrar)
{
    // An entry number that would stand bare in the inserts, not a number:
    // refused before the editor is shown for that line.
    QString sentencia = lineaAsiento(QStringLiteral("5.1.09"), 1);
    sentencia.replace(QStringLiteral("(2024,3,77,"), QStringLiteral("(2024,3,@Asiento,"));
    ::ClsCCosto cls;
    ASSERT_TRUE(cls.HayCuentasCC({sentencia}));
    ASSERT_EQ(cls.Lineas().first().NumeroAsiento, QStringLiteral("@Asiento"));
    respuestas = {true};
    EXPECT_THROW(cls.SCriptCCosto(), ErrorEditorCCosto);
    EXPECT_TRUE(contadores.isEmpty());

    // A number with blanks around it is a number.
    sentencia = lineaAsiento(QStringLiteral("5.1.09"), 1);
    sentencia.replace(QStringLiteral("(2024,3,77,"), QStringLiteral("(2024,3,' 77',"));
    ASSERT_TRUE(cls.HayCuentasCC({sentencia}));
    respuestas = {true};
    EXPECT_EQ(cls.SCriptCCosto().count(QStringLiteral("'15/03/2024',3,'5.1.09',1,")), 3);
    EXPECT_EQ(contadores.size(), 1);
}

TEST_F(ClsCCosto, SCriptCCostoMuestraLaVentanaDeVerdad)
{
    ::ClsCCosto::setMostrarEditor({});
    ::ClsCCosto cls;
    ASSERT_TRUE(cls.HayCuentasCC({lineaAsiento(QStringLiteral("5.1.09"), 1)}));
    QString titulo;
    // Waits for the editor's modal show and presses [F2] in it; should the
    // key go astray, the window is closed rather than left open.
    QTimer espera;
    QObject::connect(&espera, &QTimer::timeout, [&] {
        auto *ventana = qobject_cast<FrmConfirmaCCosto *>(QApplication::activeModalWidget());
        if (!ventana)
            return;
        espera.stop();
        titulo = ventana->LblTitulo->text();
        QTest::keyClick(ventana, Qt::Key_F2);
        if (ventana->isVisible())
            ventana->close();
    });
    espera.start(10);
    const QString script = cls.SCriptCCosto();
    EXPECT_EQ(titulo, QStringLiteral("FC 0001-00001234 A"));
    EXPECT_EQ(script.count(QStringLiteral("INSERT INTO MV_ASIENTOSCCOSTO")), 3);
    EXPECT_TRUE(script.startsWith(kCrLf + kCabecera));
    EXPECT_FALSE(espera.isActive());
}

TEST_F(ClsCCosto, UnaLineaDeCamposSeGrabaEnUnaTransaccion)
{
    ::ClsCCosto cls;
    QString linea = QStringLiteral("5.1.01|1000|D|1|15/03/2024|FC|0001|00001234|A|");
    ASSERT_TRUE(cls.HayCuentasCC2(linea, nullptr));
    QString script = cls.SCriptCCosto();
    ASSERT_TRUE(script.contains(QStringLiteral("@@@@9999")));

    // The entry program numbers its entry and its line, then writes both.
    gSecuenciaCCosto = 1;
    cls.ActualizaHayCuentasCC2(script, QStringLiteral("78"));
    ejecutaEnTransaccion(QStringLiteral("INSERT INTO MV_ASIENTOS (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, "
                                        "CUENTA, SECUENCIA, FECHA, [DEBE-HABER], IMPORTE) VALUES (2024, 3, 78, '   3', "
                                        "'5.1.01', 1, '15/03/2024', 'D', 1000)")
                         + script);
    EXPECT_EQ(filasAsiento(78), (QList<QStringList>{{"A", "1", "3", "50", "500"}, {"B", "1", "3", "50", "500"}}));
}

TEST_F(ClsCCosto, LeeCCostoCopiaLasFilasGuardadas)
{
    const QString cabeza = kCabecera + QStringLiteral("'2025',78,'D','   3','   1','15/03/2024',3,'5.1.02',@@@@8888,");
    ::ClsCCosto cls;
    QString copia = cls.LeeCCosto(QStringLiteral("2024"), QStringLiteral("3"), QStringLiteral("77"),
                                  QStringLiteral("5.1.02 "), QStringLiteral("1"), QStringLiteral("   3"),
                                  QStringLiteral("FC"), QStringLiteral("0001"), QStringLiteral("00001234"),
                                  QStringLiteral("A"), QStringLiteral("78"), QStringLiteral("2025"));
    EXPECT_EQ(copia, QStringLiteral("\r") + cabeza + QStringLiteral("'A',10,100)\r\r") + cabeza
                         + QStringLiteral("'B',0,0)\r\r") + cabeza + QStringLiteral("'C',90,900)\r"));
    const QList<QStringList> registros = {
        {"5.1.02", "A   ", "10", "100", "2025", "78", "D", "   3", "   1", "15/03/2024", "FC", "0001", "00001234", "A", ""},
        {"5.1.02", "B   ", "0", "0", "2025", "78", "D", "   3", "   1", "15/03/2024", "FC", "0001", "00001234", "A", ""},
        {"5.1.02", "C   ", "90", "900", "2025", "78", "D", "   3", "   1", "15/03/2024", "FC", "0001", "00001234", "A", ""},
    };
    EXPECT_EQ(campos(cls.Lineas()), registros);

    // The same records written again: those with a share, last first, their
    // positions as sequence.
    const QString cabeza2 = kCabecera + QStringLiteral("'2025',78,'D','   3','   1','15/03/2024',3,'5.1.02',");
    EXPECT_EQ(cls.SCriptCCosto2(), cabeza2 + QStringLiteral("3,'C',90,900)\r\n") + cabeza2
                                       + QStringLiteral("1,'A',10,100)\r\n"));

    // The copy runs as a batch under the line of the new entry.
    gSecuenciaCCosto = 1;
    cls.ActualizaHayCuentasCC2(copia, QStringLiteral("78"));
    ejecutaEnTransaccion(QStringLiteral("INSERT INTO MV_ASIENTOS (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, "
                                        "CUENTA, SECUENCIA, FECHA, [DEBE-HABER], IMPORTE) VALUES (2025, 3, 78, '   3', "
                                        "'5.1.02', 1, '15/03/2024', 'D', 1000)\r")
                         + copia);
    EXPECT_EQ(filasAsiento(78), (QList<QStringList>{{"A", "1", "3", "10", "100"},
                                                    {"B", "1", "3", "0", "0"},
                                                    {"C", "1", "3", "90", "900"}}));
    EXPECT_EQ(dialogos->count(), 0);
}

TEST_F(ClsCCosto, LeeCCostoSinFilasEnLaSecuencia)
{
    const auto lee = [](::ClsCCosto &cls, bool sinSecuencia) {
        return cls.LeeCCosto(QStringLiteral("2024"), QStringLiteral("3"), QStringLiteral("77"), QStringLiteral("5.1.02"),
                             QStringLiteral("2"), QStringLiteral("   3"), QStringLiteral("FC"), QStringLiteral("0001"),
                             QStringLiteral("00001234"), QStringLiteral("A"), QString(), QString(), sinSecuencia);
    };
    ::ClsCCosto cls;
    EXPECT_EQ(lee(cls, false), QString());
    EXPECT_TRUE(cls.Lineas().isEmpty());

    // Any sequence of the account in that entry, with the stored number and
    // period.
    const QString copia = lee(cls, true);
    EXPECT_EQ(copia.count(QStringLiteral("\r") + kCabecera + QStringLiteral("'2024',77,'D'")), 3);
    EXPECT_EQ(copia.count(QStringLiteral(",@@@@8888,")), 3);
    EXPECT_EQ(cls.Lineas().size(), 3);

    // Values that stand bare in the query are whole numbers.
    for (const QString &mes : {QStringLiteral("3 OR 1=1"), QStringLiteral("3\n")}) {
        SCOPED_TRACE(mes.toStdString());
        EXPECT_THROW(cls.LeeCCosto(QStringLiteral("2024"), mes, QStringLiteral("77"), QStringLiteral("5.1.02"),
                                   QStringLiteral("1"), QStringLiteral("   3"), QString(), QString(), QString(),
                                   QString()),
                     ErrorEditorCCosto);
    }
    EXPECT_EQ(cls.Lineas().size(), 3);
    EXPECT_EQ(dialogos->count(), 0);
}

TEST_F(ClsCCosto, LosScriptsPidenUnaListaReunida)
{
    ::ClsCCosto cls;
    EXPECT_THROW(cls.SCriptCCosto2(), ErrorEditorCCosto);
    EXPECT_THROW(cls.SCriptCCosto(), ErrorEditorCCosto);
    EXPECT_TRUE(contadores.isEmpty());
}

} // namespace prueba
