#pragma once

// Paths that do not open for reading, each with the system's reason, for the
// tests of the readers' messages; a way to read as a user who is not root,
// and a folder that user may enter.

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "support/scratch_folder.hpp"

namespace dravo::api::testing {

struct UnreadablePath {
  std::string path;
  std::string reason;  // as the system gives it
};

// Made in `folder`: a link loop, a path through a file and a file without
// read permission (which root reads all the same: read_unprivileged). The
// folder lets nobody in (folder_nobody_reaches), so each path meets its own
// reason.
inline std::vector<UnreadablePath> make_unreadable_paths(const std::filesystem::path& folder) {
  std::filesystem::create_symlink("loop_b", folder / "loop_a");
  std::filesystem::create_symlink("loop_a", folder / "loop_b");
  std::ofstream(folder / "plain.pddl") << "(define (domain d))\n";
  std::ofstream(folder / "locked.pddl") << "(define (domain d))\n";
  ::chmod((folder / "locked.pddl").c_str(), 0);
  return {{(folder / "loop_a").string(), "Too many levels of symbolic links"},
          {(folder / "plain.pddl" / "x").string(), "Not a directory"},
          {(folder / "locked.pddl").string(), "Permission denied"}};
}

// A copy of `source` in `folder` (one folder_nobody_reaches made) that any
// user may read: the user of read_unprivileged may be unable to enter the
// checkout that holds the original, as when it lies in root's home folder.
inline std::string readable_copy(const std::filesystem::path& folder,
                                 const std::filesystem::path& source) {
  const std::filesystem::path copy = folder / source.filename();
  std::filesystem::copy_file(source, copy);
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

// The folders a scratch folder that nobody may enter can be made in: the
// temporary folder first, then the system's, as the temporary folder may be
// private to its user (as libpam-tmpdir makes it).
inline std::vector<std::filesystem::path> temporary_folders() {
  std::vector<std::filesystem::path> folders;
  std::error_code error;
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  if (!error) folders.push_back(temporary);
  for (const char* shared : {"/tmp", "/var/tmp", "/dev/shm"}) folders.emplace_back(shared);
  return folders;
}

// A scratch folder of mode 711, so that read_unprivileged reaches the paths
// made in it; none when no temporary folder lets nobody in.
inline std::optional<dravo::testing::ScratchFolder> folder_nobody_reaches() {
  if (::geteuid() != 0) return dravo::testing::ScratchFolder();
  for (const auto& parent : temporary_folders()) {
    std::optional<dravo::testing::ScratchFolder> folder;
    try {
      folder.emplace(parent);
    } catch (const std::system_error&) {
      continue;  // not there, or not a folder root may write in
    }
    ::chmod(folder->path().c_str(), 0711);
    const std::string entered = read_unprivileged(
        [&] { return std::string(::access(folder->path().c_str(), X_OK) == 0 ? "yes" : "no"); });
    if (entered == "yes") return folder;
  }
  return std::nullopt;
}

inline constexpr const char* kNobodyCannotEnter =
    "no temporary folder lets nobody in ($TMPDIR, /tmp, /var/tmp, /dev/shm)";

}  // namespace dravo::api::testing
