#include "plan_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <utility>

#include "core/file_fault.hpp"
#include "followed_links.hpp"
#include "held_signals.hpp"

namespace dravo::tool {

namespace {

// The most bytes of a file's name that its temporary's name repeats: any
// name a folder takes (255 bytes on most file systems) gets a temporary one
// it takes too.
constexpr std::size_t kNameBytesRepeated = 64;

// The most times the path is followed again when the run ends, for a file
// that other runs keep renaming into place meanwhile.
constexpr int kMostFollowings = 40;

// ".NAME.XXXXXX" in the folder of `path`, NAME cut to its first
// kNameBytesRepeated bytes, for mkstemp; empty when `path` ends in a slash.
std::string temporary_pattern(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  if (base == path.size()) return "";
  return path.substr(0, base) + "." + path.substr(base, kNameBytesRepeated) + ".XXXXXX";
}

// The permissions a new file gets (mkstemp gives the owner's alone).
mode_t new_file_mode() {
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666) & ~mask;
}

// Writes `size` bytes of `text` at the descriptor's offset, or at `offset`
// when one is given. False, with errno set, when not all could be written.
bool write_all(int descriptor, const char* text, std::size_t size, off_t offset = -1) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t count = offset < 0 ? ::write(descriptor, text + done, size - done)
                                     : ::pwrite(descriptor, text + done, size - done,
                                                offset + static_cast<off_t>(done));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    if (count == 0) {  // a device that takes nothing more
      errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(count);
  }
  return true;
}

bool write_all(int descriptor, const std::string& text) {
  return write_all(descriptor, text.data(), text.size());
}

// Reserves the blocks of the first `size` bytes of the file, holes included,
// without changing its length or text. False, with errno set, when the file
// system has no room for them; true when it cannot reserve (a file system
// without the call), for the writes to find out.
bool reserve(int descriptor, off_t size) {
  if (size == 0 || fallocate(descriptor, FALLOC_FL_KEEP_SIZE, 0, size) == 0) return true;
  return errno != ENOSPC && errno != EDQUOT && errno != EFBIG;
}

// Whether the process may write a file of `size` bytes: past the limit on
// file sizes ("ulimit -f") every write fails, even over blocks the file has.
bool within_size_limit(off_t size) {
  struct rlimit limit {};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
  return static_cast<rlim_t>(size) <= limit.rlim_cur;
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

}  // namespace

PlanFile::Temporary::~Temporary() {
  if (descriptor >= 0) close(descriptor);
  if (!path.empty()) unlink(path.c_str());
}

PlanFile::PlanFile(std::string path, const std::vector<std::string>& inputs)
    : path_(std::move(path)) {
  for (const std::string& input : inputs) {
    struct stat status {};
    const bool found = stat(input.c_str(), &status) == 0;
    inputs_.push_back({input, found, status.st_dev, status.st_ino});
  }
  refuse_inputs();
  target_ = followed_links(path_);
  // A path ending in a slash names a folder.
  if (temporary_pattern(path_).empty() || temporary_pattern(target_).empty()) {
    refuse_writing(EISDIR);
  }
  if (const int error = open_existing(); error != 0) refuse_writing(error);
  if (existing_ >= 0) return;
  // A new file: its folder must take one now, but none stays there while the
  // search runs, since a signal ends the command without unwinding.
  const HeldSignals held;
  Temporary probe;
  if (!open_temporary(probe)) refuse_writing(errno);
}

PlanFile::~PlanFile() {
  if (existing_ >= 0) close(existing_);
}

// Opens what exists at the path without changing it; nothing for a new file.
// The errno of a path that cannot be opened so, else 0.
int PlanFile::open_existing() {
  existing_ = open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (existing_ < 0) return errno == ENOENT ? 0 : errno;
  struct stat status {};
  if (fstat(existing_, &status) != 0) return errno;
  stream_ = !S_ISREG(status.st_mode);
  const int standard = S_ISREG(status.st_mode) ? standard_stream_of(status) : -1;
  if (standard < 0) return 0;
  // Written after what the command printed there, not over it.
  close(existing_);
  existing_ = fcntl(standard, F_DUPFD_CLOEXEC, 0);
  if (existing_ < 0) return errno;
  stream_ = true;
  return 0;
}

