// The hand-written plan line matcher against the regular expressions that
// define the plan text language, on lines made by mutating valid step lines.
// std::regex recurses per character, so only short lines are compared.

#include "plans/plan_line.hpp"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

namespace dravo {
namespace {

// Matches blank lines and lines whose first non-space character is ';'.
const std::regex kSkipLine(R"(^\s*(;(.*))?$)");
// Capture groups read by compare: 1 is the start time, 7 the optional object, 8 the action, 9 the
// whole argument list and 13 the duration.
const std::regex kStepLine(
    R"(^\s*(\d+((\.\d+)|(\/\d+))?)\s*:\s*(((\w+)\.)?(\w+))\s*\(((\w|\/|\.)+(\,\s*(\w|\/|\.)+)*)?\)\s*\[\s*(\d+((\.\d+)|(\/\d+))?)\s*\]\s*$)");
// Anchored and comma-led, so each search consumes one ", value" at the front. Group 1 is the
// value, 2 a number, 3 its fraction, 6 true, 7 false and 8 any other word.
const std::regex kArgument(R"(^\s*,\s*((\d+((\.\d+)|(\/\d+))?)|(true)|(false)|(\w+))\s*)");

std::string optional_text(const std::optional<std::string_view>& text) {
  // Wrapping in angle brackets keeps a present but empty text distinct from "none".
  return text ? "<" + std::string(*text) + ">" : "none";
}

std::string group_text(const std::smatch& match, int group) {
  return match[group].matched ? "<" + match[group].str() + ">" : "none";
}

// The arguments as the regular expression reads them, and whether text remains.
std::vector<std::string> regex_arguments(const std::string& text, bool& rest) {
  std::vector<std::string> found;
  std::string remaining = text;
  std::smatch match;
  // Stops at the first piece that is not a comma-led value. For ",12abc" the number 12 is taken
  // and "abc" remains, which makes rest true.
  while (std::regex_search(remaining, match, kArgument)) {
    std::string kind = match[2].length() > 0   ? (match[3].length() > 0 ? "rational " : "integer ")
                       : match[6].length() > 0 ? "true "
                       : match[7].length() > 0 ? "false "
                                               : "word ";
    found.push_back(kind + match[1].str());
    remaining = match.suffix().str();
  }
  rest = !remaining.empty();
  return found;
}

std::vector<std::string> matcher_arguments(const std::string& text, bool& rest) {
  std::vector<std::string> found;
  std::size_t position = 0;
  // match_step_argument advances position past each argument it accepts and returns nothing where
  // it stops.
  while (const auto argument = match_step_argument(text, position)) {
    // Indexed by the numeric value of StepArgument::Kind, so this order must follow that enum. The
    // number slot is handled separately.
    const char* kind[] = {"", "true ", "false ", "word "};
    std::string prefix = argument->kind == StepArgument::Kind::kNumber
                             ? (argument->has_fraction ? "rational " : "integer ")
                             : kind[static_cast<int>(argument->kind)];
    found.push_back(prefix + std::string(argument->text));
  }
  rest = position != text.size();
  return found;
}

// Returns whether the line is a step line.
bool compare(const std::string& line) {
  SCOPED_TRACE("line: '" + line + "'");
  // SCOPED_TRACE above labels any failure in this comparison with the offending line.
  EXPECT_EQ(is_skipped_line(line), std::regex_match(line, kSkipLine));

  std::smatch match;
  const bool regex_matched = std::regex_match(line, match, kStepLine);
  const std::optional<StepLine> step = match_step_line(line);
  EXPECT_EQ(step.has_value(), regex_matched);
  // Groups are only read when both sides accepted. A disagreement was already reported by the
  // has_value check.
  if (!regex_matched || !step) return false;
  EXPECT_EQ(std::string(step->start_time), match[1].str());
  EXPECT_EQ(optional_text(step->object), group_text(match, 7));
  EXPECT_EQ(std::string(step->action), match[8].str());
  EXPECT_EQ(optional_text(step->arguments), group_text(match, 9));
  EXPECT_EQ(std::string(step->duration), match[13].str());

  if (!step->arguments) return true;
  // kArgument requires a comma before every value, so one is prepended to let the first argument
  // match too.
  const std::string arguments = "," + std::string(*step->arguments);
  bool regex_rest = false;
  bool matcher_rest = false;
  EXPECT_EQ(matcher_arguments(arguments, matcher_rest), regex_arguments(arguments, regex_rest));
  EXPECT_EQ(matcher_rest, regex_rest);
  return true;
}

TEST(PlanLineTest, AgreesWithTheDefiningExpressions) {
  const std::vector<std::string> samples = {
      "0: a() [1]",
      " 1.5 : b(x1, 2, 5/2, true) [0.25] ",
      "3/4:r1.move(loc1,loc2)[ 2 ]",
      "10: b(12abc, trueish, false, 1.x) [1/3]",
      "  ; comment",
      "",
  };
  const std::vector<std::string> pieces = {
      "0", "12", ".", "/",  ":",    " ",     "\t", "\r", "(", ")", "[", "]",
      ",", ", ", "a", "x1", "true", "false", "_",  ";",  "e", "-", "+", "é",
  };
  // A fixed seed makes every run try the same mutated lines.
  std::mt19937 random(20240601);
  const auto pick = [&random](std::size_t count) {
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
  };
  int step_lines = 0;
  // compare returns a bool, which adds 1 for each sample that is a step line.
  for (const auto& sample : samples) step_lines += compare(sample);
  for (int round = 0; round < 6000; ++round) {
    std::string line = samples[pick(samples.size())];
    // Between one and three edits per round.
    const int edits = 1 + static_cast<int>(pick(3));
    for (int edit = 0; edit < edits; ++edit) {
      // Positions run up to the size inclusive so that an insert can append. An empty line only
      // allows position 0.
      const std::size_t at = line.empty() ? 0 : pick(line.size() + 1);
      const std::string& piece = pieces[pick(pieces.size())];
      // Insert a piece, erase one to three characters, or replace one character with a piece.
      // Erase and replace do nothing at the end position.
      switch (pick(3)) {
        case 0:
          line.insert(at, piece);
          break;
        case 1:
          if (at < line.size()) line.erase(at, 1 + pick(3));
          break;
        default:
          if (at < line.size()) line.replace(at, 1, piece);
      }
    }
    step_lines += compare(line);
    // Stops at the first failure so that one disagreement does not repeat across thousands of
    // rounds.
    if (::testing::Test::HasFailure()) break;
  }
  // Enough of the mutated lines stay step lines for the groups to be compared.
  EXPECT_GT(step_lines, 500) << step_lines;
}

}  // namespace
}  // namespace dravo
