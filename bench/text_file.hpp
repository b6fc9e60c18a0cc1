// A text written to a file of the temporary folder for the life of the
// object, for the benchmarks that read problems through the files' reader.

#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace dravo::bench {

class TextFile {
 public:
  TextFile(const std::string& name, const std::string& text)
      : path_(std::filesystem::temp_directory_path() / name) {
    std::ofstream(path_) << text;
  }
  ~TextFile() { std::remove(path_.c_str()); }
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace dravo::bench