void PlanFile::write(const std::string& text) {
  follow_path();
  if (stream_) return write_stream(text);
  // From here the file changes: a signal would leave a temporary beside it,
  // or its text half rewritten, and one after the change would end as failed
  // a run whose file holds its plan.
  hold_signals_to_exit();
  for (int followed = 0; followed < kMostFollowings; ++followed) {
    if (existing_ < 0) return create(text);
    if (written_at_path(text)) return;
    // The file left the path since it was followed: the plan goes where the
    // path leads now (a run writing that file is waited for, signals held).
    follow_path();
    if (stream_) return write_stream(text);
  }
  throw std::runtime_error("File '" + path_ +
                           "' cannot be written: what its path leads to keeps being replaced");
}

// Writes `text` into the existing file; false when the file is not, or no
// longer, at the path (removed or replaced meanwhile), whose plan then is
// not at the path either.
bool PlanFile::written_at_path(const std::string& text) const {
  struct stat status {};
  if (fstat(existing_, &status) != 0) fail_writing(errno);
  if (!names(path_, status)) return false;
  if (status.st_nlink == 1 && names(target_, status) && replace(text, status)) return true;
  rewrite_in_place(text);
  return names(path_, status);
}

// Follows the path again where what it leads to changed during the run, and
// locks the file found there: two runs writing one file take turns, and the
// one that waited finds where the other left the path.
void PlanFile::follow_path() {
  lock_existing();
  for (int followed = 0; followed < kMostFollowings && !still_at_path(); ++followed) {
    reopen();
    lock_existing();
  }
  refuse_inputs();
}

// Waits for a run writing the same file to end; signals are not held yet.
// A file system without locks is written all the same.
void PlanFile::lock_existing() const {
  if (existing_ < 0 || stream_) return;
  while (flock(existing_, LOCK_EX) != 0 && errno == EINTR) {
  }
}

// The refusal of an input file at the path, or opened there: checked at the
// start and again once the path is followed at the end, against each input
// as it is named now and as it was named at the start.
void PlanFile::refuse_inputs() const {
  struct stat at_path {};
  const bool found = stat(path_.c_str(), &at_path) == 0;
  struct stat opened {};
  const bool open = existing_ >= 0 && fstat(existing_, &opened) == 0;
  for (const Input& input : inputs_) {
    const auto is_input = [&input](const struct stat& status) {
      return (input.seen && status.st_dev == input.device && status.st_ino == input.inode) ||
             names(input.path, status);
    };
    if ((found && is_input(at_path)) || (open && is_input(opened))) {
      throw std::runtime_error("The option --output-plan names '" + path_ +
                               "', which is the input file '" + input.path + "'");
    }
  }
}

void PlanFile::create(const std::string& text) const {
  Temporary temporary;
  if (!open_temporary(temporary) || fchmod(temporary.descriptor, new_file_mode()) != 0) {
    fail_writing(errno);
  }
  write_temporary(temporary, text);
  if (!rename_into_place(temporary)) fail_writing(errno);
}

// Renames a copy with the existing file's owner and mode into place; false,
// with nothing changed, when the folder takes no new file, the copy cannot
// have that owner, or the file is mounted on its own (as containers mount
// single files), which no rename replaces.
bool PlanFile::replace(const std::string& text, const struct stat& existing) const {
  Temporary temporary;
  if (!open_temporary(temporary)) return false;
  // The owner first: a change of owner clears the set-user-ID bits.
  if (fchown(temporary.descriptor, existing.st_uid, existing.st_gid) != 0) return false;
  if (fchmod(temporary.descriptor, existing.st_mode & 07777) != 0) return false;
  write_temporary(temporary, text);
  if (rename_into_place(temporary)) return true;
  if (errno == EBUSY || errno == EXDEV) return false;
  fail_writing(errno);
}

