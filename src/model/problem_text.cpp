// The problem in the ANML-like syntax.

#include <ostream>

#include "model/constant.hpp"
#include "model/instance.hpp"
#include "model/problem_instance.hpp"
#include "model/user_type.hpp"

namespace dravo::model {

std::ostream& operator<<(std::ostream& out, const std::shared_ptr<ProblemInstanceImpl>& problem) {
  // Declarations come first, then a blank line and one "instance <type> <name>;" line per object
  // in name order. Constant values and statements follow only when present, each after a blank
  // line.
  write_scope(out, *problem);
  out << '\n';
  for (const auto& [name, instance] : problem->instances_by_name) {
    out << "instance " << instance->type()->name << " " << name << ";\n";
  }
  if (!problem->constants.empty()) {
    out << "\n";
    for (const auto& [name, constant] : problem->constants) write_constant_values(out, *constant);
  }
  if (!problem->expressions.empty()) {
    out << '\n';
    write_statements(out, *problem);
  }
  return out;
}

}  // namespace dravo::model
