#pragma once

#include <QString>

#include <optional>

// Files named by installations carried over from Windows, whose names mix
// letter case (".rpt" and ".RPT"): the file at `ruta`, or else the one file
// of the same folder whose name equals the path's file name without regard
// to letter case. Nothing when there is none, or when `ruta` names a folder.
// `ocultos` false passes over hidden files (names that start with "."), as a
// directory listing of the classic kind does.
std::optional<QString> BuscaArchivo(const QString &ruta, bool ocultos = true);
