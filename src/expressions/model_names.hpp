#pragma once

// What the expression printer needs to know of model objects: their names,
// and the type of a quantified parameter. The problem model implements these
// (src/model/expression_model_names.cpp); the expression graph only declares
// them, so it depends on no model class.

#include <iosfwd>
#include <string>

namespace dravo::model {

class FluentImpl;
class ConstantImpl;
class ParameterImpl;
class InstanceImpl;
class ActionImpl;

const std::string& fluent_name(const FluentImpl& fluent);
const std::string& constant_name(const ConstantImpl& constant);
const std::string& parameter_name(const ParameterImpl& parameter);
const std::string& instance_name(const InstanceImpl& instance);
const std::string& action_name(const ActionImpl& action);

// Writes the parameter's type as the type printer writes it (its reference
// name); a dead type throws InternalError like any dead model reference.
void write_parameter_type(std::ostream& out, const ParameterImpl& parameter);

}  // namespace dravo::model
