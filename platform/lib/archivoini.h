#pragma once

#include <QString>

// Reader of settings files in the Windows INI form: "[section]" lines and
// "key=value" lines; lines starting with ";" or "#" are comments; blanks
// around names and values are ignored; sections and keys match without
// regard to letter case; a value between double or single quotes loses
// them. Files are Windows-1252 (UTF-8 when they start with its byte-order
// mark).
class ArchivoIni
{
public:
    // The value of `key` in `section` of `file`; `defecto` when the file, the
    // section or the key is missing. A bare file name ("KRELMAT.INI") is
    // looked up in the program folder, its letter case ignored when no file
    // has exactly that name; a name with a folder is used as given. The first
    // occurrence of the key in the first matching section counts.
    QString LeeIni(const QString &file, const QString &section, const QString &key,
                   const QString &defecto = QString()) const;

    // The path LeeIni reads for `file` ("" when no such file exists).
    static QString resolvePath(const QString &file);
};
