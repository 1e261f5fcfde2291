#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;

// The small notice of the FTP batch runner: a title, three lines of
// information and a progress bar, slid in beside the taskbar. Used through
// its one instance, made when first filled and unloaded by the final slide
// out.
class FrmNotificacionRecepcioon : public QWidget
{
    Q_OBJECT

public:
    // The instance, made on first use.
    static FrmNotificacionRecepcioon &instancia();
    // The instance when it is loaded, else nullptr.
    static FrmNotificacionRecepcioon *cargada();
    // Slides the loaded notice out and unloads it; nothing when none is
    // loaded. The next instancia() is a new window.
    static void Descarga(qint16 Opacidad, qint16 Paso, qint16 Ancho, qint16 Alto);

    // Sets the caption and the two labels, each label repainted at once.
    void Rotula(const QString &caption, const QString &titulo, const QString &info);

    QLabel *LblTitulo = nullptr;
    QLabel *LblInfo = nullptr;
    QProgressBar *pb = nullptr;

private:
    FrmNotificacionRecepcioon();
};
