// The flattener's re-creation of the members of user types as top-level
// fluents, constants and actions whose first parameter "object" stands for
// the object that owns them.

#include "compilers/flattener.hpp"
#include "compilers/flattening_run.hpp"
#include "core/errors.hpp"
#include "model/function_value.hpp"

namespace dravo::model {

Node* Flattener::Run::cost_of(const std::shared_ptr<ActionImpl>& action) const {
  auto cost = cost_metric->costs.find(action);
  if (cost == cost_metric->costs.end()) {
    throw InternalError("The following action does not have a cost: ") << action->name();
  }
  return cost->second;
}

namespace {

// "object" of the flat type, then a new parameter for each own parameter, of
// the flat type when it has one. `renaming` receives the references of the
// own parameters.
template <typename FlatType>
Parameters member_parameters(const std::shared_ptr<UserTypeImpl>& owner_type,
                             const Parameters& parameters, const FlatType& flat_type,
                             ExpressionFactory& factory,
                             ExpressionSubstituter::NodeMap* renaming = nullptr) {
  Parameters flat{std::make_shared<ParameterImpl>("object", owner_type)};
  for (const auto& parameter : parameters) {
    flat.push_back(
        std::make_shared<ParameterImpl>(parameter->name(), flat_type(parameter->type())));
    if (renaming != nullptr) {
      (*renaming)[factory.make_parameter_reference(parameter)] =
          factory.make_parameter_reference(flat.back());
    }
  }
  return flat;
}

}  // namespace

void Flattener::rewrite_types(std::vector<std::string>& path,
                              const std::shared_ptr<UserTypeImpl>& type, Run& run) {
  const auto& owner_type = types_map.at(type);
  auto flat_type_of = [this](const std::shared_ptr<TypeBase>& t) { return flat_type(t); };

  for (const auto& [name, fluent] : type->fluents) {
    auto flat = run.models.make_fluent(
        Run::scoped_name(path, name), flat_type(fluent->type()), {},
        member_parameters(owner_type, fluent->parameters(), flat_type_of, run.factory));
    run.fluents.push_back(flat);
    fluents_map[fluent] = flat;
    inverse_fluents_map[flat] = fluent;
  }

  // Each object's values become values of the flat constant whose argument
  // tuples start with that object. The value given for the whole type (kept
  // under "") is the value of every object of the type without one of its
  // own. Values kept under a name that is no object of the problem concern no
  // object of it and are left out.
  ExpressionSubstituter& substitute = *run.substitute;
  for (const auto& [name, member] : type->constants) {
    // A plain reference: the lambda below cannot capture a structured binding
    // in every compiler the tree builds with.
    const auto& constant = member;
    auto flat_value = std::make_shared<FunctionValueImpl>();
    auto add_values = [&](const std::shared_ptr<InstanceImpl>& object,
                          const FunctionValueImpl& value) {
      Node* owner = substitute(run.factory.make_instance_reference(object));
      if (!constant->has_parameters()) {
        if (Node* image = value.default_value()) {
          flat_value->add_assignment({owner}, substitute(image));
        }
        return;
      }
      for (const auto& [arguments, image] : value.assignments()) {
        FunctionValueImpl::Tuple flat_arguments{owner};
        for (Node* argument : arguments) flat_arguments.push_back(substitute(argument));
        flat_value->add_assignment(flat_arguments, substitute(image));
      }
    };
    for (const auto& [object_name, value] : constant->all_values()) {
      auto object = instances_map.find(object_name);
      if (object == instances_map.end() || !value) continue;
      add_values(object->second, *value);
    }
    if (auto type_wide = constant->value()) {
      for (const auto& [object_name, object] : input->instances(type)) {
        if (!constant->value(object_name)) add_values(instances_map.at(object_name), *type_wide);
      }
    }
    auto flat = run.models.make_constant(
        Run::scoped_name(path, name), flat_type(constant->type()), {},
        member_parameters(owner_type, constant->parameters(), flat_type_of, run.factory),
        {{"", flat_value}});
    run.constants.push_back(flat);
    constants_map[constant] = flat;
  }

  for (const auto& [name, nested] : type->user_types) {
    path.push_back(name);
    rewrite_types(path, nested, run);
    path.pop_back();
  }
}

void Flattener::rewrite_type_actions(std::vector<std::string>& path,
                                     const std::shared_ptr<UserTypeImpl>& type, Run& run) {
  const auto& owner_type = types_map.at(type);
  auto flat_type_of = [this](const std::shared_ptr<TypeBase>& t) { return flat_type(t); };

  for (const auto& [name, action] : type->actions) {
    if (!action->simulated_effects().empty()) {
      throw InternalError("Flattening cannot be applied to problem with simulated effects");
    }
    ExpressionSubstituter::NodeMap renaming;
    Parameters parameters =
        member_parameters(owner_type, action->parameters(), flat_type_of, run.factory, &renaming);
    // Each member action has its own walkers: its object reference and its
    // parameters differ. Objects and top-level declarations go through the
    // shared substituter.
    InstantiateWalker instantiate(run.env, &fluents_map, &constants_map,
                                  run.factory.make_parameter_reference(parameters.front()),
                                  &types_map);
    ExpressionSubstituter rename(run.env, renaming, {});
    auto rewrite = [&](Node* expression) {
      return (*run.substitute)(rename(instantiate(expression)));
    };

    std::vector<Node*> body;
    for (Node* statement : action->expressions) body.push_back(rewrite(statement));
    auto flat = run.models.make_action(Run::scoped_name(path, name), {}, action->is_process(),
                                       parameters, body, {});
    run.actions.push_back(flat);
    actions_map[action] = flat;
    inverse_actions_map[flat] = action;
    if (run.cost_metric) run.costs[flat] = rewrite(run.cost_of(action));
  }

  for (const auto& [name, nested] : type->user_types) {
    path.push_back(name);
    rewrite_type_actions(path, nested, run);
    path.pop_back();
  }
}

}  // namespace dravo::model
