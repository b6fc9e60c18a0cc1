#pragma once

// One input stream over several files read one after the other, with nothing
// inserted between them (the PDDL reader takes a domain and a problem file as
// one text this way).

#include <istream>
#include <memory>
#include <streambuf>
#include <string>
#include <vector>

namespace dravo {

// Get-only stream buffer that drains each source in turn. A source that once
// delivers nothing is never read again.
class ConcatStreamBuf : public std::streambuf {
 public:
  explicit ConcatStreamBuf(std::vector<std::streambuf*> sources);
  ~ConcatStreamBuf() override;

 protected:
  int_type underflow() override;

 private:
  static constexpr std::size_t kBufferSize = 1024;

  std::size_t current_ = 0;
  std::vector<std::streambuf*> sources_;  // not owned
  char buffer_[kBufferSize];
};

// Throws InvalidParameterError "Input file '<name>' does not exist!\n".
[[noreturn]] void throw_missing_input(const std::string& file);

class ConcatIfStream {
 public:
  // Opens every file in order; a file that cannot be opened fails as
  // throw_missing_input says.
  explicit ConcatIfStream(std::vector<std::string> files);
  ConcatIfStream(const ConcatIfStream&) = delete;
  ConcatIfStream& operator=(const ConcatIfStream&) = delete;
  virtual ~ConcatIfStream();

 private:
  std::vector<std::unique_ptr<std::istream>> files_;
  std::unique_ptr<ConcatStreamBuf> concat_buf_;

 public:
  // The stream that callers read.
  std::unique_ptr<std::istream> input_;
};

}  // namespace dravo
