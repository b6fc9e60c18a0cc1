/*
 * Writes one line per Log object. The constructor writes the date, time and level prefix,
 * operator<< appends to it, and the destructor ends and flushes the line. With no stream set, each
 * of these writes nothing.
 */
#include "core/log.hpp"

#include <array>
#include <iomanip>

namespace dravo {

int Log::reporting_level_ = 1;
std::ostream* Log::stream_ = nullptr;
Log::Clock Log::clock_ = &Log::system_local_time;

namespace {

void write_two_digits(std::ostream& out, int value) {
  out << std::setw(2) << std::setfill('0') << value;
}

}  // namespace

Log::Log(LogLevel level) : level_(level) {
  if (stream_ == nullptr) return;
  const std::tm now = clock_();
  std::ostream& out = *stream_;
  // The fill character is restored after the zero-padded fields, so later output on the same
  // stream is not padded with zeros.
  const char old_fill = out.fill();
  out << "- " << now.tm_year + 1900 << '/';
  write_two_digits(out, now.tm_mon + 1);
  out << '/';
  write_two_digits(out, now.tm_mday);
  out << ' ';
  write_two_digits(out, now.tm_hour);
  out << ':';
  write_two_digits(out, now.tm_min);
  out << ':';
  write_two_digits(out, now.tm_sec);
  out.fill(old_fill);
  out << ' ' << to_string(level_) << ": ";
}

Log::~Log() {
  if (stream_ == nullptr) return;
  *stream_ << '\n';
  stream_->flush();
}

const std::string& Log::to_string(LogLevel level) {
  static const std::array<std::string, 6> kNames = {"NONE", "ERROR", "WARNING",
                                                    "INFO", "DEBUG", "TRACE"};
  // at throws std::out_of_range for a level outside 0 to 5.
  return kNames.at(static_cast<std::size_t>(level));
}

std::tm Log::system_local_time() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // The POSIX re-entrant localtime_r fills this local struct rather than shared static storage.
  localtime_r(&now, &local);
  return local;
}

}  // namespace dravo
