#include "plan_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <utility>

#include "followed_links.hpp"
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
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    done += static_cast<std::size_t>(count);
  }
  return true;
}

bool same_file(const struct stat& one, const struct stat& other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Whether `path` names the file of `status`.
bool names(const std::string& path, const struct stat& status) {
  struct stat named {};
  return stat(path.c_str(), &named) == 0 && same_file(named, status);
}

// The standard output or error when its file is the one of `status`, else -1.
int standard_stream_of(const struct stat& status) {
  for (const int stream : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat standard {};
    if (fstat(stream, &standard) == 0 && same_file(standard, status)) return stream;
  }
  return -1;
}

// Holds off the signals that end the command while a file is half written.
class HeldSignals {
 public:
  HeldSignals() {
    sigset_t held;
    sigemptyset(&held);
    for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&held, number);
    sigprocmask(SIG_BLOCK, &held, &before_);
  }
  ~HeldSignals() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t before_{};
};

}  // namespace

PlanFile::Temporary::~Temporary() {
  if (descriptor >= 0) close(descriptor);
  if (!path.empty()) unlink(path.c_str());
}

PlanFile::PlanFile(std::string path, const std::vector<std::string>& inputs)
    : path_(std::move(path)) {
  refuse_inputs(path_, inputs);
  target_ = followed_links(path_);
  if (temporary_pattern(path_).empty() || temporary_pattern(target_).empty()) refuse_writing();
  open_existing();
  if (existing_ >= 0) return;
  // A new file: its folder must take one now, but none stays there while the
  // search runs, since Ctrl-C ends the command without unwinding.
  Temporary probe;
  if (!open_temporary(probe)) refuse_writing();
}

PlanFile::~PlanFile() {
  if (existing_ >= 0) close(existing_);
}

// Opens what exists at the path without changing it; nothing for a new file.
void PlanFile::open_existing() {
  existing_ = open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (existing_ < 0) {
    if (errno != ENOENT) refuse_writing();
    return;
  }
  struct stat status {};
  if (fstat(existing_, &status) != 0) refuse_writing();
  stream_ = !S_ISREG(status.st_mode);
  const int standard = S_ISREG(status.st_mode) ? standard_stream_of(status) : -1;
  if (standard < 0) return;
  // Written after what the command printed there, not over it.
  close(existing_);
  existing_ = fcntl(standard, F_DUPFD_CLOEXEC, 0);
  if (existing_ < 0) refuse_writing();
  stream_ = true;
}

void PlanFile::write(const std::string& text) const {
  if (existing_ < 0) return create(text);
  if (stream_) return write_stream(text);
  struct stat status {};
  if (fstat(existing_, &status) != 0) refuse_writing();
  if (status.st_nlink == 1 && names(target_, status) && replace(text, status)) return;
  rewrite_in_place(text);
}

void PlanFile::create(const std::string& text) const {
  Temporary temporary;
  if (!open_temporary(temporary) || fchmod(temporary.descriptor, new_file_mode()) != 0) {
    refuse_writing();
  }
  write_renamed(temporary, text);
}

// Renames a copy with the existing file's owner and mode into place; false,
// with nothing changed, when the folder takes no new file or the copy cannot
// have that owner.
bool PlanFile::replace(const std::string& text, const struct stat& existing) const {
  Temporary temporary;
  if (!open_temporary(temporary)) return false;
  // The owner first: a change of owner clears the set-user-ID bits.
  if (fchown(temporary.descriptor, existing.st_uid, existing.st_gid) != 0) return false;
  if (fchmod(temporary.descriptor, existing.st_mode & 07777) != 0) return false;
  write_renamed(temporary, text);
  return true;
}

void PlanFile::write_renamed(Temporary& temporary, const std::string& text) const {
  const bool written = write_all(temporary.descriptor, text);
  const bool closed = close(temporary.descriptor) == 0;
  temporary.descriptor = -1;
  if (!written || !closed || std::rename(temporary.path.c_str(), target_.c_str()) != 0) {
    refuse_writing();
  }
  temporary.path.clear();
}

void PlanFile::rewrite_in_place(const std::string& text) const {
  const HeldSignals held;
  if (ftruncate(existing_, 0) != 0 || lseek(existing_, 0, SEEK_SET) != 0 ||
      !write_all(existing_, text)) {
    refuse_writing();
  }
}

void PlanFile::write_stream(const std::string& text) const {
  // What the command printed comes first.
  std::cout.flush();
  std::cerr.flush();
  if (!write_all(existing_, text)) refuse_writing();
}

bool PlanFile::open_temporary(Temporary& temporary) const {
  std::string pattern = temporary_pattern(target_);
  temporary.descriptor = mkostemp(pattern.data(), O_CLOEXEC);
  if (temporary.descriptor < 0) return false;
  temporary.path = pattern;
  return true;
}

void PlanFile::refuse_writing() const {
  throw std::runtime_error("File '" + path_ + "' cannot be written!");
}

}  // namespace dravo::tool
