/*
 * Routes the library's log lines either straight to standard error or through a filter that passes
 * at most one whole line every three seconds. route_log_lines sets Log's level and stream;
 * SparseLines gathers characters until a newline, then passes or drops the line, and the first
 * line always passes.
 */
#include "progress_log.hpp"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <ostream>
#include <streambuf>
#include <string>

#include "core/log.hpp"

namespace dravo::tool {

namespace {

// Passes whole lines on to `target`, dropping those that come sooner than
// `gap` after the last one passed.
class SparseLines : public std::streambuf {
 public:
  SparseLines(std::ostream& target, std::chrono::seconds gap) : target_(target), gap_(gap) {}

 protected:
  // With no buffer set, each character arrives here; eof is answered with not_eof so the stream
  // does not fail.
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    line_ += traits_type::to_char_type(c);
    if (line_.back() == '\n') pass_or_drop();
    return c;
  }

 private:
  void pass_or_drop() {
    const auto now = std::chrono::steady_clock::now();
    // Lines at 0 s, 1 s and 3.5 s: the first passes, the second is dropped, the third passes, 3.5
    // s after the last passed.
    if (!passed_any_ || now - last_ >= gap_) {
      target_ << line_ << std::flush;
      last_ = now;
      passed_any_ = true;
    }
    line_.clear();
  }

  std::ostream& target_;
  std::chrono::seconds gap_;
  std::string line_;
  std::chrono::steady_clock::time_point last_;
  bool passed_any_ = false;
};

constexpr std::chrono::seconds kProgressGap{3};

}  // namespace

void route_log_lines(std::optional<long> level) {
  if (level || !isatty(STDERR_FILENO)) {
    // A given level is clamped to 0..5, so "-l 9" gives 5; without one, a non-terminal standard
    // error gets level 0.
    Log::reporting_level_ = static_cast<int>(std::clamp(level.value_or(0), 0L, 5L));
    Log::stream_ = &std::cerr;
    return;
  }
  // Static, so the stream outlives this call while Log keeps pointing at it.
  static SparseLines sparse(std::cerr, kProgressGap);
  static std::ostream progress(&sparse);
  Log::reporting_level_ = static_cast<int>(LogLevel::INFO);
  Log::stream_ = &progress;
}

}  // namespace dravo::tool
