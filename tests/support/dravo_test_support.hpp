#pragma once

// Helpers shared by every test suite.

#include <exception>
#include <ostream>
#include <sstream>
#include <string>

#include "core/log.hpp"

namespace dravo::testing {

// The text of the exception that `action` throws, or "" when it throws none.
// Library errors carry their class name, so tests still tell them apart.
template <typename Action>
std::string error_text(Action action) {
  try {
    action();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "";
}

// What streaming `value` writes.
template <typename T>
std::string text_of(const T& value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// Captures the log lines written while it lives, at the given level.
class LogCapture {
 public:
  explicit LogCapture(int level) : saved_level(Log::reporting_level_), saved_stream(Log::stream_) {
    Log::reporting_level_ = level;
    Log::stream_ = &out;
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  ~LogCapture() {
    Log::reporting_level_ = saved_level;
    Log::stream_ = saved_stream;
  }
  std::string text() const { return out.str(); }

 private:
  std::ostringstream out;
  int saved_level;
  std::ostream* saved_stream;
};

}  // namespace dravo::testing
