#pragma once

// The one line that says why a file cannot be read or written, as the
// system gives the reason.

#include <string>

namespace dravo {

// "File '<path>' cannot be <doing> (<the system's text for the errno
// `error`>)", as "File 'plan' cannot be read (Is a directory)"; without a
// reason (an errno of 0) "File '<path>' cannot be <doing>!".
std::string file_fault_message(const std::string& path, const std::string& doing, int error);

}  // namespace dravo
