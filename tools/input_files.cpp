#include "input_files.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "plans/ttp_parser.hpp"

namespace dravo::tool {

namespace {

[[noreturn]] void refuse_unreadable(const std::string& path) {
  throw std::runtime_error("File '" + path + "' cannot be read!");
}

void check_input_file(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      throw std::runtime_error(TTPParser::missing_file_message(path));
    }
    refuse_unreadable(path);
  }
  if (S_ISDIR(status.st_mode) || access(path.c_str(), R_OK) != 0) refuse_unreadable(path);
}

}  // namespace

void check_input_files(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) check_input_file(path);
}

}  // namespace dravo::tool
