#pragma once

// A fresh folder for a test's or a benchmark's files. mkdtemp makes it under a
// name nobody could guess or have made beforehand, of mode 700, so nothing in
// it is written through a link someone else left in a shared temporary
// folder; it goes, with all it holds, when the object goes, however the
// test ends.

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>

namespace dravo::testing {

class ScratchFolder {
 public:
  explicit ScratchFolder(
      const std::filesystem::path& parent = std::filesystem::temp_directory_path())
      : path_(make_in(parent)) {}
  ~ScratchFolder() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(ScratchFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ScratchFolder& operator=(ScratchFolder&&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  // The path of the file `name` in the folder, written to hold `text`.
  std::string write(const std::string& name, const std::string& text) const {
    const std::filesystem::path path = path_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

 private:
  static std::filesystem::path make_in(const std::filesystem::path& parent) {
    std::string name = (parent / "dravo.XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) {
      throw std::system_error(errno, std::generic_category(),
                              "cannot make a scratch folder in " + parent.string());
    }
    return name;
  }

  std::filesystem::path path_;
};

}  // namespace dravo::testing
