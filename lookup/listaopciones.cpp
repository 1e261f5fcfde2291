#include "lookup/listaopciones.h"

#include "lookup/lib_frmcons3.h"
#include "platform/lib/buscaarchivo.h"
#include "platform/listview/listview.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/twips.h"
#include "startup/utilidades.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <memory>

namespace ListaOpciones {

Resultado Muestra(const QString &titulo, const OpcionesConsulta::Filas &filas, bool marcas)
{
    using twips::desdePx;
    using twips::px;

    // A fresh window; its load with no statement runs no query.
    auto frm = std::make_unique<Lib_FrmCons3>();
    frm->sql.clear();
    frm->Form_Load();

    frm->setWindowTitle(titulo);
    frm->CmdNueva->hide();
    frm->OrdenarPorLwv = true;
    frm->sql.clear();
    frm->gConnString.clear();
    frm->CampoDevuelto = titulo;
    frm->CheckBoxes = marcas;
    frm->ListView1->setCheckBoxes(marcas);

    ListView *lista = frm->ListView1;
    QComboBox *buscador = frm->CmbSearch.first();
    buscador->resize(lista->width(), buscador->height());
    lista->clearColumns();
    lista->addColumn(titulo, desdePx(lista->width()));

    std::vector<ListRow> filasLista;
    filasLista.reserve(static_cast<size_t>(filas.filas.size()));
    for (const OpcionesConsulta::Fila &f : filas.filas) {
        ListRow fila;
        fila.cells.push_back(ListCell{f.texto});
        fila.checked = f.marcada;
        filasLista.push_back(std::move(fila));
    }
    lista->addRows(std::move(filasLista));

    const QScreen *pantalla = frm->screen();
    const int anchoPantalla = desdePx(pantalla ? pantalla->geometry().width() : 1024);
    // A captioned window on the classic desktop is never narrower than
    // 136 pixels, however narrow it is asked to be; short options would
    // otherwise leave no room for the buttons.
    constexpr int kAnchoMinimo = 2040;
    const int ancho = std::max(OpcionesConsulta::AnchoVentana(filas.largo, anchoPantalla), kAnchoMinimo);
    // The width is the outer one, frame included.
    const int marco = px(frm->anchoExterior()) - frm->width();
    frm->resize(std::max(1, px(ancho) - marco), frm->height());

    frm->update();
    frm->exec();

    Resultado r{frm->ValorDevuelto, frm->Valores};
    frm->Form_Unload();
    return r;
}

QString DesdeArchivo(const QString &titulo, const QString &archivo)
{
    QString comprobada = archivo;
    if (!ExisteArchivo(comprobada)) {
        ui::MsgBox(QStringLiteral("No existe el archivo ") + archivo + QStringLiteral(" que desea consultar consulta "),
                   ui::vbOKOnly, QCoreApplication::applicationName());
        return QString();
    }
    // The path as given (quotes and all); only its letter case is looked up,
    // as names written on Windows mix it. What cannot be read gives no rows.
    QByteArray contenido;
    QFile f(BuscaArchivo(archivo).value_or(archivo));
    if (f.open(QIODevice::ReadOnly))
        contenido = f.readAll();
    const Resultado r = Muestra(titulo, OpcionesConsulta::DeArchivo(titulo, contenido), false);
    return r.ValorDevuelto.toString();
}

} // namespace ListaOpciones
