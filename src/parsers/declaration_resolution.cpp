// The type pass's rebuilding of single declarations: the same fluent,
// constant, action or object with every placeholder type bound.

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "model/action.hpp"
#include "model/constant.hpp"
#include "model/fluent.hpp"
#include "model/instance.hpp"
#include "model/model_factory.hpp"
#include "model/parameter.hpp"
#include "model/set.hpp"
#include "model/user_type.hpp"
#include "parsers/name_resolver.hpp"

namespace dravo {

using namespace resolution;

namespace {

// One overload per declaration kind lets resolve_type read the declared type of a fluent,
// constant, parameter or object through the same call.
std::shared_ptr<model::TypeBase> declared_type(const std::shared_ptr<model::FluentImpl>& fluent) {
  return fluent->type();
}
std::shared_ptr<model::TypeBase> declared_type(
    const std::shared_ptr<model::ConstantImpl>& constant) {
  return constant->type();
}
std::shared_ptr<model::TypeBase> declared_type(
    const std::shared_ptr<model::ParameterImpl>& parameter) {
  return parameter->type();
}
std::shared_ptr<model::TypeBase> declared_type(
    const std::shared_ptr<model::InstanceImpl>& instance) {
  return instance->type();
}

// A placeholder is read as a user type to get the name it was written with. Every call in
// resolve_type comes after an is_unresolved check on that type.
const std::string& plain_name(const model::TypeBase& placeholder) {
  return static_cast<const model::UserTypeImpl&>(placeholder).name;
}

// New parameters of the same names with resolved types; they belong to no
// declaration until the factory makes the rebuilt one their owner.
model::Parameters resolve_parameters(const model::Parameters& parameters, const TypeTable& table) {
  model::Parameters resolved;
  resolved.reserve(parameters.size());
  // Names and order are kept, so argument positions in the rebuilt declaration match the parsed
  // one.
  for (const auto& parameter : parameters) {
    resolved.push_back(
        std::make_shared<model::ParameterImpl>(parameter->name(), resolve_type(parameter, table)));
  }
  return resolved;
}

}  // namespace

// Three cases. A bare placeholder is looked up by its name, so a parameter written as of type
// Truck gets the table's Truck. A set whose element is a placeholder is looked up under the
// composed key, so element Truck gives "set(Truck)", the entry the type pass adds beside each user
// type. Any other type, already resolved sets included, is returned as declared. A name missing
// from the table throws UnresolvedSymbolError naming the placeholder.
template <typename T>
std::shared_ptr<model::TypeBase> resolve_type(const T& object, const TypeTable& table) {
  auto declared = declared_type(object);
  if (declared->is_unresolved()) {
    auto found = table.find(plain_name(*declared));
    if (found == table.end())
      throw UnresolvedSymbolError(plain_name(*declared)) << ": type unknown";
    return found->second;
  }
  if (declared->kind() == model::TypeBase::SET) {
    auto set_type = std::dynamic_pointer_cast<model::SetTypeBase>(declared);
    // A SET kind is expected to be a SetTypeBase; anything else is reported as an internal error
    // rather than as an unknown name.
    if (!set_type) throw InternalError("");
    const auto& element = set_type->type();
    if (!element->is_unresolved()) return declared;
    auto found = table.find("set(" + plain_name(*element) + ")");
    if (found == table.end()) throw UnresolvedSymbolError(plain_name(*element)) << ": type unknown";
    return found->second;
  }
  return declared;
}

// These explicit instantiations let other translation units call resolve_type for the four
// declaration kinds without seeing the template body.
template std::shared_ptr<model::TypeBase> resolve_type(const std::shared_ptr<model::FluentImpl>&,
                                                       const TypeTable&);
template std::shared_ptr<model::TypeBase> resolve_type(const std::shared_ptr<model::ParameterImpl>&,
                                                       const TypeTable&);
template std::shared_ptr<model::TypeBase> resolve_type(const std::shared_ptr<model::ConstantImpl>&,
                                                       const TypeTable&);
template std::shared_ptr<model::TypeBase> resolve_type(const std::shared_ptr<model::InstanceImpl>&,
                                                       const TypeTable&);

// The fluent is rebuilt with the given scope path. The type pass later compares that path to tell
// resolved members from parsed ones.
std::shared_ptr<model::FluentImpl> NameResolver::resolve_fluent(
    std::shared_ptr<model::FluentImpl> fluent, const TypeTable& table,
    const ScopePath& path) const {
  auto type = resolve_type(fluent, table);
  auto parameters = resolve_parameters(fluent->parameters(), table);
  return env_.model_factory->make_fluent(fluent->name(), type, path, parameters);
}

// Values the constant already holds are carried over unchanged. Values from initialisation
// statements are added later, by the expression pass's scan.
std::shared_ptr<model::ConstantImpl> NameResolver::resolve_constant(
    std::shared_ptr<model::ConstantImpl> constant, const TypeTable& table,
    const ScopePath& path) const {
  auto type = resolve_type(constant, table);
  auto parameters = resolve_parameters(constant->parameters(), table);
  return env_.model_factory->make_constant(constant->name(), type, path, parameters,
                                           constant->all_values());
}

// The body statements are copied as parsed, with their names still unbound; the expression pass
// rewrites them later. The process flag and the parameters' names and order are kept.
std::shared_ptr<model::ActionImpl> NameResolver::resolve_action(
    std::shared_ptr<model::ActionImpl> action, const TypeTable& table,
    const ScopePath& path) const {
  auto parameters = resolve_parameters(action->parameters(), table);
  std::vector<Node*> statements(action->expressions.begin(), action->expressions.end());
  return env_.model_factory->make_action(action->name(), path, action->is_process(), parameters,
                                         statements, {});
}

std::shared_ptr<model::InstanceImpl> NameResolver::resolve_instance(
    std::shared_ptr<model::InstanceImpl> instance, const TypeTable& table) const {
  // The cast yields null when the resolved type is not a UserTypeImpl. That case, or one whose
  // is_user_defined is false, is rejected with InvalidParameterError naming the object.
  auto type = std::dynamic_pointer_cast<model::UserTypeImpl>(resolve_type(instance, table));
  if (!type || !type->is_user_defined()) {
    throw InvalidParameterError("The type of the object '")
        << instance->name() << "' is not a user type";
  }
  return env_.model_factory->make_instance(instance->name(), type);
}

}  // namespace dravo
