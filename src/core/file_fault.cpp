/*
 * Builds the one-line message for a file that cannot be used. When opening an input file, a
 * missing path returns false, and any other failure throws with the system's reason.
 */
#include "core/file_fault.hpp"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace dravo {

std::string file_fault_message(const std::string& path, const std::string& doing, int error) {
  const std::string head = "File '" + path + "' cannot be " + doing;
  if (error == 0) return head + "!";
  return head + " (" + std::strerror(error) + ")";
}

bool names_missing_file(int error) {
  return error == ENOENT || error == 0;
}

bool open_for_reading(std::ifstream& in, const std::string& path, std::ios::openmode mode) {
  // Cleared first, so that an open that fails without setting errno reads as a missing file.
  errno = 0;
  in.open(path, mode | std::ios::in);
  if (in.is_open()) return true;
  // The stream leaves the errno of the open that failed.
  const int error = errno;
  if (names_missing_file(error)) return false;
  throw std::runtime_error(file_fault_message(path, "read", error));
}

}  // namespace dravo
