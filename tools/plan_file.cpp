#include "plan_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <utility>

#include "input_files.hpp"

namespace dravo::tool {

namespace {

void refuse_inputs(const std::string& path, const std::vector<std::string>& inputs) {
  for (const std::string& input : inputs) {
    if (!same_file(path, input)) continue;
    throw std::runtime_error("The option --output-plan names '" + path +
                             "', which is the input file '" + input + "'");
  }
}

// ".NAME.XXXXXX" in the folder of `path`, for mkstemp; empty when `path`
// ends in a slash.
std::string temporary_pattern(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  if (base == path.size()) return "";
  return path.substr(0, base) + "." + path.substr(base) + ".XXXXXX";
}

// An existing file that may not be replaced: a directory, or a file whose
// permissions keep it from being written.
bool is_protected(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return false;
  return S_ISDIR(status.st_mode) || access(path.c_str(), W_OK) != 0;
}

// The permissions a new file gets (mkstemp gives the owner's alone).
mode_t new_file_mode() {
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666) & ~mask;
}

bool write_all(int descriptor, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t count = ::write(descriptor, text.data() + done, text.size() - done);
    if (count < 0) return false;
    done += static_cast<std::size_t>(count);
  }
  return true;
}

}  // namespace

PlanFile::Temporary::~Temporary() {
  if (descriptor >= 0) close(descriptor);
  if (!path.empty()) unlink(path.c_str());
}

PlanFile::PlanFile(std::string path, const std::vector<std::string>& inputs)
    : path_(std::move(path)) {
  refuse_inputs(path_, inputs);
  if (temporary_pattern(path_).empty() || is_protected(path_)) refuse_writing();
  // The folder must take a new file now, but none stays there while the
  // search runs: Ctrl-C ends the command without unwinding.
  Temporary probe;
  open_temporary(probe);
}

void PlanFile::write(const std::string& text) const {
  Temporary temporary;
  open_temporary(temporary);
  const bool written = write_all(temporary.descriptor, text);
  const bool closed = close(temporary.descriptor) == 0;
  temporary.descriptor = -1;
  if (!written || !closed || std::rename(temporary.path.c_str(), path_.c_str()) != 0) {
    refuse_writing();
  }
  temporary.path.clear();
}

void PlanFile::open_temporary(Temporary& temporary) const {
  std::string pattern = temporary_pattern(path_);
  temporary.descriptor = mkstemp(pattern.data());
  if (temporary.descriptor < 0) refuse_writing();
  temporary.path = pattern;
  if (fchmod(temporary.descriptor, new_file_mode()) != 0) refuse_writing();
}

void PlanFile::refuse_writing() const {
  throw std::runtime_error("File '" + path_ + "' cannot be written!");
}

}  // namespace dravo::tool
