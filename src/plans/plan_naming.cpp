/*
 * Turns steps, calls, expressions and times into text in the library's own syntax. Each *_text
 * method writes through the matching virtual write_* into a string stream, so a subclass that
 * overrides a writer changes both the stream and the string forms. library_naming hands out one
 * shared instance of this base.
 */
#include "plans/plan_naming.hpp"

#include <ostream>
#include <sstream>

#include "expressions/print_expression.hpp"
#include "plans/step_text.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo {

void PlanNaming::write_step(std::ostream& out, const TimeTriggeredStep& step) const {
  write_step_line(out, step, library_text_form(true));
}

void PlanNaming::write_call(std::ostream& out, const TimeTriggeredStep& step) const {
  write_action_call(out, step.instance.get(), *step.action, step.parameters);
}

void PlanNaming::write_expression(std::ostream& out, Node* expression) const {
  out << print_expression(expression);
}

void PlanNaming::write_time(std::ostream& out, const rational& time) const {
  out << time.str();
}

// Returns its argument itself, so the reference lives only as long as the caller's string.
const std::string& PlanNaming::spelled(const std::string& name) const {
  return name;
}

std::string PlanNaming::step_text(const TimeTriggeredStep& step) const {
  std::ostringstream text;
  write_step(text, step);
  return text.str();
}

std::string PlanNaming::call_text(const TimeTriggeredStep& step) const {
  std::ostringstream text;
  write_call(text, step);
  return text.str();
}

std::string PlanNaming::expression_text(Node* expression) const {
  std::ostringstream text;
  write_expression(text, expression);
  return text.str();
}

std::string PlanNaming::time_text(const rational& time) const {
  std::ostringstream text;
  write_time(text, time);
  return text.str();
}

// Built on the first call and shared by every caller.
const PlanNaming& library_naming() {
  static const PlanNaming naming;
  return naming;
}

}  // namespace dravo
