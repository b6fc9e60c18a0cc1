#pragma once

// Paths that do not open for reading, each with the system's reason, for the
// tests of the readers' messages; and a way to read as a user who is not root.

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace dravo::api::testing {

struct UnreadablePath {
  std::string path;
  std::string reason;  // as the system gives it
};

// Made in `folder`: a link loop, a path through a file and a file without
// read permission (which root reads all the same: read_unprivileged). Any
// user may pass through the folder, so each path meets its own reason.
inline std::vector<UnreadablePath> make_unreadable_paths(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  ::chmod(folder.c_str(), 0711);
  std::filesystem::create_symlink("loop_b", folder / "loop_a");
  std::filesystem::create_symlink("loop_a", folder / "loop_b");
  std::ofstream(folder / "plain.pddl") << "(define (domain d))\n";
  std::ofstream(folder / "locked.pddl") << "(define (domain d))\n";
  ::chmod((folder / "locked.pddl").c_str(), 0);
  return {{(folder / "loop_a").string(), "Too many levels of symbolic links"},
          {(folder / "plain.pddl" / "x").string(), "Not a directory"},
          {(folder / "locked.pddl").string(), "Permission denied"}};
}

// A copy of `source` in `folder` (made by make_unreadable_paths) that any user
// may read: the user of read_unprivileged may be unable to enter the checkout
// that holds the original, as when it lies in root's home folder.
inline std::string readable_copy(const std::filesystem::path& folder,
                                 const std::filesystem::path& source) {
  const std::filesystem::path copy = folder / source.filename();
  std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing);
  ::chmod(copy.c_str(), 0644);
  return copy.string();
}

// What `read` returns when a user who is not root runs it: as root, in a
// child process that runs as nobody and hands the text back through a pipe.
inline std::string read_unprivileged(const std::function<std::string()>& read) {
  if (::geteuid() != 0) return read();
  constexpr unsigned kNobody = 65534;
  std::array<int, 2> pipe_ends{};
  if (::pipe(pipe_ends.data()) != 0) return "<no pipe>";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_ends[0]);
    std::string text = "<could not become nobody>";
    if (::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0) {
      text = read();
    }
    const ssize_t written = ::write(pipe_ends[1], text.data(), text.size());
    ::_exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
  }
  ::close(pipe_ends[1]);
  std::string text;
  std::array<char, 512> buffer{};
  for (ssize_t got; (got = ::read(pipe_ends[0], buffer.data(), buffer.size())) > 0;) {
    text.append(buffer.data(), static_cast<std::size_t>(got));
  }
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return text;
}

}  // namespace dravo::api::testing
