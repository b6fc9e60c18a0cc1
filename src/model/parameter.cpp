/*
 * Implements the formal parameter, which holds its type only weakly and locks it on each request,
 * and prints a parameter list from those types' reference names.
 */
#include "model/parameter.hpp"

#include <ostream>

#include "expressions/lock_reference.hpp"
#include "model/builtin_types.hpp"

namespace dravo::model {

ParameterImpl::ParameterImpl(const std::string& name, const std::shared_ptr<TypeBase>& type)
    : parameter_name(name), parameter_type(type) {}

std::shared_ptr<TypeBase> ParameterImpl::type() const {
  return lock_reference(parameter_type);
}

void write_parameter_list(std::ostream& out, const Parameters& parameters) {
  out << "(";
  // The separator starts empty so that only parameters after the first get a leading ", "; an
  // empty list prints "()".
  const char* separator = "";
  for (const auto& parameter : parameters) {
    out << separator << parameter->type()->reference_name() << " " << parameter->name();
    separator = ", ";
  }
  out << ")";
}

}  // namespace dravo::model
