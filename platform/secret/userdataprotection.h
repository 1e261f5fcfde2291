#pragma once

#include <QString>

#include <optional>

// Values that only this user of this computer can read back, for secrets
// kept in per-user settings (a saved password). A value is sealed with
// AES-256-GCM under a random key of the user's own, kept in a file of mode
// 0600 in a private folder of the user's configuration folder; the key is
// made on first use.
namespace UserDataProtection {

// The sealed text of `plain` (one line of printable characters, with a
// marker in front); nothing when no key can be made or read.
std::optional<QString> protect(const QString &plain);

// The text of a value: a sealed value opened, any other value (an earlier
// one kept in plain text) as it stands; nothing when a sealed value cannot
// be opened (another key, a changed text).
std::optional<QString> unprotect(const QString &stored);

// True when the value carries the marker of a sealed value.
bool isProtected(const QString &stored);

// The folder of the key file (tests point it elsewhere; empty restores the
// default, "reparte-centros" in the user's configuration folder).
void setKeyFolder(const QString &folder);
QString keyFile();

} // namespace UserDataProtection
