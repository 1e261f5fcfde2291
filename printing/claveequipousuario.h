#pragma once

#include <QString>

// The workstation key of every print row and QR row: the computer name, "|"
// and the user name exactly as InfoSistema returns them (no case change, no
// trim, no cut). Made again at each call.
QString ClaveEquipoUsuario();
