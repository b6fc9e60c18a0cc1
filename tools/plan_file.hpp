#pragma once

// The file of "--output-plan", written once when the run ends, where a
// shell's "> FILE" would write it: through a symbolic link to its target,
// into a FIFO or a device as a stream, into the file that standard output
// or standard error already writes after what they printed. A regular file
// removed or replaced while the search runs is not written: the plan goes
// where the path leads when the run ends, a new file if nothing is there.
//
// A new file, and an existing regular file with a single name, are written
// into a temporary file beside the target that is then renamed into place,
// with the existing file's mode and owner: a reader never sees half a plan.
// A regular file with several names (hard links), or one whose owner or
// folder the temporary file cannot take, is rewritten in place, so that
// every name keeps reading the one file: the new length is held to the
// limit on file sizes, the room for the new text reserved and its part past
// the old end written first, so that a full disk or the limit stops the
// write before the old text is touched.
// A file mounted on its own, which no rename replaces, is rewritten in place
// too. Two runs writing one file take turns (a lock on it).
// The file is the last thing a run changes: from its write to the exit the
// signals that would end the command are held off, so a run ends as it says
// whatever signal comes. In every case a refusal, an error or a run stopped
// before the write leaves an existing file as it was, and nothing beside it
// (a file system that writes each change to new blocks and cannot reserve
// them can still fail over the old text).

#include <sys/types.h>

#include <string>
#include <vector>

struct stat;

namespace dravo::tool {

class PlanFile {
 public:
  // Refuses, before anything is planned, a path that names one of `inputs`
  // (however written, also through links) and, with "File '<path>' cannot
  // be written!", a path that cannot be opened for writing (a directory, a
  // file without write permission, a socket) or whose folder takes no new
  // file. What exists at the path is opened here, as a shell does: a FIFO
  // waits for its reader.
  PlanFile(std::string path, const std::vector<std::string>& inputs);
  ~PlanFile();
  PlanFile(const PlanFile&) = delete;
  PlanFile& operator=(const PlanFile&) = delete;

  // Writes `text` (empty when the search ends without a plan) where the path
  // leads now: a file removed or replaced since the start, or a new file's
  // path taken meanwhile, is not written, the path is followed and opened
  // again, and refused as at the start where it leads to an input file; what
  // cannot be opened there fails with its reason ("(Is a directory)"). A
  // file that leaves the path while it is written is not where the plan
  // must be: the path is followed again and the plan written there.
  // Meant as the run's last step: a file written this way leaves the
  // signals held (see above) until the process exits.
  void write(const std::string& text);

 private:
  // A file beside the target, removed with the object unless it was renamed
  // into place.
  struct Temporary {
    std::string path;  // empty once renamed
    int descriptor = -1;
    Temporary() = default;
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    ~Temporary();
  };

  // An input file as given, and the file it named at the start.
  struct Input {
    std::string path;
    bool seen = false;
    dev_t device = 0;
    ino_t inode = 0;
  };

  int open_existing();
  void follow_path();
  void lock_existing() const;
  void refuse_inputs() const;
  bool still_at_path() const;
  void reopen();
  bool open_temporary(Temporary& temporary) const;
  bool written_at_path(const std::string& text) const;
  void create(const std::string& text) const;
  bool replace(const std::string& text, const struct stat& existing) const;
  void rewrite_in_place(const std::string& text) const;
  void write_stream(const std::string& text) const;
  void write_temporary(Temporary& temporary, const std::string& text) const;
  bool rename_into_place(Temporary& temporary) const;
  // The refusal at the start of a path that cannot be written, for the
  // reason `error` (an errno), as a failure mid-run names it.
  [[noreturn]] void refuse_writing(int error) const;
  // The failure to write the plan, for the reason `error` (an errno); `kept`
  // when the file is left as it was.
  [[noreturn]] void fail_writing(int error, bool kept = true) const;

  std::string path_;  // as given, for the messages
  std::vector<Input> inputs_;
  std::string target_;  // the path with its symbolic links followed
  // What exists at the path, open for writing; -1 for a new file.
  int existing_ = -1;
  // Written through `existing_` where it stands: no regular file, or the file
  // of standard output or error.
  bool stream_ = false;
};

}  // namespace dravo::tool
