#pragma once

// Process-wide logging. One line per message on Log::stream_:
//
//   - 2025/03/07 09:05:02 WARNING: text
//
// A logging point tests the level first, so nothing of a message below the
// reporting level is computed; DRAVO_LOG does exactly that:
//
//   DRAVO_LOG(LogLevel::INFO) << "Grounded " << count << " actions";

#include <ctime>
#include <ostream>
#include <string>

namespace dravo {

enum class LogLevel : int { NONE = 0, ERROR = 1, WARNING = 2, INFO = 3, DEBUG = 4, TRACE = 5 };

class Log {
 public:
  // Source of the local calendar time of log lines; tests may replace it.
  using Clock = std::tm (*)();

  // Writes the line prefix (date, time, level name).
  explicit Log(LogLevel level);
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;
  // Ends the line with a newline and flushes the stream.
  virtual ~Log();

  template <typename T>
  Log& operator<<(const T& value) {
    if (stream_ != nullptr) *stream_ << value;
    return *this;
  }

  static const std::string& to_string(LogLevel level);

  // The local time of the system clock; the default Clock.
  static std::tm system_local_time();

  // Shared by every environment of the process. The level starts at 1 (nothing
  // that the library logs is written); the stream starts with no destination,
  // and a log line without a stream is dropped.
  static int reporting_level_;
  static std::ostream* stream_;
  static Clock clock_;

 private:
  LogLevel level_;
};

}  // namespace dravo

#define DRAVO_LOG(level)                                          \
  if (::dravo::Log::reporting_level_ < static_cast<int>(level)) { \
  } else                                                          \
    ::dravo::Log(level)
