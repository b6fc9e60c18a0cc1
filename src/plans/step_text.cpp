#include "plans/step_text.hpp"

#include <ostream>

#include "expressions/print_expression.hpp"
#include "model/action.hpp"
#include "model/instance.hpp"
#include "plans/plan_number.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo {

void write_action_call(std::ostream& out, const model::InstanceImpl* instance,
                       const model::ActionImpl& action, const std::vector<Node*>& parameters) {
  if (instance != nullptr) out << instance->name() << '.';
  out << action.name() << '(';
  const char* separator = "";
  for (Node* parameter : parameters) {
    out << separator << print_expression(parameter);
    separator = ", ";
  }
  out << ')';
}

void write_step_line(std::ostream& out, const TimeTriggeredStep& step, bool exact) {
  const auto write_time = exact ? write_exact_time : write_rounded_time;
  write_time(out, step.start_time);
  out << ": ";
  write_action_call(out, step.instance.get(), *step.action, step.parameters);
  if (step.has_duration) {
    out << " [";
    write_time(out, step.duration);
    out << ']';
  }
}

}  // namespace dravo
