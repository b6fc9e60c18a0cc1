#pragma once

// The parts of plan lines: what both plan kinds write alike, and the whole
// line of a time-triggered step, in the library's syntax or in the one PDDL
// planners print.

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "expressions/node.hpp"
#include "plans/plan_number.hpp"

namespace dravo {

namespace model {
class ActionImpl;
class InstanceImpl;
}  // namespace model

class TimeTriggeredStep;

enum class StepSyntax {
  library,  // "2.5: load(truck1, pkg1) [3]"
  pddl,     // "2.500: (load truck-1 pkg1) [3.000]"
};

struct PlanTextForm {
  StepSyntax syntax = StepSyntax::library;
  PlanNumbers numbers;
  // pddl: how the PDDL files spell each action and object name the reader
  // renamed (ProblemInstanceImpl::pddl_spellings); a name without an entry
  // is written as it is.
  const std::map<std::string, std::string>* spellings = nullptr;
};

// The library's own plan text: exact numbers, or rounded to hundredths.
PlanTextForm library_text_form(bool exact);

// "load(truck1, pkg1)", or "r1.move(loc1, loc2)" for an action run on an
// object; the parameters in the printed expression syntax.
void write_action_call(std::ostream& out, const model::InstanceImpl* instance,
                       const model::ActionImpl& action, const std::vector<Node*>& parameters);

// "(load truck-1 pkg1)": a name and its arguments in PDDL's form, spelled as
// the form's files spell them.
void write_pddl_term(std::ostream& out, const std::string& name,
                     const std::vector<Node*>& arguments, const PlanTextForm& form);

// The action call in the form's syntax: as above, or "(load truck-1 pkg1)".
void write_action_call(std::ostream& out, const model::InstanceImpl* instance,
                       const model::ActionImpl& action, const std::vector<Node*>& parameters,
                       const PlanTextForm& form);

// The step's line of the time-triggered plan text without its line end.
void write_step_line(std::ostream& out, const TimeTriggeredStep& step, const PlanTextForm& form);

}  // namespace dravo
