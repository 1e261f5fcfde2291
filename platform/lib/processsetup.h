#pragma once

// What a program of the suite sets for its whole process first thing in
// main(), before Qt starts and before any thread of its own.
namespace ProcessSetup {

// Local times are converted by the C library, which reads the time zone
// file again (a file-system call) for every conversion while TZ is unset:
// once for every date read from the database. With TZ unset, it is set to
// ":/etc/localtime", the same zone (the system's), read once; a zone
// changed while the program runs is seen at its next start. A TZ already
// set is left as it is.
void prepare();

} // namespace ProcessSetup
