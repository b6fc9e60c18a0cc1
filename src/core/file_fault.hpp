#pragma once

// The one line that says why a file cannot be read or written, as the
// system gives the reason.

#include <fstream>
#include <string>

namespace dravo {

// "File '<path>' cannot be <doing> (<the system's text for the errno
// `error`>)", as "File 'plan' cannot be read (Is a directory)"; without a
// reason (an errno of 0) "File '<path>' cannot be <doing>!".
std::string file_fault_message(const std::string& path, const std::string& doing, int error);

// Whether the errno of a failed look at a path says that nothing is there
// (or gives no reason): the readers call such a file missing, and give the
// system's reason for any other (a link loop, a missing permission, a path
// through a file).
bool names_missing_file(int error);

// Opens `in` on `path` for reading. False where nothing is at the path
// (names_missing_file), which each reader reports in its own words; throws
// std::runtime_error with file_fault_message's "cannot be read" and the
// system's reason where the path does not open for another.
bool open_for_reading(std::ifstream& in, const std::string& path,
                      std::ios::openmode mode = std::ios::in);

}  // namespace dravo
