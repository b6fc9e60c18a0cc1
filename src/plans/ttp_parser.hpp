#pragma once

// The reader of time-triggered plan text, the form TimeTriggeredPlan::print
// writes: every plan it prints reads back. Actions, objects and object
// arguments are looked up by name in the problem the plan is for.
//
//   ; comment lines and blank lines are skipped
//   1.5 : b(x1, 2, 5/2, true) [0.25]
//   0: x1.m() [1]
//   3.33: a(-2)          a step without a duration
//
// A line ends at a newline, optionally preceded by a carriage return. An
// action is looked up among the problem's actions first, then among those
// declared directly in its user types, in name order. Arguments are
// numbers (integers, or decimals and fractions as rationals; a minus sign
// allowed), true, false, or object names; they are not checked against the
// parameter types. Times and durations are unsigned. A number may have up
// to kMostPlanTextDigits digits (core/decimal_text.hpp), as many as those of
// a plan computed from a problem's numbers can have; a longer one is refused
// as "Number not correct (A number of more than 3020 digits: ...)".
//
// Errors are ParserErrors naming the line ("Action not found at line 3"); a
// line that is no step line says what is wrong in it ("at line 2: expected
// ':' after the start time, found ..."). A reader told the file's name
// places them as the PDDL reader places its errors in files: "plan.txt:3:
// Action not found", "plan.txt:2: expected ':' ...". A name that a message
// quotes is cut to its start (shown_text).

#include <istream>
#include <memory>
#include <string>
#include <utility>

#include "core/env_object.hpp"

namespace dravo {

namespace model {
class ProblemInstanceImpl;
}

class TimeTriggeredPlan;

class TTPParser : public EnvObject {
 public:
  TTPParser(Environment& env, const std::shared_ptr<model::ProblemInstanceImpl>& problem);
  ~TTPParser() override;

  // The name of the file later parses read, for their errors; empty for
  // text without a name.
  void set_file_name(std::string name) { file_name_ = std::move(name); }

  // A new plan in the parser's environment, one step per step line. A stream
  // that fails while being read (a directory opened as a file) throws
  // ParserError "Could not read the plan text at line " and the line number.
  std::shared_ptr<TimeTriggeredPlan> parse(std::istream& in) const;

  // A plan in the form PDDL planners print, for a problem read by the PDDL
  // reader; comment and blank lines as above:
  //   0.000: (light_match match0)  [5.000]
  // Each action and object name is the declared one that the files spell
  // alike (ProblemInstanceImpl::pddl_spellings), letters compared without
  // case (an exact match wins) and '-' apart from '_', as PDDL reads names.
  // A step without a bracketed duration has none. An unknown action is named
  // as the line spells it ("Action drive-trck not found at line 3").
  std::shared_ptr<TimeTriggeredPlan> parse_pddl(std::istream& in) const;
  // Either form, as the first step line shows: "(" after its colon marks the
  // PDDL form.
  std::shared_ptr<TimeTriggeredPlan> parse_either(std::istream& in) const;

  // The plan in the file at `path`; null when nothing is at the path, which
  // the caller reports with missing_file_message. A path that does not open
  // for another reason throws with the system's reason (open_for_reading).
  std::shared_ptr<TimeTriggeredPlan> parse_file(const std::string& path) const;
  // "File '<path>' does not exist!"
  static std::string missing_file_message(const std::string& path);

 private:
  std::shared_ptr<model::ProblemInstanceImpl> problem_;
  std::string file_name_;
};

}  // namespace dravo
