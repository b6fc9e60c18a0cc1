#pragma once

// How the texts about a plan (the validator's verdicts, the command's
// messages) name its steps, the expressions they are about and times. The
// library names them in its own syntax: "The step 0: drive(t1, a, b) [4]",
// "served(c)", "5/2"; a problem read from PDDL is named in PDDL's syntax with
// the files' spellings (encoders/pddl_plan_naming.hpp).

#include <iosfwd>
#include <string>

#include "core/numbers.hpp"
#include "expressions/node.hpp"

namespace dravo {

class TimeTriggeredStep;

class PlanNaming {
 public:
  virtual ~PlanNaming() = default;

  // The step's line of the plan text, without its line end.
  virtual void write_step(std::ostream& out, const TimeTriggeredStep& step) const;
  // The step's action and arguments alone: "drive(t1, a, b)".
  virtual void write_call(std::ostream& out, const TimeTriggeredStep& step) const;
  virtual void write_expression(std::ostream& out, Node* expression) const;
  virtual void write_time(std::ostream& out, const rational& time) const;
  // A type's or object's name as the texts spell it.
  virtual const std::string& spelled(const std::string& name) const;

  std::string step_text(const TimeTriggeredStep& step) const;
  std::string call_text(const TimeTriggeredStep& step) const;
  std::string expression_text(Node* expression) const;
  std::string time_text(const rational& time) const;
};

// The library's own names: exact numbers and the printed expression syntax.
const PlanNaming& library_naming();

}  // namespace dravo
