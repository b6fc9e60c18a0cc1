// A text written to a file of a fresh scratch folder for the life of the
// object, for the benchmarks that read problems through the files' reader.

#pragma once

#include <string>

#include "support/scratch_folder.hpp"

namespace dravo::bench {

class TextFile {
 public:
  TextFile(const std::string& name, const std::string& text) : path_(folder_.write(name, text)) {}
  const std::string& path() const { return path_; }

 private:
  const testing::ScratchFolder folder_;
  const std::string path_;
};

}  // namespace dravo::bench
