/*
 * Tests the process-wide Log. The LogTest fixture swaps Log's static stream and clock for a string
 * stream and a fixed time, so each line's prefix is known in advance. Its destructor puts the
 * level, stream and clock back. Tests set reporting_level_ directly, write through DRAVO_LOG, a
 * Log temporary or the environment's warning manager, and compare the captured text. The last two
 * tests use no fixture and read the level names and the statics as the fixtures leave them.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "core/environment.hpp"
#include "core/log.hpp"
#include "core/numbers.hpp"

namespace dravo {
namespace {

// std::tm counts years from 1900 and months from 0, so 2025-03-07 becomes tm_year 125 and tm_mon
// 2. Every other field stays zero from the value-initialisation.
std::tm fixed_time(int year, int month, int day, int hour, int minute, int second) {
  std::tm time{};
  time.tm_year = year - 1900;
  time.tm_mon = month - 1;
  time.tm_mday = day;
  time.tm_hour = hour;
  time.tm_min = minute;
  time.tm_sec = second;
  return time;
}

std::tm march_morning() {
  return fixed_time(2025, 3, 7, 9, 5, 2);
}
std::tm new_year_midnight() {
  return fixed_time(2026, 1, 10, 0, 0, 0);
}

// Points the process-wide log at a string stream with a fixed clock, and puts
// level, stream and clock back afterwards.
class LogTest : public testing::Test {
 protected:
  // The three statics are saved before being overwritten. Restoring them in the destructor keeps
  // later tests, LogDefaults among them, independent of the order the tests run in.
  LogTest()
      : saved_level_(Log::reporting_level_),
        saved_stream_(Log::stream_),
        saved_clock_(Log::clock_) {
    Log::stream_ = &out_;
    // Every line written while this fixture is live carries 2025/03/07 09:05:02.
    Log::clock_ = &march_morning;
  }
  ~LogTest() override {
    Log::reporting_level_ = saved_level_;
    Log::stream_ = saved_stream_;
    Log::clock_ = saved_clock_;
  }

  std::ostringstream out_;

 private:
  int saved_level_;
  std::ostream* saved_stream_;
  Log::Clock saved_clock_;
};

// At level 2 the warning is written. At levels 1 and 0 nothing more reaches the stream, yet warn
// records all three messages in warnings_, the repeated "x" included.
TEST_F(LogTest, WarningIsWrittenFromLevelTwoAndAlwaysKept) {
  Environment env;
  Log::reporting_level_ = 2;
  env.warning_manager.warn("x");
  EXPECT_EQ(out_.str(), "- 2025/03/07 09:05:02 WARNING: x\n");

  Log::reporting_level_ = 1;
  env.warning_manager.warn("x");
  Log::reporting_level_ = 0;
  env.warning_manager.warn("y");
  EXPECT_EQ(out_.str(), "- 2025/03/07 09:05:02 WARNING: x\n");
  EXPECT_EQ(env.warning_manager.warnings_, (std::vector<std::string>{"x", "x", "y"}));
}

// The counting lambda shows that a filtered DRAVO_LOG never evaluates its stream operands. At
// level 5 both TRACE and INFO pass, and counted runs exactly once.
TEST_F(LogTest, LevelFiltersMessagesAndSkipsTheirValues) {
  int evaluated = 0;
  const auto counted = [&] {
    ++evaluated;
    return "value";
  };
  Log::reporting_level_ = 2;
  DRAVO_LOG(LogLevel::INFO) << counted();
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(evaluated, 0);

  Log::reporting_level_ = 5;
  DRAVO_LOG(LogLevel::TRACE) << "a " << 3 << ' ' << rational(integer(1), integer(3));
  DRAVO_LOG(LogLevel::INFO) << counted();
  EXPECT_EQ(out_.str(),
            "- 2025/03/07 09:05:02 TRACE: a 3 1/3\n"
            "- 2025/03/07 09:05:02 INFO: value\n");
  EXPECT_EQ(evaluated, 1);
}

TEST_F(LogTest, DateAndTimeFieldsArePadded) {
  // Midnight and single-digit fields need zero padding. The '#' fill checks that padding neither
  // uses the stream's fill character nor leaves it changed. Log is used here directly, without
  // DRAVO_LOG. The embedded newline is written as is, and one newline is added at the end.
  Log::clock_ = &new_year_midnight;
  out_.fill('#');
  Log(LogLevel::DEBUG) << "two\nlines";
  EXPECT_EQ(out_.str(), "- 2026/01/10 00:00:00 DEBUG: two\nlines\n");
  EXPECT_EQ(out_.fill(), '#');
}

// With no stream, logging at any level must not fail, and warnings are still recorded.
TEST_F(LogTest, NoStreamWritesNothing) {
  Log::stream_ = nullptr;
  Log::reporting_level_ = 5;
  Environment env;
  env.warning_manager.warn("kept");
  DRAVO_LOG(LogLevel::INFO) << "dropped";
  EXPECT_EQ(env.warning_manager.warnings_, std::vector<std::string>{"kept"});
}

TEST(LogLevelNames, AreTheLevelNames) {
  EXPECT_EQ(Log::to_string(LogLevel::NONE), "NONE");
  EXPECT_EQ(Log::to_string(LogLevel::ERROR), "ERROR");
  EXPECT_EQ(Log::to_string(LogLevel::WARNING), "WARNING");
  EXPECT_EQ(Log::to_string(LogLevel::INFO), "INFO");
  EXPECT_EQ(Log::to_string(LogLevel::DEBUG), "DEBUG");
  EXPECT_EQ(Log::to_string(LogLevel::TRACE), "TRACE");
}

// This passes only if every fixture has restored the statics. The year bound only checks that the
// system clock gives a plausible present time.
TEST(LogDefaults, StartAtLevelOneWithoutStreamOnTheSystemClock) {
  EXPECT_EQ(Log::reporting_level_, 1);
  EXPECT_EQ(Log::stream_, nullptr);
  EXPECT_EQ(Log::clock_, &Log::system_local_time);
  const std::tm now = Log::system_local_time();
  EXPECT_GE(now.tm_year + 1900, 2024);
}

}  // namespace
}  // namespace dravo
