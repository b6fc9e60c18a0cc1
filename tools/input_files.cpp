/*
 * Checks every input path with stat and access, without opening it, and turns the first refused
 * path into a runtime_error with one message form.
 */
#include "input_files.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "core/file_fault.hpp"
#include "plans/ttp_parser.hpp"

namespace dravo::tool {

namespace {

// Without opening the file, which for a pipe would wait for its writer.
void check_input_file(const std::string& path) {
  struct stat status {};
  int error = 0;
  if (stat(path.c_str(), &status) != 0) {
    error = errno;
  } else if (S_ISDIR(status.st_mode)) {
    error = EISDIR;
  } else if (access(path.c_str(), R_OK) != 0) {
    error = errno;
  }
  if (error == 0) return;
  // A missing file gets the plan parser's own message, so it reads the same as when that parser
  // meets it.
  if (names_missing_file(error)) throw std::runtime_error(TTPParser::missing_file_message(path));
  throw std::runtime_error(file_fault_message(path, "read", error));
}

}  // namespace

void check_input_files(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) check_input_file(path);
}

}  // namespace dravo::tool