void PlanFile::write_temporary(Temporary& temporary, const std::string& text) const {
  const bool written = write_all(temporary.descriptor, text);
  const int error = errno;
  const bool closed = close(temporary.descriptor) == 0;
  temporary.descriptor = -1;
  if (!written) fail_writing(error);
  if (!closed) fail_writing(errno);
}

// False, with errno set and the temporary left for its owner to remove, when
// the rename fails.
bool PlanFile::rename_into_place(Temporary& temporary) const {
  if (std::rename(temporary.path.c_str(), target_.c_str()) != 0) return false;
  temporary.path.clear();
  return true;
}

// The old text is changed only once the new one has room: the new length is
// held to the limit on file sizes and its blocks are reserved first, and the
// text past the old end is written (and taken back on failure) before the
// text over the old one, whose blocks the file already has.
void PlanFile::rewrite_in_place(const std::string& text) const {
  struct stat status {};
  if (fstat(existing_, &status) != 0) fail_writing(errno);
  const off_t size = static_cast<off_t>(text.size());
  const off_t old_size = status.st_size;
  if (!within_size_limit(size)) fail_writing(EFBIG);
  if (!reserve(existing_, size)) fail_writing(errno);
  if (size > old_size &&
      !write_all(existing_, text.data() + old_size, text.size() - old_size, old_size)) {
    const int error = errno;
    // Also gives back the blocks reserved past the old end.
    if (ftruncate(existing_, old_size) != 0) fail_writing(errno, false);
    fail_writing(error);
  }
  const std::size_t over_old = static_cast<std::size_t>(std::min(size, old_size));
  if (!write_all(existing_, text.data(), over_old, 0) ||
      (size < old_size && ftruncate(existing_, size) != 0)) {
    fail_writing(errno, false);
  }
}

// Whether the path still leads to the file opened at the start: it may have
// been removed or replaced while the search ran. For a new file, whether
// nothing is there yet, nor a link leading elsewhere. A stream is written
// where it was opened.
bool PlanFile::still_at_path() const {
  if (stream_) return true;
  if (existing_ < 0) {
    struct stat status {};
    return followed_links(path_) == target_ && lstat(target_.c_str(), &status) != 0;
  }
  struct stat opened {};
  if (fstat(existing_, &opened) != 0) fail_writing(errno);
  return names(path_, opened);
}

// Opens what the path leads to now, as the start did: the plan goes where the
// path leads when the run ends.
void PlanFile::reopen() {
  if (existing_ >= 0) close(existing_);
  existing_ = -1;
  target_ = followed_links(path_);
  if (temporary_pattern(target_).empty()) fail_writing(EISDIR);
  // Before opening: an input FIFO would wait for a reader.
  refuse_inputs();
  // What the path leads to now cannot be written (a folder put there): the
  // reason is given, as for a write that fails.
  if (const int error = open_existing(); error != 0) fail_writing(error);
}

void PlanFile::write_stream(const std::string& text) const {
  // What the command printed comes first.
  std::cout.flush();
  std::cerr.flush();
  if (!write_all(existing_, text)) fail_writing(errno, false);
}

bool PlanFile::open_temporary(Temporary& temporary) const {
  std::string pattern = temporary_pattern(target_);
  temporary.descriptor = mkostemp(pattern.data(), O_CLOEXEC);
  if (temporary.descriptor < 0) return false;
  temporary.path = pattern;
  return true;
}

void PlanFile::refuse_writing(int error) const {
  throw std::runtime_error(file_fault_message(path_, "written", error));
}

void PlanFile::fail_writing(int error, bool kept) const {
  const char* outcome = !kept ? "" : existing_ < 0 ? "; no file is made" : "; it is left as it was";
  throw std::runtime_error(file_fault_message(path_, "written in full", error) + outcome);
}

}  // namespace dravo::tool
