/*
 * Writes the text of plan steps, either in the library's syntax or in the form PDDL planners
 * print. write_step_line writes the start time, then the action call, then a bracketed duration if
 * the step has one, with numbers formatted by the form's settings. The form-taking
 * write_action_call chooses between the dotted library call and a parenthesised PDDL term; the
 * PDDL term spells its name and each argument through the form's map.
 */
#include "plans/step_text.hpp"

#include <ostream>
#include <sstream>

#include "expressions/print_expression.hpp"
#include "model/action.hpp"
#include "model/instance.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo {

namespace {

// Returns a reference either into the map or to the caller's own name, so the result must not
// outlive either of them.
const std::string& file_spelling(const std::string& name, const PlanTextForm& form) {
  if (form.spellings == nullptr) return name;
  const auto found = form.spellings->find(name);
  return found == form.spellings->end() ? name : found->second;
}

}  // namespace

void write_pddl_term(std::ostream& out, const std::string& name,
                     const std::vector<Node*>& arguments, const PlanTextForm& form) {
  out << '(' << file_spelling(name, form);
  for (Node* argument : arguments) {
    std::ostringstream text;
    // Each argument is printed to text first, because the spellings are looked up by that text
    // rather than by the node.
    text << print_expression(argument);
    out << ' ' << file_spelling(text.str(), form);
  }
  out << ')';
}

PlanTextForm library_text_form(bool exact) {
  PlanTextForm form;
  // Only the number kind is set here; the syntax stays library and there is no spelling map.
  form.numbers.kind = exact ? PlanNumbers::Kind::exact : PlanNumbers::Kind::hundredths;
  return form;
}

void write_action_call(std::ostream& out, const model::InstanceImpl* instance,
                       const model::ActionImpl& action, const std::vector<Node*>& parameters) {
  if (instance != nullptr) out << instance->name() << '.';
  out << action.name() << '(';
  // The separator is empty before the first parameter, so an action with no parameters is written
  // as "name()".
  const char* separator = "";
  for (Node* parameter : parameters) {
    out << separator << print_expression(parameter);
    separator = ", ";
  }
  out << ')';
}

void write_action_call(std::ostream& out, const model::InstanceImpl* instance,
                       const model::ActionImpl& action, const std::vector<Node*>& parameters,
                       const PlanTextForm& form) {
  // PDDL has no actions run on an object.
  if (form.syntax == StepSyntax::pddl) return write_pddl_term(out, action.name(), parameters, form);
  write_action_call(out, instance, action, parameters);
}

void write_step_line(std::ostream& out, const TimeTriggeredStep& step, const PlanTextForm& form) {
  write_plan_number(out, step.start_time, form.numbers);
  out << ": ";
  write_action_call(out, step.instance.get(), *step.action, step.parameters, form);
  // A step without a duration ends right after its action call, with no brackets.
  if (step.has_duration) {
    out << " [";
    write_plan_number(out, step.duration, form.numbers);
    out << ']';
  }
}

}  // namespace dravo
