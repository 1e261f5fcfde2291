#pragma once

#include <QString>

namespace net {

// What a libcurl result code means, said to the operator in Spanish: one
// sentence, capitalised and ending in a full stop, for every code a mail or
// FTP transfer can meet. Codes no transfer of ours can give (other
// protocols, misuse of the library) read as a communication failure with
// their number. libcurl's own English text never reaches a window or a log.
QString curlText(int code);

} // namespace net
