// Linked into every test suite: all the files the suite's process makes in the
// temporary folder (its scratch folders, GoogleTest's captured output, any
// library's temporary files) land in one folder of the run's own, made at
// start-up and named the temporary folder (TMPDIR) for the process and its
// children. It is removed at exit, and when TERM, INT, HUP or PIPE (a write
// to ctest's output after ctest has gone) ends the process, which would
// otherwise leave the scratch folders of the tests running then.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// Async-signal-safe: no allocation and no locks, system calls alone.
// Removes `name` in the folder `parent`, and all below it when a folder.
void remove_tree(int parent, const char* name) {
  if (::unlinkat(parent, name, 0) == 0 || errno != EISDIR) return;
  const int folder = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder >= 0) {
    alignas(dirent64) char entries[4096];
    // Removing while reading may hide entries from the listing: list again
    // until a listing finds nothing.
    for (bool found = true; found;) {
      found = false;
      ::lseek(folder, 0, SEEK_SET);
      for (long got; (got = ::syscall(SYS_getdents64, folder, entries, sizeof entries)) > 0;) {
        for (long at = 0; at < got;) {
          const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
          at += entry->d_reclen;
          if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
            continue;
          }
          found = true;
          remove_tree(folder, entry->d_name);
        }
      }
    }
    ::close(folder);
  }
  ::unlinkat(parent, name, AT_REMOVEDIR);
}

class RunFolder {
 public:
  RunFolder() {
    std::error_code error;
    const std::string parent = std::filesystem::temp_directory_path(error).string();
    if (error || parent.size() + 16 > sizeof path_) return;
    std::strcpy(path_, (parent + "/dravo.XXXXXX").c_str());
    if (::mkdtemp(path_) == nullptr) {
      path_[0] = '\0';
      return;
    }
    // Others may pass through to a folder a test opens to them (tests that
    // read as nobody); they can neither list nor add names here.
    ::chmod(path_, 0711);
    ::setenv("TMPDIR", path_, 1);
    owner_ = ::getpid();
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) std::signal(signal, end_by_signal);
  }
  ~RunFolder() { remove(); }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

 private:
  static void remove() {
    if (path_[0] != '\0' && ::getpid() == owner_) remove_tree(AT_FDCWD, path_);
  }
  static void end_by_signal(int signal) {
    remove();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }

  // Static, for the signal handler; a forked child leaves the folder alone.
  static inline char path_[PATH_MAX] = {};
  static inline pid_t owner_ = 0;
};

const RunFolder run_folder;

}  // namespace
