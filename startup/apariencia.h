#pragma once

class QWidget;

// The suite's common look of windows: the skin (a Qt style sheet from the
// program folder's "Styles" folder) and the icon and toolbar style.
void CargaSkin(QWidget *ventana);
void ConfiguraFormulario(QWidget *ventana);
