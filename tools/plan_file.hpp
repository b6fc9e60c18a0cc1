#pragma once

// The file of "--output-plan". It is written once, when the run ends, into a
// temporary file beside it that is then renamed into place: a refusal, an
// error or a run stopped early leaves a file of that name as it was, and a
// reader of the file never sees half a plan.

#include <string>
#include <vector>

namespace dravo::tool {

class PlanFile {
 public:
  // Refuses, before anything is planned, a path that names one of `inputs`
  // (however written) and, with "File '<path>' cannot be written!", a path
  // whose folder takes no new file (a temporary file is made and removed
  // here) or that names a directory or a file without write permission.
  PlanFile(std::string path, const std::vector<std::string>& inputs);

  // Writes `text` (empty when the search ends without a plan) and renames
  // the file into place.
  void write(const std::string& text) const;

 private:
  // A file beside the plan file's path, removed with the object unless it
  // was renamed into place.
  struct Temporary {
    std::string path;  // empty once renamed
    int descriptor = -1;
    Temporary() = default;
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    ~Temporary();
  };

  void open_temporary(Temporary& temporary) const;
  [[noreturn]] void refuse_writing() const;

  std::string path_;
};

}  // namespace dravo::tool
