#pragma once

#include <QString>

class QWidget;

// The suite's common look of windows.

// The skin chosen for a skin number: the file or folder relative to the
// program folder, and the skin part inside a folder skin ("" for a file).
struct Skin {
    QString rutaRelativa;
    QString archivoIni;
};
Skin SkinPorNumero(int numero);

// The style-sheet file of the skin configured for this user and database
// (key "Styles" of the section <system user>_<database>Styles of
// "krelmat.ini", 4 when missing): the skin file in the program folder's
// "Styles" folder, or the part file inside a folder skin.
QString ArchivoSkin();

// Applies the configured skin as the window's Qt style sheet when its file
// exists; nothing otherwise.
void CargaSkin(QWidget *ventana);

// Sets the window's icon (the resource ":/ICONQUORVAN", else "quorvan.ico"
// in the current folder, when the window has none) and the toolbar style
// gFlatToolbars on its toolbars "UtilNet1", "TBarRep1" and "Util0011"
// (property "StyleBar"); then lets waiting window events run. Failures are
// passed over.
void ConfiguraFormulario(QWidget *ventana);
