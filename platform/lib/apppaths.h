#pragma once

#include <QString>

// Where the program keeps its files. Paths use "/" and folders end with
// exactly one "/".
namespace AppPaths {

// The environment variable that names the program folder in place of the
// executable's folder (the run script points it at a writable data folder).
constexpr const char *kProgramDirVariable = "RC_PROGRAM_DIR";

// The program folder: settings file, registered connections, lookup
// definitions, report files, images.
QString programFolder();
// Overrides the program folder for this process (tests); empty restores.
void setProgramFolder(const QString &folder);

// The executable's name without folder and extension ("reparte-centros").
QString executableName();

// A private per-user temporary folder (mode 0700, this user's, reached
// without a link), created when missing. When something else stands at its
// name (a link, another user's folder, a folder open to others), a new
// private folder is made for the run instead (mkdtemp). Empty when neither
// can be had: the caller then writes nothing.
QString privateTempFolder();

// The folder `name` inside `parent`, private to this user (mode 0700),
// created when missing without following a link planted in its place. Empty
// when it cannot be made safe.
QString privateSubfolder(const QString &parent, const QString &name);

// The folder named by TEMP when set and not blank, else privateTempFolder().
// A TEMP folder that other users can write into (group or world writable,
// or another user's) is not used either: files with fixed or time-based
// names there could be replaced by a planted link; privateTempFolder()
// stands in for it.
QString tempFolder();

// True when users other than this one can create entries in the folder.
// A folder that cannot be examined counts as writable by others.
bool writableByOthers(const QString &folder);

// The folder with exactly one trailing "/".
QString withSlash(const QString &folder);

} // namespace AppPaths
