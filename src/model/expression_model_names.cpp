// The expression printer's view of model objects (declared in
// expressions/model_names.hpp).
//
// TO BE COMPLETED BY THE PROBLEM MODEL: each function must return the
// object's name (write_parameter_type: stream the parameter's type, locking
// its weak reference). Until the model classes exist, printing an expression
// that refers to a model object fails with an internal error.

#include <ostream>

#include "core/errors.hpp"
#include "expressions/model_names.hpp"

namespace dravo::model {

namespace {

[[noreturn]] void not_available() {
  throw InternalError("Printing of model objects is not available");
}

}  // namespace

const std::string& fluent_name(const FluentImpl&) { not_available(); }
const std::string& constant_name(const ConstantImpl&) { not_available(); }
const std::string& parameter_name(const ParameterImpl&) { not_available(); }
const std::string& instance_name(const InstanceImpl&) { not_available(); }
const std::string& action_name(const ActionImpl&) { not_available(); }
void write_parameter_type(std::ostream&, const ParameterImpl&) { not_available(); }

}  // namespace dravo::model
