// The expression printer's view of model objects (declared in
// expressions/model_names.hpp).

#include <ostream>

#include "expressions/model_names.hpp"
#include "model/action.hpp"
#include "model/builtin_types.hpp"
#include "model/constant.hpp"
#include "model/fluent.hpp"
#include "model/instance.hpp"
#include "model/parameter.hpp"

namespace dravo::model {

// Each accessor returns a reference to the name stored in the model object, so it stays valid only
// while that object lives and its name is unchanged.
const std::string& fluent_name(const FluentImpl& fluent) {
  return fluent.name();
}
const std::string& constant_name(const ConstantImpl& constant) {
  return constant.name();
}
const std::string& parameter_name(const ParameterImpl& parameter) {
  return parameter.name();
}
const std::string& instance_name(const InstanceImpl& instance) {
  return instance.name();
}
const std::string& action_name(const ActionImpl& action) {
  return action.name();
}

// This writes the type's reference name, such as "integer [0, 10]", and never a declaration, even
// for user types.
void write_parameter_type(std::ostream& out, const ParameterImpl& parameter) {
  out << parameter.type()->reference_name();
}

}  // namespace dravo::model
