#include "plans/step_text.hpp"

#include <ostream>

#include "expressions/print_expression.hpp"
#include "model/action.hpp"
#include "model/instance.hpp"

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

}  // namespace dravo
