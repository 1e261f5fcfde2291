#pragma once

#include <QString>
#include <QStringList>

// Settings of the installation: values the suite delivers per site and that
// never live in the code. They are read from the section "Instalacion" of the
// settings file "KRELMAT.INI" in the program folder, for example:
//
//   [Instalacion]
//   PasswordEstadisticas=<scrambled with FuncionesGenerales::Codifica>
//   PasswordBaseDatos=<scrambled with FuncionesGenerales::Codifica>
//   MarcaParametros=QVSYS
//   ProgramasRenombrados=VIEJO1:NUEVO1,VIEJO2:NUEVO2
//   ProgramasSinTarea=PROG1,PROG2
//   ProgramasSinIngreso=PROG3
//   ProgramasMantenimiento=TABLAS,CLIENTES,TECNICOS,VENDEDORES,ARTICULOS
//   ProgramaReportesDiferidos=REPDIFER
//
// ProgramaReportesDiferidos names the suite's deferred-report program (its
// executable name): only there do vouchers whose printer row says
// "Controlador Fiscal:" print.
//
// Passwords are stored scrambled, as the file's other credentials are; a
// missing key gives an empty password.
namespace Instalacion {

// The raw value of a key of the section, `defecto` when missing.
QString valor(const QString &clave, const QString &defecto = QString());
// A comma-separated list of the section (entries trimmed, blanks dropped).
QStringList lista(const QString &clave);

// The login password of the statistics database "QV_ESTADISTICAS".
QString passwordEstadisticas();
// The default database password of the connection read from the settings
// file (when its own "UserPassWord" is missing).
QString passwordBaseDatos();
// The five-character marker item the suite writes into every parameter text
// it hands to a sibling program.
QString marcaParametros();

// Program-name lists of the access registration, compared without regard to
// letter case.
// Pairs "old:new": the program is registered under the new name.
QList<QPair<QString, QString>> programasRenombrados();
// Programs registered without looking up their task.
QStringList programasSinTarea();
// Programs that write no access row.
QStringList programasSinIngreso();

// The suite's maintenance programs that the list lookup's [Nuevo] starts,
// by position: general tables, customers and suppliers, technicians,
// sellers, articles. Always five entries (trimmed); a role the installation
// leaves out or blank is "".
QStringList programasMantenimiento();

} // namespace Instalacion
