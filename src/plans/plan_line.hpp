#pragma once

// The line grammar of time-triggered plan text, matched by hand in one pass
// over the line (no regular-expression engine: its recursion overflows the
// stack on long lines, and plan files are outside input).
//
// A skipped line is blank, or blank up to ";" and a comment:  \s*(;.*)?
// A step line is, with blanks (\s) allowed where shown as " ":
//   time " : " [object "."] action " (" [arg {"," " " arg}] ") [ " duration " ] "
// where a time or duration is digits with an optional ".digits" or "/digits",
// names are words (letters, digits, "_"), and an argument is a run of word
// characters, "/" and ".". No blank may stand before a comma.
// Each argument is then read from the front of the text "," + arguments as
// " , " followed by a number (as above), "true", "false" or a word, and " ".
//
// \s is the ASCII white space of the C locale; "." in a comment is any
// character but a line end (carriage return or newline).
//
// The plan reader takes a wider form, the one plan texts are written in: the
// bracketed duration may be left out (a step without a duration), and a
// numeric argument may carry a minus sign ("-3", "-5/2"). A line it refuses
// gets a fault: what was expected where, and what the line holds there:
//   expected ':' after the start time, found 'e3: a() [1]' (numbers are
//   written without exponents)

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dravo {

struct StepLine {
  std::string_view start_time;
  std::optional<std::string_view> object;  // present with an object prefix
  std::string_view action;
  std::optional<std::string_view> arguments;  // absent for "()"
  std::string_view duration;                  // empty without a duration
  bool has_duration = true;
};

bool is_skipped_line(std::string_view line);

// Calls `read` with every line of the stream that is not skipped, without its
// line end (a newline, optionally preceded by a carriage return), and its
// number from 1. A stream that fails while being read (a directory opened as
// a file) throws ParserError "Could not read the plan text at line " and the
// line number.
void for_each_plan_line(std::istream& in,
                        const std::function<void(std::string_view, unsigned long)>& read);
std::optional<StepLine> match_step_line(std::string_view line);
// The reader's form (above); on a mismatch `fault` says why.
std::optional<StepLine> match_printed_step_line(std::string_view line, std::string& fault);

// A step line as PDDL planners print it, blanks allowed where shown:
//   time " : ( " name {blank name} " ) " ["[ " duration " ] "] [";" comment]
// where names are runs of letters, digits, "_" and "-". Times and durations
// as above.
struct PddlStepLine {
  std::string_view start_time;
  std::string_view action;
  std::vector<std::string_view> arguments;
  std::optional<std::string_view> duration;  // absent for a step without one
};

std::optional<PddlStepLine> match_pddl_step_line(std::string_view line);
// The same, with the fault of a mismatch.
std::optional<PddlStepLine> match_pddl_step_line(std::string_view line, std::string& fault);
// Whether the line starts as a step in the PDDL form: time, ":" and "(".
bool has_pddl_step_head(std::string_view line);

struct StepArgument {
  enum class Kind { kNumber, kTrue, kFalse, kWord };
  Kind kind;
  std::string_view text;      // the number, "true", "false" or the word
  bool has_fraction = false;  // a number with ".digits" or "/digits"
};

// Matches one argument at `position` of `text` (the argument text with a
// leading comma) and advances `position` past it and the blanks after it.
// Nothing when no argument starts there. A number may carry a minus sign
// (which only the reader's form lets through to here).
std::optional<StepArgument> match_step_argument(std::string_view text, std::size_t& position);

}  // namespace dravo
